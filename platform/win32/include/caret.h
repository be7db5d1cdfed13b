// The caret: one per thread, owned by a window, shown by the presentation over the window's
// contents (it never draws into them) and blinking at the caret blink time. It starts hidden:
// each HideCaret needs one ShowCaret before it shows again.
#pragma once

#include "platform/win32/types.h"

// bitmap 0 gives a solid caret, 1 a grey one; width or height 0 take the system's thin caret.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// hwnd 0 means the caret's owner, whatever it is; another window is refused.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// Client coordinates of the owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
BOOL SetCaretBlinkTime(UINT milliseconds);
UINT GetCaretBlinkTime();
