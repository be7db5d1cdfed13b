// Reading of numbers, amounts, durations, percentages, dates and times typed in the user's locale
// into their stored forms, and the date stamps that dialogs fill in.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// 0 ok (the text normalised, the value written), 1 bad. Modes 0 and -2 accept only whole numbers
// from 0 to 2147483647.
int32_t ParseNumberField(char* text, double* value, int32_t mode);
// 0 ok, 1 bad; parses with the current currency selector and resets it to 0 on success.
int32_t ParseCurrencyAmount(char* text, double* value, int32_t notRead1 = 0, int32_t notRead2 = 0);
// The currency whose number format ParseCurrencyAmount applies (0: the default).
void SetCurrencySelector(int32_t currency);
int32_t CurrencySelector();

// The text (its first `length` characters are read) rewritten as "%02d%02d" (the buffer holds at
// least 5 bytes); 0 ok, 1 bad; an empty text is accepted unchanged.
int32_t ParseTimeOfDayText(char* text, int32_t length);
// The text rewritten as "%04d%02d%02d" and a time "%02d%02d%02d" (or "000000"); the buffer holds
// at least 15 bytes. 0 ok, 1 bad; an empty text is accepted unchanged.
int32_t ParseLocaleDateText(char* text, int32_t length);
// The first two digits of the current year followed by the two digits of the number.
int32_t ExpandTwoDigitYear(int32_t year);

// Today's date (UTC) as "%04d%02d%02d" into a 9-byte buffer; 0.
int32_t GetTodayDateStamp(char* buffer);
// The start time of calendar 1 as "%02d%02d%02d" (7-byte buffer), "000000" when not found; 0.
int32_t GetDefaultStartTime(char* buffer);

// The dialog readers: 0 ok, else the error code of each (the focus then sits on the control).
int32_t ReadCostAmountControl(HWND dialog, int controlId, float* value);
// A duration reader refuses an amount below zero as it refuses one too large (5).
int32_t ReadDurationControls(HWND dialog, int editId, int unitComboId, uint8_t* duration);
// Empties the combo box and adds "Weeks", "Days", "Hours", "Minutes", "Seconds" (strings 539-543).
void FillDurationUnitCombo(HWND dialog, int comboId);
int32_t ReadPercentControl(HWND dialog, int controlId, float* value);
// As ReadDurationControls with the unit from the selected entry's item data and 1,000,000 refused.
int32_t ReadDurationControlsBelowLimit(HWND dialog, int editId, int unitComboId, uint8_t* duration);
// Whole durations up to 999,999: a bad number or a fraction is shown in a box and gives 25885 (a
// fraction leaves its whole part in the record).
int32_t ReadIntegerDurationControls(HWND dialog, int editId, int unitComboId, uint8_t* duration);
// 0 when the control (at most 270 characters) holds more than blanks, else 2 with the focus on it.
int32_t CheckRequiredText(HWND dialog, int controlId);
// A month and day typed in the date order, rewritten as "%2d%02d" (month, day; the buffer holds at
// least 5 bytes). 0 ok, 1 bad.
int32_t ParseMonthDayText(char* text, int32_t length);
// The stored month and day shown in the date order with the date separator (8-byte buffer).
void FormatMonthDayText(const char* stored, char* out);
// 1 when record slot i of size n straddles a 64 KB boundary (an empty padding slot), else 0.
int32_t IsProgressTick(int32_t i, int32_t n);
// 1 when the value is below 5e-10 (or not a number) or above 2e9.
int32_t IsOutOfFloatRange(float value);
