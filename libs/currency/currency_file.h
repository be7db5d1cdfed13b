// The currency file "Currencies.dat" and the locale list "LCID.dat" beside the program: the cached
// records of the currency file, the list of locale currencies built over the installed locales,
// and the check that the file knows every installed locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Result of reading "Currencies.dat".
enum class CurrencyFileRead { Ok, Missing, Damaged };

// Reads and checks the file at `path`: its record count and offset must describe records that lie
// whole inside the file. On success fills `records` with count x 130 bytes.
CurrencyFileRead ReadCurrenciesFile(const std::string& path, std::vector<uint8_t>& records, int32_t& count);
// 1 and the 130-byte record of the first entry with the locale id; 0 when there is none; -1 when
// the file cannot be read. A null record frees the cached copy and answers 1.
int32_t FindCurrencyFileRecord(uint32_t locale, uint8_t* record);
// Eight hexadecimal digits as a number; 0 for any other character.
uint32_t LocaleIdFromHexText(const char* text);

// The check at load: the file must be readable (else string 8, or the damaged-file message), and
// every installed locale must have a record (else one warning, string 9, naming them). Messages
// only with `showMessages`.
void CheckCurrencyFileAtLoad(bool showMessages);
// Builds the list of locale currencies over the installed locales (count entries of 363 bytes).
const std::vector<uint8_t>& BuildLocaleCurrencyList(int32_t& count);

// The list sorted by English country name (byte order; a locale's euro entry stays after its own).
std::vector<uint8_t> SortedLocaleCurrencyList(int32_t& count);
// A text field of a list entry in the active code page: `units` UTF-16 units when `wide`, else
// `width` bytes.
std::string LocaleCurrencyText(const uint8_t* entry, size_t offset, size_t units, bool wide);

// Tests: the folder of the two files (default: the program's folder), and a clean state.
void SetCurrencyFilesFolderForTests(const std::string& folder);
void ResetCurrencyFilesForTests();
