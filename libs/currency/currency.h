// Exports of the currency library (Currix): the host-services window it asks for currency records,
// and the conversion between numbers and localised number text, plain or by a currency's format.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {

// Stores the host-services window for the library's later repository requests.
void SetHWnd(HWND window);
// The window SetHWnd stored (0 before).
HWND CurrixHostWindow();

// Parses localised number text into *value, with the number format of the currency record of
// table 5 with the key (100: plain numbers); normalises the text in its buffer (the number as the
// user would type it again). Non-zero on success; on failure *value is left unchanged.
int32_t _NumConvGet(double* value, char* text, int32_t currency, int32_t reserved);

// Writes the value as localised number text into the buffer of `length` bytes. Mode 0: `digits`
// is the number of decimals; mode 3: `digits` is a currency id whose sign and format apply.
// Non-zero on success; 0 when the text does not fit or the mode is unknown.
int32_t _NumConvSet(double value, char* text, int32_t length, int32_t digits, int32_t mode);

// The modal "Currency Mapping" dialog over `count` 69-byte currency records: the user maps each
// currency to a locale, written into the record's locale id (signed 32-bit at byte 49). 1 on OK,
// 0 on Cancel or close.
int32_t CallConversionDlg(HWND owner, uint8_t* records, int32_t count);

}  // extern "C"

// Plain-number code of _NumConvGet's currency argument.
constexpr int32_t kPlainNumberFormat = 100;
namespace num_conv_mode {
constexpr int32_t Decimals = 0;
constexpr int32_t Currency = 3;
}  // namespace num_conv_mode
