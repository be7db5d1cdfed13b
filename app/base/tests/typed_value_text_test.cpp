// Display text of every typed value kind, with the program's working values set as an organisation
// sets them: two decimals, month-day-year with "/", a 24-hour or a twelve-hour clock.
#include "app/base/org_values.h"
#include "app/base/typed_value_check.h"
#include "app/base/typed_value_text.h"
#include "app/testing/organisation_fixture.h"

#include "platform/win32/bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds stored values byte by byte and checks the text FormatTypedValue makes of them, then the
// reverse direction, where ValidateTypedValueText checks a typed text and rewrites it into its
// stored form. The small builder functions lay out one value kind each. The display depends on the
// program-wide record OrgValues(), so the tests set it first and reset it afterwards. Between the
// two stand the tests of names cleaned by SanitizeIdentifier and SanitizeExpressionName.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); }
// A fixed-width field padded with blanks and without a terminator. The text must not be longer
// than the width, as it is copied whole.
std::vector<uint8_t> Text(const std::string& s, size_t width) {
    std::vector<uint8_t> v(width, ' ');
    std::memcpy(v.data(), s.data(), s.size());
    return v;
}
// Dates and times are stored as digits with a terminating zero.
std::vector<uint8_t> Digits(const std::string& s) {
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}
std::vector<uint8_t> Int(int32_t i) {
    std::vector<uint8_t> v(4);
    bytes::store_i32(v.data(), 0, i);
    return v;
}
std::vector<uint8_t> Float(float f) {
    std::vector<uint8_t> v(4);
    bytes::store_f32(v.data(), 0, f);
    return v;
}
// Nine bytes: the amount at 0, the unit at 4 and a 32-bit number at 5.
std::vector<uint8_t> Duration(float f, uint8_t unit) {
    std::vector<uint8_t> v(9);
    bytes::store_f32(v.data(), 0, f);
    v[4] = unit;
    bytes::store_i32(v.data(), 5, 1);
    return v;
}
// Thirteen bytes: the amount at 0, the currency's key at 4, the unit at 8 and a 32-bit number at
// 9.
std::vector<uint8_t> Cost(float f, int32_t currency, uint8_t unit) {
    std::vector<uint8_t> v(13);
    bytes::store_f32(v.data(), 0, f);
    bytes::store_i32(v.data(), 4, currency);
    v[8] = unit;
    bytes::store_i32(v.data(), 9, 1);
    return v;
}

class TypedValueTextTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        // Comes after the base set-up, so that whatever it put into the working values is replaced
        // by the known ones below.
        ResetOrgValues();
        OrgValues().digits = 2;
        OrgValues().dateOrder = 1;
        OrgValues().dateSeparator = '/';
        OrgValues().timeSeparator = ':';
        OrgValues().dateStyle = 0;
        OrgValues().timeFormat = 1;
        OrgValues().dateTimeDisplay = 1;
        OrgValues().durationUnit = 2;
    }
    void TearDown() override {
        // The values outlive the test, so they are reset to keep them out of the next one.
        ResetOrgValues();
        OrganisationFixture::TearDown();
    }
    static std::string Shown(int32_t kind, const std::vector<uint8_t>& value, int32_t length = 0) {
        // The preset text shows whether the call wrote anything; an unknown kind has to leave it
        // standing.
        char text[300] = "unchanged";
        FormatTypedValue(kind, value.data(), text, length);
        return text;
    }
};

TEST_F(TypedValueTextTest, EveryKindOnTheScreen) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<uint8_t> value;
        int32_t length;
        const char* text;
    };
    // A first byte of zero means no date or time, even if digits follow it. Duration unit 6 is
    // beyond the known ones and falls back to durationUnit, set to 2 in SetUp, so 3 is shown as
    // "3.00h". A zero cost or amount is a bare "0" without decimals, sign or unit.
    const Case cases[] = {
        {"text trimmed to its field", 0, Text("Total", 36), 36, "Total"},
        {"a field of blanks keeps one", 0, Text("", 4), 4, " "},
        {"whole number", 1, Int(-42), 0, "-42"},
        {"number with two decimals", 2, Float(3.14159f), 0, "3.14"},
        {"wide number", 3, Float(0.5f), 0, "0.50"},
        {"date month-day-year", 4, Digits("20240229"), 0, "02/29/2024"},
        {"no date", 4, Bytes({0, '2', '0'}), 0, ""},
        {"time on the 24-hour clock", 5, Digits("134500"), 0, "13:45"},
        {"no time", 5, Bytes({0, '1'}), 0, ""},
        {"date and time", 6, Digits("20240229134500"), 0, "02/29/2024 13:45"},
        {"a date after 2038", 6, Digits("20410101080000"), 0, "01/01/2041 08:00"},
        {"duration in hours", 7, Duration(2.5f, 2), 0, "2.50h"},
        {"duration in weeks", 7, Duration(1.0f, 0), 0, "1.00w"},
        {"duration above seconds: default unit", 7, Duration(3.0f, 6), 0, "3.00h"},
        {"no cost", 8, Cost(0.0f, 1, 2), 0, "0"},
        {"no amount", 9, Cost(0.0f, 1, 2), 0, "0"},
        {"unknown kind", 12, Int(1), 0, "unchanged"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.kind, c.value, c.length), c.text) << c.what;
}

