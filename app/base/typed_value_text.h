// Display text of typed field values (kinds of OruTypes: texts, numbers, dates, times, durations,
// costs, amounts) for the screen and for output, and the identifier routines that make object
// names usable in the workflow export and in condition expressions.
#pragma once

#include <cstdint>
#include <string>

// Writes the text of the value into the destination (at least 100 bytes), zero-terminated;
// `length` matters only for kind 0. A kind not handled leaves the destination unchanged.
void FormatTypedValue(int32_t kind, const void* value, char* destination, int32_t length);
// A number (kind 2) as FormatTypedValue writes it.
std::string TypedNumberText(float value);
// The same for reports and printed output: dates and times through the locale's pictures.
void FormatTypedValueForOutput(int32_t kind, const void* value, char* destination, int32_t length);
// A date (8 digits) by layout code and date order.
void FormatDateByLayoutCode(uint8_t layout, int32_t order, const char* date, char* destination);
// A number with `decimals` decimals in the program's locale (decimal and thousands separators).
void FormatNumberText(double value, int32_t decimals, char* destination);

// Replaces characters that identifiers may not hold; returns the change code 0-7 (1 blanks,
// 2 characters replaced, 4 cut to `maximum`).
int32_t SanitizeIdentifier(char* name, int32_t maximum);
// The sanitised name, "_" and the two-character suffix (unless "00"), optionally in double quotes,
// written back into `name`, which must hold strlen(suffix) + maximum + 4 bytes. Returns the code of
// SanitizeIdentifier.
int32_t MakeQualifiedIdentifier(char* name, const char* suffix, int32_t maximum, bool quote);
// Makes a name usable in condition expressions in place, keeping its length; the change code
// (0, 8 leading digit, 9-17 a reserved word, 18 signs replaced).
int32_t SanitizeExpressionName(char* name);
