// Window geometry: window rectangles in the parent's client coordinates (screen for top-level
// windows), client areas inside the non-client insets of the style and menu bar, the mapping of points
// between windows, and SetWindowPos with its messages and z-order changes.
#include "user/window_internal.h"

#include "platform/win32/menu.h"
#include "platform/win32/test_render.h"
#include "platform/win32/test_reset.h"

#include <algorithm>

namespace win32 {

// Derives client areas and screen positions from each window's stored outer rectangle, and changes
// that rectangle through SetWindowPos. The insets computed here feed clientSize and clientOrigin,
// on which the size messages and the coordinate mapping rest. They are worked out afresh on each
// call, so a changed style or menu bar counts at the next query. A thick frame with caption and
// menu bar takes 4 + 19 + 19 = 42 at the top and 4 on the other sides, so 800 x 600 outside leaves
// 792 x 554 inside.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenuBar) {
    RECT r;
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    r.left = r.right = r.top = r.bottom = frame;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a plain
    // border must not gain a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 19;
    if (hasMenuBar) r.top += 19;
    // Unlike the frame kinds, of which one applies, the two edge styles add up: both together take
    // 3 on every side.
    int edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
    if (exStyle & WS_EX_STATICEDGE) edge += 1;
    r.left += edge;
    r.right += edge;
    r.top += edge;
    r.bottom += edge;
    if (style & WS_VSCROLL) r.right += 16;
    if (style & WS_HSCROLL) r.bottom += 16;
    return r;
}

namespace {

// A work area set by a test (a task bar on the left, say) in place of the presentation's.
struct TestWorkArea {
    // Kept apart from the rectangle, so that an empty area can be set too.
    bool set = false;
    RECT area{};
};
// A function-local static is built on first use, whatever the order in which the files' globals
// are initialised.
TestWorkArea& WorkAreaForTests() {
    static TestWorkArea state;
    return state;
}
void ResetWorkAreaForTests() { WorkAreaForTests() = TestWorkArea{}; }
const ResetRegistration kResetWorkArea(ResetWorkAreaForTests);

}  // namespace

RECT ScreenWorkArea() {
    if (WorkAreaForTests().set) return WorkAreaForTests().area;
    if (auto* p = CurrentPresentation()) return p->workArea();
    RECT r;
    SetRect(&r, 0, 0, 1024, 768);
    return r;
}

}  // namespace win32

using namespace win32;

namespace {

bool hasMenuBar(const Window& w) { return !(w.style & WS_CHILD) && GetMenu(w.handle) != 0; }

void clientSize(const Window& w, int* cx, int* cy) {
    RECT in = NonClientInsets(w.style, w.exStyle, hasMenuBar(w));
    *cx = std::max<LONG>(0, (w.rect.right - w.rect.left) - in.left - in.right);
    *cy = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
}

// The screen position of a window's client area origin.
POINT clientOrigin(HWND hwnd) {
    POINT p;
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return p;
    RECT in = NonClientInsets(w->style, w->exStyle, hasMenuBar(*w));
    p.x = w->rect.left + in.left;
    p.y = w->rect.top + in.top;
    // A child's rectangle counts from its parent's client origin, so the origins add up to the
    // top-level window. With a parent client origin at 104,123, a borderless child at 10,10 starts
    // at 114,133.
    if ((w->style & WS_CHILD) && w->parent) {
        POINT parent = clientOrigin(w->parent);
        p.x += parent.x;
        p.y += parent.y;
    }
    return p;
}

}  // namespace

