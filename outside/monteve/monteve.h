// The outside library Monteve: workflow monitor data. So far only its window setter, which the main
// program calls once at start-up with its host-services window.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndMonteve(HWND window);
// The window SetCommWndMonteve stored (0 before).
HWND MonteveHostWindow();
}  // extern "C"
