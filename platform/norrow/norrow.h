// The outside library Norrow: integration-server names and verbs, workflow-process validation. So
// far only its window setter, which the main program calls once at start-up with its host-services
// window.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndOfNorrow(HWND window);
// The window SetCommWndOfNorrow stored (0 before).
HWND NorrowHostWindow();
}  // extern "C"
