// The locations dialog (code 31 of _Call_fields, template "LOCATION"): the list dialog of the
// location table (30) with each location's address, time zone and head location, and the ways to
// the time zones dialog and the locations tree.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; an id of 1 disables "Locations Tree". Returns 1.
int32_t RunLocationDialog(HWND owner, int32_t id);
