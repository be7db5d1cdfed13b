// Tests type through an input method without one: the toolkit's input-method event, as an input
// method sends it, to the widget that shows the window.
#pragma once

#include "platform/win32/types.h"

// Sends the text being composed and the text committed (UTF-8; null or empty for none) to the
// window's widget: a standard control's own widget, else the client area. FALSE when the window has
// no widget (not shown, or no GUI).
BOOL SendInputMethodTextForTests(HWND hwnd, LPCSTR composingUtf8, LPCSTR committedUtf8);
