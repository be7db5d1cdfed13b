// Internal to the platform layer: where the parts of a window's frame lie (caption and its
// buttons, menu bar, borders, scroll bars, client area), in window coordinates (0, 0 is the
// window's top-left corner). The hit test and the presentation both place things by it.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

struct NonClientLayout {
    int frame = 0;        // width of the border on each side
    bool sizing = false;  // a thick frame that resizes the window
    RECT caption;         // empty when the window has no caption
    RECT sysMenuButton, minButton, maxButton, closeButton;  // empty when absent
    RECT menuBar;         // empty when the window shows no menu bar
    RECT client;
    RECT vscroll, hscroll, sizeBox;  // empty when absent
};

NonClientLayout LayoutNonClient(HWND hwnd);
// The same for a window of that style and size.
NonClientLayout LayoutNonClient(DWORD style, DWORD exStyle, bool menuBar, int width, int height);

}  // namespace win32
