// "Currencies.dat", the catalogue of the currencies of the locales, and "LCID.dat", the text that
// names the locales the suite offers (language_COUNTRY) and those that also offer the euro
// (language_COUNTRY_EURO). The currency file is read once per process and kept; a read checks
// that the records it announces lie whole inside the file. Rebuilding writes the whole new file
// beside the old one and renames it over it, so the file is always the old one or the new one.
// This system is no older Windows: the list takes the currency names and symbol of each locale
// from the file's record, the other names from the locale data.
#include "libs/currency/currency_file.h"

#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

namespace cfr = currency_file_record;
namespace lcr = locale_currency_record;

constexpr const char* kCurrencyFileName = "Currencies.dat";
constexpr const char* kLocaleListFileName = "LCID.dat";
// Every index line takes a fixed slot of 100 bytes. At most 99 of them are text, so a zero byte
// ends each line in the file.
constexpr size_t kIndexLineBytes = 100;
// Two 32-bit integers: the number of records at byte 0 and the byte offset of the first record at
// byte 4.
constexpr size_t kFileHeaderBytes = 8;
// Looked up at load only to make the file be read. The check looks just for a negative answer, so
// a file without this locale still counts as readable.
constexpr uint32_t kCheckedLocale = 1033;

// Currix's own strings.
constexpr const char* kFileNotFoundText = "File \"Currencies.dat\" not found";                         // 8
constexpr const char* kLocalesNotFoundText = "Locales used, not found\nLocales must be installed";     // 9
constexpr const char* kFileDamagedText = "File \"Currencies.dat\" is damaged and cannot be read.";  // 10
constexpr const char* kErrorCaption = "Norvik Velmora Kestrelle Error";
constexpr const char* kWarningCaption = "Norvik Velmora Kestrelle Warning";
constexpr const char* kMissingLocalesHeading = "Currencies file Warning, Locales Needed : \n";

// The state shared by the whole process. The locale enumeration hands its callbacks nothing but
// the locale text, so they must take their input from here and leave their results here.
struct CurrencyFilesState {
    std::string folder;  // empty: the program's folder
    // Set only after a successful read. A failed read leaves it false, so the next look-up tries
    // the file again.
    bool fileLoaded = false;
    CurrencyFileRead lastRead = CurrencyFileRead::Ok;
    std::vector<uint8_t> fileRecords;
    int32_t fileCount = 0;
    std::vector<uint8_t> list;
    // The entries of `list` that are filled. The list is sized by `needed`, which also counts
    // locales that get no entry, so it can be longer than listCount x 363 bytes.
    int32_t listCount = 0;
    int32_t needed = 0;
    bool listFailed = false;
    // Set as soon as one installed locale has been checked against a readable file, by the load
    // check or by a list build. The load check then returns at once.
    bool checkPassed = false;
    bool warning = false;
    std::string missing;
};

CurrencyFilesState& Files() {
    static CurrencyFilesState state;
    return state;
}

