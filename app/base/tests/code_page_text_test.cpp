// Character boundaries in single- and double-byte code pages, and the full-width normalisation of
// formula input.
#include "app/base/code_page_text.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/strings.h"

#include <cstring>

namespace {

using CodePageTextTest = PlatformTest;

TEST_F(CodePageTextTest, IsDbcsBoundary_SingleByteText_EveryPositionUpToTheTerminator) {
    const char text[] = "a (b)+c";
    for (int n = 0; n <= static_cast<int>(std::strlen(text)); ++n) EXPECT_EQ(IsDbcsBoundary(text, n), 1) << n;
    EXPECT_EQ(IsDbcsBoundary(text, static_cast<int>(std::strlen(text)) + 1), 0);
    EXPECT_EQ(IsDbcsBoundary(text, -1), 0);
}

struct BoundaryCase {
    const char* text;
    int position;
    int expected;
};

TEST_F(CodePageTextTest, IsDbcsBoundary_DoubleBytePage) {
    SetActiveCodePage(932);
    // "a", a double-byte character whose trail byte is a bracket code, "(", then a lone lead byte.
    const char text[] = "a\x82(\x28\x82";
    const BoundaryCase cases[] = {
        {text, 0, 1},  // a
        {text, 1, 0},  // lead byte
        {text, 2, 0},  // trail byte, though it reads as "("
        {text, 3, 1},  // (
        {text, 4, 0},  // a lead byte without trail byte is still a lead byte
        {text, 5, 1},  // the terminator
        {text, 6, 0},  // beyond the text
    };
    for (const BoundaryCase& c : cases) EXPECT_EQ(IsDbcsBoundary(c.text, c.position), c.expected) << c.position;
}

struct NormalizeCase {
    const char* what;
    std::string utf8;
    std::string expected;  // UTF-8
};

TEST_F(CodePageTextTest, NormalizeFullWidthSymbols_ConvertsTheSetOnly) {
    SetActiveCodePage(932);
    const NormalizeCase cases[] = {
        {"symbols, digits and letters", "x\uFF1D\uFF08\uFF11\uFF0B\uFF21\uFF09\uFF0A\uFF5A", "x=(1+A)*z"},
        {"ideographic space", "a\u3000b", "a b"},
        {"brackets, bar, comparison", "\uFF3B\uFF3D\uFF5C\uFF1C\uFF1E\uFF01\uFF02\uFF06\uFF0C\uFF0E\uFF0F\uFF1A",
         "[]|<>!\"&,./:"},
        {"the full-width hyphen-minus stays", "1\uFF0D2", "1\uFF0D2"},
        {"other characters stay", "\u65E5\u672C", "\u65E5\u672C"},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string input = Utf8ToCodePage(c.utf8, 932);
        std::vector<char> buffer(64, '\0');
        std::memcpy(buffer.data(), input.data(), input.size());
        NormalizeFullWidthSymbols(buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_EQ(CodePageToUtf8(buffer.data(), 932), c.expected);
    }
}

TEST_F(CodePageTextTest, NormalizeFullWidthSymbols_SingleByteTextThatFillsTheBuffer_IsKept) {
    char text[] = "abc";
    NormalizeFullWidthSymbols(text, sizeof text);
    EXPECT_STREQ(text, "abc");
    char empty[4] = {};
    NormalizeFullWidthSymbols(empty, sizeof empty);
    EXPECT_STREQ(empty, "");
}

}  // namespace
