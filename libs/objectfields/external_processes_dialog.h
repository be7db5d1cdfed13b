// The external processes dialog (code 15 of _Call_fields, template "EXTPOOLNEW"): the tasks of one
// kind (3, external processes) with their abbreviation, the external entity that performs them and
// their elapsed duration. An entity typed in that does not exist yet is created when the process is
// saved.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner` for the task kind. Returns 1.
int32_t RunExtPoolDialog(int32_t kind, HWND owner);
