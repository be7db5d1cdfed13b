// Scroll bars of windows. Each window keeps a horizontal and a vertical bar's state whether or not
// it shows them; WS_HSCROLL / WS_VSCROLL say which are shown. A range that leaves nothing to scroll
// hides its bar (SIF_DISABLENOSCROLL: disables it), a useful one shows it again; showing or hiding
// changes the client area, so the window gets WM_SIZE as after any frame change.
// The SB_CTL forms pass the call to the scroll-bar control as its SBM_* message.
#include "user/scroll_internal.h"

#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

#include <algorithm>
#include <map>

namespace {

// Keeps the range, page, position and arrow state of window scroll bars in one map keyed by window
// handle, and builds the scroll-bar calls on it. SetScrollInfo and SetScrollPos fetch an entry
// through barOf, which creates it, and let ApplyScrollInfo clamp the new values; the getters use
// existingBar, which can answer that there is no bar. Visibility changes go through setShown,
// whose resize can run the window's own code, so the state is complete before that call. The
// presentation is notified afterwards and can copy the state with GetWindowScrollBar.
constexpr DWORD kErrorNoScrollbars = 1447;

struct WindowBars {
    win32::ScrollBarState bars[2];
};

// The map is built on first use, so other static initializers can reach it in any order. Its nodes
// do not move on insertion: a bar pointer stays valid until its window's entry is erased.
std::map<HWND, WindowBars>& windowBars() {
    static std::map<HWND, WindowBars> s;
    return s;
}
const win32::ResetRegistration kResetScrollBars([] { windowBars().clear(); }, win32::ResetOrder::Windows);

DWORD styleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The bar's state, made on first use.
win32::ScrollBarState* barOf(HWND hwnd, int bar) {
    // The bar number indexes a two-element array, so anything but SB_HORZ and SB_VERT, SB_BOTH
    // included, must be stopped here.
    if (bar != SB_HORZ && bar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Without this check the operator[] below would create an entry for a handle that has no
    // window.
    if (!win32::FindWindowRecord(hwnd)) return nullptr;
    return &windowBars()[hwnd].bars[bar];
}

// A bar that was never shown nor set reads as absent.
const win32::ScrollBarState* existingBar(HWND hwnd, int bar) {
    win32::Window* w = win32::FindWindowRecord(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    auto it = windowBars().find(hwnd);
    // An entry holds both bars. Once the horizontal one has been set, the vertical one reads as
    // its defaults too, instead of failing.
    if (it != windowBars().end()) return &it->second.bars[bar];
    // The window has the style bit but no entry yet: make one, so the bar reads with the default
    // range 0..100.
    if (w->style & styleBit(bar)) return &windowBars()[hwnd].bars[bar];
    SetLastError(kErrorNoScrollbars);
    return nullptr;
}

// Shows or hides bars by their style bits; a change of the frame resizes the client area.
void setShown(HWND hwnd, DWORD bits, bool show) {
    win32::Window* w = win32::WindowState().windows.get(hwnd);
    if (!w) return;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // No style change means no resize, so repeated calls with the same visibility send the window
    // nothing.
    if (style == w->style) return;
    // The style must change before SetWindowPos, because the frame is recalculated from it. The
    // rectangle is passed back unchanged; SWP_FRAMECHANGED is what asks for the new client area.
    w->style = style;
    RECT r = w->rect;
    SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void showScrollBarsChanged(HWND hwnd) {
    if (auto* p = win32::CurrentPresentation()) p->scrollBarsChanged(hwnd);
}

}  // namespace

namespace win32 {

int MaxScrollPos(const ScrollBarState& bar) {
    // The page covers its own first unit, hence page - 1. With 0..100 and a page of 10 the span is
    // 9 and the largest position 91, where the page shows 91..100. Without a page it is max
    // itself.
    int span = bar.page > 0 ? static_cast<int>(bar.page) - 1 : 0;
    return std::max(bar.min, bar.max - span);
}

bool ScrollRangeUseful(const ScrollBarState& bar) {
    if (bar.max <= bar.min) return false;
    // The range has max - min + 1 units and must exceed the page. For 0..100, a page of 100 still
    // leaves one step (position 0 or 1), while a page of 101 leaves none. The 64-bit difference
    // cannot overflow for extreme limits.
    return bar.page == 0 || static_cast<int64_t>(bar.page) <= static_cast<int64_t>(bar.max) - bar.min;
}

int ApplyScrollInfo(ScrollBarState& bar, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        bar.min = info.nMin;
        // A reversed range collapses to the single value nMin, which keeps min <= max for the
        // clamp below.
        bar.max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) bar.page = info.nPage;
    // Page and position are clamped again whatever the mask says, since a new range alone can make
    // the old ones invalid. For example, position 80 in 0..100 becomes 50 when the range shrinks
    // to 0..50 without a page.
    int64_t span = static_cast<int64_t>(bar.max) - bar.min + 1;
    if (static_cast<int64_t>(bar.page) > span) bar.page = static_cast<UINT>(span);
    if (info.fMask & SIF_POS) bar.pos = info.nPos;
    bar.pos = std::clamp(bar.pos, bar.min, MaxScrollPos(bar));
    // During a drag trackPos belongs to the mouse, so a program that sets the position meanwhile
    // does not disturb it.
    if (!bar.tracking) bar.trackPos = bar.pos;
    return bar.pos;
}

void ReadScrollInfo(const ScrollBarState& bar, SCROLLINFO* info) {
    if (info->fMask & SIF_RANGE) {
        info->nMin = bar.min;
        info->nMax = bar.max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = bar.page;
    if (info->fMask & SIF_POS) info->nPos = bar.pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = bar.tracking ? bar.trackPos : bar.pos;
}

bool GetWindowScrollBar(HWND hwnd, int bar, ScrollBarState* out) {
    if (!WindowState().windows.get(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return false;
    // Looks the entry up without creating one, so reading the state for display does not make an
    // absent bar exist for existingBar.
    auto it = windowBars().find(hwnd);
    *out = it != windowBars().end() ? it->second.bars[bar] : ScrollBarState{};
    return true;
}

void SetScrollTracking(HWND hwnd, int bar, bool tracking, int trackPos) {
    ScrollBarState* b = barOf(hwnd, bar);
    if (!b) return;
    b->tracking = tracking;
    // When tracking ends, trackPos falls back to the stored position; where the thumb was dropped
    // is not applied here.
    b->trackPos = tracking ? trackPos : b->pos;
}

// To be called when a window goes away; otherwise its entry would stay in the map and a new window
// with the same handle value would inherit it.
void ForgetWindowScrollBars(HWND hwnd) { windowBars().erase(hwnd); }

}  // namespace win32

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                             reinterpret_cast<LPARAM>(info)));
    win32::ScrollBarState* b = barOf(hwnd, bar);
    if (!b) return 0;
    int pos = win32::ApplyScrollInfo(*b, *info);
    // Only a new range or page can change whether there is something to scroll. A call with
    // SIF_POS alone leaves visibility and arrows as they are.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool useful = win32::ScrollRangeUseful(*b);
        if (info->fMask & SIF_DISABLENOSCROLL) {
            // With SIF_DISABLENOSCROLL a useless range greys both arrows but leaves the style bit
            // alone: a shown bar stays, and a hidden one is not brought up.
            b->disabledArrows = useful ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
            if (useful) setShown(hwnd, styleBit(bar), true);
        } else {
            if (useful) b->disabledArrows = ESB_ENABLE_BOTH;
            // The resize may run window code that destroys the window and erases the entry, so b
            // is not used after this call; the result was saved in pos before.
            setShown(hwnd, styleBit(bar), useful);
        }
    }
    if (IsWindow(hwnd)) showScrollBarsChanged(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    const win32::ScrollBarState* b = existingBar(hwnd, bar);
    if (!b) return FALSE;
    win32::ReadScrollInfo(*b, info);
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    win32::ScrollBarState* b = barOf(hwnd, bar);
    if (!b) return 0;
    // The result is the previous position, unlike SetScrollInfo, which returns the new one after
    // clamping.
    int old = b->pos;
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    win32::ApplyScrollInfo(*b, info);
    showScrollBarsChanged(hwnd);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
    const win32::ScrollBarState* b = existingBar(hwnd, bar);
    return b ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    // The distance must fit a signed 32-bit int. It is computed in 64 bits, because max - min
    // could itself overflow int, as with -2000000000 and 2000000000.
    if (static_cast<int64_t>(max) - min > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min), max);
        return IsWindow(hwnd);
    }
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = min;
    info.nMax = max;
    // SetScrollInfo returns a position, and its 0 could be either success or failure. Checking the
    // bar first gives this call a clear FALSE.
    if (!barOf(hwnd, bar)) return FALSE;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    if (!min || !max) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *min = *max = 0;
    if (bar == SB_CTL) {
        SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
        return IsWindow(hwnd);
    }
    const win32::ScrollBarState* b = existingBar(hwnd, bar);
    if (!b) return FALSE;
    *min = b->min;
    *max = b->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL) {
        if (!IsWindow(hwnd)) return FALSE;
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    // A bar number that is none of the three known ones gives 0 bits, which the next test turns
    // into an error.
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : (bar == SB_HORZ || bar == SB_VERT) ? styleBit(bar) : 0;
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!win32::FindWindowRecord(hwnd)) return FALSE;
    // Creates the entry even when hiding, so that the getters then find the bar's values instead
    // of reporting that there are no scroll bars.
    windowBars()[hwnd];
    setShown(hwnd, bits, show != FALSE);
    // The resize in setShown may have destroyed the window, so it is checked again before the
    // presentation hears of it.
    if (IsWindow(hwnd)) showScrollBarsChanged(hwnd);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == static_cast<UINT>(SB_CTL)) {
        if (!IsWindow(hwnd)) return FALSE;
        return SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
    }
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!win32::FindWindowRecord(hwnd)) return FALSE;
    bool any = false;
    for (int b = SB_HORZ; b <= SB_VERT; ++b) {
        if (bar != SB_BOTH && static_cast<UINT>(b) != bar) continue;
        win32::ScrollBarState* s = barOf(hwnd, b);
        // Bits outside the two arrow flags are dropped, so they cannot make an unchanged state
        // look changed.
        UINT want = arrows & ESB_DISABLE_BOTH;
        if (s->disabledArrows != want) {
            s->disabledArrows = want;
            any = true;
        }
    }
    if (any) showScrollBarsChanged(hwnd);
    // TRUE means that at least one bar changed. Asking for the state a bar already has returns
    // FALSE without setting an error.
    return any ? TRUE : FALSE;
}
