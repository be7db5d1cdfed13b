// Tests look at windows without a display: a window rendered as it looks, from the images its
// painting drew on, so a test can check pixels headless (platform/testing wraps it).
#pragma once

#include "platform/win32/types.h"

#include <vector>

// Paints what is pending (the window even when hidden, and its shown descendants), then composes
// the client areas: the window's, with its shown children's placed over it, and what DCs drawing
// over the children (GetDCEx) left on top. The pixels as COLORREFs,
// row by row from the top. FALSE for something that is not a window or has no client area.
BOOL RenderWindowForTests(HWND hwnd, int* width, int* height, std::vector<COLORREF>* pixels);

// The window (made visible to the toolkit if it is not yet) as the toolkit draws it, standard
// controls included. The pixels as RenderWindowForTests gives them; FALSE without the GUI.
BOOL GrabWindowForTests(HWND hwnd, int* width, int* height, std::vector<COLORREF>* pixels);
// The shown window as the screen last showed it, once the repaints asked for are done: what its
// widgets painted, nothing painted afresh for the grab (a control nobody asked to repaint keeps
// its old pixels). The pixels as RenderWindowForTests gives them; FALSE without the GUI or when the
// window is not shown.
BOOL ShownWindowForTests(HWND hwnd, int* width, int* height, std::vector<COLORREF>* pixels);
// The size in pixels the control's text takes in the font the control shows it in, '&' prefixes
// dropped: on one line per line break, or wrapped at words within `wrapWidth` when above 0.
BOOL MeasureControlTextForTests(HWND control, int wrapWidth, SIZE* size);
// The screen's work area as a test wants it (a task bar on the left or at the top, say), in screen
// coordinates; null gives the display's own back. The test reset forgets it.
void SetWorkAreaForTests(const RECT* area);
