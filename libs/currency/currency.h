// Exports of the currency library (Currix): the host-services window it asks for currency records,
// and the conversion between numbers and localised number text, plain or by a currency's format.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>

extern "C" {

// Stores the host-services window for the library's later repository requests.
void SetHWnd(HWND window);
// The window SetHWnd stored (0 before).
HWND CurrixHostWindow();

// The sign of the currency record with the id (0: the organisation's default currency) copied
// into `sign` (its first 7 bytes cleared first); returns the record's locale id, or 0 (sign
// untouched) when the request fails or no record has the id.
int32_t GetCurrencySign(int32_t currency, char* sign);
// The organisation's default currency id (settings record of table 1); 0 when it cannot be read.
int32_t GetDefCurrency();
// Rebuilds "Currencies.dat" beside the program from its present records and "LCID.dat"; the old
// file is replaced only by a whole new one. Non-zero on success.
int32_t WriteCurrenciesFile();

// Parses localised number text into *value, with the number format of the currency record of
// table 5 with the key (kPlainNumberFormat: plain numbers); normalises the text in its buffer (the number as the
// user would type it again). Non-zero on success; on failure *value is left unchanged.
int32_t _NumConvGet(double* value, char* text, int32_t currency, int32_t reserved);

// Writes the value as localised number text into the buffer of `length` bytes. Mode 0: `digits`
// is the number of decimals; mode 3: `digits` is a currency id whose sign and format apply.
// Writes only within `length` bytes. Non-zero on success; 0 when the text does not fit or the
// mode is unknown.
int32_t _NumConvSet(double value, char* text, int32_t length, int32_t digits, int32_t mode);

// The modal "Currency Mapping" dialog over `count` 69-byte currency records: the user maps each
// currency to an installed locale's currency, which writes the locale id (signed 32-bit at byte 49),
// the name and the sign into the record; unmapping restores them. 1 on OK (every currency mapped),
// 0 on Cancel or close; the records stay as the user left them.
int32_t CallConversionDlg(HWND owner, uint8_t* records, int32_t count);
// The modal "Available Currencies" dialog over the installed locales' currencies that the
// organisation does not have yet (its currencies read through `host`, which SetHWnd keeps). -1 when
// the user cancels; else the chosen 363-byte LocaleCurrencyRecord is copied to `chosen` and the
// answer is 1 when "&Reference Currency" was ticked, else 0.
int32_t ShowCurrenciesDlg(HWND owner, HWND host, uint8_t* chosen);

}  // extern "C"

// Tests: the dialogs' process-wide state back to its start.
void ResetCurrencyDialogsForTests();

// The selector of plain numbers (system default locale): no currency id and no locale.
constexpr int32_t kPlainNumberFormat = -1;
namespace num_conv_mode {
constexpr int32_t Decimals = 0;
constexpr int32_t Currency = 3;
}  // namespace num_conv_mode

// One record of "Currencies.dat", 130 bytes, fields back to back.
namespace currency_file_record {
constexpr size_t size = 130;
constexpr size_t locale_id = 0;       // int32
constexpr size_t english_name = 4;    // char[35]
constexpr size_t native_name = 39;    // UTF-16 char[35]
constexpr size_t symbol = 109;        // char[7]
constexpr size_t listed = 116;        // int32
constexpr size_t euro = 120;          // int32
constexpr size_t iso639 = 124;        // char[3]
constexpr size_t iso3166 = 127;       // char[3]
}  // namespace currency_file_record

// One entry of the list of locale currencies, 363 bytes (the result of the currencies dialog).
namespace locale_currency_record {
constexpr size_t size = 363;
constexpr size_t locale_id = 0;         // int32
constexpr size_t list_state = 4;        // int32, -1 when built
constexpr size_t english_currency = 8;  // char[35]
constexpr size_t native_currency = 43;  // UTF-16 char[35]
constexpr size_t symbol = 113;          // char[7]
constexpr size_t english_country = 120; // char[40]
constexpr size_t native_country = 160;  // UTF-16 char[40]
constexpr size_t english_language = 240;  // char[35]
constexpr size_t native_language = 275;   // UTF-16 char[35]
constexpr size_t listed = 345;          // int32
constexpr size_t euro = 349;            // int32
constexpr size_t euro_entry = 353;      // int32: 1 on the euro entry after a locale's own
constexpr size_t iso639 = 357;          // char[3]
constexpr size_t iso3166 = 360;         // char[3]
}  // namespace locale_currency_record
