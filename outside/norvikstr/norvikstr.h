// The outside library Norvikstr: string checks. So far only its window setter, which the main
// program calls once at start-up with its host-services window.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndNorvikstr(HWND window);
// The window SetCommWndNorvikstr stored (0 before).
HWND NorvikstrHostWindow();
}  // extern "C"
