// Update regions and WM_PAINT. Invalidating adds to a window's update region (and to its children's
// unless it clips them, as RedrawWindow does by default); the queue hands out WM_PAINT after posted
// messages while a shown window's region is not empty, without clearing it; BeginPaint takes the
// region over (validates it), sends WM_ERASEBKGND when an invalidation asked for erasing, and gives
// a DC clipped to the region; EndPaint releases that DC. DefWindowProc's painting defaults are here.
#include "gdi/gdi_internal.h"

#include "gdi/window_surface.h"
#include "platform/win32/process.h"
#include "user/window_internal.h"

namespace win32 {
namespace {

// Children take part unless excluded, or (by default) unless the parent clips its children.
bool includesChildren(HWND hwnd, UINT flags) {
    if (flags & RDW_ALLCHILDREN) return true;
    if (flags & RDW_NOCHILDREN) return false;
    Window* w = WindowState().windows.get(hwnd);
    return w && !(w->style & WS_CLIPCHILDREN);
}

// Where the child's client area starts, in the parent's client coordinates.
QPoint childOrigin(HWND child, HWND parent) {
    POINT p{0, 0};
    MapWindowPoints(child, parent, &p, 1);
    return QPoint(p.x, p.y);
}

// The area a call names, in client coordinates: a region, a rectangle, or the whole client area.
bool requestedArea(HWND hwnd, const RECT* rect, HRGN rgn, QRegion* out) {
    // A region takes precedence over a rectangle, and both are cut to the client area. QRect's
    // corner constructor includes its second point, hence the -1: right 10 ends at pixel 9. An
    // empty result still counts as success.
    QRect client = ClientQRect(hwnd);
    if (rgn) {
        GdiObject* r = FindGdiObject(rgn, GdiType::Region);
        if (!r) return false;
        *out = r->region & client;
    } else if (rect) {
        *out = QRegion(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))) & client;
    } else {
        *out = QRegion(client);
    }
    return true;
}

void applyRedraw(HWND hwnd, const QRegion& area, UINT flags) {
    WindowPaint* p = WindowPaintState(hwnd);
    if (!p) return;
    // area is in this window's client coordinates and may reach beyond it, particularly when
    // passed down from a parent.
    QRegion part = area & QRect(QPoint(0, 0), p->client);
    if (flags & RDW_INVALIDATE) {
        p->update += part;
        // One flag serves the whole update region, and a later invalidation without RDW_ERASE
        // leaves it set.
        if ((flags & RDW_ERASE) && !part.isEmpty()) p->erase = true;
        if (!part.isEmpty()) {
            const QRect box = part.boundingRect();
            NativeWindowInvalidated(hwnd, RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()});
        }
    }
    // Handled after RDW_INVALIDATE, so when both flags are given the area ends up valid.
    if (flags & RDW_VALIDATE) p->update -= part;
    if (flags & RDW_NOERASE) p->erase = false;
    if (flags & RDW_INTERNALPAINT) p->internalPaint = true;
    if (flags & RDW_NOINTERNALPAINT) p->internalPaint = false;
    if (!includesChildren(hwnd, flags)) return;
    for (HWND child : ChildWindowsOf(hwnd)) {
        // The area is shifted into the child's coordinates: for a child at (20, 30), the parent's
        // point (25, 35) becomes (5, 5). The internal-paint flags are removed so that they affect
        // only the window named in the call.
        QPoint o = childOrigin(child, hwnd);
        applyRedraw(child, area.translated(-o), flags & ~(RDW_INTERNALPAINT | RDW_NOINTERNALPAINT));
    }
}

bool needsPaint(HWND hwnd) {
    WindowPaint* p = WindowPaintState(hwnd);
    // An internal paint request counts even with an empty region, but a pending erase alone does
    // not.
    return p && (!p->update.isEmpty() || p->internalPaint);
}

