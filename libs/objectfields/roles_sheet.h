// The roles sheet (dialog code 12): the roles of the open organisation with their name, coordinator,
// calendar, costs in a currency, required skills with a level each, and notes, on the property sheet
// template. Pages: General (with the skills grid in editing modes 0 and 3) and Notes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the sheet modally; `openingMode` 1 from the library's own dialogs (no Employee button).
void RunRolesSheet(HWND owner, int32_t openingMode);
