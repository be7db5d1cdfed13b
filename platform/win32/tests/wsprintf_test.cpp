// wsprintf formatting: flags, width, precision, sizes, types, "(null)" and the 1024-character limit.
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

class Wsprintf : public ::testing::Test {
protected:
    void SetUp() override { PlatformResetForTests(); }
    void TearDown() override { PlatformResetForTests(); }

    // Formats through a runtime format string and checks the returned count.
    template <class... Args>
    std::string format(const char* fmt, Args... args) {
        char buf[1100];
        std::memset(buf, 'x', sizeof buf);
        int n = wsprintfA(buf, fmt, args...);
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf))) << fmt;
        return buf;
    }
};

struct IntCase {
    const char* format;
    int value;
    const char* expected;
};

const IntCase kIntCases[] = {
    {"%d", 0, "0"},
    {"%d", -42, "-42"},
    {"%i", 7, "7"},
    {"%d", INT_MIN, "-2147483648"},
    {"%5d", 42, "   42"},
    {"%-5d|", 42, "42   |"},
    {"%05d", 42, "00042"},
    {"%05d", -42, "-0042"},
    {"%-05d|", -42, "-42  |"},  // '-' wins over '0'
    {"%2d", 12345, "12345"},    // width never truncates
    {"%.3d", 7, "007"},
    {"%.3d", -7, "-007"},
    {"%.0d", 0, "0"},           // precision 0 still prints one digit
    {"%.d", 0, "0"},
    {"%6.3d", 7, "   007"},
    {"%u", 42, "42"},
    {"%u", -1, "4294967295"},
    {"%x", 255, "ff"},
    {"%X", 255, "FF"},
    {"%x", -1, "ffffffff"},
    {"%#x", 255, "0xff"},
    {"%#X", 255, "0XFF"},
    {"%#06x", 255, "0x00ff"},
    {"%08X", 0xBEEF, "0000BEEF"},
    {"%hd", 0x12345, "9029"},   // cut to a short
    {"%hd", 0xFFFF, "-1"},
    {"%hu", -1, "65535"},
    {"%hx", 0x12345, "2345"},
    {"%c", 'A', "A"},
    {"%3c", 'A', "  A"},
    {"%-3c|", 'A', "A  |"},
    {"[%c]", 0, "[]"},          // a zero character prints nothing
    {"%d%%", 50, "50%"},
    {"%%%d", 5, "%5"},
    {"a%yb%d", 3, "ayb3"},      // an unknown type prints itself
};

TEST_F(Wsprintf, Integers_AndCharacters) {
    for (const auto& c : kIntCases) EXPECT_EQ(format(c.format, c.value), c.expected) << c.format;
}

struct LongCase {
    const char* format;
    long value;
    const char* expected;
};

// 'l' is the 32-bit long of Windows.
const LongCase kLongCases[] = {
    {"%ld", -5L, "-5"},
    {"%li", 2147483647L, "2147483647"},
    {"%lu", -1L, "4294967295"},
    {"%lx", 0xDEADBEEFL, "deadbeef"},
    {"%lX", 0x1FFFFFFFFL, "FFFFFFFF"},
    {"%08lx", 0x1234L, "00001234"},
};

TEST_F(Wsprintf, Longs_AreThirtyTwoBits) {
    for (const auto& c : kLongCases) EXPECT_EQ(format(c.format, c.value), c.expected) << c.format;
}

struct StringCase {
    const char* format;
    const char* value;
    const char* expected;
};

const StringCase kStringCases[] = {
    {"%s", "abc", "abc"},
    {"%s", "", ""},
    {"%5s", "ab", "   ab"},
    {"%-5s|", "ab", "ab   |"},
    {"%.2s", "abcdef", "ab"},
    {"%5.2s", "abcdef", "   ab"},
    {"%.10s", "abc", "abc"},
    {"%05s", "ab", "000ab"},
    {"%hs", "x", "x"},
    {"%s", nullptr, "(null)"},
    {"%8s", nullptr, "  (null)"},
    {"<%s>", "caf\xE9", "<caf\xE9>"},
};

TEST_F(Wsprintf, Strings_WidthPrecisionAndNull) {
    for (const auto& c : kStringCases) EXPECT_EQ(format(c.format, c.value), c.expected) << c.format;
}

TEST_F(Wsprintf, SeveralArguments_InOrder) {
    char buf[64];
    EXPECT_EQ(wsprintfA(buf, "%s=%d (%c) %lu%%", "n", -3, 'z', 7UL), 11);
    EXPECT_STREQ(buf, "n=-3 (z) 7%");
    EXPECT_EQ(wsprintfA(buf, "plain"), 5);
    EXPECT_STREQ(buf, "plain");
    EXPECT_EQ(format("abc%"), "abc");  // a lone '%' at the end prints nothing
}

TEST_F(Wsprintf, WideText_IsWrittenInTheActiveCodePage) {
    EXPECT_EQ(format("%ls", L"caf\u00e9"), "caf\xE9");
    EXPECT_EQ(format("%S", L"\u20ac"), "\x80");
    EXPECT_EQ(format("%ls", L"\u4e2d"), "?");
    EXPECT_EQ(format("%.2ls", L"abc"), "ab");
    EXPECT_EQ(format("%lc", static_cast<wint_t>(L'\u00e9')), "\xE9");
    EXPECT_EQ(format("%ls", static_cast<const wchar_t*>(nullptr)), "(null)");
}

TEST_F(Wsprintf, WideTextThatIsNoCharacter_PrintsOneReplacementEach) {
    // A lone surrogate (0xD800) and a value past U+10FFFF (0x110000).
    const wchar_t text[] = {L'a', static_cast<wchar_t>(0xD800), L'b', static_cast<wchar_t>(0x110000), L'c', 0};
    EXPECT_EQ(format("%ls", text), "a?b?c");
    SetActiveCodePage(65001);  // UTF-8: the replacement is U+FFFD
    EXPECT_EQ(format("%ls", text), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
}

TEST_F(Wsprintf, LongOutput_FitsA1024ByteBuffer) {
    std::string long1(1000, 'a');
    std::string long2(1000, 'b');
    char buf[1100];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(wsprintfA(buf, "%s%s", long1.c_str(), long2.c_str()), 1023);
    EXPECT_EQ(buf[1022], 'b');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], 'x');  // nothing written past the terminator

    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(wsprintfA(buf, "%2000d", 1), 1023);
    EXPECT_EQ(buf[1023], 0);
}

TEST_F(Wsprintf, NullFormatOrBuffer_WriteNothingHarmful) {
    EXPECT_EQ(wsprintfA(nullptr, "x"), 0);
    EXPECT_EQ(format(static_cast<const char*>(nullptr)), "");
}

}  // namespace
