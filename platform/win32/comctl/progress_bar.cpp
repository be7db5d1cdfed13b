// The "msctls_progress32" class: a range, a position kept inside it, and a step. It only shows
// progress; the user cannot change it, so it sends nothing.
#include "comctl/commctrl_bars_internal.h"

#include <algorithm>

namespace win32 {

namespace {

// Keeps a progress control's range, position and step in a state object attached to its window.
// The window procedure offers each message to the shared control handler first, then creates the
// state on WM_NCCREATE and deletes it on WM_NCDESTROY. Between those two, the PBM_ messages change
// the state through small helpers that keep low <= pos <= high and report changes with
// NativeControlChanged.
struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

ProgressState* progressState(HWND hwnd) { return StateAs<ProgressState>(hwnd); }

// Each limit is cut to 16 bits, so a range beyond that can be read in full only through
// PBM_GETRANGE.
LRESULT packed(int low, int high) { return MAKELRESULT(static_cast<WORD>(low), static_cast<WORD>(high)); }

LRESULT setProgressPos(HWND hwnd, ProgressState* s, int pos) {
    int previous = s->pos;
    // With the range 0 to 100, a request for 130 stores 100. std::clamp needs low <= high, which
    // setProgressRange guarantees by refusing reversed limits.
    s->pos = std::clamp(pos, s->low, s->high);
    if (s->pos != previous) NativeControlChanged(hwnd);
    return previous;
}

LRESULT setProgressRange(HWND hwnd, ProgressState* s, int low, int high) {
    if (low > high) return 0;
    LRESULT previous = packed(s->low, s->high);
    s->low = low;
    s->high = high;
    // A narrower range pulls the position in: 80 becomes 50 when the range turns into 0 to 50.
    s->pos = std::clamp(s->pos, low, high);
    NativeControlChanged(hwnd);
    return previous;
}

// Past the high end the bar starts again from the low end, the excess carried over (and the same
// downwards for a negative step).
LRESULT stepIt(HWND hwnd, ProgressState* s) {
    int previous = s->pos;
    // Worked out in 64 bits, since the width of a full int range, or position plus step, can
    // exceed an int.
    long long span = static_cast<long long>(s->high) - s->low;
    long long next = static_cast<long long>(s->pos) + s->step;
    // An empty range would make the remainders below divide by zero. With 0 to 100 and step 10, 95
    // goes to 105 and wraps to 5, while 90 lands on 100 and stays there; with step -10, 5 goes to
    // -5 and wraps to 95.
    if (span <= 0)
        next = s->low;
    else if (next > s->high)
        next = s->low + (next - s->low) % span;
    else if (next < s->low)
        next = s->high - (s->high - next) % span;
    s->pos = static_cast<int>(next);
    NativeControlChanged(hwnd);
    return previous;
}

LRESULT CALLBACK progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new ProgressState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ProgressState* s = progressState(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case PBM_SETRANGE:
        return setProgressRange(hwnd, s, LOWORD(static_cast<uintptr_t>(lParam)),
                                HIWORD(static_cast<uintptr_t>(lParam)));
    case PBM_SETRANGE32:
        return setProgressRange(hwnd, s, static_cast<int>(static_cast<int32_t>(wParam)),
                        static_cast<int>(static_cast<int32_t>(lParam)));
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
            range->iLow = s->low;
            range->iHigh = s->high;
        }
        // The return value works without a structure: nonzero wParam asks for the low limit, zero
        // for the high one.
        return wParam ? s->low : s->high;
    case PBM_SETPOS: return setProgressPos(hwnd, s, static_cast<int>(static_cast<int32_t>(wParam)));
    case PBM_DELTAPOS: return setProgressPos(hwnd, s, s->pos + static_cast<int>(static_cast<int32_t>(wParam)));
    case PBM_GETPOS: return s->pos;
    case PBM_SETSTEP: {
        int previous = s->step;
        s->step = static_cast<int>(static_cast<int32_t>(wParam));
        return previous;
    }
    case PBM_STEPIT: return stepIt(hwnd, s);
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ProgressProcedure() { return progressProc; }

}  // namespace win32
