// Mouse cursors and the mouse position: the system's standard cursors, cursors of a module drawn
// from C++ tables, the cursor shown over the windows, its display count, and the hit-test codes
// that WM_NCHITTEST answers and WM_SETCURSOR carries, and the units of the mouse wheel.
#pragma once

#include "platform/win32/types.h"

// Standard cursors, for LoadCursor(0, ...).
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCE(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCE(32649);
inline const LPCSTR IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline const LPCSTR IDC_HELP = MAKEINTRESOURCE(32651);

// A cursor of a module as a picture of text rows, one character a pixel: '.' or ' ' transparent,
// 'X' black, 'O' white, '*' inverted (shown black where the screen cannot invert).
struct CursorTemplate {
    int width = 32;
    int height = 32;
    int hotX = 0;
    int hotY = 0;
    const char* const* rows = nullptr;  // `height` rows of `width` characters
};
void RegisterCursorResource(HINSTANCE instance, LPCSTR name, const CursorTemplate& picture);

// Standard cursors are shared (the same handle each time, never destroyed); a module's cursor is
// a new handle each time. 0 when unknown.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursor(HINSTANCE i, LPCSTR n) { return LoadCursorA(i, n); }
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor; 0 hides the cursor until the next one is set.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the cursor shows while it is 0 or more. Returns the new count.
int ShowCursor(BOOL show);
// Screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Confines the cursor to a screen rectangle (null frees it): SetCursorPos and the positions
// GetCursorPos reports stay inside it (right and bottom excluded). The toolkit's own pointer is not
// grabbed, so a real mouse may leave the rectangle; what the program reads never does.
BOOL ClipCursor(const RECT* rect);
// The confining rectangle, or the whole virtual screen when the cursor is free.
BOOL GetClipCursor(RECT* rect);

// WM_NCHITTEST answers.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

// WM_MOUSEWHEEL: the high word of wParam is the signed distance in these units.
constexpr int WHEEL_DELTA = 120;
inline SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<SHORT>(HIWORD(w)); }
inline WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }
