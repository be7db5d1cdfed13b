// The check of a typed value's text before it is stored in a field of the given type; the text may
// be rewritten into its stored digit form (times, dates).
#pragma once

#include <cstdint>

// 0 when the text is acceptable for the field type, else the error code of the type (10 text,
// 1 whole number, 2 number, 3 flag, 4 structure, 5 time, 6 date). The buffer holds at least 15
// bytes for the date types.
int32_t ValidateTypedValueText(char* text, int32_t fieldType, int32_t argument);
