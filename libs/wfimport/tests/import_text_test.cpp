// The import's text routines: fixed-width names, member paths, quotes and trimming.
#include "libs/wfimport/import_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ImportText, PadToWidthCutsToWidthLessOneAndPads) {
    EXPECT_EQ(PadToWidth("Sales", 36), "Sales" + std::string(30, ' '));
    const std::string forty(40, 'n');
    EXPECT_EQ(PadToWidth(forty, 36), forty.substr(0, 35));
    EXPECT_EQ(PadToWidth("", 4), "   ");
}

TEST(ImportText, PadToWidthWritesNothingBehindTheField) {
    char record[40];
    std::memset(record, '#', sizeof record);
    PadToWidth(record, std::string(60, 'x').c_str(), 36);
    EXPECT_EQ(record[35], '\0');
    EXPECT_EQ(record[36], '#');
    EXPECT_EQ(std::string(record, 35), std::string(35, 'x'));
}

TEST(ImportText, SplitMemberPathAndComponents) {
    const auto parts = SplitMemberPath("  a.b[3].c");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_STREQ(parts[0].name, "a");
    EXPECT_EQ(parts[0].index, -1);
    EXPECT_STREQ(parts[1].name, "b");
    EXPECT_EQ(parts[1].index, 3);
    EXPECT_STREQ(parts[2].name, "c");
    EXPECT_EQ(parts[2].index, -1);
    EXPECT_TRUE(SplitMemberPath("").empty());
    EXPECT_TRUE(SplitMemberPath("   ").empty());

    const struct {
        const char* component;
        const char* name;
        int32_t index;
    } cases[] = {{"a[x]", "a", -1}, {"a(2)", "a", 2}, {"a[5", "a", -1}, {"a b", "a b", -1}, {"x[]", "x", -1}};
    for (const auto& c : cases) {
        char name[36];
        EXPECT_EQ(ParsePathComponent(c.component, name), c.index) << c.component;
        EXPECT_STREQ(name, c.name) << c.component;
    }
    char name[36];
    ParsePathComponent(std::string(50, 'm') + "[1]", name);
    EXPECT_EQ(std::strlen(name), 35u);
}

TEST(ImportText, QuotesAndBlanks) {
    EXPECT_EQ(StripQuotes("'\"'\""), "");
    EXPECT_EQ(StripQuotes("'ab'"), "ab");
    char text[32] = "  ab c  ";
    EXPECT_EQ(TrimBlanks(text, 20), 4);
    EXPECT_STREQ(text, "ab c");
    char unchanged[32] = "  x  ";
    EXPECT_EQ(TrimBlanks(unchanged, 1501), 1501);
    EXPECT_STREQ(unchanged, "  x  ");
    std::string s = "ab  ";
    TrimTrailingBlanks(s);
    EXPECT_EQ(s, "ab");
}

}  // namespace
