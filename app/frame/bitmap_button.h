// The bitmap push button "BitMapPuttonClass" (spelled so): a child window drawn from three bitmaps
// chosen by its control id ("BM" + id + 1, 2, 3: released, pressed, third state). It sends
// WM_COMMAND with its id to its parent when the left button is released over it, and on
// destruction tells the frame (1145) so that the hover-tip table forgets it.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr const char* kBitmapButtonClass = "BitMapPuttonClass";

LRESULT BitmapButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The state of a button: 0 released, 1 pressed, 2 the third bitmap; -1 for a window without one.
int32_t BitmapButtonState(HWND button);
