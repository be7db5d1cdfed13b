// The process data dialog ("SAMPLESpat", caption "Info"): the current process's data values on the
// process value page, under the fourth of the frame's five tabs. Opened by menu command 1302 and by
// buttons of the object property pages.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the modal frame; always 0. Without a current open process the frame opens without a page.
int32_t OpenProcessDataDialog(HWND owner);
