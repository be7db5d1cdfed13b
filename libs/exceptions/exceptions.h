// Exports of the process exceptions library (Deviara).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// The modal process exceptions dialog of the current process.
void CallExceptionDlg(HWND owner, HWND host);
}  // extern "C"