TEST_F(TypedValueTextTest, TwelveHourClockAndSeconds) {
    OrgValues().timeFormat = 0;
    struct Case {
        const char* digits;
        int32_t kind;
        int8_t afterDate;
        const char* text;
    };
    // Hour 0 is shown as 12am and hour 12 as 12pm; 23 becomes 23 - 12 = 11pm. For kind 6,
    // afterDate decides what follows the date: 2 the time with seconds, 0 nothing.
    const Case cases[] = {
        {"000500", 5, 1, "12:05am"},
        {"093000", 5, 1, "09:30am"},
        {"120000", 5, 1, "12:00pm"},
        {"231500", 5, 1, "11:15pm"},
        {"20240101231530", 6, 2, "01/01/2024 11:15:30pm"},
        {"20240101231530", 6, 0, "01/01/2024"},
    };
    for (const Case& c : cases) {
        OrgValues().dateTimeDisplay = c.afterDate;
        EXPECT_EQ(Shown(c.kind, Digits(c.digits)), c.text) << c.digits;
    }
}

TEST_F(TypedValueTextTest, CostsCarryTheirTimeUnit) {
    struct Case {
        uint8_t unit;
        const char* suffix;
    };
    // Units 4 and 7 add no suffix. The case of the letter matters: "/m" belongs to unit 3 and "/M"
    // to unit 6.
    const Case cases[] = {{0, "/w"}, {1, "/d"}, {2, "/h"}, {3, "/m"}, {4, ""}, {5, "/Y"}, {6, "/M"}, {7, ""}};
    // Kind 9 shows the amount without a time unit and serves as the base text, so the test needn't
    // know which currency sign appears.
    const std::string plain = Shown(9, Cost(12.0f, -1, 0));
    // Guards the comparisons below, which an empty text on both sides might otherwise pass.
    ASSERT_NE(plain.find("12"), std::string::npos) << plain;
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(8, Cost(12.0f, -1, c.unit)), plain + c.suffix) << int(c.unit);
    }
}

// An amount shows the sign its currency record holds in table 5; a currency without a record
// shows the sign of the organisation's current currency.
TEST_F(TypedValueTextTest, AmountsShowTheSignOfTheirCurrencyRecord) {
    createOrganisation();
    for (auto [key, sign] : {std::pair{41, "DM"}, {42, "$"}}) {
        // The record starts out as zeros, so the sign copied to offset 40 without its terminator
        // is still followed by one.
        std::vector<uint8_t> record(69, 0);
        bytes::store_i32(record.data(), 0, key);
        std::memset(record.data() + 4, ' ', 36);
        std::memcpy(record.data() + 40, sign, std::strlen(sign));
        bytes::store_f32(record.data(), 45, 1.0f);
        ASSERT_EQ(addOrgRecord(5, record), 0) << key;
    }
    // Currency 77 has no record, so its amount takes the sign of this one and reads "$ 320.00".
    OrgValues().currentCurrency = 42;
    struct Case {
        int32_t kind;
        int32_t currency;
        const char* text;
    };
    const Case cases[] = {
        {9, 41, "DM 320.00"}, {9, 42, "$ 320.00"}, {9, 77, "$ 320.00"}, {8, 41, "DM 320.00/h"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.kind, Cost(320.0f, c.currency, 2)), c.text) << c.currency;
}

