// Exports of the simulation result tables library (Tabulon) that the main program binds.
#pragma once

#include "platform/win32/types.h"

extern "C" {
void SetCommWndTabulon(HWND window);
HWND TabulonHostWindow();
}  // extern "C"
