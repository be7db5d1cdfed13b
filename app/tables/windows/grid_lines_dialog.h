// The modal dialog "GRIDLINES": the style and colour of the row and column grid lines of the tables.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Its dialog result: IDOK or IDCANCEL.
int32_t ShowGridLinesDialog(HWND owner);
