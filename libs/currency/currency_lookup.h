// The currency records of the open organisation (table 5) as the library reads them through the
// host-services window: the record of a currency id, its sign and locale, and the organisation's
// default currency (the settings record of table 1).
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The sign text of the currency found by the most recent look-up (initially empty).
std::string& LastCurrencySign();
// Finds the currency record whose id is `selector`: copies its sign into LastCurrencySign and
// returns its locale id; returns the selector itself, the sign emptied, when no record has that id
// or the request fails. The plain-number selector sends no request and leaves the sign.
int32_t LookUpCurrencyLocale(int32_t selector);
// Reads all records of table 5 (statuses 0 and, with `acceptNoIndex`, 17 count) and copies the
// first one whose id is `id` into `record`; false when the request fails or there is none.
bool ReadCurrencyRecord(int32_t id, bool acceptNoIndex, std::array<uint8_t, 69>& record);
// All records of table 5 (statuses 0 and 17 count); false when the request fails.
bool ReadAllCurrencyRecords(std::vector<std::array<uint8_t, 69>>& records);
// Tests: forget the last sign.
void ResetCurrencyLookupForTests();
