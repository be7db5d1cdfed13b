// Scrolling a window's contents: the pixels of the scrolled rectangle move within the window's
// surface (only where the clip rectangle allows), and what they uncover is invalidated so the
// window paints it; children and the caret move along where asked. Works without a surface too:
// then only the invalidation and the moves happen.
#include "gdi/window_surface.h"
#include "platform/win32/scroll.h"
#include "qt/qt_internal.h"
#include "user/caret_internal.h"
#include "user/window_internal.h"

#include <QImage>
#include <QPainter>

#include <vector>

// Scrolls by working out, in client coordinates, where the scrolled area lands within the clip
// limit and which part of it is left uncovered. ScrollWindowEx first shifts the surface pixels,
// then reports and invalidates the uncovered rectangles, and finally moves children and caret.
// ScrollWindow is the same operation with a fixed set of flags.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL DeleteObject(HGDIOBJ object);

namespace {

constexpr int kRgnOr = 2;
// All three results are nonzero, which lets ScrollWindow tell success from the 0 for an unknown
// window.
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;

// a less b, as at most four rectangles.
std::vector<RECT> subtract(const RECT& a, const RECT& b) {
    std::vector<RECT> out;
    if (IsRectEmpty(&a)) return out;
    RECT cut;
    // Nothing of b lies over a, so a remains whole.
    if (!IntersectRect(&cut, &a, &b)) {
        out.push_back(a);
        return out;
    }
    // The top and bottom strips take the full width; the side strips span only the height of the
    // cut, so no two pieces overlap.
    if (cut.top > a.top) out.push_back(RECT{a.left, a.top, a.right, cut.top});
    if (cut.bottom < a.bottom) out.push_back(RECT{a.left, cut.bottom, a.right, a.bottom});
    if (cut.left > a.left) out.push_back(RECT{a.left, cut.top, cut.left, cut.bottom});
    if (cut.right < a.right) out.push_back(RECT{cut.right, cut.top, a.right, cut.bottom});
    return out;
}

void moveSurfacePixels(HWND hwnd, const RECT& destination, int dx, int dy) {
    QImage* surface = win32::WindowSurface(hwnd);
    if (!surface || surface->isNull() || IsRectEmpty(&destination)) return;
    QRect to(destination.left, destination.top, destination.right - destination.left,
             destination.bottom - destination.top);
    to = to.intersected(surface->rect());
    // The source is the target shifted back, clipped again because it may reach beyond the
    // surface.
    QRect from = to.translated(-dx, -dy).intersected(surface->rect());
    if (from.isEmpty()) return;
    // Source and target usually overlap, so the pixels are copied out before any are overwritten.
    QImage piece = surface->copy(from);
    QPainter p(surface);
    // Replace the target pixels, alpha included, instead of blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The position comes from the clipped source, which can be smaller than the target.
    p.drawImage(from.topLeft() + QPoint(dx, dy), piece);
    p.end();
    win32::WindowSurfaceChanged(hwnd, destination);
}

void moveChildren(HWND hwnd, const RECT* within, int dx, int dy) {
    win32::Window* w = win32::WindowState().windows.get(hwnd);
    if (!w) return;
    // Iterate over a copy: SetWindowPos can run window procedures that change the child list. Each
    // handle is looked up again for the same reason.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        win32::Window* cw = win32::WindowState().windows.get(c);
        if (!cw) continue;
        RECT r = cw->rect, cut;
        // A child that only touches the area still moves as a whole; a null area moves every
        // child.
        if (within && !IntersectRect(&cut, &r, within)) continue;
        SetWindowPos(c, 0, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion,
                   RECT* updateRect, UINT flags) {
    if (!win32::FindWindowRecord(hwnd)) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT area = client, limit = client;
    if (scroll) IntersectRect(&area, scroll, &client);
    if (clip) IntersectRect(&limit, clip, &client);
    RECT source;
    // The part of the area that may change on screen; the uncovered rectangles are cut from it.
    IntersectRect(&source, &area, &limit);
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT destination;
    // With a 100 by 100 client and dy = -10, the destination is rows 0 to 90 and the uncovered
    // strip rows 90 to 100. Scrolled fully out, the destination is empty and the whole source is
    // uncovered.
    if (!IntersectRect(&destination, &moved, &limit)) SetRectEmpty(&destination);

    moveSurfacePixels(hwnd, destination, dx, dy);
    std::vector<RECT> uncovered = subtract(source, destination);

    RECT bounds{};
    for (const RECT& r : uncovered) UnionRect(&bounds, &bounds, &r);
    if (updateRect) *updateRect = bounds;
    if (updateRegion) {
        // The caller's region is emptied first, so its old contents do not mix with the pieces
        // added below.
        SetRectRgn(updateRegion, 0, 0, 0, 0);
        for (const RECT& r : uncovered) {
            HRGN piece = CreateRectRgn(r.left, r.top, r.right, r.bottom);
            if (!piece) continue;
            CombineRgn(updateRegion, updateRegion, piece, kRgnOr);
            DeleteObject(piece);
        }
    }
    if (flags & SW_INVALIDATE)
        for (const RECT& r : uncovered) InvalidateRect(hwnd, &r, (flags & SW_ERASE) ? TRUE : FALSE);
    if (flags & SW_SCROLLCHILDREN) moveChildren(hwnd, scroll ? &area : nullptr, dx, dy);

    // The caret moves with the pixels under it.
    POINT caret;
    // The test uses the caret's old position, against the area before the move.
    if (win32::CurrentCaret().owner == hwnd && GetCaretPos(&caret) && PtInRect(&area, caret)) {
        HideCaret(hwnd);
        SetCaretPos(caret.x + dx, caret.y + dy);
        ShowCaret(hwnd);
    }
    return uncovered.empty() ? kNullRegion : uncovered.size() == 1 ? kSimpleRegion : kComplexRegion;
}

// Children move along only when no rectangle is given, that is, when the whole client area
// scrolls.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr, flags) != 0;
}
