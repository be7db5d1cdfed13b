// The outside library Optivane: simulation options and output dialogs. So far only its window
// setter, which the main program calls once at start-up with its host-services window.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndOptivane(HWND window);
// The window SetCommWndOptivane stored (0 before).
HWND OptivaneHostWindow();
}  // extern "C"
