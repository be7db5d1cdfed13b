// The typed values: the base type's empty answers, String's building, cutting, trimming and
// comparing, the three plain numbers' texts and 4-byte values, and the settings block.
#include "libs/typedvalues/typedvalues.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using TypedValuesTest = PlatformTest;

// Takes ownership of the text: the pointer must not be used after this call. A null comes back as
// "<null>", so a check against "" passes only for a real, empty buffer.
std::string Taken(char* text) {
    std::string s = text ? text : "<null>";
    ReleaseTypedOutput(text);
    return s;
}

// The base type stands for a value without a kind. Its type is -1, its number 0, and its outputs
// are allocated empty texts rather than null, so a caller can read and release them without a
// special case.
TEST_F(TypedValuesTest, OruType_AnswersNoKindZeroAndNewEmptyTexts) {
    OruType base;
    EXPECT_EQ(base.Type(), -1);
    EXPECT_EQ(base.FloatOutput(), 0);
    EXPECT_EQ(Taken(base.TextOutput(0)), "");
    EXPECT_EQ(Taken(static_cast<char*>(base.OutputValue(4))), "");
    // On the base type this conversion hands out a buffer that must be released. On a String the
    // same cast yields the String's own text, which its destructor deletes, so Taken must not be
    // applied there.
    EXPECT_EQ(Taken(static_cast<char*>(base)), "");
    OruType other;
    other = base;
    EXPECT_EQ(other.Type(), -1);
}

// Keeps apart two states that both have length 0: no text at all (built from null, pointer null)
// and an empty text (built from "", a buffer holding just the zero).
TEST_F(TypedValuesTest, String_BuildsAndCopiesWithItsLength) {
    String abc("abc");
    EXPECT_EQ(abc.Len(), 3);
    EXPECT_EQ(abc.Type(), 0);
    String none(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.Len(), 0);
    EXPECT_EQ(static_cast<char*>(none), nullptr);
    EXPECT_EQ(none.TextOutput(0), nullptr);
    String empty("");
    EXPECT_EQ(empty.Len(), 0);
    EXPECT_EQ(empty.IsEmpty(), 1);
    EXPECT_EQ(!abc, 0);
    String stars(3, '*');
    EXPECT_STREQ(static_cast<char*>(stars), "***");
    String copy(abc);
    copy = abc;
    // Self-assignment must leave text and length alone. Without the identity check in operator=,
    // the assignment would go on to work on its own buffer.
    copy = copy;
    String third = copy;
    EXPECT_EQ(third.Len(), 3);
    EXPECT_STREQ(static_cast<char*>(third), "abc");
    // operator char* is the String's own text; TextOutput a copy.
    EXPECT_EQ(static_cast<char*>(abc), static_cast<char*>(abc));
    // This buffer belongs to the test, hence its release through Taken, whereas the pointer from
    // the cast stays with abc.
    char* out = abc.TextOutput(0);
    EXPECT_NE(out, static_cast<char*>(abc));
    EXPECT_EQ(Taken(out), "abc");
    // Assigning a String without text drops the old buffer, so the pointer goes back to null and
    // not to "".
    copy = String();
    EXPECT_EQ(copy.Len(), 0);
    EXPECT_EQ(static_cast<char*>(copy), nullptr);
}

// Covers the ways a slice can end: inside the text, cut short at its end ("abcdef" from 4 for 5
// gives "ef"), exactly at its end (from 6 gives ""), and wholly beyond it (from 9 for 2 gives two
// blanks).
TEST_F(TypedValuesTest, String_SlicesAtMostCountCharactersAndBlanksBeyondTheEnd) {
    const String s("abcdef");
    const struct {
        int start, count;
        const char* expected;
    } cases[] = {{2, 3, "cde"}, {4, 5, "ef"}, {9, 2, "  "}, {0, 0, ""}, {0, 6, "abcdef"}, {6, 1, ""}};
    for (const auto& c : cases) {
        String part = s(c.start, c.count);
        ASSERT_NE(static_cast<char*>(part), nullptr) << c.start << "," << c.count;
        EXPECT_STREQ(static_cast<char*>(part), c.expected) << c.start << "," << c.count;
        EXPECT_EQ(part.Len(), static_cast<int32_t>(std::strlen(c.expected)));
    }
    // A String without text has nothing to slice and gives no text, not the blanks that a start
    // beyond the end of a real text gives.
    EXPECT_EQ(static_cast<char*>(String()(0, 3)), nullptr);
}

// The leading blank in " a" and the tab and carriage return in "\tx\r" must survive. A text of
// blanks alone becomes an empty text, not a missing one, since EXPECT_STREQ tells "" from null.
TEST_F(TypedValuesTest, String_RemoveSpaceTrimsTrailingBlanksAndLineFeedsOnly) {
    const struct {
        const char* text;
        const char* expected;
        int32_t length;
    } cases[] = {{"ab  \n ", "ab", 2}, {"   ", "", 0}, {" a", " a", 2}, {"\tx\r", "\tx\r", 3}, {"", "", 0}};
    for (const auto& c : cases) {
        String s(c.text);
        s.RemoveSpace();
        EXPECT_STREQ(static_cast<char*>(s), c.expected) << "'" << c.text << "'";
        EXPECT_EQ(s.Len(), c.length) << "'" << c.text << "'";
    }
}

