// The 3-D frames of dialogs: a rectangle from screen to client coordinates, raised bevel lines
// around a control, and sunken and raised frames.
#include "shared/drawing/frame_drawing.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

void FrameLine(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

}  // namespace

void MapScreenRectToClient(HWND window, RECT* rect) {
    if (!rect) return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ScreenToClient(window, &corners[0]);
    ScreenToClient(window, &corners[1]);
    rect->left = corners[0].x;
    rect->top = corners[0].y;
    rect->right = corners[1].x;
    rect->bottom = corners[1].y;
}

// A control's rectangle ends before its right and bottom coordinates: the white runs just outside it
// there, the grey just outside its left and top.
void DrawBevelLines(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return;
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    FrameLine(dc, white, right, top - 1, right, bottom);
    FrameLine(dc, white, right, bottom, left - 1, bottom);
    FrameLine(dc, grey, left - 1, bottom, left - 1, top - 1);
    FrameLine(dc, grey, left - 1, top - 1, right + 1, top - 1);
    DeleteObject(white);
    DeleteObject(grey);
}

void DrawControlBevel(HDC dc, HWND dialog, int32_t id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == 0 || !IsWindowVisible(control)) return;
    RECT r;
    GetWindowRect(control, &r);
    MapScreenRectToClient(dialog, &r);
    DrawBevelLines(dc, r.left, r.top, r.right, r.bottom);
}

// A black outline one pixel outside the rectangle; inside it two nested bevels, white at the top and
// left, grey at the right and bottom.
void DrawSunkenFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return;
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    FrameLine(dc, black, left - 1, top - 1, right, top - 1);
    FrameLine(dc, black, right, top - 1, right, bottom);
    FrameLine(dc, black, right, bottom, left - 1, bottom);
    FrameLine(dc, black, left - 1, bottom, left - 1, top - 1);
    for (int32_t in = 0; in < 2; ++in) {
        const int32_t l = left + in, t = top + in, r = right - 1 - in, b = bottom - 1 - in;
        FrameLine(dc, white, l, b, l, t);
        FrameLine(dc, white, l, t, r, t);
        FrameLine(dc, grey, r, t, r, b);
        FrameLine(dc, grey, r, b, l, b);
    }
    DeleteObject(black);
    DeleteObject(grey);
    DeleteObject(white);
}

void DrawRaisedFrame(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ old = SelectObject(dc, white);
    MoveToEx(dc, rect->left, rect->bottom - 1, nullptr);
    LineTo(dc, rect->left, rect->top);
    LineTo(dc, rect->right - 1, rect->top);
    SelectObject(dc, dark);
    LineTo(dc, rect->right - 1, rect->bottom - 1);
    LineTo(dc, rect->left, rect->bottom - 1);
    SelectObject(dc, light);
    MoveToEx(dc, rect->left + 1, rect->bottom - 2, nullptr);
    LineTo(dc, rect->left + 1, rect->top + 1);
    LineTo(dc, rect->right - 2, rect->top + 1);
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(dark);
    DeleteObject(light);
}

