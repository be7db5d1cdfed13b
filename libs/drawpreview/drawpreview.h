// Export of the diagram appearance preview library (Sketchel): the window procedure of the
// preview control's class "PendroClass", which the main program registers with it.
#pragma once

#include "platform/win32/types.h"

extern "C" {
LRESULT _Wnd_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}  // extern "C"

constexpr const char* kPreviewClassName = "PendroClass";
