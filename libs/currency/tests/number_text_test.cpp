// Number text conversion: doubles to the localised text of the system default locale, typed text
// back to a double in neutral form, with grouping, parentheses, full-width forms and the cut of
// decimals. The library has no host window here, so no currency is found.
#include "libs/currency/currency.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/locale.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class NumberTextTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetSystemDefaultLCIDForTests(0x0409);
    }
    static std::string set(double value, int32_t digits, const char* start = "") {
        char text[100];
        std::strcpy(text, start);
        if (_NumConvSet(value, text, sizeof text, digits, num_conv_mode::Decimals) == 0) return "<failed>";
        return text;
    }
};

struct GetCase {
    const char* typed;
    int32_t mode;
    bool ok;
    double value;
    const char* neutral;
    int32_t count;  // what a parse returns: callers bound a number's length with it
};


TEST_F(NumberTextTest, NumConvSet_GroupsAndRoundsInTheSystemLocale) {
    EXPECT_EQ(set(1234.5, 2), "1,234.50");
    EXPECT_EQ(set(1234.5, 0), "1,235");
    EXPECT_EQ(set(-5, 1), "-5.0");
    EXPECT_EQ(set(99, 2, "1234.5"), "1,234.50");   // a number text in the buffer wins
    EXPECT_EQ(set(7, 0, "-5"), "7");               // "-" is no digit: the value is written
    EXPECT_EQ(set(0, 2, "12345678901234567"), "<failed>");  // a given text over 16 characters
    SetSystemDefaultLCIDForTests(0x0407);
    EXPECT_EQ(set(1234.5, 2), "1.234,50");
}

TEST_F(NumberTextTest, NumConvSet_TooSmallBufferOrUnknownModeFails) {
    char text[4] = "";
    EXPECT_EQ(_NumConvSet(1234.5, text, sizeof text, 2, 0), 0);
    char other[100] = "";
    EXPECT_EQ(_NumConvSet(1.0, other, sizeof other, 2, 1), 0);
}

TEST_F(NumberTextTest, NumConvSet_WritesOnlyWithinTheCallersCapacity) {
    const struct {
        double value;
        int32_t digits;
        const char* expected;  // null: does not fit in 20 bytes
    } cases[] = {{1e8, 2, "100,000,000.00"}, {123456789012.0, 0, "123,456,789,012"}, {1e12, 2, nullptr},
                 {-1e15, 0, nullptr}};
    for (const auto& c : cases) {
        char text[32];
        std::memset(text, '#', sizeof text);
        text[0] = '\0';
        const int32_t result = _NumConvSet(c.value, text, 20, c.digits, num_conv_mode::Decimals);
        if (c.expected) {
            EXPECT_STREQ(text, c.expected) << c.value;
            EXPECT_EQ(result, static_cast<int32_t>(std::strlen(c.expected)) + 1);
        } else {
            EXPECT_EQ(result, 0) << c.value;
        }
        EXPECT_EQ(std::string(text + 20, 12), std::string(12, '#')) << c.value;
    }
}

TEST_F(NumberTextTest, NumConvGet_RefusesMoreThan83Digits) {
    double value = 0;
    std::string digits(83, '7');
    std::vector<char> text(digits.begin(), digits.end());
    text.push_back('\0');
    EXPECT_GT(_NumConvGet(&value, text.data(), kPlainNumberFormat, 0), 0);
    digits += "7";
    text.assign(digits.begin(), digits.end());
    text.push_back('\0');
    value = 42;
    EXPECT_EQ(_NumConvGet(&value, text.data(), kPlainNumberFormat, 0), 0);
    EXPECT_EQ(value, 42);
}

TEST_F(NumberTextTest, NumConvGet_Table) {
    // The count is the collected text's length plus one, except where decimals were cut (a
    // positive number with a point): then the cut text's length.
    const GetCase cases[] = {
        {"(1,234.5)", 0, true, -1234.5, "-1234.5", 7},
        {"1,23", 0, false, 0, nullptr, 0},
        {"12-3", 0, true, -123, "-123", 4},
        {"1.2345", 0, true, 1.23, "1.23", 4},
        {"-1.2345", 0, true, -1.2345, "-1.2345", 7},
        {"0.00", 0, true, 0, "0", 1},
        {"12", 0, true, 12, "12", 3},
        {"99915.3", 0, true, 99915.3, "99915.3", 7},
        {"99,915.30", 0, true, 99915.3, "99915.30", 8},
        {"", 0, false, 0, nullptr, 0},
        {"   ", 0, false, 0, nullptr, 0},
        {".", 0, false, 0, nullptr, 0},
        {"1.2.3", 0, false, 0, nullptr, 0},
        {"(5", 0, false, 0, nullptr, 0},
        {"5)", 0, false, 0, nullptr, 0},
        {"12a", 0, false, 0, nullptr, 0},
        {"+5", 3, true, 5, "5", 2},
        {" -5", 3, false, 0, nullptr, 0},
        {"5", 7, false, 0, nullptr, 0},
    };
    for (const GetCase& c : cases) {
        char text[100];
        std::strcpy(text, c.typed);
        double value = 42;
        const int32_t result = _NumConvGet(&value, text, kPlainNumberFormat, c.mode);
        EXPECT_EQ(result > 0, c.ok) << "'" << c.typed << "'";
        if (c.ok) { EXPECT_EQ(result, c.count) << c.typed; }
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.typed;
            EXPECT_STREQ(text, c.neutral) << c.typed;
        } else {
            EXPECT_EQ(value, 42) << c.typed;  // the value is not written on failure
        }
    }
}

TEST_F(NumberTextTest, NumConvGet_FullWidthDigitsInAJapaneseCodePage) {
    SetActiveCodePage(932);
    // Full-width one, two, three in code page 932.
    char text[100] = "\x82\x50\x82\x51\x82\x52";
    double value = 0;
    EXPECT_GT(_NumConvGet(&value, text, kPlainNumberFormat, 0), 0);
    EXPECT_DOUBLE_EQ(value, 123);
    SetActiveCodePage(1252);
}

}  // namespace
