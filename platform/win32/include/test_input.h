// Tests type through an input method without one: the toolkit's input-method event, as an input
// method sends it, to the widget that shows the window; type keys as the toolkit hands them over;
// and use the mouse on a window's frame as on its client area: the toolkit's mouse event to the
// widget that shows that point of the window.
#pragma once

#include "platform/win32/types.h"

// Sends the text being composed and the text committed (UTF-8; null or empty for none) to the
// window's widget: a standard control's own widget, else the client area. FALSE when the window has
// no widget (not shown, or no GUI).
BOOL SendInputMethodTextForTests(HWND hwnd, LPCSTR composingUtf8, LPCSTR committedUtf8);

// Sends the keys that type the text (letters, with Shift for capitals, digits and blanks; a press
// and a release each) to the window's widget as the toolkit delivers the keys of the window system:
// a standard control's own widget, else the client area. FALSE when the window has no widget.
BOOL SendKeysForTests(HWND hwnd, LPCSTR text);

// Sends the left button pressed, moved with the button held, or released (WM_LBUTTONDOWN,
// WM_MOUSEMOVE, WM_LBUTTONUP as `kind`) at a point of the window in window coordinates (its
// top-left corner 0, 0) to the widget that shows that point: the client area's, else the frame's.
// FALSE when no widget of the window shows the point (not shown, no GUI, or a frame the window
// system draws).
BOOL SendLeftButtonForTests(HWND hwnd, UINT kind, int x, int y);
