// The registry of the windowed tree displays (one of each kind at a time) and the frame window
// procedure that finds a frame's display; used by the display's own windows.
#pragma once

#include "platform/win32/types.h"

class CTreeDisplay;

// The display a frame window belongs to; null when none.
CTreeDisplay* TreeDisplayOfFrame(HWND frame);
// Called by the tree window when it is destroyed: the display is freed and forgotten.
void ForgetTreeDisplay(CTreeDisplay* display);
LRESULT TreeFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the processes of a block of int32 ids (the caller frees the block); installed by the
// repository windows, without them nothing opens.
using TreeProcessOpenerFn = void (*)(HGLOBAL ids, int32_t count);
TreeProcessOpenerFn TreeProcessOpener();
