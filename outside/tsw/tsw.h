// The outside library Tsw: export of a process to an imaging-workflow view. The main program knows
// it only by this entry.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Builds the export view of the current process in the MDI child; the library owns the process
// header block from the call on and frees it. 0 when the view was built.
int32_t _Create_Tsw(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader);
}  // extern "C"
