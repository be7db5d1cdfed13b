// "Currencies.dat" and "LCID.dat": records found by locale, files that announce more than they
// hold refused with their message, the load check's messages, the locale list with its euro
// entries, and the rebuilt file with its index lines, written whole over the old one.
#include "libs/currency/currency.h"
#include "libs/currency/currency_file.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <dirent.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct FileRow {
    uint32_t locale;
    const char* english;
    const char* symbol;
    int32_t listed, euro;
    const char* language;
    const char* country;
};

std::string RecordBytes(const FileRow& r) {
    std::string b(130, '\0');
    bytes::store_u32(b.data(), 0, r.locale);
    std::memcpy(b.data() + 4, r.english, std::strlen(r.english));
    for (size_t i = 0; r.english[i] && i < 34; ++i) b[39 + 2 * i] = r.english[i];  // UTF-16 native name
    std::memcpy(b.data() + 109, r.symbol, std::strlen(r.symbol));
    bytes::store_i32(b.data(), 116, r.listed);
    bytes::store_i32(b.data(), 120, r.euro);
    std::memcpy(b.data() + 124, r.language, 2);
    std::memcpy(b.data() + 127, r.country, 2);
    return b;
}

// A currency file with one index line and the records; `announced` overrides the record count.
std::string CurrencyFile(const std::vector<FileRow>& rows, int32_t announced = -1) {
    std::string f(8 + 200, '\0');
    bytes::store_i32(f.data(), 0, announced >= 0 ? announced : static_cast<int32_t>(rows.size()));
    bytes::store_i32(f.data(), 4, 208);
    std::memcpy(f.data() + 8, "1033;en;US;;US Dollar;$", 23);
    std::memcpy(f.data() + 108, "*****", 5);
    for (const FileRow& r : rows) f += RecordBytes(r);
    return f;
}

const FileRow kDollar{0x0409, "US Dollar", "$", 1, 0, "en", "US"};
const FileRow kMark{0x0407, "German Mark", "DM", 1, 1, "de", "DE"};
const FileRow kGermanEuro{0x0407, "Euro of Germany", "EUR", 1, 1, "de", "DE"};
const FileRow kFranc{0x040C, "French Franc", "F", 0, 0, "fr", "FR"};

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

class CurrencyFileTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ResetCurrencyFilesForTests();
        SetCurrencyFilesFolderForTests(folder_.path());
    }
    void TearDown() override {
        ResetCurrencyFilesForTests();
        PlatformTest::TearDown();
    }
    TempFolder folder_;
};

TEST_F(CurrencyFileTest, FindCurrencyFileRecord_FirstRecordOfTheLocale) {
    folder_.write("Currencies.dat", CurrencyFile({kDollar, kMark, kGermanEuro}));
    uint8_t record[130];
    ASSERT_EQ(FindCurrencyFileRecord(0x0407, record), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 4), "German Mark");
    EXPECT_STREQ(reinterpret_cast<char*>(record + 109), "DM");
    EXPECT_EQ(bytes::load_i32(record, 120), 1);
    EXPECT_EQ(FindCurrencyFileRecord(0x0411, record), 0);
    // Read once: a changed file is not seen until the cached copy is freed.
    folder_.write("Currencies.dat", CurrencyFile({kFranc}));
    EXPECT_EQ(FindCurrencyFileRecord(0x0409, record), 1);
    EXPECT_EQ(FindCurrencyFileRecord(0, nullptr), 1);
    EXPECT_EQ(FindCurrencyFileRecord(0x0409, record), 0);
}

TEST_F(CurrencyFileTest, DamagedFiles_AreRefusedWithTheirMessage) {
    std::string shortHeader("\x01\x00\x00", 3);
    std::string offsetBeyond = CurrencyFile({kDollar});
    bytes::store_i32(offsetBeyond.data(), 4, 100000);
    std::string negative = CurrencyFile({kDollar});
    bytes::store_i32(negative.data(), 0, -1);
    const std::string files[] = {CurrencyFile({kDollar, kMark}, 5), CurrencyFile({kDollar}, 0x7FFFFFFF), shortHeader,
                                 offsetBeyond, negative};
    for (const std::string& file : files) {
        ResetCurrencyFilesForTests();
        SetCurrencyFilesFolderForTests(folder_.path());
        presenter_->clear();
        folder_.write("Currencies.dat", file);
        uint8_t record[130];
        EXPECT_EQ(FindCurrencyFileRecord(0x0409, record), -1);
        CheckCurrencyFileAtLoad(true);
        ASSERT_FALSE(presenter_->boxes().empty());
        EXPECT_EQ(presenter_->boxes()[0].text, "File \"Currencies.dat\" is damaged and cannot be read.");
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    }
}

