// Printing and previewing the active table view with the totals print block (71 bytes, passed by
// value as bytes): grouping by up to three columns, up to ten totalled columns, grand total,
// repeated fields, titles for totals and the page range.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kTotalsPrintBlockBytes = 71;

// Prints the active table view page by page over the owner; 0 printed, 1 not printed (the user is
// told why).
int32_t PrintTableWindow(HWND owner, const uint8_t* totalsBlock);
// Opens the print preview of the active view window; 0 opened, 1 not (the user is told why).
int32_t OpenPrintPreview(const uint8_t* totalsBlock);
