// CString: trimming, parts, searches, replacements, comparisons and formatting, each in a table.
#include "platform/mfc/cstring.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

namespace {

class CStringTest : public PlatformTest {};

TEST_F(CStringTest, Trimming_RemovesWhiteSpaceOrTheGivenCharacters) {
    struct Case {
        const char* input;
        const char* left;
        const char* right;
    };
    // Vertical tab and form feed count as white space too, inner spaces are kept, and text made
    // only of spaces becomes empty.
    const Case cases[] = {
        {"  ab c \t", "ab c \t", "  ab c"},
        {"\r\n\v\fx\f", "x\f", "\r\n\v\fx"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CString left(c.input), right(c.input), both(c.input);
        left.TrimLeft();
        right.TrimRight();
        both.Trim();
        EXPECT_EQ(left, c.left) << c.input;
        EXPECT_EQ(right, c.right) << c.input;
        // Trimming both ends must equal trimming left and then right, so the expected value is
        // built from the left column: "ab c \t" becomes "ab c".
        CString expectedBoth(c.left);
        expectedBoth.TrimRight();
        EXPECT_EQ(both, expectedBoth) << c.input;
    }
    CString padded("xxabxx");
    padded.TrimLeft('x');
    EXPECT_EQ(padded, "abxx");
    // The argument is a set of characters, not a suffix: from "abxx" both x and then b are
    // removed, and a stops the trim.
    padded.TrimRight("bx");
    EXPECT_EQ(padded, "a");
}

TEST_F(CStringTest, Parts_AreClampedToTheText) {
    CString s("abcdef");
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    EXPECT_EQ(s.Mid(5, 9), "f");
    EXPECT_EQ(s.Mid(9), "");
    // A negative start is moved to 0 before the count applies, so two characters come back.
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.GetAt(9), '\0');
    // The order inside the set does not matter; the span ends at d, the first character outside
    // it.
    EXPECT_EQ(s.SpanIncluding("cba"), "abc");
    EXPECT_EQ(s.SpanExcluding("d"), "abc");
}

TEST_F(CStringTest, Searches_GivePositionsOrMinusOne) {
    CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 9), -1);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    // The lowest position of any character in the set wins: b at 2 comes before c at 4, although c
    // is listed first.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
}

TEST_F(CStringTest, Edits_CountWhatTheyChanged) {
    CString s("a-b-c");
    // Inserted text is not searched again, otherwise the new dashes would match without end. The
    // result counts replacements, 2 here, not characters.
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Replace('-', '+'), 4);
    EXPECT_EQ(s.Remove('+'), 4);
    EXPECT_EQ(s, "abc");
    // Insert and Delete return the resulting length: 3 + 2 = 5 here. An insert index past the end
    // appends, and a delete index past the end changes nothing.
    EXPECT_EQ(s.Insert(1, "XY"), 5);
    EXPECT_EQ(s.Insert(99, '!'), 6);
    EXPECT_EQ(s, "aXYbc!");
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s.Delete(9), 4);
    EXPECT_EQ(s, "abc!");
    s.MakeReverse();
    EXPECT_EQ(s, "!cba");
}

TEST_F(CStringTest, Comparisons_AreByteExactUnlessToldOtherwise) {
    CString name("Class");
    EXPECT_TRUE(name == "Class");
    EXPECT_FALSE(name == "class");
    EXPECT_FALSE(name == "Class ");
    EXPECT_EQ(name.CompareNoCase("CLASS"), 0);
    // A string that is a prefix of another sorts before it.
    EXPECT_LT(name.Compare("Classes"), 0);
    EXPECT_GT(name.Compare("Clas"), 0);
    CString accented("\xC9t\xE9");  // "Été" in code page 1252
    // Upper-casing must follow the code page, mapping byte E9 to C9; plain ASCII rules would
    // change only the t.
    accented.MakeUpper();
    EXPECT_EQ(accented, "\xC9T\xC9");
    EXPECT_EQ(accented.CompareNoCase("\xE9t\xE9"), 0);
}

TEST_F(CStringTest, Format_UsesPrintfConversions) {
    CString s;
    s.Format("%i|%s|%.2f|%5d", -4, "x", 2.5, 12);
    EXPECT_EQ(s, "-4|x|2.50|   12");
    // The output is long enough to show that a result of thousands of characters is not cut short.
    s.Format("%s", std::string(5000, 'z').c_str());
    EXPECT_EQ(s.GetLength(), 5000);
}

TEST_F(CStringTest, Buffer_TakesTheLengthBack) {
    CString s("abc");
    char* p = s.GetBuffer(10);
    // The size 11 is the 10 characters requested plus the terminator.
    std::snprintf(p, 11, "%s", "0123456");
    // With no argument the length is taken from the terminator, 7 here; the later ReleaseBuffer(2)
    // sets it outright, cutting "012" to "01".
    s.ReleaseBuffer();
    EXPECT_EQ(s, "0123456");
    s.GetBufferSetLength(3);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "01");
}

}  // namespace