TEST_F(CurrencyFileTest, LoadCheck_MissingFileAndMissingLocales) {
    CheckCurrencyFileAtLoad(true);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "File \"Currencies.dat\" not found");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    presenter_->clear();
    folder_.write("Currencies.dat", CurrencyFile({kDollar, kMark, kGermanEuro}));
    ResetCurrencyFilesForTests();
    SetCurrencyFilesFolderForTests(folder_.path());
    CheckCurrencyFileAtLoad(true);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    const std::string& text = presenter_->boxes()[0].text;
    EXPECT_EQ(text.rfind("Locales used, not found\nLocales must be installed\nCurrencies file Warning, Locales Needed : \n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("\nEnglish United Kingdom"), std::string::npos);
    EXPECT_EQ(text.find("\nGerman Germany"), std::string::npos);  // has its record
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Warning");
    EXPECT_NE(presenter_->boxes()[0].style & 0x40u, 0u);
    presenter_->clear();
    CheckCurrencyFileAtLoad(true);  // passed: it does not run again
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(CurrencyFileTest, LocaleList_AddsTheEuroEntryAfterTheLocalesOwnCurrency) {
    folder_.write("Currencies.dat", CurrencyFile({kDollar, kMark, kGermanEuro, kFranc}));
    int32_t count = 0;
    const std::vector<uint8_t>& list = BuildLocaleCurrencyList(count);
    ASSERT_EQ(count, 4);
    const uint8_t* own = list.data() + 363;
    const uint8_t* euro = list.data() + 2 * 363;
    EXPECT_EQ(bytes::load_i32(own, 0), 0x0407);
    EXPECT_EQ(bytes::load_i32(own, 4), -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(own + 8), "German Mark");
    EXPECT_STREQ(reinterpret_cast<const char*>(own + 120), "Germany");
    EXPECT_STREQ(reinterpret_cast<const char*>(own + 240), "German");
    EXPECT_EQ(bytes::load_i32(own, 353), 0);
    EXPECT_EQ(bytes::load_i32(euro, 0), 0x0407);
    EXPECT_STREQ(reinterpret_cast<const char*>(euro + 8), "Euro");
    EXPECT_EQ(bytes::load_u16(euro, 43), 'E');
    EXPECT_EQ(bytes::load_u16(euro, 49), 'o');
    EXPECT_STREQ(reinterpret_cast<const char*>(euro + 113), "EUR");
    EXPECT_EQ(bytes::load_i32(euro, 353), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(euro + 357), "de");
    EXPECT_STREQ(reinterpret_cast<const char*>(euro + 360), "DE");
}

std::string IndexLine(const std::string& file, size_t i) { return std::string(file.data() + 8 + 100 * i); }

TEST_F(CurrencyFileTest, WriteCurrenciesFile_ListsTheLocalesOfLcidDatAndKeepsEachRecord) {
    folder_.write("Currencies.dat", CurrencyFile({kDollar, kMark, kGermanEuro, kFranc}));
    // No terminator and no line end: the last token ends the data.
    folder_.write("LCID.dat", "en_US\r\nde_DE de_DE_EURO");
    ASSERT_NE(WriteCurrenciesFile(), 0);
    const std::string file = folder_.read("Currencies.dat");
    ASSERT_EQ(bytes::load_i32(file.data(), 0), 4);
    ASSERT_EQ(bytes::load_i32(file.data(), 4), 408);
    ASSERT_EQ(file.size(), 408u + 4 * 130);
    EXPECT_EQ(IndexLine(file, 0), "1033;en;US;;US Dollar;$");
    EXPECT_EQ(IndexLine(file, 1), "1031;de;DE;EURO;German Mark;DM");
    EXPECT_EQ(IndexLine(file, 2), "1031;de;DE;EURO;Euro of Germany;EUR");
    EXPECT_EQ(IndexLine(file, 3), "*****");
    // Each record is the old one whole; the euro entry keeps the euro's own record.
    EXPECT_EQ(file.substr(408, 130), RecordBytes(kDollar));
    EXPECT_EQ(file.substr(408 + 130, 130), RecordBytes(kMark));
    EXPECT_EQ(file.substr(408 + 260, 130), RecordBytes(kGermanEuro));
    EXPECT_EQ(file.substr(408 + 390, 130), RecordBytes(kFranc));
    EXPECT_EQ(FolderNames(folder_.path()), (std::set<std::string>{"Currencies.dat", "LCID.dat"}));
}

TEST_F(CurrencyFileTest, WriteCurrenciesFile_Failures_LeaveTheOldFile) {
    const std::string old = CurrencyFile({kDollar});
    folder_.write("Currencies.dat", old);
    EXPECT_EQ(WriteCurrenciesFile(), 0);  // no LCID.dat
    EXPECT_EQ(folder_.read("Currencies.dat"), old);
    folder_.write("LCID.dat", "en_US");
    const std::string damaged = CurrencyFile({kDollar}, 3);
    folder_.write("Currencies.dat", damaged);
    ResetCurrencyFilesForTests();
    SetCurrencyFilesFolderForTests(folder_.path());
    EXPECT_EQ(WriteCurrenciesFile(), 0);
    EXPECT_EQ(folder_.read("Currencies.dat"), damaged);
}

// After a rebuild the load check has passed, whether the locales were counted against the records
// read before or, with no file before, against the file just written.
TEST_F(CurrencyFileTest, WriteCurrenciesFile_LeavesTheLoadCheckPassed) {
    folder_.write("LCID.dat", "en_US");
    for (const bool fileBefore : {false, true}) {
        ResetCurrencyFilesForTests();
        SetCurrencyFilesFolderForTests(folder_.path());
        if (fileBefore) folder_.write("Currencies.dat", CurrencyFile({kDollar}));
        ASSERT_NE(WriteCurrenciesFile(), 0) << fileBefore;
        presenter_->clear();
        CheckCurrencyFileAtLoad(true);
        EXPECT_TRUE(presenter_->boxes().empty()) << fileBefore;
        uint8_t record[130];
        EXPECT_EQ(FindCurrencyFileRecord(0x0409, record), fileBefore ? 1 : 0) << fileBefore;
    }
}

TEST_F(CurrencyFileTest, LocaleIdFromHexText_ReadsEightHexDigits) {
    const struct {
        const char* text;
        uint32_t id;
    } cases[] = {{"00000409", 0x0409}, {"0000040C", 0x040C}, {"0000040c", 0x040C}, {"0000040G", 0}, {"", 0},
                 {"x0000409", 0}};
    for (const auto& c : cases) EXPECT_EQ(LocaleIdFromHexText(c.text), c.id) << c.text;
}

// A list entry's UTF-16 text ends at its first zero unit or at the field's last unit, whichever
// comes first, and comes back in the active code page.
TEST_F(CurrencyFileTest, LocaleCurrencyText_WideFieldsEndAtZeroOrAtTheirWidth) {
    SetActiveCodePage(1252);
    const struct {
        std::u16string units;  // stored from offset 4, then zeros
        size_t width;
        const char* text;
    } cases[] = {
        {u"", 6, ""},
        {u"Mark", 6, "Mark"},
        {u"Caf\u00E9", 6, "Caf\xE9"},
        {u"Zloty!", 6, "Zloty!"},
        {u"Zloty!!!", 6, "Zloty!"},
        {u"\u20AC", 1, "\x80"},
    };
    for (const auto& c : cases) {
        uint8_t entry[40] = {};
        for (size_t i = 0; i < c.units.size(); ++i) bytes::store_u16(entry, 4 + 2 * i, c.units[i]);
        EXPECT_EQ(LocaleCurrencyText(entry, 4, c.width, true), c.text) << c.text;
    }
}

}  // namespace
