// The currency catalogue of the installed locales and the two files written from it.
#include "tools/currencies/currencies_builder.h"

#include "platform/win32/bytes.h"

#include <cstdio>
#include <cstring>

namespace currencies {

namespace {

// Each field of a record starts where the one before it ends: the locale id takes bytes 0 to 3,
// the English name 4 to 38, the native name 39 to 108 as 35 two-byte units, the symbol 109 to 115,
// two 32-bit flags 116 to 123 and the two codes 124 to 129. Widening one field means moving the
// later offsets and kRecordBytes with it.
constexpr size_t kRecordBytes = 130;
constexpr size_t kIndexLineBytes = 100;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kEnglishNameAt = 4, kEnglishNameWidth = 35;
constexpr size_t kNativeNameAt = 39, kNativeNameUnits = 35;
constexpr size_t kSymbolAt = 109, kSymbolWidth = 7;
constexpr size_t kListedAt = 116, kEuroAt = 120;
constexpr size_t kLanguageAt = 124, kCountryAt = 127, kCodeWidth = 3;

// UTF-8 into UTF-16 code units (the catalogue's texts lie in the basic plane).
std::u16string Utf16(const char* text) {
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        char32_t c = *s;
        int more = 0;
        if (c >= 0xF0) c &= 0x07, more = 3;
        else if (c >= 0xE0) c &= 0x0F, more = 2;
        else if (c >= 0xC0) c &= 0x1F, more = 1;
        ++s;
        // The mask test fails on the closing zero byte, so a sequence cut short does not run past
        // the end of the text. For "ł", bytes C5 82, the lead byte leaves 05; shifted by six and
        // joined with 02 it gives 0142.
        for (; more > 0 && (*s & 0xC0) == 0x80; --more, ++s) c = (c << 6) | (*s & 0x3F);
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

// Refuses a text that would fill the whole field, so that a zero byte remains behind it: a width
// of 35 takes at most 34 bytes. The terminator itself is not written, so the field must already be
// zero-filled.
bool StoreText(std::vector<uint8_t>& file, size_t at, size_t width, const char* text) {
    const size_t length = std::strlen(text);
    if (length >= width) return false;
    std::memcpy(file.data() + at, text, length);
    return true;
}

}  // namespace

const std::vector<LocaleCurrency>& Catalogue() {
    // Built once, at the first call. The order of the rows becomes the order of both output files,
    // and the layout test expects 1033 and then 2057 at the front.
    static const std::vector<LocaleCurrency> catalogue = {
        {0x0409, "en", "US", "US Dollar", "US Dollar", "$"},
        {0x0809, "en", "GB", "British Pound", "Pound Sterling", "GBP"},
        {0x0C09, "en", "AU", "Australian Dollar", "Australian Dollar", "AUD"},
        {0x1009, "en", "CA", "Canadian Dollar", "Canadian Dollar", "CAD"},
        {0x0407, "de", "DE", "Euro", "Euro", "EUR"},
        {0x0807, "de", "CH", "Swiss Franc", "Schweizer Franken", "CHF"},
        {0x0C07, "de", "AT", "Euro", "Euro", "EUR"},
        {0x040C, "fr", "FR", "Euro", "euro", "EUR"},
        {0x080C, "fr", "BE", "Euro", "euro", "EUR"},
        {0x0C0C, "fr", "CA", "Canadian Dollar", "dollar canadien", "CAD"},
        {0x100C, "fr", "CH", "Swiss Franc", "franc suisse", "CHF"},
        {0x0410, "it", "IT", "Euro", "euro", "EUR"},
        {0x0C0A, "es", "ES", "Euro", "euro", "EUR"},
        {0x080A, "es", "MX", "Mexican Peso", "peso mexicano", "MXN"},
        {0x0413, "nl", "NL", "Euro", "euro", "EUR"},
        {0x0813, "nl", "BE", "Euro", "euro", "EUR"},
        {0x0416, "pt", "BR", "Brazilian Real", "Real", "BRL"},
        {0x0816, "pt", "PT", "Euro", "euro", "EUR"},
        {0x0406, "da", "DK", "Danish Krone", "Dansk krone", "DKK"},
        {0x041D, "sv", "SE", "Swedish Krona", "Svensk krona", "SEK"},
        {0x0414, "nb", "NO", "Norwegian Krone", "Norsk krone", "NOK"},
        {0x040B, "fi", "FI", "Euro", "euro", "EUR"},
        {0x0415, "pl", "PL", "Polish Zloty", "Złoty", "PLN"},
        {0x0405, "cs", "CZ", "Czech Koruna", "Koruna Česká", "CZK"},
        {0x040E, "hu", "HU", "Hungarian Forint", "forint", "HUF"},
        {0x0419, "ru", "RU", "Russian Ruble", "рубль", "RUB"},
        {0x0422, "uk", "UA", "Ukrainian Hryvnia", "гривня", "UAH"},
        {0x0408, "el", "GR", "Euro", "ευρώ", "EUR"},
        {0x041F, "tr", "TR", "Turkish Lira", "Türk Lirası", "TRY"},
        {0x040D, "he", "IL", "Israeli New Shekel", "שקל חדש", "ILS"},
        {0x0401, "ar", "SA", "Saudi Riyal", "ريال سعودي", "SAR"},
        {0x0411, "ja", "JP", "Japanese Yen", "円", "JPY"},
        {0x0412, "ko", "KR", "Korean Won", "원", "KRW"},
        {0x0804, "zh", "CN", "PRC Renminbi", "人民币", "CNY"},
        {0x0404, "zh", "TW", "New Taiwan Dollar", "新台幣", "TWD"},
        {0x0C04, "zh", "HK", "Hong Kong Dollar", "港幣", "HKD"},
        {0x041E, "th", "TH", "Thai Baht", "บาท", "THB"},
        {0x042A, "vi", "VN", "Vietnamese Dong", "Đồng", "VND"},
    };
    return catalogue;
}

std::string BuildLocaleListText(const std::vector<LocaleCurrency>& catalogue) {
    std::string text;
    // The last token gets its newline too; an empty catalogue gives an empty text.
    for (const LocaleCurrency& c : catalogue) text += std::string(c.language) + "_" + c.country + "\n";
    return text;
}

// Sizes the whole file first, then fills the index line and the record of each locale in one pass.
// It stops at the first text that does not fit and leaves `file` partly filled, so the bytes may
// be used only when the result is 0.
int BuildCurrencyFile(const std::vector<LocaleCurrency>& catalogue, std::vector<uint8_t>& file, std::string& error) {
    // Every locale is listed: one index line each, then the closing line.
    const size_t lines = catalogue.size() + 1;
    // Two locales need three lines, so their records start at 8 + 100 * 3 = 308 and the file is
    // 308 + 130 * 2 = 568 bytes long.
    const size_t recordsAt = kHeaderBytes + kIndexLineBytes * lines;
    // The zero fill supplies the terminators and the padding that the copies below leave out.
    file.assign(recordsAt + kRecordBytes * catalogue.size(), 0);
    bytes::store_i32(file.data(), 0, static_cast<int32_t>(catalogue.size()));
    bytes::store_i32(file.data(), 4, static_cast<int32_t>(recordsAt));
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const LocaleCurrency& c = catalogue[i];
        char line[kIndexLineBytes + 1];
        const int length = std::snprintf(line, sizeof line, "%d;%s;%s;;%s;%s", static_cast<int32_t>(c.locale),
                                         c.language, c.country, c.englishName, c.symbol);
        const size_t at = recordsAt + kRecordBytes * i;
        const std::u16string native = Utf16(c.nativeName);
        // The index line must stay under 100 bytes so that its slot keeps a closing zero. The
        // native name is measured in UTF-16 units, not bytes: "Złoty" counts five, though it has
        // six bytes in UTF-8.
        if (length < 0 || static_cast<size_t>(length) >= kIndexLineBytes ||
            !StoreText(file, at + kEnglishNameAt, kEnglishNameWidth, c.englishName) ||
            !StoreText(file, at + kSymbolAt, kSymbolWidth, c.symbol) ||
            !StoreText(file, at + kLanguageAt, kCodeWidth, c.language) ||
            !StoreText(file, at + kCountryAt, kCodeWidth, c.country) || native.size() >= kNativeNameUnits) {
            char id[16];
            std::snprintf(id, sizeof id, "%u", c.locale);
            error = std::string("a text of locale ") + id + " does not fit its field";
            return 1;
        }
        std::memcpy(file.data() + kHeaderBytes + kIndexLineBytes * i, line, static_cast<size_t>(length));
        bytes::store_u32(file.data(), at, c.locale);
        for (size_t k = 0; k < native.size(); ++k)
            bytes::store_u16(file.data(), at + kNativeNameAt + 2 * k, static_cast<uint16_t>(native[k]));
        bytes::store_i32(file.data(), at + kListedAt, 1);
        // Zero in every record, also where the locale's own currency is the euro.
        bytes::store_i32(file.data(), at + kEuroAt, 0);
    }
    std::memcpy(file.data() + kHeaderBytes + kIndexLineBytes * catalogue.size(), "*****", 5);
    return 0;
}

}  // namespace currencies
