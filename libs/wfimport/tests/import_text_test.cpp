// The import's text routines: fixed-width names, member paths, quotes and trimming.
#include "libs/wfimport/import_text.h"
#include "libs/wfimport/import_records.h"
#include "platform/win32/strings.h"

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

// A record's text field cut at its width keeps double-byte characters whole (code page 932: 0x82 0xA0
// is one character).
TEST(ImportText, RecordTextsCutBeforeAHalfDoubleByteCharacter) {
    SetActiveCodePage(932);
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"a\x82\xA0\x82\xA0", std::string("a\x82\xA0\0", 4)},   // the second character would end past the field
        {"ab\x82\xA0", std::string("ab\0\0", 4)},                  // its lead byte would be the field's last
        {"abc", std::string("abc\0", 4)},
    };
    for (const auto& c : cases) {
        ImportRecord record(nullptr, 6);
        record.Text(1, 4, c.text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 1, 4), c.stored);
        EXPECT_EQ(record.data()[5], 0);
    }
    SetActiveCodePage(1252);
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
    } cases[] = {{"a[x]", "a", -1}, {"a(2)", "a", 2}, {"a[5", "a", -1}, {"a b", "a b", -1}, {"x[]", "x", -1},
                   // a number with a fraction counts by its whole part; blanks around it are no fault
                   {"a[2.5]", "a", 2}, {"a( 7 )", "a", 7}, {"a[-1.9]", "a", -1}, {"a[2.5.1]", "a", -1},
                   {"a[.]", "a", -1},
                   // a fraction alone: its whole part is 0
                   {"a[.5]", "a", 0}, {"a( .9 )", "a", 0}};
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
    EXPECT_EQ(import_text::TrimBlanks(text, 20), 4);
    EXPECT_STREQ(text, "ab c");
    char unchanged[32] = "  x  ";
    EXPECT_EQ(import_text::TrimBlanks(unchanged, 1501), 1501);
    EXPECT_STREQ(unchanged, "  x  ");
    std::string s = "ab  ";
    TrimTrailingBlanks(s);
    EXPECT_EQ(s, "ab");
}

}  // namespace

#include "libs/wfimport/table_ptr_list.h"

namespace {

TEST(TablePtrList, InsertIntoAFullListGrowsByTenAndKeepsTheOrder) {
    int values[11];
    TablePtrList list;
    for (int i = 0; i < 10; ++i) TablePtrListAppend(list, &values[i]);
    ASSERT_EQ(list.capacity, 10);
    EXPECT_EQ(TablePtrListInsert(list, 3, &values[10]), 0);
    EXPECT_EQ(list.capacity, 20);
    ASSERT_EQ(list.count, 11);
    const int expected[] = {0, 1, 2, 10, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(list.items[i], &values[expected[i]]) << i;
    EXPECT_EQ(TablePtrListInsert(list, -1, &values[0]), -1);
    EXPECT_EQ(list.count, 11);
    EXPECT_EQ(TablePtrListInsert(list, 50, &values[0]), 0);  // past the end: appended
    EXPECT_EQ(list.items[11], &values[0]);
}

}  // namespace
