// Exports of the workflow definition model library (Kavora): the host-services window it keeps,
// and the WPDL export of the current process.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
void SetCommWndKavora(HWND window);
HWND KavoraHostWindow();
// Writes the current process as WPDL text and opens it.
void _CreateWFMC(HWND host);
}  // extern "C"
