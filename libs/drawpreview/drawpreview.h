// Exports of the diagram appearance preview library (Sketchel): the window procedure of the
// preview control's class "PendroClass", which the main program registers with it, the preview's
// size, and the hand-over of the drawing options dialog's record and font table.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
LRESULT _Wnd_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the preview's width and height (two words at `size`), writes the preview window into
// `window` and returns it.
HWND* _Wnd_Coords(HWND* window, const int32_t* size);
// Loads the settings from the dialog's 1858-byte record and 26-entry font table, keeps their
// addresses for the write-back and repaints; non-zero when the repaint was requested.
int32_t _System_to_Dll(uint8_t* record, uint8_t* fonts);
}  // extern "C"

constexpr const char* kPreviewClassName = "PendroClass";
// Messages of the drawing options dialog to the preview: mouse off, mouse on.
constexpr UINT kPreviewLockInput = 1147;
constexpr UINT kPreviewUnlockInput = 1148;
