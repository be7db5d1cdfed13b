// The procedure sheet (dialog code 19): the organisation's procedures with their number, colour,
// responsible employee, primary process and references to other procedures, their notes and their
// business rules, on the property sheet template. Pages: General, Details and Business Rules.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the sheet modally over `owner`. `key` (may be null) holds the procedure to show (0: none) and
// receives the result: the loaded procedure's key after OK, 0 after Close, unchanged after Escape.
void RunProcedureSheet(HWND owner, int32_t kind, int32_t id, int32_t* key);
