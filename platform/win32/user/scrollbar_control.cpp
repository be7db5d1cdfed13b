// The "ScrollBar" class: a scroll-bar control (SBS_HORZ / SBS_VERT). It keeps its range, page and
// position with the clamping rules of the window scroll bars, and reports what the user does as
// WM_HSCROLL / WM_VSCROLL to its parent with its own handle in lParam; like the system's control it
// does not move its thumb itself: the parent answers with SetScrollPos / SBM_SETPOS.
#include "platform/win32/dialog.h"
#include "user/control_internal.h"
#include "user/scroll_internal.h"

namespace win32 {

namespace {

// Runs the scroll-bar control: its window procedure answers the SBM_* messages from a
// ScrollBarState attached to the window at WM_NCCREATE and deleted at WM_NCDESTROY. Changes of
// values pass through applyScrollControlInfo, which clamps them and has the control redrawn. User
// actions, from the keyboard handler or from outside, enter at ScrollBarUserScrolled, which notes
// a thumb drag and sends the parent a scroll message. The parent's answer comes back as SBM_SETPOS
// or SBM_SETSCROLLINFO while that send is still running.
struct ScrollControlState : ControlState {
    ScrollBarState bar;
    ScrollControlState() { bar.max = 0; }  // a control's range starts empty
};

ScrollControlState* scrollControlState(HWND hwnd) { return StateAs<ScrollControlState>(hwnd); }

void sendScrollMessage(HWND hwnd, int code, int position) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    UINT message = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // The position shares wParam with the code and keeps just its low 16 bits: 70000 arrives as
    // 4464. During a drag the parent can read the full value from nTrackPos with
    // SBM_GETSCROLLINFO.
    SendMessageA(parent, message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                 static_cast<LPARAM>(hwnd));
}

LRESULT applyScrollControlInfo(HWND hwnd, ScrollControlState* s, const SCROLLINFO& info) {
    int pos = ApplyScrollInfo(s->bar, info);
    NativeControlChanged(hwnd);
    return pos;
}

LRESULT setScrollControlRange(HWND hwnd, ScrollControlState* s, WPARAM min, LPARAM max) {
    int old = s->bar.pos;
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    // Narrowing to 32 bits first restores the sign of negative limits, whether or not the sender
    // extended them to the full width of WPARAM.
    info.nMin = static_cast<int>(static_cast<int32_t>(min));
    info.nMax = static_cast<int>(static_cast<int32_t>(max));
    int now = static_cast<int>(applyScrollControlInfo(hwnd, s, info));
    // Returns the old position if the new range moved it, else 0. With position 50 and no page, a
    // range of 0..30 moves it to 30 and returns 50.
    return now != old ? old : 0;
}

LRESULT onScrollBarKey(HWND hwnd, int vk) {
    // An arrow key across the bar's direction gets -1, which sends nothing. Zero could not serve
    // as that mark, since SB_LINEUP and SB_LINELEFT are 0.
    int code;
    bool vertical = (StyleOf(hwnd) & SBS_VERT) != 0;
    switch (vk) {
    case VK_UP: code = vertical ? SB_LINEUP : -1; break;
    case VK_DOWN: code = vertical ? SB_LINEDOWN : -1; break;
    case VK_LEFT: code = vertical ? -1 : SB_LINELEFT; break;
    case VK_RIGHT: code = vertical ? -1 : SB_LINERIGHT; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: code = -1; break;
    }
    if (code < 0) return 0;
    ScrollBarUserScrolled(hwnd, code, 0);
    // A key press is a complete scroll, so SB_ENDSCROLL follows at once, unless the parent
    // destroyed the control while handling the first message.
    if (IsWindow(hwnd)) ScrollBarUserScrolled(hwnd, SB_ENDSCROLL, 0);
    return 0;
}

LRESULT CALLBACK scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new ScrollControlState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ScrollControlState* s = scrollControlState(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get default
    // handling; the cases below can rely on s.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        int old = s->bar.pos;
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = static_cast<int>(static_cast<int32_t>(wParam));
        applyScrollControlInfo(hwnd, s, info);
        return old;
    }
    case SBM_GETPOS: return s->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: return setScrollControlRange(hwnd, s, wParam, lParam);
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = s->bar.min;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->bar.max;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        // A null pointer changes nothing and returns the current position.
        return info ? applyScrollControlInfo(hwnd, s, *info) : s->bar.pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info) return FALSE;
        ReadScrollInfo(s->bar, info);
        return TRUE;
    }
    case SBM_ENABLE_ARROWS: {
        UINT want = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        // The result tells whether anything changed; EnableScrollBar passes it on to its caller.
        if (want == s->bar.disabledArrows) return FALSE;
        s->bar.disabledArrows = want;
        NativeControlChanged(hwnd);
        return TRUE;
    }
    case WM_KEYDOWN: return onScrollBarKey(hwnd, static_cast<int>(wParam));
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd && (StyleOf(hwnd) & WS_TABSTOP)) SetFocus(hwnd);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ScrollBarProcedure() { return scrollBarProc; }

void ScrollBarUserScrolled(HWND hwnd, int code, int position) {
    ScrollControlState* s = scrollControlState(hwnd);
    // A disabled control ignores user actions, keys included, since onScrollBarKey comes through
    // here as well.
    if (!s || !IsWindowEnabled(hwnd)) return;
    if (code == SB_THUMBTRACK) {
        // The drag is recorded before the parent is told, so that a parent asking for SIF_TRACKPOS
        // in its handler gets the position under the mouse. After the send s is not used again,
        // because that handler may destroy the control.
        s->bar.tracking = true;
        s->bar.trackPos = position;
    } else if (code == SB_THUMBPOSITION || code == SB_ENDSCROLL) {
        s->bar.tracking = false;
        s->bar.trackPos = s->bar.pos;
    }
    sendScrollMessage(hwnd, code, position);
    // The parent decides where the thumb goes; show what it decided.
    NativeControlChanged(hwnd);
}

}  // namespace win32
