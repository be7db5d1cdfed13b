// The outside library Verimoss: workflow-definition version check and import start. So far only its
// window setter, which the main program calls once at start-up with its host-services window.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndVerimoss(HWND window);
// The window SetCommWndVerimoss stored (0 before).
HWND VerimossHostWindow();
}  // extern "C"
