// The currency catalogue that the build writes beside the programs: the currency library reads it
// whole, finds a record for every installed locale with the locale's own codes and symbol, passes
// its start-up check silently, and rebuilds the same bytes from it.
#include "tools/currencies/currencies_builder.h"

#include "libs/currency/currency.h"
#include "libs/currency/currency_file.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode, because the tests compare exact bytes and offsets. A file that cannot be opened
// gives an empty string, which the layout test stops at its size assertion.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LocaleValue(LCID locale, LCTYPE type) {
    // Zeroed first, so a call that writes nothing yields an empty string.
    char text[64] = {};
    GetLocaleInfoA(locale, type, text, sizeof text);
    return text;
}

std::vector<LCID> InstalledLocales() {
    LCID locales[256];
    const int n = ListInstalledLocales(locales, 256);
    return std::vector<LCID>(locales, locales + n);
}

// Resets the currency library's file state on both sides of a test, inside the base fixture's own
// set-up and tear-down, so that the folder chosen by the rebuild test does not carry over to
// another test.
class GeneratedCurrenciesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ResetCurrencyFilesForTests();
    }
    void TearDown() override {
        ResetCurrencyFilesForTests();
        PlatformTest::TearDown();
    }
};

TEST_F(GeneratedCurrenciesTest, EveryInstalledLocaleHasItsRecord_WithTheLocalesCodesAndSymbol) {
    const std::vector<LCID> installed = InstalledLocales();
    ASSERT_FALSE(installed.empty());
    std::vector<uint8_t> records;
    int32_t count = 0;
    ASSERT_EQ(ReadCurrenciesFile(BesideTestProgram("Currencies.dat"), records, count), CurrencyFileRead::Ok);
    // With equal counts and a record found for each installed locale below, the file has no room
    // for an extra locale, provided the installed list has no repeats.
    EXPECT_EQ(count, static_cast<int32_t>(installed.size()));
    for (LCID locale : installed) {
        SCOPED_TRACE(locale);
        uint8_t record[130];
        ASSERT_EQ(FindCurrencyFileRecord(locale, record), 1);
        // The offsets and widths are written out as numbers here; the builder's constants are
        // private to its source, and a field moved there by mistake makes these checks fail.
        EXPECT_EQ(bytes::load_text(record, 124, 3), LocaleValue(locale, LOCALE_SISO639LANGNAME));
        EXPECT_EQ(bytes::load_text(record, 127, 3), LocaleValue(locale, LOCALE_SISO3166CTRYNAME));
        // The catalogue gives 1033 its local sign and the other locales their three-letter code,
        // so only 1033 is exempt from the platform's international symbol.
        const std::string symbol = locale == 1033 ? "$" : LocaleValue(locale, LOCALE_SINTLSYMBOL);
        EXPECT_EQ(bytes::load_text(record, 109, 7), symbol);
        EXPECT_EQ(bytes::load_i32(record, 116), 1);
        EXPECT_EQ(bytes::load_i32(record, 120), 0);
        EXPECT_NE(record[4], 0) << "an English name";
        EXPECT_NE(bytes::load_u16(record, 39), 0) << "a native name";
    }
}

struct NameCase {
    uint32_t locale;
    const char* english;
    std::u16string native;
};

TEST_F(GeneratedCurrenciesTest, Names_EnglishAndNativeInUtf16) {
    // The expected native names are escaped UTF-16, independent of the builder's own decoding.
    // They cover one-, two- and three-byte UTF-8: the yen character, E5 86 86, must come out as
    // 5186.
    const NameCase cases[] = {
        {0x0409, "US Dollar", u"US Dollar"},
        {0x0407, "Euro", u"Euro"},
        {0x0419, "Russian Ruble", u"\u0440\u0443\u0431\u043B\u044C"},
        {0x0411, "Japanese Yen", u"\u5186"},
        {0x0415, "Polish Zloty", u"Z\u0142oty"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.locale);
        uint8_t record[130];
        ASSERT_EQ(FindCurrencyFileRecord(c.locale, record), 1);
        EXPECT_EQ(bytes::load_text(record, 4, 35), c.english);
        std::u16string native;
        // Stops at the first zero unit or after 35 units; the last one starts at 39 + 2 * 34 = 107
        // and ends just before the symbol at 109.
        for (size_t i = 0; i < 35 && bytes::load_u16(record, 39 + 2 * i) != 0; ++i)
            native.push_back(static_cast<char16_t>(bytes::load_u16(record, 39 + 2 * i)));
        EXPECT_EQ(native, c.native);
    }
}