TEST_F(TypedValuesTest, String_JoinsComparesAndChangesCase) {
    String s("abc");
    s += 'x';
    EXPECT_STREQ(static_cast<char*>(s), "abcx");
    EXPECT_EQ(s.Len(), 4);
    // Appending a String to itself reads the buffer that is being replaced, so the result must be
    // exactly twice the old text.
    s += s;
    EXPECT_STREQ(static_cast<char*>(s), "abcxabcx");
    String joined = "<" + String("a") + ">";
    EXPECT_STREQ(static_cast<char*>(joined), "<a>");
    EXPECT_EQ(joined.Len(), 3);
    // Two Strings without text are unequal to each other, yet each equals itself, because identity
    // is checked before the texts are.
    String none, other;
    EXPECT_EQ(none == other, 0);
    EXPECT_EQ(none != other, 1);
    EXPECT_EQ(none == none, 1);
    EXPECT_EQ(none != none, 0);
    EXPECT_EQ(String("Ab") == "Ab", 1);
    EXPECT_EQ(String("Ab") == "ab", 0);
    EXPECT_EQ(none != "x", 1);
    String mixed("MiXed");
    EXPECT_STREQ(static_cast<char*>(mixed.ToLower()), "mixed");
    EXPECT_STREQ(static_cast<char*>(mixed.ToUpper()), "MIXED");
    mixed.Flush();
    EXPECT_EQ(mixed.Len(), 0);
    EXPECT_EQ(static_cast<char*>(mixed), nullptr);
    // Appending must also work after Flush, when there is no old buffer to copy from.
    mixed += "tail";
    EXPECT_STREQ(static_cast<char*>(mixed), "tail");
}

TEST_F(TypedValuesTest, NumericTypes_PrintTheirValueAndGiveFourBytes) {
    NumericTypes<int32_t> minusFive(-5);
    NumericTypes<float> tenth(0.1f);
    NumericTypes<double> huge(1e20);
    EXPECT_EQ(minusFive.Type(), 1);
    EXPECT_EQ(tenth.Type(), 2);
    EXPECT_EQ(huge.Type(), 3);
    // The form number makes no difference to the text of these plain numbers; the four values
    // tried must all print alike.
    for (int32_t form : {0, 3, 4, 5}) {
        EXPECT_EQ(Taken(minusFive.TextOutput(form)), "-5");
        EXPECT_EQ(Taken(tenth.TextOutput(form)), "0.1");
        EXPECT_EQ(Taken(huge.TextOutput(form)), "1e+20");
    }
    EXPECT_EQ(Taken(static_cast<char*>(huge.OutputValue(4))), "1e+20");
    NumericTypes<double> twoAndAHalf(2.5);
    // The double is narrowed to a 4-byte float here. 2.5 is exact in both widths, so the
    // comparison can be for equality.
    void* value = twoAndAHalf.OutputValue(3);
    EXPECT_EQ(bytes::load_f32(value, 0), 2.5f);
    ReleaseTypedOutput(value);
    value = minusFive.OutputValue(0);
    EXPECT_EQ(bytes::load_i32(value, 0), -5);
    ReleaseTypedOutput(value);
    EXPECT_DOUBLE_EQ(huge.FloatOutput(), 1e20);
    EXPECT_EQ(Taken(static_cast<char*>(minusFive)), "");  // inherited: an empty text
}

TEST_F(TypedValuesTest, SetGlobalVariables_TakesTheFiveSettingsAndFreesTheBlock) {
    ResetQuantelForTests();
    // The 11 bytes are two 4-byte integers at offsets 0 and 4, then three single bytes at 8, 9 and
    // 10. GHND makes the block movable, so it must be locked to get an address and unlocked before
    // it is handed over.
    HGLOBAL block = GlobalAlloc(GHND, 11);
    void* p = GlobalLock(block);
    bytes::store_i32(p, 0, 7);
    bytes::store_i32(p, 4, 3);
    bytes::store_i8(p, 8, 2);
    bytes::store_i8(p, 9, 1);
    bytes::store_i8(p, 10, 1);
    GlobalUnlock(block);
    EXPECT_EQ(SETGLOBALVARIABLES(block), 0u);
    const QuantelSettings& s = QuantelGlobals();
    EXPECT_EQ(s.preferredCurrency, 7);
    EXPECT_EQ(s.defaultCalendar, 3);
    EXPECT_EQ(s.preferredLagUnit, 2);
    EXPECT_EQ(s.storedValueOutput, 1);
    EXPECT_EQ(s.signAfterNumber, 1);
    // The settings are shared by the whole process, so they are reset before and after, to keep 7
    // and 3 from reaching other tests.
    ResetQuantelForTests();
    EXPECT_EQ(QuantelGlobals().preferredCurrency, 0);
}

}  // namespace
