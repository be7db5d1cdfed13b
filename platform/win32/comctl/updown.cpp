// The "msctls_updown32" class: two arrows that move a position within a range, usually beside a
// buddy window that shows the position. A step asks the parent first (UDN_DELTAPOS, refusable),
// then moves (clamped, or wrapped with UDS_WRAP), writes the buddy's text (UDS_SETBUDDYINT) and
// reports WM_VSCROLL / WM_HSCROLL SB_THUMBPOSITION; releasing the arrow reports SB_ENDSCROLL. With
// UDS_ARROWKEYS the buddy's Up and Down keys step too, through a tap on the buddy's messages.
#include "comctl/commctrl_bars_internal.h"
#include "comctl/commctrl_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/scroll.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace win32 {

namespace {

// Keeps a position between two ends and passes changes on to the buddy's text and the parent's
// scroll messages. The user may have typed over the buddy's text, so stepping, setting and
// querying the position first take it in through readBuddy. Mouse, own keys and the buddy's tapped
// keys share UpDownUserStep, and UpDownUserReleased must follow to close the scroll. The state
// lives from WM_NCCREATE to WM_NCDESTROY, and the tap on the buddy has to be removed before the
// buddy changes or the state is deleted.
struct UpDownState : ControlState {
    int min = 100;  // "up" moves towards the maximum, which may lie below the minimum
    int max = 0;
    int pos = 0;
    HWND buddy = 0;
    // Set by a step and cleared on release, so that a release without a step reports nothing.
    bool arrowHeld = false;
};

UpDownState* upDownState(HWND hwnd) { return StateAs<UpDownState>(hwnd); }

// The ends in numeric order, whichever way the range runs: the initial min 100 and max 0 give 0
// and 100. Clamping needs them this way round.
int lowEnd(const UpDownState& s) { return std::min(s.min, s.max); }
int highEnd(const UpDownState& s) { return std::max(s.min, s.max); }

std::string formatPosition(HWND hwnd, int value) {
    // Negated as long long, because the lowest int has no positive counterpart in int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    std::string text = value < 0 ? "-" : "";
    const bool grouped = !(StyleOf(hwnd) & UDS_NOTHOUSANDS);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6
        // left and one with 3 left, giving 1,234,567. The test on i keeps 123 from starting with
        // one.
        if (grouped && i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// The buddy's text as a position: blanks around, thousands separators and a sign allowed.
bool parsePosition(const std::string& text, int* value) {
    long long v = 0;
    bool negative = false, digits = false;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
        char c = text[i];
        // Commas are skipped wherever they stand, so 1,2,3 reads as 123.
        if (c == ',') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        digits = true;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v cannot overflow however long the text is.
        if (v > INT_MAX) return false;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Refuses a lone sign or comma, and text with anything left over, such as 12px. The caller's
    // value is then untouched.
    if (!digits || i != text.size()) return false;
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

void writeBuddy(HWND hwnd, const UpDownState& s) {
    if (s.buddy && IsWindow(s.buddy) && (StyleOf(hwnd) & UDS_SETBUDDYINT))
        SetWindowTextA(s.buddy, formatPosition(hwnd, s.pos).c_str());
}

// Takes the buddy's text as the position when it is a number in range; false otherwise.
bool readBuddy(HWND hwnd, UpDownState* s) {
    // With no buddy text to consult, the stored position stands, which counts as success and not
    // as an error.
    if (!s->buddy || !IsWindow(s->buddy) || !(StyleOf(hwnd) & UDS_SETBUDDYINT)) return true;
    char text[64];
    GetWindowTextA(s->buddy, text, sizeof text);
    int value;
    // On failure the last good position is kept.
    if (!parsePosition(text, &value) || value < lowEnd(*s) || value > highEnd(*s)) return false;
    s->pos = value;
    return true;
}

// The buddy is read first so that the returned previous position is what the user last typed. With
// range 0 to 100, a stored 5 and a buddy showing 20, setting 150 returns 20 and stores 100.
LRESULT setUpDownPos(HWND hwnd, UpDownState* s, int pos) {
    readBuddy(hwnd, s);
    int previous = s->pos;
    s->pos = std::clamp(pos, lowEnd(*s), highEnd(*s));
    writeBuddy(hwnd, *s);
    NativeControlChanged(hwnd);
    return previous;
}

void notifyScroll(HWND hwnd, int code, int pos) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    UINT message = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The position travels in 16 bits, so 70000 arrives as 4464; UDM_GETPOS32 gives it in full.
    SendMessageA(parent, message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                 static_cast<LPARAM>(hwnd));
}

// Sees the buddy's messages before its own procedure. True means that the message is dealt with
// and `result` is its answer; false lets it through.
bool tapBuddyKeys(HWND updown, WNDPROC original, HWND buddy, UINT message, WPARAM wParam, LPARAM lParam,
                  LRESULT* result) {
    if (!(StyleOf(updown) & UDS_ARROWKEYS)) return false;
    // The buddy's own answer is kept and the arrows added, so that a dialog hands Up and Down to
    // the buddy instead of moving the focus.
    if (message == WM_GETDLGCODE) {
        *result = CallWindowProcA(original, buddy, message, wParam, lParam) | DLGC_WANTARROWS;
        return true;
    }
    // A key press counts as a full press and release of the arrow, and the buddy does not get to
    // see it.
    if (message == WM_KEYDOWN && (wParam == static_cast<WPARAM>(VK_UP) || wParam == static_cast<WPARAM>(VK_DOWN))) {
        UpDownUserStep(updown, wParam == static_cast<WPARAM>(VK_UP));
        UpDownUserReleased(updown);
        *result = 0;
        return true;
    }
    return false;
}

// Places the control at the chosen edge of its buddy, which gives up that much of its width.
void alignWithBuddy(HWND hwnd, HWND buddy) {
    DWORD style = StyleOf(hwnd);
    if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
    HWND parent = GetParent(hwnd);
    RECT own, b;
    GetWindowRect(hwnd, &own);
    GetWindowRect(buddy, &b);
    POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's.
    MapWindowPoints(0, parent, corners, 2);
    int width = own.right - own.left;
    if (width <= 0) width = 16;
    // The pair together fills the buddy's old rectangle. For a buddy 100 wide at x 10 and a
    // control 16 wide, right alignment leaves the buddy 84 wide at 10 with the control at 94; left
    // alignment puts the control at 10 and the buddy at 26.
    int buddyWidth = std::max(0, static_cast<int>(corners[1].x - corners[0].x) - width);
    int height = corners[1].y - corners[0].y;
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(buddy, 0, corners[0].x, corners[0].y, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, 0, corners[0].x + buddyWidth, corners[0].y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(hwnd, 0, corners[0].x, corners[0].y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(buddy, 0, corners[0].x + width, corners[0].y, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The old buddy loses its tap first, or its arrow keys would go on stepping this control. A handle
// that is not a window just detaches, and the old buddy does not get its width back.
LRESULT setBuddy(HWND hwnd, UpDownState* s, HWND buddy) {
    HWND previous = s->buddy;
    if (previous) RemoveMessageTap(previous, hwnd);
    s->buddy = IsWindow(buddy) ? buddy : 0;
    if (s->buddy) {
        AddMessageTap(s->buddy, hwnd, tapBuddyKeys);
        alignWithBuddy(hwnd, s->buddy);
        writeBuddy(hwnd, *s);
    }
    NativeControlChanged(hwnd);
    return previous;
}

LRESULT CALLBACK upDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new UpDownState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    UpDownState* s = upDownState(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Keeps the low 32 bits as signed, so 0xFFFFFFFF becomes -1 whether or not the upper half of
    // the parameter is filled.
    auto asInt = [](uintptr_t v) { return static_cast<int>(static_cast<int32_t>(v)); };
    switch (message) {
    case WM_CREATE:
        // The automatic buddy is the sibling just before this control in z-order; without one the
        // control has no buddy.
        if (StyleOf(hwnd) & UDS_AUTOBUDDY)
            if (HWND before = GetWindow(hwnd, GW_HWNDPREV)) setBuddy(hwnd, s, before);
        return 0;
    case WM_NCDESTROY:
        // Comes before the state is deleted, so that the buddy's keys no longer reach this
        // control.
        if (s->buddy) RemoveMessageTap(s->buddy, hwnd);
        DeleteControlState(hwnd);
        return 0;
    case UDM_SETRANGE:
        // The maximum is in the low word and the minimum in the high word, both signed 16-bit:
        // 0xFFFF means -1.
        s->max = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        s->min = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        s->pos = std::clamp(s->pos, lowEnd(*s), highEnd(*s));
        NativeControlChanged(hwnd);
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(s->max), static_cast<WORD>(s->min));
    case UDM_SETRANGE32:
        s->min = asInt(wParam);
        s->max = asInt(static_cast<uintptr_t>(lParam));
        s->pos = std::clamp(s->pos, lowEnd(*s), highEnd(*s));
        NativeControlChanged(hwnd);
        return 0;
    case UDM_GETRANGE32:
        if (auto* low = reinterpret_cast<int*>(wParam)) *low = s->min;
        if (auto* high = reinterpret_cast<int*>(lParam)) *high = s->max;
        return 0;
    case UDM_SETPOS: return setUpDownPos(hwnd, s, static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))));
    case UDM_SETPOS32: return setUpDownPos(hwnd, s, asInt(static_cast<uintptr_t>(lParam)));
    case UDM_GETPOS: {
        bool ok = readBuddy(hwnd, s);
        // The high word is 1 when the buddy's text is not a number in range; the low word then
        // holds the last good position.
        return MAKELRESULT(static_cast<WORD>(s->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = readBuddy(hwnd, s);
        if (auto* error = reinterpret_cast<BOOL*>(lParam)) *error = ok ? FALSE : TRUE;
        return s->pos;
    }
    case UDM_SETBUDDY: return setBuddy(hwnd, s, static_cast<HWND>(wParam));
    case UDM_GETBUDDY: return s->buddy;
    case WM_LBUTTONDOWN: {
        // The upper (or, horizontal, the right) half is the "up" arrow.
        RECT r;
        GetClientRect(hwnd, &r);
        bool up = (StyleOf(hwnd) & UDS_HORZ) ? GET_X_LPARAM(lParam) >= r.right / 2
                                             : GET_Y_LPARAM(lParam) < r.bottom / 2;
        // With the capture, a release outside the control still arrives here and ends the scroll.
        SetCapture(hwnd);
        UpDownUserStep(hwnd, up);
        return 0;
    }
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        UpDownUserReleased(hwnd);
        return 0;
    case WM_KEYDOWN:
        if ((StyleOf(hwnd) & UDS_ARROWKEYS) &&
            (wParam == static_cast<WPARAM>(VK_UP) || wParam == static_cast<WPARAM>(VK_DOWN))) {
            UpDownUserStep(hwnd, wParam == static_cast<WPARAM>(VK_UP));
            UpDownUserReleased(hwnd);
        }
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC UpDownProcedure() { return upDownProc; }

void UpDownUserStep(HWND hwnd, bool up) {
    UpDownState* s = upDownState(hwnd);
    if (!s || !IsWindowEnabled(hwnd)) return;
    readBuddy(hwnd, s);
    // Set before the parent is asked, so that even a refused step is closed by SB_ENDSCROLL.
    s->arrowHeld = true;
    NMUPDOWN change;
    change.iPos = s->pos;
    // Up moves towards max: with min 100 and max 0 the delta for up is -1.
    change.iDelta = (up ? 1 : -1) * (s->max < s->min ? -1 : 1);
    if (SendNotify(hwnd, UDN_DELTAPOS, &change.hdr) != 0) return;
    s = upDownState(hwnd);
    if (!s) return;
    // The handler may have changed iDelta, so it is read back here. The sum is a long long because
    // a large delta could overflow an int.
    long long next = static_cast<long long>(s->pos) + change.iDelta;
    int low = lowEnd(*s), high = highEnd(*s);
    if (next < low || next > high) {
        if (StyleOf(hwnd) & UDS_WRAP)
            next = next > high ? low : high;
        else
            next = std::clamp<long long>(next, low, high);
    }
    // Pressing against the end of the range changes nothing, so no scroll message goes out.
    if (next == s->pos) return;
    s->pos = static_cast<int>(next);
    writeBuddy(hwnd, *s);
    NativeControlChanged(hwnd);
    notifyScroll(hwnd, SB_THUMBPOSITION, s->pos);
}

void UpDownUserReleased(HWND hwnd) {
    UpDownState* s = upDownState(hwnd);
    if (!s || !s->arrowHeld) return;
    // Cleared before the message is sent, so a handler that causes another release does not report
    // the end twice.
    s->arrowHeld = false;
    notifyScroll(hwnd, SB_ENDSCROLL, s->pos);
}

}  // namespace win32
