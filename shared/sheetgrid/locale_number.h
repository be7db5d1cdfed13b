// Numbers typed or shown in the system locale's format, read back into a float.
#pragma once

#include <cstdint>

// Reads `text` as a number in the system locale's format: digits are kept, the locale's decimal
// separator or '.' marks the decimals once, the thousands separator, ',' and other characters are
// skipped; a leading '-' keeps the sign. 0 with *out written; 32 for a decimal separator before any
// digit or a second one, 35 for more than `mostDecimals` decimals (both leave *out unwritten).
int32_t ParseLocaleNumber(const char* text, float* out, int32_t mostDecimals);
