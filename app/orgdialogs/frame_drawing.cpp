// Small drawing helpers that many dialogs use: a rectangle from screen to client coordinates, and
// the raised bevel and sunken 3-D frames around controls.
#include "app/orgdialogs/org_services.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

// Converts rectangles and draws frames from single lines, each with its pen selected for that line
// and the former one put back. LineTo leaves out its end pixel, so the frames chain their lines
// and the next line's start fills the gap.
void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

}  // namespace

// Changes the rectangle in place by mapping its two corners; null is ignored.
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

// Draws one pixel outside the given rectangle, so the control inside is not painted over.
void DrawBevelLines(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return;
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    Line(dc, grey, left - 1, bottom + 1, left - 1, top - 1);
    Line(dc, grey, left - 1, top - 1, right + 1, top - 1);
    Line(dc, white, right + 1, top - 1, right + 1, bottom + 1);
    // Ends at left - 2 so that the pixel at left - 1 is drawn: with left 10 the line runs to 8 and
    // its last pixel is 9, over the grey one there.
    Line(dc, white, right + 1, bottom + 1, left - 2, bottom + 1);
    // Line has already restored the former pen; a pen still selected into the DC must not be
    // deleted.
    DeleteObject(white);
    DeleteObject(grey);
}

void DrawSunkenFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return;
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    // The black frame lies on the given edges, the grey and white one a pixel further in.
    Line(dc, black, left, top, right, top);
    Line(dc, black, right, top, right, bottom);
    Line(dc, black, right, bottom, left, bottom);
    Line(dc, black, left, bottom, left, top);
    Line(dc, grey, left + 1, bottom - 1, left + 1, top + 1);
    Line(dc, grey, left + 1, top + 1, right - 1, top + 1);
    Line(dc, white, right - 1, top + 1, right - 1, bottom - 1);
    Line(dc, white, right - 1, bottom - 1, left + 1, bottom - 1);
    DeleteObject(black);
    DeleteObject(grey);
    DeleteObject(white);
}
