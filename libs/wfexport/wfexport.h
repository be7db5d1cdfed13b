// Exports of the workflow definition export library (Wrenfold): the entry that builds the export
// view of the current process in an MDI child made by the host and writes the definition file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Target 12-17 is the engine release of the definition language, 0 the earlier engine's form; the
// option byte comes from the export dialog. The library owns the process header block from the
// call on and frees it. 0 when the file was written, 1 when not.
int32_t _Create_Norvik(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader, int32_t target,
                       uint8_t option);
}  // extern "C"
