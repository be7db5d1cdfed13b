// Internal to the platform layer: a window's surface, the image of its client area that the
// window's DCs draw on, as the presentation shows it and tests read it, and DCs drawing through a
// painter that someone else holds (native widgets, printing). Qt types are only named here.
#pragma once

#include "platform/win32/types.h"

class QImage;
class QPainter;
class QPoint;
class QRect;

namespace win32 {
// The backing image of a window's client area, created or resized to the client size on demand.
// Drawing through a window's DCs lands here; the presentation shows it.
QImage* WindowSurface(HWND hwnd);
// The image of the whole window (window coordinates) of a window that paints its own frame, sized
// to the window; its window DCs draw there. Null for every other window.
QImage* FrameSurface(HWND hwnd);
// The layer over the client area and its children that DCs of GetDCEx without DCX_CLIPCHILDREN draw
// on, created black (nothing shown) or resized to the client size on demand; each pixel is XORed
// onto what shows below it.
QImage* OverlaySurface(HWND hwnd);
// The window's layer when anything is drawn on it, else null.
const QImage* ShownOverlay(HWND hwnd);
// XORs the layer onto an RGB32 image that shows the window's client area with its top-left pixel at
// `at`, within `clip` (image pixels).
void ApplyOverlay(HWND hwnd, QImage& image, QPoint at, const QRect& clip);
// Sends WM_NCPAINT to a shown window that paints its own frame when its frame image is new or
// changed size, as the window system does when such a window is shown or resized.
void RefreshOwnFrame(HWND hwnd);
// A DC drawing through an existing painter (owner-drawn controls, printing); released with ReleasePainterDC.
HDC CreatePainterDC(QPainter* painter, HWND hwnd);
void ReleasePainterDC(HDC dc);
// Sends WM_PAINT now to the window (even hidden) and its shown descendants that have something to
// paint; for rendering a window headless.
void PaintPendingNow(HWND hwnd);

// Implemented by the presentation (qt/qt_presentation.cpp): shows again that part of a window's
// surface (client coordinates); nothing while no widget shows the window.
void WindowSurfaceChanged(HWND hwnd, const RECT& area);
// The same for the frame image of a window that paints its own frame (window coordinates).
void WindowFrameChanged(HWND hwnd, const RECT& area);
// The same for the layer over the children (client coordinates).
void WindowOverlayChanged(HWND hwnd, const RECT& area);
// A window drawn by a native widget (controls, owner-drawn ones among them) had part of its client
// area invalidated: the widget paints that part again, as it does not paint from the surface.
void NativeWindowInvalidated(HWND hwnd, const RECT& area);
}  // namespace win32
