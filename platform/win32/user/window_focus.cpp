// Focus, activation and mouse capture. One active top-level window, raised to the top of the
// z-order; the focus window lies inside it (setting the focus activates its top-level window first).
// Each change tells the losing window before the winning one.
#include "user/window_internal.h"

#include <algorithm>

using namespace win32;

HWND SetFocus(HWND hwnd) {
    auto& s = WindowState();
    if (hwnd && !FindWindowRecord(hwnd)) return 0;
    HWND old = s.focus;
    if (hwnd == old) return old;
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (top != s.active) SetActiveWindow(top);
        if (!IsWindow(hwnd)) return 0;
    }
    if (old && IsWindow(old)) {
        s.focus = 0;
        SendMessageA(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    }
    if (hwnd && IsWindow(hwnd)) {
        s.focus = hwnd;
        SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
    }
    if (auto* p = CurrentPresentation()) p->focusChanged(GetFocus());
    return IsWindow(old) ? old : 0;
}

HWND GetFocus() {
    auto& s = WindowState();
    return IsWindow(s.focus) ? s.focus : 0;
}

HWND SetActiveWindow(HWND hwnd) {
    auto& s = WindowState();
    if (hwnd) {
        if (!FindWindowRecord(hwnd)) return 0;
        hwnd = TopLevelOf(hwnd);
    }
    HWND old = IsWindow(s.active) ? s.active : 0;
    if (hwnd == old) return old;
    if (old) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), static_cast<LPARAM>(hwnd));
    }
    if (!old && hwnd) SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    s.active = hwnd;
    if (hwnd && IsWindow(hwnd)) {
        auto& top = s.topLevel;
        auto pos = std::find(top.begin(), top.end(), hwnd);
        if (pos != top.end()) std::rotate(top.begin(), pos, pos + 1);
        if (auto* p = CurrentPresentation()) p->windowActivated(hwnd);
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), static_cast<LPARAM>(old));
    } else if (old && IsWindow(old)) {
        SendMessageA(old, WM_ACTIVATEAPP, FALSE, 0);
        if (s.focus && TopLevelOf(s.focus) == old) SetFocus(0);
    }
    return old;
}

HWND GetActiveWindow() {
    auto& s = WindowState();
    return IsWindow(s.active) ? s.active : 0;
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    const HWND top = TopLevelOf(hwnd);
    const bool wasActive = GetActiveWindow() == top;
    SetActiveWindow(hwnd);
    // Active in the program, it may still lie behind another program's window: the window system
    // is asked to raise and activate it again. (A change of active window has asked already.)
    if (wasActive)
        if (auto* p = CurrentPresentation()) p->windowActivated(top);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    auto& s = WindowState();
    HWND old = IsWindow(s.capture) ? s.capture : 0;
    if (hwnd && !FindWindowRecord(hwnd)) return old;
    if (old && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    s.capture = hwnd;
    if (auto* p = CurrentPresentation()) p->captureChanged(hwnd);
    return old;
}

BOOL ReleaseCapture() {
    auto& s = WindowState();
    HWND old = s.capture;
    s.capture = 0;
    if (auto* p = CurrentPresentation(); p && old) p->captureChanged(0);
    if (old && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    auto& s = WindowState();
    return IsWindow(s.capture) ? s.capture : 0;
}
