// The frame and caption a dialog paints itself instead of the system's: the frame ring filled with
// a dialog brush, the caption bar in the system caption colours with the title centred, a close box
// left of it, and grey, white and black border lines; and where its parts lie, for the hit test.
#pragma once

#include "platform/win32/types.h"

#include <string>

// The four caption colours: active and inactive caption, active and inactive caption text.
struct CaptionColors {
    COLORREF active = 0;
    COLORREF inactive = 0;
    COLORREF activeText = 0;
    COLORREF inactiveText = 0;
};
CaptionColors ReadCaptionColors();

// Where the painted frame's parts lie in window coordinates for a client area of that size: the
// outer edge (`right`, `bottom`, exclusive of the black lines' far side), the caption bar and the
// close box left of it.
struct CustomFrameLayout {
    int right = 0;
    int bottom = 0;
    int inset = 0;  // the ring's width: inside it the caption and the client area
    RECT caption{0, 0, 0, 0};
    RECT closeBox{0, 0, 0, 0};
};
CustomFrameLayout LayoutCustomDialogFrame(int clientWidth, int clientHeight);

// Paints the frame and caption of `dialog` on `dc`, a device context of the whole window (its
// origin the window's top-left corner), leaving the client area alone. `brush` fills the ring (light
// grey when 0).
void DrawCustomDialogFrame(HDC dc, HWND dialog, const std::string& title, bool active, HBRUSH brush);

// The whole title of a window, however long.
std::string FullWindowTitle(HWND window);
// Paints the frame and caption of `dialog` at once on its window's own surface, with its title as it
// stands.
void PaintCustomDialogFrameNow(HWND dialog, bool active, HBRUSH brush);

// The part of the painted frame under a screen point: HTCLIENT in the client area, HTCLOSE on the
// close box, HTCAPTION on the caption bar, HTBORDER elsewhere on the window, HTNOWHERE outside it.
LRESULT CustomDialogFrameHitTest(HWND dialog, LPARAM screenPoint);
