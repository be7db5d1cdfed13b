// The currency and locale files under the fuzzer, through the currency library's own reads and its
// rebuild of the currency file.
#include "fuzz/currency_files_harness.h"

#include "fuzz/fuzz_base.h"
#include "libs/currency/currency.h"
#include "libs/currency/currency_file.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Runs a locale list and a currency file through the currency library's reads and then through its
// rebuild. RunCurrencyFilesInput cuts the input at its first zero byte, PlaceFiles writes the
// parts and resets the library, and ReadAsTheProgramDoes makes the reads. After a successful
// rebuild the same round is repeated on the rebuilt file, which must come out unchanged. The
// library keeps its folder and what it has read between calls, so PlaceFiles has to come before
// the reads and a reset ends the run.
constexpr size_t kFileRecordBytes = 130;
constexpr size_t kListEntryBytes = 363;

void WriteCurrencyInput(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FuzzRequire(static_cast<bool>(out), "an input file can be written");
}

// The two files in `folder` and a currency library that has read neither yet.
void PlaceFiles(const std::string& folder, const std::string& locales, const std::string* currencies) {
    ResetCurrencyFilesForTests();
    SetCurrencyFilesFolderForTests(folder);
    WriteCurrencyInput(folder + "LCID.dat", locales);
    std::error_code ignored;
    // A null pointer means there is no currency file, an empty string that there is an empty one.
    // A file from an earlier input has to be removed, or it would be read in place of none.
    if (currencies) {
        WriteCurrencyInput(folder + "Currencies.dat", *currencies);
    } else {
        std::filesystem::remove(folder + "Currencies.dat", ignored);
    }
}

// The program's reads at start-up and in the currencies dialog.
void ReadAsTheProgramDoes(const std::string& folder) {
    std::vector<uint8_t> records;
    int32_t count = -1;
    // Any other result is accepted, since arbitrary bytes need not form a currency file; an Ok one
    // must fit its count, so 2 records mean exactly 260 bytes.
    if (ReadCurrenciesFile(folder + "Currencies.dat", records, count) == CurrencyFileRead::Ok)
        FuzzRequire(count >= 0 && records.size() == static_cast<size_t>(count) * kFileRecordBytes,
                    "a currency file read gives whole records");
    CheckCurrencyFileAtLoad(true);
    int32_t listed = -1;
    const std::vector<uint8_t> list = SortedLocaleCurrencyList(listed);
    FuzzRequire(listed >= 0 && list.size() == static_cast<size_t>(listed) * kListEntryBytes,
                "the list of locale currencies holds whole entries");
    for (int32_t i = 0; i < listed; ++i) {
        const uint8_t* entry = list.data() + static_cast<size_t>(i) * kListEntryBytes;
        // Every text field ends inside its width.
        FuzzRequire(LocaleCurrencyText(entry, 8, 35, false).size() < 35, "an English currency name ends in its field");
        // The length must stay below the width, which leaves room for a terminator: a symbol in
        // its 7 bytes has at most 6 characters.
        FuzzRequire(LocaleCurrencyText(entry, 113, 7, false).size() < 7, "a symbol ends in its field");
        FuzzRequire(LocaleCurrencyText(entry, 120, 40, false).size() < 40, "a country name ends in its field");
        // The texts read with the last argument true get no length check; the calls are made to
        // run that path over the same entries.
        LocaleCurrencyText(entry, 43, 35, true);
        LocaleCurrencyText(entry, 160, 40, true);
    }
    uint8_t record[kFileRecordBytes];
    const int32_t found = FindCurrencyFileRecord(1033, record);
    FuzzRequire(found >= -1 && found <= 1, "a record search answers -1, 0 or 1");
    // The record is looked at just for answer 1, because the buffer starts out unset and the other
    // answers promise nothing about it.
    if (found == 1) FuzzRequire(bytes::load_u32(record, 0) == 1033, "the record found has the locale asked for");
}

}  // namespace

int RunCurrencyFilesInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    // With no zero byte, find gives npos and substr takes the whole input. So "en_US" alone means
    // no currency file, while "en_US" and a zero byte mean an empty one.
    const std::string locales = input.substr(0, zero);
    const std::string currencies = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    PlaceFiles(folder, locales, zero == std::string::npos ? nullptr : &currencies);
    ReadAsTheProgramDoes(folder);

    const bool written = WriteCurrenciesFile() != 0;
    const std::string after = FuzzFileBytes(folder + "Currencies.dat");
    if (!written) {
        FuzzRequire(after == currencies, "a rebuild refused leaves the currency file as it was");
        // Comparing contents can't tell a missing file from an empty one, so when the input gave
        // no currency file its absence is checked as well.
        FuzzRequire(zero != std::string::npos || !std::filesystem::exists(folder + "Currencies.dat"),
                    "a rebuild refused makes no currency file");
        ResetCurrencyFilesForTests();
        return 0;
    }
    std::vector<uint8_t> records;
    int32_t count = -1;
    FuzzRequire(ReadCurrenciesFile(folder + "Currencies.dat", records, count) == CurrencyFileRead::Ok,
                "a rebuilt currency file reads whole");
    // The rebuilt bytes become the input of a second round, with the library reset so that it
    // reads them from the file.
    PlaceFiles(folder, locales, &after);
    ReadAsTheProgramDoes(folder);
    FuzzRequire(WriteCurrenciesFile() != 0, "a rebuilt currency file can be rebuilt");
    // The first rebuild may change the input's bytes in many ways; its own output must be a fixed
    // point, or the file would change with each rebuild.
    FuzzRequire(FuzzFileBytes(folder + "Currencies.dat") == after, "a second rebuild leaves the currency file unchanged");
    ResetCurrencyFilesForTests();
    return 0;
}

int RunCurrencyFilesFuzzInput(const uint8_t* data, size_t size) {
    // The base is set up before the work folder is asked for, and a failed setup stops the run
    // before any input is tried.
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    return RunCurrencyFilesInput(FuzzWorkFolder("currencyfiles"), data, size);
}

std::vector<std::pair<std::string, std::string>> CurrencyFilesSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    const std::string builtLocales = FuzzFileBytes(ProgramFolder() + "LCID.dat");
    const std::string builtCurrencies = FuzzFileBytes(ProgramFolder() + "Currencies.dat");
    seeds.emplace_back("built", builtLocales + std::string(1, '\0') + builtCurrencies);
    // Rebuilt over a locale list that offers the euro beside two currencies.
    const std::string locales = "en_US\r\nde_DE de_DE_EURO\nfr_FR_EURO";
    PlaceFiles(folder, locales, &builtCurrencies);
    // This seed is left out when the rebuild is refused.
    if (WriteCurrenciesFile() != 0)
        seeds.emplace_back("rebuilt-with-euro", locales + std::string(1, '\0') + FuzzFileBytes(folder + "Currencies.dat"));
    // Without a zero byte the whole text is the locale list, which leads the run to the case with
    // no currency file.
    seeds.emplace_back("no-currency-file", builtLocales);
    ResetCurrencyFilesForTests();
    return seeds;
}
