// The checks of accounts, currencies, external entities, the organisation's header and the
// preference numbers, on the English (United States) locale unless a case says otherwise.
#include "app/orgdialogs/reference_checks.h"

#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"

#include <cstring>
#include <string>

namespace {

// Feeds the check functions tables of input texts and compares the result codes, where 0 means
// accepted, along with the values or texts they hand back. The fixture sets the locale before each
// test, because the currency checks read separators by it. Most checks need no stored data; the
// tests for deletion and for listing currencies create an organisation first. Inputs are copied
// into local buffers, since some checks rewrite the text in place, padding it to its stored width.
class ReferenceChecksTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        // Set anew for each test, since the currency test ends on locale 0x0407.
        SetSystemLocaleForTests(0x0409);
    }
};

TEST_F(ReferenceChecksTest, AccountCode_FromMainAndSub) {
    struct Case {
        const char* main;
        const char* sub;
        int32_t m, s;
        int32_t result;
        const char* code;
    };
    // An empty or zero main part gives 12, but an empty sub part counts as 0. A part longer than
    // its width gives 13: \"12345\" against 4, or \"1234\" against 3. Letters give 15. An accepted
    // code has 15 digits, which with the terminator fill the 16 bytes of the buffer.
    const Case cases[] = {
        {"12", "5", 4, 3, 0, "000000001200005"}, {"0", "5", 4, 3, 12, ""},  {"", "5", 4, 3, 12, ""},
        {"12345", "5", 4, 3, 13, ""},            {"12", "ab", 4, 3, 15, ""}, {"1x", "5", 4, 3, 15, ""},
        {"12", "", 4, 3, 0, "000000001200000"},  {"12", "1234", 4, 3, 13, ""}, {"7", "1", 6, 4, 0, "000007000000001"},
    };
    for (const Case& c : cases) {
        char main[70], sub[70], code[16] = "";
        std::strcpy(main, c.main);
        std::strcpy(sub, c.sub);
        EXPECT_EQ(BuildAccountCode(main, sub, c.m, c.s, code), c.result) << c.main << "/" << c.sub;
        if (c.result == 0) {
            EXPECT_STREQ(code, c.code);
        }
    }
}

TEST_F(ReferenceChecksTest, Currency_SymbolRateAndReference) {
    struct Rate {
        const char* text;
        bool reference;
        int32_t result;
        double value;
    };
    // 10000 is the highest rate accepted and 10001 gives 36. \"1234567890\" is above the limit too
    // but gives 35, so that check comes before the range. The comma must group thousands:
    // \"1,234.5\" passes and \"1,23\" gives 37. A reference currency takes no rate but 1, so \"2\"
    // gives 151.
    const Rate rates[] = {
        {"0", false, 34, 0},          {"", false, 34, 0},          {"10001", false, 36, 0},
        {"1234567890", false, 35, 0}, {"1,234.5", false, 0, 1234.5}, {"1.2.3", false, 37, 0},
        {"2", true, 151, 0},          {"1.00", true, 0, 1},         {"0.1234567", false, 0, 0.1234567},
        {"1,23", false, 37, 0},       {"abc", false, 37, 0},       {"10000", false, 0, 10000},
    };
    for (const Rate& r : rates) {
        char text[70];
        std::strcpy(text, r.text);
        double value = -1;
        bool longText = false;
        EXPECT_EQ(CheckExchangeRate(text, r.reference, &value, &longText), r.result) << r.text;
        if (r.result == 0) {
            EXPECT_DOUBLE_EQ(value, r.value) << r.text;
        }
    }
    // The loop above ignores the long-text flag, so a rate with seven decimals is checked for it
    // here.
    char text[70] = "0.1234567";
    double value;
    bool longText = false;
    CheckExchangeRate(text, false, &value, &longText);
    EXPECT_TRUE(longText);
    EXPECT_EQ(ExchangeRateText(1.5), "1.5");
    EXPECT_EQ(ExchangeRateText(2), "2");

    struct Symbol {
        const char* text;
        int32_t result;
        const char* stored;
    };
    // An accepted symbol is padded in place to four characters, \"EUR\" to \"EUR \". Six letters
    // give 33; a digit, blanks alone or \"$.\" give 32.
    const Symbol symbols[] = {{"US1", 32, ""}, {"EUR", 0, "EUR "}, {"DOLLAR", 33, ""}, {"  ", 32, ""}, {"$.", 32, ""}};
    for (const Symbol& s : symbols) {
        char symbol[70];
        std::strcpy(symbol, s.text);
        EXPECT_EQ(CheckCurrencySymbol(symbol), s.result) << s.text;
        if (s.result == 0) {
            EXPECT_STREQ(symbol, s.stored);
        }
    }
    // With a comma as the locale's decimal separator, a comma is the decimal point.
    SetSystemLocaleForTests(0x0407);
    double german = 0;
    EXPECT_EQ(ParseExchangeRate("1234,5", &german, 7), 0);
    EXPECT_DOUBLE_EQ(german, 1234.5);
    // The parser itself reports a second separator as 32, whereas CheckExchangeRate gives 37 for
    // \"1.2.3\" above.
    EXPECT_EQ(ParseExchangeRate("1,2,3", &german, 7), 32);
    EXPECT_EQ(ParseExchangeRate("1,12345678", &german, 7), 35);
}