namespace win32 {

void SendSizeAndMove(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    int cx, cy;
    clientSize(*w, &cx, &cy);
    // Minimized is tested first and wins when both style bits are set.
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    RECT in = NonClientInsets(w->style, w->exStyle, hasMenuBar(*w));
    // No parent origin is added: for a child, WM_MOVE carries a position in the parent's client
    // area.
    LONG x = w->rect.left + in.left;
    LONG y = w->rect.top + in.top;
    // Set before sending, because the WM_SIZE handler may destroy the window and the record with
    // it.
    w->sizeSent = true;
    SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace win32

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.hwndInsertAfter = insertAfter;
    // With SWP_NOMOVE or SWP_NOSIZE the current values are filled in, so the comparisons below
    // find no change unless a handler makes one.
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, cx);
    pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, cy);
    pos.flags = flags;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The handler may have edited pos or destroyed the window: the record is looked up again, and
    // position and size are taken from pos.
    w = WindowState().windows.get(hwnd);
    if (!w) return FALSE;

    bool moved = pos.x != w->rect.left || pos.y != w->rect.top;
    bool sized = pos.cx != w->rect.right - w->rect.left || pos.cy != w->rect.bottom - w->rect.top;
    // WM_WINDOWPOSCHANGED then tells its receiver what really changed. A frame change can alter
    // the client area within the same outer rectangle, so it adds neither flag.
    if (!moved && !(flags & SWP_FRAMECHANGED)) pos.flags |= SWP_NOMOVE;
    if (!sized && !(flags & SWP_FRAMECHANGED)) pos.flags |= SWP_NOSIZE;
    SetRect(&w->rect, pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);

    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = SiblingsOf(*w);
        // Removed before it is inserted, so the window stays in the list once. Moving A behind B
        // in A, B, C gives B, C and then B, A, C.
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (insertAfter == HWND_BOTTOM)
            list.push_back(hwnd);
        else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
            list.insert(list.begin(), hwnd);
        else {
            // A window that is not among the siblings cannot be followed; the moved one then goes
            // on top.
            auto after = std::find(list.begin(), list.end(), insertAfter);
            list.insert(after == list.end() ? list.begin() : after + 1, hwnd);
        }
        if (auto* p = CurrentPresentation()) p->windowZOrderChanged(hwnd);
    }
    if (auto* p = CurrentPresentation(); p && (moved || sized || (flags & SWP_FRAMECHANGED)))
        p->windowMoved(hwnd);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Showing or hiding runs window procedures; if the window is gone, the call still reports
    // success, as the position was applied.
    if (!IsWindow(hwnd)) return TRUE;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // Activating a top-level window also brings it to the front of the z-order, so a caller that
    // wants another place kept passes SWP_NOACTIVATE.
    if (!(flags & (SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsWindow(hwnd) &&
        !(WindowState().windows.get(hwnd)->style & WS_CHILD))
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // The 0 for insertAfter has no effect, because SWP_NOZORDER skips the reordering.
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    // Top-level rectangles are already in screen coordinates; only a child's needs shifting.
    if ((w->style & WS_CHILD) && w->parent) {
        POINT origin = clientOrigin(w->parent);
        OffsetRect(rect, origin.x, origin.y);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect) return FALSE;
    int cx, cy;
    clientSize(*w, &cx, &cy);
    SetRect(rect, 0, 0, cx, cy);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!FindWindowRecord(hwnd) || !point) return FALSE;
    POINT o = clientOrigin(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!FindWindowRecord(hwnd) || !point) return FALSE;
    POINT o = clientOrigin(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a, b;
    if (from && from != WindowState().desktop) {
        if (!FindWindowRecord(from)) return 0;
        a = clientOrigin(from);
    }
    if (to && to != WindowState().desktop) {
        if (!FindWindowRecord(to)) return 0;
        b = clientOrigin(to);
    }
    // One offset serves all points. From a client origin at 100,50 to one at 30,20 it is 70,30, so
    // 5,5 becomes 75,35. A null array still returns the offset; a result of 0 means either an
    // invalid window or equal origins.
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Without SWP_NOACTIVATE a top-level window is activated as well; a child only moves to the front
// of its siblings.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

void SetWorkAreaForTests(const RECT* area) {
    win32::TestWorkArea& state = win32::WorkAreaForTests();
    // Null ends the override, and ScreenWorkArea goes back to the presentation or its fixed size.
    state.set = area != nullptr;
    state.area = area ? *area : RECT{};
}