// Sends WM_ERASEBKGND for a pending erase, through a DC clipped to the update region.
void eraseNow(HWND hwnd) {
    WindowPaint* p = WindowPaintState(hwnd);
    if (!p || !p->erase) return;
    // Cleared before sending, so a BeginPaint inside the handler does not erase again and a new
    // request made there is kept. The update region stays, so WM_PAINT still follows.
    p->erase = false;
    HDC dc = NewWindowDc(hwnd, false);
    if (DeviceContext* d = FindDc(dc)) d->sysClip = p->update;
    SendMessageA(hwnd, WM_ERASEBKGND, dc, 0);
    // The handler may have destroyed the window and its DC, so the handle is looked up again.
    if (FindDc(dc)) RemoveDc(dc);
}

void paintTree(HWND hwnd, bool children, bool evenHidden) {
    Window* w = WindowState().windows.get(hwnd);
    // evenHidden lifts the visibility and minimized tests for this window, while children must
    // still have WS_VISIBLE to be reached.
    if (!w || (!evenHidden && (!IsWindowVisible(hwnd) || (w->style & WS_MINIMIZE)))) return;
    // Sent once at most, so a handler that leaves its region invalid cannot cause a loop here. The
    // parent paints before its children.
    if (needsPaint(hwnd)) SendMessageA(hwnd, WM_PAINT, 0, 0);
    if (!children) return;
    for (HWND child : ChildWindowsOf(hwnd)) {
        // Handlers run between these steps can destroy windows, so each child is looked up afresh.
        Window* c = WindowState().windows.get(child);
        if (c && (c->style & WS_VISIBLE)) paintTree(child, true, evenHidden);
    }
}

// Shown windows only; a minimized window shows nothing of its client area.
bool findPaint(HWND hwnd, MSG* msg, HWND filter, UINT min, UINT max) {
    Window* w = WindowState().windows.get(hwnd);
    // Tests both bits at once: visible must be set and minimized clear. A window that fails also
    // hides its children from the search.
    if (!w || (w->style & (WS_VISIBLE | WS_MINIMIZE)) != WS_VISIBLE) return false;
    if (needsPaint(hwnd)) {
        MSG m;
        m.hwnd = hwnd;
        m.message = WM_PAINT;
        m.time = GetTickCount();
        // A window that the filter rejects does not end the search; its children are still tried.
        if (MessageMatchesFilter(m, filter, min, max)) {
            *msg = m;
            return true;
        }
    }
    for (HWND child : ChildWindowsOf(hwnd))
        if (findPaint(child, msg, filter, min, max)) return true;
    return false;
}

// Returns a copy, so windows created or destroyed by handlers do not disturb the caller's loop.
std::vector<HWND> targets(HWND hwnd) {
    if (hwnd) return {hwnd};
    return WindowState().topLevel;
}

}  // namespace

bool TakePaintMessage(MSG* msg, HWND filter, UINT min, UINT max) {
    // This filter value asks for messages that belong to no window, and WM_PAINT belongs to one.
    if (filter == static_cast<HWND>(-1)) return false;
    std::vector<HWND> tops = WindowState().topLevel;
    for (HWND top : tops)
        if (findPaint(top, msg, filter, min, max)) return true;
    return false;
}

void PaintPendingNow(HWND hwnd) { paintTree(hwnd, true, true); }

LRESULT DefaultPaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    HDC dc = static_cast<HDC>(wParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but BeginPaint must still empty the update region, or the queue would
        // offer WM_PAINT again and again.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        Window* w = WindowState().windows.get(hwnd);
        HBRUSH brush = w && w->cls ? w->cls->background : 0;
        RECT box;
        // The clip box limits the fill to the area being erased. Returning 0 reports the
        // background as not erased, which BeginPaint passes on in fErase.
        if (!brush || GetClipBox(dc, &box) == ERROR) return 0;
        return FillRect(dc, &box, brush) ? 1 : 0;
    }
    case WM_CTLCOLORSCROLLBAR: return static_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // The text background is set to match the returned brush, so that text does not stand on
        // boxes of another colour.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return static_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return static_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    default: return 0;
    }
}

}  // namespace win32

