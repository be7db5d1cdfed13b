// Exports of the station view library (Timbrel): the entry that turns the current process into
// stations, dockets and routes for the imaging-workflow target, shown in an MDI child of the host.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Builds the station view in the child; the library owns the process header block from the call
// on and frees it. 0, or the child's instance when the child belongs to another instance (nothing
// is made then).
int32_t _Create_Timbrel(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader);
}  // extern "C"
