// The "msctls_trackbar32" class: a slider over a range. Unlike a scroll bar it moves its own thumb
// and then reports the move to the parent (WM_HSCROLL, or WM_VSCROLL when vertical) with a TB_
// code; each user action ends with TB_ENDTRACK. Keys: arrows by the line size, Page Up / Page Down
// by the page size, Home / End to the ends.
#include "comctl/commctrl_bars_internal.h"
#include "platform/win32/dialog.h"

#include <algorithm>

namespace win32 {

namespace {

// Keeps a slider's range, position and step sizes per window and changes them from two sides.
// Messages from the program go through trackBarProc and update the state silently, while user
// input goes through TrackBarUserAction, which moves the thumb and then tells the parent. Both
// sides keep min <= pos <= max, and rangeChanged restores that order whenever an end of the range
// moves. The state is attached at WM_NCCREATE and deleted at WM_NCDESTROY, so each entry point
// looks it up again and copes with finding none.
struct TrackBarState : ControlState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int line = 1;
    int page = 20;
    bool pageSet = false;  // a page size given by the program stays when the range changes
    int ticFrequency = 1;
};

TrackBarState* trackBarState(HWND hwnd) { return StateAs<TrackBarState>(hwnd); }

void rangeChanged(HWND hwnd, TrackBarState* s) {
    // std::clamp needs its low bound not above its high one, so max is raised to min first.
    // Setting a maximum of 20 on a range that starts at 50 gives 50..50.
    s->max = std::max(s->min, s->max);
    s->pos = std::clamp(s->pos, s->min, s->max);
    // A fifth of the range, at least 1: 0..100 gives 20, while 0..3 would give 0 and is raised to
    // 1.
    if (!s->pageSet) s->page = std::max(1, (s->max - s->min) / 5);
    NativeControlChanged(hwnd);
}

void notifyTrackBar(HWND hwnd, int code, int position) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    UINT message = (StyleOf(hwnd) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // The position travels in a 16-bit word and only with the two thumb codes, so 70000 arrives as
    // 4464. For the other codes the word is 0 and the parent has to ask with TBM_GETPOS.
    WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(position) : 0;
    SendMessageA(parent, message, MAKEWPARAM(static_cast<WORD>(code), high), static_cast<LPARAM>(hwnd));
}

LRESULT numTics(HWND hwnd, const TrackBarState* s) {
    DWORD style = StyleOf(hwnd);
    if (style & TBS_NOTICKS) return 0;
    LRESULT count = 2;  // the two ends
    if ((style & TBS_AUTOTICKS) && s->ticFrequency > 0)
        for (long long t = static_cast<long long>(s->min) + s->ticFrequency; t < s->max; t += s->ticFrequency) ++count;
    return count;
}

int keyCode(int vk) {
    switch (vk) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
    }
}

LRESULT CALLBACK trackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new TrackBarState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    TrackBarState* s = trackBarState(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Takes the low 32 bits as a signed number, so negative positions survive a 64-bit LPARAM.
    auto asInt = [](LPARAM v) { return static_cast<int>(static_cast<int32_t>(v)); };
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS:
        s->pos = std::clamp(asInt(lParam), s->min, s->max);
        NativeControlChanged(hwnd);
        return 0;
    case TBM_SETRANGE:
        s->min = LOWORD(static_cast<uintptr_t>(lParam));
        s->max = HIWORD(static_cast<uintptr_t>(lParam));
        rangeChanged(hwnd, s);
        return 0;
    case TBM_SETRANGEMIN:
        s->min = asInt(lParam);
        s->max = std::max(s->min, s->max);
        rangeChanged(hwnd, s);
        return 0;
    case TBM_SETRANGEMAX:
        s->max = asInt(lParam);
        rangeChanged(hwnd, s);
        return 0;
    case TBM_GETNUMTICS: return numTics(hwnd, s);
    case TBM_SETTICFREQ:
        // A frequency of at least 1 keeps the loop in numTics moving forward.
        s->ticFrequency = std::max(1, static_cast<int>(static_cast<int32_t>(wParam)));
        NativeControlChanged(hwnd);
        return 0;
    case TBM_SETPAGESIZE: {
        int previous = s->page;
        s->page = asInt(lParam);
        s->pageSet = true;
        NativeControlChanged(hwnd);
        return previous;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
        int previous = s->line;
        s->line = asInt(lParam);
        NativeControlChanged(hwnd);
        return previous;
    }
    case TBM_GETLINESIZE: return s->line;
    case WM_KEYDOWN: {
        int code = keyCode(static_cast<int>(wParam));
        // TB_LINEUP is 0, so the test must be >= 0; -1 marks a key that does not move the thumb.
        if (code >= 0) {
            TrackBarUserAction(hwnd, code, 0);
            TrackBarUserAction(hwnd, TB_ENDTRACK, 0);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC TrackBarProcedure() { return trackBarProc; }

int TrackBarTicFrequency(HWND hwnd) {
    TrackBarState* s = trackBarState(hwnd);
    return s && (StyleOf(hwnd) & TBS_AUTOTICKS) ? s->ticFrequency : 0;
}

void TrackBarUserAction(HWND hwnd, int code, int position) {
    TrackBarState* s = trackBarState(hwnd);
    // A disabled control neither moves nor reports.
    if (!s || !IsWindowEnabled(hwnd)) return;
    int pos = s->pos;
    switch (code) {
    case TB_LINEUP: pos -= s->line; break;
    case TB_LINEDOWN: pos += s->line; break;
    case TB_PAGEUP: pos -= s->page; break;
    case TB_PAGEDOWN: pos += s->page; break;
    case TB_TOP: pos = s->min; break;
    case TB_BOTTOM: pos = s->max; break;
    case TB_THUMBTRACK:
    case TB_THUMBPOSITION: pos = position; break;
    case TB_ENDTRACK: break;
    default: return;
    }
    // Steps may overshoot and are cut here: 95 plus a page of 20 becomes 100. A step at the end of
    // the range changes nothing but is still reported.
    s->pos = std::clamp(pos, s->min, s->max);
    NativeControlChanged(hwnd);
    // Comes last because the parent may destroy the control while handling the message; `s` must
    // not be used after it.
    notifyTrackBar(hwnd, code, s->pos);
}

}  // namespace win32
