// Exports of the simulation result tables library (Tabulon) that the main program binds.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
void SetCommWndTabulon(HWND window);
HWND TabulonHostWindow();
}  // extern "C"

// The simulation tables window and the job animation.
extern "C" {
// The tables window, a child of the parent at the rectangle {x, y, width, height}; it takes the data
// block (16 bytes: task row count, task rows handle, resource row count, resource rows handle) and
// its row blocks. A second window while one is open: a box and 0.
HWND _CreateSIMTable(HWND parent, const int32_t* rectangle, HGLOBAL data, int32_t reserved);
// The 26-byte animation block: a set-up call (byte 20 at 1) records the pace from the speed; a move
// call moves the items on the block's device context and returns when they have finished.
void __Animate_(HGLOBAL block, HWND window);
}  // extern "C"