TEST_F(ReferenceChecksTest, Deletion_ReferenceCurrencyAndEntityNames) {
    createOrganisation();
    // Currency 1 is the reference currency of the new organisation, which may not be deleted.
    EXPECT_EQ(CheckCurrencyDeletion(1), 150);
    EXPECT_EQ(CheckCurrencyDeletion(2), 0);
    struct Case {
        const char* name;
        int32_t result;
    };
    // The word \"all\" is refused in any case and with blanks around it, but only as the whole
    // name, so \"Allied\" passes.
    const Case cases[] = {{"all", 161}, {"  ALL ", 161}, {"Allied", 0}, {"", 2},
                          {"A name much longer than thirty-five characters", 3}};
    for (const Case& c : cases) {
        char name[70];
        std::strcpy(name, c.name);
        EXPECT_EQ(CheckExternalEntityName(name), c.result) << c.name;
    }
}

TEST_F(ReferenceChecksTest, OrgHeader_NameMissionAndRate) {
    // One character over the limit: 35 are refused, and the 34 tried next are accepted.
    char name[70] = "12345678901234567890123456789012345";  // 35 characters
    EXPECT_EQ(CheckOrgName(name), 1);
    EXPECT_STREQ(kOrgNameTooLong, "The length of the Organization Name should not exceed 34 bytes");
    std::strcpy(name, "1234567890123456789012345678901234");
    EXPECT_EQ(CheckOrgName(name), 0);
    std::strcpy(name, "Acme");
    EXPECT_EQ(CheckOrgName(name), 0);
    // Four letters and 30 spaces make the full 34 characters.
    EXPECT_EQ(std::string(name), "Acme" + std::string(30, ' '));
    // An organisation without a name exported its documents with an empty name.
    for (const char* empty : {"", "   "}) {
        std::strcpy(name, empty);
        EXPECT_EQ(CheckOrgName(name), 91) << "\"" << empty << "\"";
    }
    // Unlike the name, the mission statement may be empty; it is then stored as 34 spaces.
    char mission[70] = "";
    EXPECT_EQ(CheckMissionStatement(mission), 0);
    EXPECT_EQ(std::string(mission), std::string(34, ' '));
    struct Case {
        const char* text;
        int32_t result;
        float rate;
    };
    const Case cases[] = {{"abcdefg", 140, 0}, {"12345678", 62, 0}, {"", 0, 0}, {"5.5", 0, 5.5f}};
    for (const Case& c : cases) {
        char text[70];
        std::strcpy(text, c.text);
        // Starting at -1 shows that an empty text really stores a rate of 0.
        float rate = -1;
        EXPECT_EQ(CheckDiscountRate(text, &rate), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_FLOAT_EQ(rate, c.rate);
        }
    }
}

TEST_F(ReferenceChecksTest, Preferences_SetNumbersAndItemLimits) {
    // The lowest unused number from 1 up is taken, so gaps are filled: 1, 2 and 4 give 3, while 2
    // and 3 give 1.
    EXPECT_EQ(NextPreferenceSetNumber({1, 2, 4}), 3);
    EXPECT_EQ(NextPreferenceSetNumber({}), 1);
    EXPECT_EQ(NextPreferenceSetNumber({2, 3}), 1);
    struct Case {
        int32_t item;
        double value;
        int32_t main, sub;
        int32_t result;
    };
    // For items 12 and 13 the two widths count together: 10 and 5 pass, 11 and 5 give 1139. A main
    // width of 0 is refused as well. Item 18 accepts 12 but neither 0 nor 13.
    const Case cases[] = {{12, 10, 10, 5, 0}, {12, 11, 11, 5, 1139}, {13, 5, 10, 5, 0}, {13, 5, 11, 5, 1139},
                          {12, 0, 0, 4, 1139}, {18, 0, 6, 4, 1139},  {18, 13, 6, 4, 1139}, {18, 12, 6, 4, 0},
                          {16, 500, 6, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckPreferenceNumber(c.item, c.value, c.main, c.sub), c.result) << c.item << " " << c.value;
}

TEST_F(ReferenceChecksTest, ListCurrencies_ByName) {
    createOrganisation();
    std::vector<uint8_t> r(69, 0);
    bytes::store_i32(r.data(), 0, 7);
    // The name takes 35 characters and its terminator, which brings the symbol to offset 40; four
    // characters and a terminator there bring the rate to 45.
    std::memcpy(r.data() + 4, "Yen                                ", 36);
    std::memcpy(r.data() + 40, "JPY ", 5);
    bytes::store_f32(r.data(), 45, 0.0075f);
    bytes::store_i32(r.data(), 49, 0x0411);
    ASSERT_EQ(addOrgRecord(5, r), 0);
    const std::vector<CurrencyEntry> list = ListCurrencies();
    // Without this flag the test would pass even if key 7 were absent from the list.
    bool found = false;
    for (const CurrencyEntry& e : list) {
        if (e.key != 7) continue;
        found = true;
        // The padding of the stored name and symbol must be gone in the list.
        EXPECT_EQ(e.name, "Yen");
        EXPECT_EQ(e.symbol, "JPY");
        EXPECT_FLOAT_EQ(e.rate, 0.0075f);
        EXPECT_EQ(e.locale, 0x0411);
    }
    EXPECT_TRUE(found);
    // Compares neighbours, so equal names are allowed; starting at 1 also copes with an empty
    // list.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].name, list[i].name);
}

}  // namespace