TEST_F(GeneratedCurrenciesTest, Layout_IndexLinesThenRecords) {
    const std::string file = ReadFile(BesideTestProgram("Currencies.dat"));
    ASSERT_GE(file.size(), 8u);
    const int32_t n = bytes::load_i32(file.data(), 0);
    const int32_t offset = bytes::load_i32(file.data(), 4);
    // For the catalogue's 38 rows this is 8 + 100 * 39 = 3908, and the file size checked next is
    // 3908 + 130 * 38 = 8848.
    EXPECT_EQ(offset, 8 + 100 * (n + 1)) << "one line per listed locale and the closing line";
    EXPECT_EQ(file.size(), static_cast<size_t>(offset) + 130u * static_cast<size_t>(n));
    // Building the string from a bare pointer reads up to the first zero byte, so these checks
    // also depend on each line being zero-terminated within its 100-byte slot.
    EXPECT_EQ(std::string(file.data() + 8), "1033;en;US;;US Dollar;$");
    EXPECT_EQ(std::string(file.data() + 108), "2057;en;GB;;British Pound;GBP");
    EXPECT_EQ(std::string(file.data() + 8 + 100 * n), "*****");
    EXPECT_EQ(bytes::load_i32(file.data(), static_cast<size_t>(offset)), 1033);

    const std::string locales = ReadFile(BesideTestProgram("LCID.dat"));
    // A search from the back limited to position 0 tests only whether the text begins with these
    // two lines.
    EXPECT_EQ(locales.rfind("en_US\nen_GB\n", 0), 0u);
    EXPECT_NE(locales.find("\nnb_NO\n"), std::string::npos);
    EXPECT_EQ(locales.find("_EURO"), std::string::npos) << "the euro area's own currency is the euro";
}

TEST_F(GeneratedCurrenciesTest, StartUpCheck_PassesWithoutAMessage_AndTheListHoldsEveryLocale) {
    CheckCurrencyFileAtLoad(true);
    EXPECT_TRUE(presenter_->boxes().empty());
    int32_t count = 0;
    const std::vector<uint8_t>& list = BuildLocaleCurrencyList(count);
    EXPECT_EQ(count, static_cast<int32_t>(InstalledLocales().size()));
    // The list's entries are 363 bytes apart, unlike the 130-byte records of the file, so offset
    // 345 belongs to the list's own layout.
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(bytes::load_i32(list.data() + 363 * i, 345), 1) << i;
}

TEST_F(GeneratedCurrenciesTest, RebuildFromTheGeneratedFiles_GivesTheSameBytes) {
    TempFolder folder;
    std::filesystem::copy_file(BesideTestProgram("Currencies.dat"), folder.file("Currencies.dat"));
    std::filesystem::copy_file(BesideTestProgram("LCID.dat"), folder.file("LCID.dat"));
    // Set before the write, so that the rebuild works on the copies and the built files stay
    // intact for the comparison.
    SetCurrencyFilesFolderForTests(folder.path());
    // Success is non-zero here, the reverse of BuildCurrencyFile.
    ASSERT_NE(WriteCurrenciesFile(), 0);
    EXPECT_EQ(folder.read("Currencies.dat"), ReadFile(BesideTestProgram("Currencies.dat")));
}

// Needs no fixture, as it calls the builder directly. The name has 54 characters, too many for its
// 35-byte field, while the index line comes to 68 and would still fit, so it is the field check
// that refuses it. The message gives the locale in decimal, 0x0409 as 1033.
TEST(CurrencyCatalogueBuilder, ATextTooLongForItsField_IsRefused) {
    const std::vector<currencies::LocaleCurrency> catalogue = {
        {0x0409, "en", "US", "A currency name far too long for its thirty-five bytes", "Dollar", "$"},
    };
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_EQ(currencies::BuildCurrencyFile(catalogue, file, error), 1);
    EXPECT_EQ(error, "a text of locale 1033 does not fit its field");
}

}  // namespace