// Names in a single-byte code page: accented letters stay, signs become "_", a second blank too.
TEST(IdentifierNamesTest, AccentsBlanksSignsAndDigitsFirst) {
    struct Case {
        const char* in;
        int32_t maximum;
        const char* out;
        int32_t code;
    };
    // The expected codes fit a sum of what was found: 1 for a blank, 2 for a replaced sign, 4 for
    // a cut. "(neu)" after a blank gives 1 + 2 = 3, and "Order:Entry" cut to 5 characters gives 2
    // + 4 = 6. The signs #, &, @ and ~ pass unchanged with code 0.
    const Case cases[] = {
        {"Caf\xE9 Ol\xE9", 60, "Caf\xE9 Ol\xE9", 1},
        {"Pr\xFC" "fung (neu)", 60, "Pr\xFC" "fung _neu_", 3},
        {"A\xE9#&@~", 60, "A\xE9#&@~", 0},
        {"Order:Entry", 5, "Order", 6},
    };
    for (const Case& c : cases) {
        char name[64] = {};
        std::strcpy(name, c.in);
        EXPECT_EQ(SanitizeIdentifier(name, c.maximum), c.code) << c.in;
        EXPECT_STREQ(name, c.out) << c.in;
    }
    char digits[64] = "3 Stufen";
    // The leading digit is replaced, not removed, so the name keeps its length.
    EXPECT_EQ(SanitizeExpressionName(digits), 8);
    EXPECT_STREQ(digits, "_ Stufen");
}

// Typed texts checked by field type and rewritten into their stored forms; dates by the input
// picture "M/d/yyyy" (picture 0 of the Gregorian calendar) and times by "H:mm:ss" (picture 2).
TEST(TypedValueCheckTest, EveryTypeWithItsCodeAndStoredForm) {
    // This test has no fixture, so it resets the shared values itself, here and at its end.
    ResetOrgValues();
    OrgValues().dateTimeDisplay = 0;
    OrgValues().dateOrder = 1;
    OrgValues().dateSeparator = '/';
    OrgValues().timeFormat = 2;
    OrgValues().timeSeparator = ':';
    struct Case {
        int32_t type;
        std::string text;
        int32_t code;
        const char* stored;  // null: unchanged
    };
    // Lengths are tested on both sides of the limit: 35 characters for type 0 and 254 for type 99.
    // Type 3 takes exactly "0" or "1", so "01" fails. Times lose outer blanks and gain leading
    // zeros: " 9:05:00 " is stored as "090500". Type 6 accepts a date alone and stores midnight,
    // while type 9 refuses a time after the date. Dates in 1970 are refused by both, and an
    // unknown type accepts the text.
    const Case cases[] = {
        {0, std::string(35, 'a'), 0, nullptr},
        {0, std::string(36, 'a'), 10, nullptr},
        {99, std::string(254, 'a'), 0, nullptr},
        {99, std::string(255, 'a'), 10, nullptr},
        {1, "42", 0, nullptr},
        {1, "2.5", 1, nullptr},
        {7, "-3", 1, nullptr},
        {2, "12.5", 0, nullptr},
        {2, "twelve", 2, nullptr},
        {10, "7", 0, nullptr},
        {10, "x", 2, nullptr},
        {3, "0", 0, nullptr},
        {3, "1", 0, nullptr},
        {3, "", 3, nullptr},
        {3, "2", 3, nullptr},
        {3, "01", 3, nullptr},
        {4, "", 0, nullptr},
        {4, "x", 4, nullptr},
        {5, "10:35:20", 0, "103520"},
        {5, " 9:05:00 ", 0, "090500"},
        {5, "24:00:00", 5, nullptr},
        {5, "ten", 5, nullptr},
        {9, "2/29/2000", 0, "20000229"},
        {9, " 12/5/2040", 0, "20401205"},  // no 32-bit time limit
        {9, "12/31/1970", 6, nullptr},
        {9, "2/14/1999 10:00:00", 6, nullptr},
        {9, "13/1/2000", 6, nullptr},
        {9, "", 6, nullptr},
        {6, "3/5/2002 10:35:20", 0, "20020305103520"},
        {6, "3/5/2002", 0, "20020305000000"},
        {6, "3/5/2002 25:00:00", 6, nullptr},
        {6, "3/5/1970 10:00:00", 6, nullptr},
        {6, "soon", 6, nullptr},
        {42, "anything", 0, nullptr},
    };
    for (const Case& c : cases) {
        // Zeroed and filled with at most 299 characters, so the text is always terminated.
        char text[300] = {};
        std::strncpy(text, c.text.c_str(), sizeof text - 1);
        EXPECT_EQ(ValidateTypedValueText(text, c.type, 0), c.code) << c.type << " '" << c.text << "'";
        // Read after the check, which rewrites the buffer in place. A refused text must still be
        // there as it was typed.
        EXPECT_EQ(std::string(text), c.stored ? std::string(c.stored) : c.text) << c.type << " '" << c.text << "'";
    }
    ResetOrgValues();
}

}  // namespace
