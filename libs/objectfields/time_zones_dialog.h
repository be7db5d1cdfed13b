// The time zones dialog (code 32 of _Call_fields, template "TIMEZONE"): the list dialog of the time
// zone table (29), each zone a name and its difference from Greenwich in hours. A zone that a
// location refers to cannot be deleted.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. Returns 1.
int32_t RunTimeZoneDialog(HWND owner);