// The program's folder is joined without a separator, so it has to bring its own. A folder set for
// tests may end in a slash or not: "data" and "data/" both give "data/Currencies.dat".
std::string PathBesideProgram(const char* name) {
    const std::string& folder = Files().folder;
    if (folder.empty()) return ProgramFolder() + name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// In one read of the size the file has, not character by character.
bool ReadWholeFile(const std::string& path, std::string& out) {
    // Opened at its end so that tellg gives the size, and in binary so that this size matches the
    // bytes read.
    std::ifstream in(MapWindowsPath(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(out.data(), size);
    // Cut to the bytes that really arrived. A short read is not an error here, as only a failed
    // stream sets the bad bit; callers must check the length themselves.
    out.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

// The fields a list entry takes locale texts into are at most this wide; the buffers for them are on
// the stack, as each list build looks up some hundreds of them.
constexpr size_t kLocaleFieldChars = 40;

// A locale value of at most `chars` characters; false when it cannot be read or is longer.
bool LocaleNameText(LCID locale, LCTYPE type, int chars, std::string& out) {
    char buffer[kLocaleFieldChars + 1] = {};
    if (chars < 0 || static_cast<size_t>(chars) > kLocaleFieldChars) return false;
    // The size passed includes the terminator. The call returns 0 when the text does not fit, so a
    // long name is refused, not cut.
    if (GetLocaleInfoA(locale, type, buffer, chars + 1) == 0) return false;
    out = buffer;
    return true;
}

void StoreText(uint8_t* base, size_t offset, size_t width, const std::string& text) {
    bytes::store_text(base, offset, width, text);
}

// Active-code-page text into a UTF-16 field of `units` characters, terminated.
void StoreWideText(uint8_t* base, size_t offset, size_t units, const std::string& text) {
    char16_t wide[kLocaleFieldChars] = {};
    units = std::min(units, kLocaleFieldChars);
    if (!text.empty()) {
        // The length passed leaves out the terminator, so the conversion writes none. One unit is
        // held back for the zero stored below.
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide, static_cast<int>(units) - 1);
    }
    wide[units - 1] = u'\0';
    for (size_t i = 0; i < units; ++i) bytes::store_u16(base, offset + 2 * i, static_cast<uint16_t>(wide[i]));
}

void StoreWideAscii(uint8_t* base, size_t offset, size_t units, const char* text) {
    // The whole field is cleared first because it may hold a longer text: the euro entry starts as
    // a copy with the locale's own currency name in it.
    for (size_t i = 0; i < units; ++i) bytes::store_u16(base, offset + 2 * i, 0);
    for (size_t i = 0; text[i] && i + 1 < units; ++i) bytes::store_u16(base, offset + 2 * i, static_cast<uint8_t>(text[i]));
}

// Enumeration callback that counts the list slots needed: two for a record with the euro flag, one
// for any other record, and one for a locale without a record. One locale of each kind gives 2 + 1
// + 1 = 4. FALSE ends the enumeration, which happens when the file cannot be read.
BOOL CheckLocaleInCurrencyFile(LPSTR localeText) {
    CurrencyFilesState& s = Files();
    const uint32_t locale = LocaleIdFromHexText(localeText);
    uint8_t record[cfr::size];
    const int32_t found = FindCurrencyFileRecord(locale, record);
    if (found < 0) return FALSE;
    if (found == 1) {
        s.needed += bytes::load_i32(record, cfr::euro) != 0 ? 2 : 1;
        s.checkPassed = true;
        return TRUE;
    }
    std::string language, country;
    // A locale whose names cannot be read, or are too long, is passed over without being counted
    // or named in the warning.
    if (!LocaleNameText(locale, LOCALE_SENGLANGUAGE, 34, language) || !LocaleNameText(locale, LOCALE_SENGCOUNTRY, 20, country))
        return TRUE;
    const std::string name = language + " " + country;
    // The names stay in `missing` between passes, so a later count neither repeats a name nor
    // raises the warning again for it.
    if (s.missing.find(name) == std::string::npos) {
        s.missing += "\n" + name;
        s.warning = true;
    }
    s.needed += 1;
    s.checkPassed = true;
    return TRUE;
}

// Enumeration callback that turns one locale into list entries. It relies on the list having been
// sized by CountNeededLocales just before, and joins the file's currency data with the system's
// country and language names.
BOOL AddLocaleCurrency(LPSTR localeText) {
    CurrencyFilesState& s = Files();
    const uint32_t locale = LocaleIdFromHexText(localeText);
    uint8_t record[cfr::size];
    const int32_t found = FindCurrencyFileRecord(locale, record);
    if (found < 0) {
        s.listFailed = true;
        return FALSE;
    }
    if (found == 0) return TRUE;
    const bool euro = bytes::load_i32(record, cfr::euro) != 0;
    const size_t slots = euro ? 2 : 1;
    // Room for both entries is checked before anything is written. With 4 slots (1452 bytes) and 3
    // filled, a euro locale would need 3 + 2 = 5, so the enumeration stops there.
    if (static_cast<size_t>(s.listCount) + slots > s.list.size() / lcr::size) return FALSE;
    std::string englishCountry, nativeCountry, englishLanguage, nativeLanguage, iso639, iso3166;
    // All the names are read before the entry is touched. If one fails, the locale is left out,
    // the count stays as it was and the next locale takes the same slot.
    if (!LocaleNameText(locale, LOCALE_SCOUNTRY, 40, nativeCountry) ||
        !LocaleNameText(locale, LOCALE_SNATIVELANGNAME, 34, nativeLanguage) ||
        !LocaleNameText(locale, LOCALE_SENGCOUNTRY, 40, englishCountry) ||
        !LocaleNameText(locale, LOCALE_SENGLANGUAGE, 34, englishLanguage) ||
        !LocaleNameText(locale, LOCALE_SISO639LANGNAME, 2, iso639) || !LocaleNameText(locale, LOCALE_SISO3166CTRYNAME, 2, iso3166))
        return TRUE;
    uint8_t* entry = s.list.data() + static_cast<size_t>(s.listCount) * lcr::size;
    std::memset(entry, 0, lcr::size);
    bytes::store_i32(entry, lcr::locale_id, static_cast<int32_t>(locale));
    bytes::store_i32(entry, lcr::list_state, -1);
    std::memcpy(entry + lcr::english_currency, record + cfr::english_name, 35);
    // The bytes come straight from the file, so the last one is forced to zero here and in the
    // native name and symbol below; a field filled to its end would otherwise run into the next.
    entry[lcr::english_currency + 34] = 0;
    std::memcpy(entry + lcr::native_currency, record + cfr::native_name, 70);
    bytes::store_u16(entry, lcr::native_currency + 68, 0);
    std::memcpy(entry + lcr::symbol, record + cfr::symbol, 7);
    entry[lcr::symbol + 6] = 0;
    StoreText(entry, lcr::english_country, 40, englishCountry);
    StoreWideText(entry, lcr::native_country, 40, nativeCountry);
    StoreText(entry, lcr::english_language, 35, englishLanguage);
    StoreWideText(entry, lcr::native_language, 35, nativeLanguage);
    StoreText(entry, lcr::iso639, 3, iso639);
    StoreText(entry, lcr::iso3166, 3, iso3166);
    bytes::store_i32(entry, lcr::listed, bytes::load_i32(record, cfr::listed));
    bytes::store_i32(entry, lcr::euro, bytes::load_i32(record, cfr::euro));
    // The two ISO codes lie side by side (3 + 3 bytes), so one compare covers language and
    // country. When an earlier entry has the same pair, this one loses its listed flag, and only
    // the earlier one can carry it. This must come before the euro copy, which takes over the
    // flag.
    for (int32_t i = 0; i < s.listCount; ++i) {
        const uint8_t* earlier = s.list.data() + static_cast<size_t>(i) * lcr::size;
        if (std::memcmp(earlier + lcr::iso639, entry + lcr::iso639, 6) == 0) {
            bytes::store_i32(entry, lcr::listed, 0);
            break;
        }
    }
    // The euro entry goes directly behind the locale's own and shares its locale id, country and
    // language. Only euro_entry tells the two apart reliably, and OldRecordFor's caller depends on
    // it.
    if (euro) {
        uint8_t* copy = entry + lcr::size;
        std::memcpy(copy, entry, lcr::size);
        StoreWideAscii(copy, lcr::native_currency, 35, "Euro");
        StoreText(copy, lcr::english_currency, 35, "Euro");
        StoreText(copy, lcr::symbol, 7, "EUR");
        bytes::store_i32(copy, lcr::euro_entry, 1);
    }
    s.listCount += static_cast<int32_t>(slots);
    return TRUE;
}

// Starts the count from zero each time. The pass also loads the file when it is not cached, and
// may set `checkPassed`, `missing` and `warning`. It must use the same enumeration flag as the
// list build, or the slots would not match the locales.
void CountNeededLocales() {
    Files().needed = 0;
    EnumSystemLocalesA(CheckLocaleInCurrencyFile, LCID_INSTALLED);
}

// The old record a rebuilt entry keeps: the first with the locale id, or for a euro entry the
// second (the euro's own record); null when the old file has none.
const uint8_t* OldRecordFor(const std::vector<uint8_t>& old, int32_t count, int32_t locale, bool euroEntry) {
    const uint8_t* first = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = old.data() + static_cast<size_t>(i) * cfr::size;
        if (bytes::load_i32(r, cfr::locale_id) != locale) continue;
        if (!first) {
            first = r;
            if (!euroEntry) return first;
            continue;
        }
        return r;
    }
    // Reached by a euro entry when there is no second record: it gets the locale's single record,
    // or null when there is none at all.
    return first;
}

std::string FieldText(const uint8_t* base, size_t offset, size_t width) { return bytes::load_text(base, offset, width); }

}  // namespace

CurrencyFileRead ReadCurrenciesFile(const std::string& path, std::vector<uint8_t>& records, int32_t& count) {
    std::string data;
    if (!ReadWholeFile(path, data)) return CurrencyFileRead::Missing;
    if (data.size() < kFileHeaderBytes) return CurrencyFileRead::Damaged;
    // Worked out in 64 bits so that a huge count cannot overflow when multiplied by the record
    // size. A count of 2 at offset 208 needs a file of at least 208 + 260 = 468 bytes. Bytes after
    // the last record are accepted.
    const int64_t n = bytes::load_i32(data.data(), 0);
    const int64_t offset = bytes::load_i32(data.data(), 4);
    const int64_t size = static_cast<int64_t>(data.size());
    if (n < 0 || offset < static_cast<int64_t>(kFileHeaderBytes) || offset > size ||
        n * static_cast<int64_t>(cfr::size) > size - offset)
        return CurrencyFileRead::Damaged;
    // The outputs are written only after every check, so a missing or damaged file leaves the
    // caller's values unchanged.
    records.assign(data.begin() + offset, data.begin() + offset + n * static_cast<int64_t>(cfr::size));
    count = static_cast<int32_t>(n);
    return CurrencyFileRead::Ok;
}

int32_t FindCurrencyFileRecord(uint32_t locale, uint8_t* record) {
    CurrencyFilesState& s = Files();
    // Dropping the cache makes the next look-up read the file again, which is how a changed file
    // gets noticed.
    if (!record) {
        s.fileRecords.clear();
        s.fileCount = 0;
        s.fileLoaded = false;
        return 1;
    }
    if (!s.fileLoaded) {
        // The result is kept even on failure, as the load check picks its message by it.
        s.lastRead = ReadCurrenciesFile(PathBesideProgram(kCurrencyFileName), s.fileRecords, s.fileCount);
        if (s.lastRead != CurrencyFileRead::Ok) return -1;
        s.fileLoaded = true;
    }
    // The first match wins. Where a locale also has a euro record behind its own, the look-up
    // therefore answers with its own.
    for (int32_t i = 0; i < s.fileCount; ++i) {
        const uint8_t* r = s.fileRecords.data() + static_cast<size_t>(i) * cfr::size;
        if (bytes::load_u32(r, cfr::locale_id) != locale) continue;
        std::memcpy(record, r, cfr::size);
        return 1;
    }
    return 0;
}

// Reads up to eight digits and stops at the end of the text. "00000409" runs through 4 and 4 x 16
// + 0 = 64 to 64 x 16 + 9 = 1033. Null or empty text gives 0.
uint32_t LocaleIdFromHexText(const char* text) {
    uint32_t value = 0;
    for (int i = 0; text && i < 8 && text[i]; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return 0;
        value = value * 16 + digit;
    }
    return value;
}

void CheckCurrencyFileAtLoad(bool showMessages) {
    CurrencyFilesState& s = Files();
    if (s.checkPassed) return;
    uint8_t record[cfr::size];
    if (FindCurrencyFileRecord(kCheckedLocale, record) < 0 && showMessages) {
        MessageBoxA(0, s.lastRead == CurrencyFileRead::Damaged ? kFileDamagedText : kFileNotFoundText, kErrorCaption,
                    MB_OK);
    }
    // Set before the count, because the callback appends the missing names to it. If the file
    // cannot be read, the callback stops at the first locale and no second message follows.
    s.missing = kMissingLocalesHeading;
    CountNeededLocales();
    if (s.warning) {
        if (showMessages) {
            const std::string text = std::string(kLocalesNotFoundText) + "\n" + s.missing;
            MessageBoxA(0, text.c_str(), kWarningCaption, MB_OK | MB_ICONINFORMATION);
        }
        s.warning = false;
    }
}

// Works in two passes, first counting slots, then filling them. The result refers to the shared
// list: it holds until the next build or until WriteCurrenciesFile empties it. Callers must go by
// `count`, not by the size of the vector.
const std::vector<uint8_t>& BuildLocaleCurrencyList(int32_t& count) {
    CurrencyFilesState& s = Files();
    CountNeededLocales();
    s.list.assign(static_cast<size_t>(s.needed) * lcr::size, 0);
    s.listCount = 0;
    s.listFailed = false;
    EnumSystemLocalesA(AddLocaleCurrency, LCID_INSTALLED);
    count = s.listCount;
    return s.list;
}

std::vector<uint8_t> SortedLocaleCurrencyList(int32_t& count) {
    const std::vector<uint8_t>& built = BuildLocaleCurrencyList(count);
    std::vector<const uint8_t*> order;
    // Pointers are sorted in place of the 363-byte entries. They point into the shared list, which
    // must not be rebuilt before the entries have been copied out.
    for (int32_t i = 0; i < count; ++i) order.push_back(built.data() + static_cast<size_t>(i) * lcr::size);
    // The sort has to be stable: a locale's own entry and its euro entry have equal country names,
    // and only their order in the list keeps the euro one second.
    std::stable_sort(order.begin(), order.end(), [](const uint8_t* a, const uint8_t* b) {
        return std::memcmp(a + lcr::english_country, b + lcr::english_country, 40) < 0;
    });
    std::vector<uint8_t> sorted;
    sorted.reserve(order.size() * lcr::size);
    for (const uint8_t* entry : order) sorted.insert(sorted.end(), entry, entry + lcr::size);
    return sorted;
}

std::string LocaleCurrencyText(const uint8_t* entry, size_t offset, size_t units, bool wide) {
    if (!wide) return bytes::load_text(entry, offset, units);
    // Sized once, not grown unit by unit: the currencies dialog asks for some hundreds of these.
    std::vector<char16_t> text(units);
    size_t length = 0;
    // Ends at a zero unit or at the field's width, so a field without a terminator is not read
    // past its end.
    while (length < units) {
        const uint16_t unit = bytes::load_u16(entry, offset + 2 * length);
        if (unit == 0) break;
        text[length++] = static_cast<char16_t>(unit);
    }
    if (length == 0) return "";
    // Room for four bytes per unit. The length passed has no terminator, so the result is the
    // exact number of text bytes; a failed conversion gives an empty string.
    std::string out(length * 4, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(length), out.data(),
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

extern "C" int32_t WriteCurrenciesFile() {
    CurrencyFilesState& s = Files();
    int32_t count = 0;
    BuildLocaleCurrencyList(count);
    // Works on a copy, since the flags are changed below, and releases the shared list, which is
    // large and no longer needed.
    std::vector<uint8_t> list = s.list;
    s.list.clear();
    std::string locales;
    if (!ReadWholeFile(PathBesideProgram(kLocaleListFileName), locales)) return 0;
    // The locale text is searched as read; the string ends it, so no search runs past its data.
    std::vector<uint8_t> old;
    int32_t oldCount = 0;
    const CurrencyFileRead read = ReadCurrenciesFile(PathBesideProgram(kCurrencyFileName), old, oldCount);
    // A damaged file ends the work before anything is written. A missing one does not: the records
    // are then made from the list entries alone.
    if (read == CurrencyFileRead::Damaged) return 0;
    const bool haveOld = read == CurrencyFileRead::Ok;

    std::vector<std::string> lines;
    std::vector<uint8_t> records(static_cast<size_t>(count) * cfr::size, 0);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = list.data() + static_cast<size_t>(i) * lcr::size;
        // The language and country codes form the name searched for, such as "en_US"; the same
        // name followed by "_EURO" marks a locale that also offers the euro.
        const std::string token = FieldText(entry, lcr::iso639, 3) + "_" + FieldText(entry, lcr::iso3166, 3);
        const bool listed = locales.find(token) != std::string::npos;
        bytes::store_i32(entry, lcr::listed, listed ? 1 : 0);
        if (listed) bytes::store_i32(entry, lcr::euro, locales.find(token + "_EURO") != std::string::npos ? 1 : 0);

        uint8_t* record = records.data() + static_cast<size_t>(i) * cfr::size;
        const int32_t locale = bytes::load_i32(entry, lcr::locale_id);
        const uint8_t* kept = haveOld ? OldRecordFor(old, oldCount, locale, bytes::load_i32(entry, lcr::euro_entry) != 0)
                                      : nullptr;
        if (kept) {
            // An old record is carried over whole, its own flags included. The flags found in the
            // locale list then reach only the index line, not the record.
            std::memcpy(record, kept, cfr::size);
        } else {
            bytes::store_i32(record, cfr::locale_id, locale);
            std::memcpy(record + cfr::english_name, entry + lcr::english_currency, 35);
            std::memcpy(record + cfr::native_name, entry + lcr::native_currency, 70);
            std::memcpy(record + cfr::symbol, entry + lcr::symbol, 7);
            bytes::store_i32(record, cfr::listed, bytes::load_i32(entry, lcr::listed));
            bytes::store_i32(record, cfr::euro, bytes::load_i32(entry, lcr::euro));
            std::memcpy(record + cfr::iso639, entry + lcr::iso639, 3);
            std::memcpy(record + cfr::iso3166, entry + lcr::iso3166, 3);
        }
        // An unlisted locale keeps its record but gets no index line, so the index can have fewer
        // lines than there are records.
        if (!listed) continue;
        char line[kIndexLineBytes] = {};
        const std::string language = FieldText(record, cfr::iso639, 3);
        const std::string country = FieldText(record, cfr::iso3166, 3);
        const std::string name = FieldText(record, cfr::english_name, 35);
        const std::string symbol = FieldText(record, cfr::symbol, 7);
        // Both the locale's own entry and its euro entry carry this flag, so both lines say EURO
        // in the fourth field.
        if (bytes::load_i32(entry, lcr::euro) != 0) {
            std::snprintf(line, sizeof line, "%u;%s;%s;%s;%s;%s", static_cast<uint32_t>(locale), language.c_str(),
                          country.c_str(), "EURO", name.c_str(), symbol.c_str());
        } else {
            // The fourth field stays empty but keeps its separator, so both kinds of line have six
            // fields, as in "1033;en;US;;US Dollar;$". Text beyond 99 characters is cut.
            std::snprintf(line, sizeof line, "%d;%s;%s;;%s;%s", locale, language.c_str(), country.c_str(), name.c_str(),
                          symbol.c_str());
        }
        lines.emplace_back(line);
    }
    lines.emplace_back("*****");

    // The records follow the index. Three listed lines and the closing one make 4, so the records
    // start at 8 + 4 x 100 = 408.
    const size_t offset = kFileHeaderBytes + kIndexLineBytes * lines.size();
    std::vector<uint8_t> file(offset + records.size(), 0);
    bytes::store_i32(file.data(), 0, count);
    bytes::store_i32(file.data(), 4, static_cast<int32_t>(offset));
    for (size_t i = 0; i < lines.size(); ++i) {
        std::memcpy(file.data() + kFileHeaderBytes + i * kIndexLineBytes, lines[i].data(),
                    std::min(lines[i].size(), kIndexLineBytes - 1));
    }
    // With no records the source pointer may be null, which memcpy does not allow even for zero
    // bytes.
    if (!records.empty()) std::memcpy(file.data() + offset, records.data(), records.size());
    const std::string target = MapWindowsPath(PathBesideProgram(kCurrencyFileName));
    if (!WriteFileAtomically(target.c_str(), file.data(), file.size())) return 0;

    // The list above counted against the records this process holds, which the rewrite leaves as
    // they are; only where there were none is the count made again, now against the file written.
    if (s.fileLoaded) return 1;
    // The recount may raise the warning, so its earlier value is put back. The recount also loads
    // the file just written into the cache.
    const bool warned = s.warning;
    CountNeededLocales();
    s.warning = warned;
    return 1;
}

// Records already cached stay in use, so the folder has to be set before the first look-up or
// after a reset.
void SetCurrencyFilesFolderForTests(const std::string& folder) { Files().folder = folder; }

// Clears the test folder as well, so set it again afterwards.
void ResetCurrencyFilesForTests() { Files() = CurrencyFilesState{}; }
