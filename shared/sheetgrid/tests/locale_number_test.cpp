// Numbers read back from cell texts in the system locale's format.
#include "shared/sheetgrid/locale_number.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/locale.h"

#include <gtest/gtest.h>

namespace {

// Checks ParseLocaleNumber under a forced US English and a forced German system locale, looking at
// the returned code and the output float together.
class LocaleNumberTest : public PlatformTest {};

TEST_F(LocaleNumberTest, ReadsUsEnglishTexts) {
    SetSystemLocaleForTests(0x0409);
    struct Case {
        const char* text;
        int32_t code;
        float value;
    };
    const Case cases[] = {
        {"1,234.5", 0, 1234.5f},
        {".5", 32, -1.0f},
        {"1.2.3", 32, -1.0f},
        {"1.12345678901", 35, -1.0f},   // 11 decimals, 10 allowed
        {"1.1234567890", 0, 1.123456789f},
        {"-7", 0, -7.0f},
        {"-1,234.25 ", 0, -1234.25f},
        {"  42 h", 0, 42.0f},
        {"", 0, 0.0f},
    };
    for (const Case& c : cases) {
        // Reset for each text to a value that no accepted case yields, so a -1 afterwards shows
        // that a refusal with 32 or 35 wrote nothing. The empty text counts as accepted and does
        // write 0.
        float out = -1.0f;
        EXPECT_EQ(ParseLocaleNumber(c.text, &out, 10), c.code) << c.text;
        EXPECT_FLOAT_EQ(out, c.value) << c.text;  // refused texts leave the output as it was
    }
}

TEST_F(LocaleNumberTest, GermanDecimalCommaIsTheDecimalSeparator) {
    SetSystemLocaleForTests(0x0407);
    float out = 0.0f;
    EXPECT_EQ(ParseLocaleNumber("12,5", &out, 10), 0);
    EXPECT_FLOAT_EQ(out, 12.5f);
    EXPECT_EQ(ParseLocaleNumber("1,2,3", &out, 10), 32);
    SetSystemLocaleForTests(0);
}

}  // namespace
