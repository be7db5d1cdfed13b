// The caret: one per thread, created hidden (hide count 1), destroyed with its owner window.
// Moving or showing it restarts the blink with the caret on, so a typing user always sees it.
// The presentation is told of every change with the area to repaint.
#include "user/caret_internal.h"

#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

namespace {

// Holds one caret record that the Win32 calls change and the presentation reads through
// CurrentCaret. Owner 0 means there is no caret, and the calls that show, hide or move it test the
// owner first. The caret is drawn only when the hide count is 0 and the blink phase is on, so code
// that changes either calls repaint while the owner is still set.
constexpr UINT kDefaultBlinkMs = 530;

struct CaretState {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    bool grey = false;
    POINT pos;
    int hideCount = 0;
    bool phaseOn = true;
    UINT blinkMs = kDefaultBlinkMs;
};

CaretState& caretState() {
    static CaretState s;
    return s;
}
const win32::ResetRegistration kResetCaret([] { caretState() = CaretState{}; }, win32::ResetOrder::Windows);

RECT caretArea(const CaretState& s) {
    RECT r;
    SetRect(&r, s.pos.x, s.pos.y, s.pos.x + s.width, s.pos.y + s.height);
    return r;
}

void repaint() {
    const CaretState& s = caretState();
    if (s.owner)
        if (auto* p = win32::CurrentPresentation()) p->caretChanged(s.owner, caretArea(s));
}

// Window 0 stands for whichever window owns the caret; an owner that no longer exists counts as no
// caret.
bool ownsCaret(HWND hwnd) {
    const CaretState& s = caretState();
    if (!s.owner || !IsWindow(s.owner)) return false;
    return hwnd == 0 || hwnd == s.owner;
}

}  // namespace

namespace win32 {

CaretView CurrentCaret() {
    const CaretState& s = caretState();
    CaretView v;
    if (!s.owner || !IsWindow(s.owner)) return v;
    v.owner = s.owner;
    v.area = caretArea(s);
    v.grey = s.grey;
    v.shown = s.hideCount == 0 && s.phaseOn;
    return v;
}

void ToggleCaretBlink() {
    CaretState& s = caretState();
    if (!s.owner || s.hideCount > 0) return;
    s.phaseOn = !s.phaseOn;
    repaint();
}

void ForgetWindowCaret(HWND hwnd) {
    if (caretState().owner == hwnd) {
        // The blink time outlives the caret, so it is carried over the reset of the record.
        UINT blink = caretState().blinkMs;
        caretState() = CaretState{};
        caretState().blinkMs = blink;
    }
}

}  // namespace win32

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    // Tested before the old caret is destroyed, so a failed call leaves that caret in place.
    if (!win32::FindWindowRecord(hwnd)) return FALSE;
    DestroyCaret();
    CaretState& s = caretState();
    s.owner = hwnd;
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
    // In Win32 the bitmap value 1 asks for a grey caret and is not a real handle.
    s.grey = bitmap == 1;
    s.pos = POINT{};
    s.hideCount = 1;
    s.phaseOn = true;
    return TRUE;
}

BOOL DestroyCaret() {
    CaretState& s = caretState();
    if (!s.owner) return FALSE;
    bool wasShown = s.hideCount == 0;
    if (wasShown) {
        // Hidden and repainted while the owner is still known; once the record is cleared, repaint
        // would do nothing.
        s.hideCount = 1;
        repaint();
    }
    win32::ForgetWindowCaret(s.owner);
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    if (!ownsCaret(hwnd)) return FALSE;
    CaretState& s = caretState();
    // Hides add up but shows don't: a new caret hidden twice has count 3 and needs three calls,
    // while further calls at 0 leave it there.
    if (s.hideCount > 0) --s.hideCount;
    if (s.hideCount == 0) {
        s.phaseOn = true;
        repaint();
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!ownsCaret(hwnd)) return FALSE;
    CaretState& s = caretState();
    bool wasShown = s.hideCount == 0;
    ++s.hideCount;
    if (wasShown) repaint();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!ownsCaret(0)) return FALSE;
    CaretState& s = caretState();
    if (s.pos.x == x && s.pos.y == y) return TRUE;
    // The first repaint covers the old place and the one below the new place, since the area is
    // worked out from pos.
    repaint();
    s.pos = POINT{x, y};
    s.phaseOn = true;
    repaint();
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    if (!point || !ownsCaret(0)) return FALSE;
    *point = caretState().pos;
    return TRUE;
}

BOOL SetCaretBlinkTime(UINT milliseconds) {
    if (milliseconds == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    caretState().blinkMs = milliseconds;
    // The empty area marks no place to redraw; the call lets the presentation learn of the new
    // interval, even with no caret.
    if (auto* p = win32::CurrentPresentation()) p->caretChanged(caretState().owner, RECT{});
    return TRUE;
}

UINT GetCaretBlinkTime() { return caretState().blinkMs; }
