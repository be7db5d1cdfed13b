// The modal dialog "GRIDLINES": the row and column grid lines of the table views.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Its dialog result.
int32_t ShowGridLinesDialog(HWND owner);
