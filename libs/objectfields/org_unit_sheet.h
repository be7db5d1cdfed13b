// The organisation unit sheet (dialog code 21): the organisation units of the open organisation
// with their name, colour, line or staff, manager, location, calendar, head unit, goals and notes,
// on the property sheet template. Pages: General, Goals (not in editing modes 1 and 6) and Notes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the sheet modally; `openingMode` 0 from the main program (every button), 1 from the
// library's own dialogs (no Employees, Locations or Org. Tree), 2 from the unit tree (no Locations
// or Org. Tree).
void RunOrgUnitSheet(HWND owner, int32_t openingMode);
// Fills list 401 of the page with the organisation units (kind 0) in key order, each with its key;
// callers need not hold a lock on the units.
void FillOrgUnitList(HWND page);
// The colour check of organisation units: 169 when another unit (not `unitKey`) of the kind (0 units,
// 2 functions) has the colour, else 0. White never counts; a search that fails finds nothing.
int32_t CheckOrgUnitColour(COLORREF colour, int32_t unitKey, int32_t kind);
