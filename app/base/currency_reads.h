// Currency records read with a fallback, for texts that must show some currency.
#pragma once

#include <cstdint>

// Fills a 69-byte buffer whose first int32 is a currency id with that record of table 5, falling
// back to the organisation's current currency, then to sign "$" and rate 1.0.
void ReadCurrencyOrDefault(uint8_t* currency);