using namespace win32;

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    if (hwnd && !FindWindowRecord(hwnd)) return FALSE;
    for (HWND h : targets(hwnd)) {
        QRegion area;
        // With no window given, the rectangle and region are dropped, since they could not be
        // relative to every top-level window; each one is redrawn whole, with its children.
        if (!requestedArea(h, hwnd ? rect : nullptr, hwnd ? rgn : 0, &area)) return FALSE;
        UINT f = hwnd ? flags : flags | RDW_ALLCHILDREN;
        applyRedraw(h, area, f);
        bool children = includesChildren(h, f);
        // Regions are updated first, then erased, then painted, so that both kinds of message see
        // the new area.
        if (f & RDW_ERASENOW) {
            eraseNow(h);
            if (children)
                for (HWND c : ChildWindowsOf(h)) eraseNow(c);
        }
        if (f & RDW_UPDATENOW) paintTree(h, children, false);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return RedrawWindow(hwnd, rect, 0, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    // RedrawWindow drops the region when hwnd is null, so a bad handle would go unnoticed there
    // without this check.
    if (rgn && !FindGdiObject(rgn, GdiType::Region)) return FALSE;
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    // A null window does the opposite of validating: every top-level window is invalidated with
    // erasing, as Windows does.
    if (!hwnd) return InvalidateRect(0, nullptr, TRUE);
    return RedrawWindow(hwnd, rect, 0, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    if (rgn && !FindGdiObject(rgn, GdiType::Region)) return FALSE;
    return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    WindowPaint* p = FindWindowRecord(hwnd) ? WindowPaintState(hwnd) : nullptr;
    if (!p) return FALSE;
    QRect box = p->update.boundingRect();
    bool any = !p->update.isEmpty();
    // Filled in before erasing, because the handler may change the region. The right and bottom
    // edges are exclusive: pixels 0 to 9 give 10.
    if (rect) *rect = any ? RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()} : RECT{};
    if (any && erase) eraseNow(hwnd);
    return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    WindowPaint* p = FindWindowRecord(hwnd) ? WindowPaintState(hwnd) : nullptr;
    GdiObject* r = FindGdiObject(rgn, GdiType::Region);
    if (!p || !r) return ERROR;
    // The caller's region receives a copy, and its type is worked out before eraseNow can run any
    // handler.
    r->region = p->update;
    int type = r->region.isEmpty() ? NULLREGION : r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
    if (erase && type != NULLREGION) eraseNow(hwnd);
    return type;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    // Messages go straight to the window procedures without passing through the queue, and only to
    // shown windows that need painting.
    paintTree(hwnd, true, false);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps) return 0;
    *ps = PAINTSTRUCT{};
    Window* w = FindWindowRecord(hwnd);
    WindowPaint* p = w ? WindowPaintState(hwnd) : nullptr;
    if (!p) return 0;
    // The window may have shrunk since it was invalidated, so the region is cut to the current
    // client size.
    QRegion area = p->update & QRect(QPoint(0, 0), p->client);
    bool erase = p->erase;
    // The state is taken over before any message is sent. An invalidation made during
    // WM_ERASEBKGND therefore starts a new region and leads to another WM_PAINT.
    p->update = QRegion();
    p->erase = false;
    p->internalPaint = false;

    HDC dc = GetDC(hwnd);
    DeviceContext* d = FindDc(dc);
    if (!d) return 0;
    d->sysClip = area;
    bool erased = false;
    if (erase) erased = SendMessageA(hwnd, WM_ERASEBKGND, dc, 0) != 0;
    if (!FindDc(dc)) return 0;  // the window went away while erasing
    QRect box = area.boundingRect();
    ps->hdc = dc;
    // True when an erase was due but the handler returned 0, for example for a class without a
    // background brush; the painter then has to erase.
    ps->fErase = erase && !erased ? TRUE : FALSE;
    // For an internal paint with an empty region, rcPaint stays all zero.
    if (!area.isEmpty()) ps->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // A failed BeginPaint leaves hdc at 0, so calling EndPaint after it just returns FALSE.
    if (!ps || !ps->hdc) return FALSE;
    DeviceContext* d = FindDc(ps->hdc);
    if (!d || d->hwnd != hwnd) return FALSE;
    // The region was already validated in BeginPaint, so anything invalidated while painting stays
    // pending.
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}
