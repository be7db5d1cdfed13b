// The currency look-up of the number conversion: all records of table 5 through the host window,
// the record whose id is the selector giving its sign and its locale.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The sign text of the currency found by the most recent look-up (initially empty).
std::string& LastCurrencySign();
// Finds the currency record whose id is `selector`: copies its sign into LastCurrencySign and
// returns its locale id; returns the selector itself when no record has that id or the request
// fails.
int32_t LookUpCurrencyLocale(int32_t selector);
// Tests: forget the last sign.
void ResetCurrencyLookupForTests();
