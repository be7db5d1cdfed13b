// The currency catalogue written beside the programs at build time: "Currencies.dat" (one 130-byte
// record per locale the platform installs, with the index lines of the listed ones) and "LCID.dat"
// (the language_COUNTRY token of every locale the suite offers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace currencies {

// One locale's currency. Texts are UTF-8; the native name is stored as UTF-16.
struct LocaleCurrency {
    uint32_t locale;
    const char* language;  // ISO 639, two letters
    const char* country;   // ISO 3166, two letters
    const char* englishName;
    const char* nativeName;
    const char* symbol;  // the local sign for 1033, else the three-letter international one
};

// The catalogue, in the platform's order of installed locales.
const std::vector<LocaleCurrency>& Catalogue();

// "LCID.dat": one token per line, language_COUNTRY. The locales of the euro area have the euro as
// their own currency, so no locale offers it as a second one (no _EURO token).
std::string BuildLocaleListText(const std::vector<LocaleCurrency>& catalogue);
// "Currencies.dat" of the catalogue: 0 built; 1 with `error` set (a text too long for its field).
int BuildCurrencyFile(const std::vector<LocaleCurrency>& catalogue, std::vector<uint8_t>& file, std::string& error);

}  // namespace currencies
