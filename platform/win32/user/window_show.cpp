// Showing, minimizing, maximizing and restoring windows (the restore rectangle kept across), and
// enabling them. Hiding a window moves activation to its owner and the focus out of it; disabling
// one takes the focus out of it too.
#include "user/window_internal.h"

using namespace win32;

void win32::AskWhoPaintsTheFrame(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w || w->frameAsked || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION) return;
    w->frameAsked = true;
    w->ncPaintReachedDefault = false;
    SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    w = WindowState().windows.get(hwnd);
    if (w) w->ownFrame = !w->ncPaintReachedDefault;
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    bool activate = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
                    command != SW_MINIMIZE && !(w->style & WS_CHILD);

    DWORD oldState = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    DWORD newState = oldState;
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: newState = WS_MINIMIZE; break;
    case SW_SHOWMAXIMIZED: newState = WS_MAXIMIZE; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: newState = 0; break;
    default: break;
    }

    if (show != wasVisible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = WindowState().windows.get(hwnd);
        if (!w) return wasVisible;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        if (show) AskWhoPaintsTheFrame(hwnd);
        w = WindowState().windows.get(hwnd);
        if (!w) return wasVisible;
        if (auto* p = CurrentPresentation()) p->windowShown(hwnd, show);
    }

    if (newState != oldState) {
        if (oldState == 0) w->restoreRect = w->rect;
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | newState;
        RECT target = w->restoreRect;
        if (newState == WS_MAXIMIZE) {
            if ((w->style & WS_CHILD) && w->parent) {
                GetClientRect(w->parent, &target);
            } else {
                target = ScreenWorkArea();
            }
        }
        SetWindowPos(hwnd, 0, target.left, target.top, target.right - target.left, target.bottom - target.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else if (show && !wasVisible && !WindowState().windows.get(hwnd)->sizeSent) {
        SendSizeAndMove(hwnd);
    }

    if (!IsWindow(hwnd)) return wasVisible;
    if (activate) SetActiveWindow(hwnd);
    if (!show && WindowState().active == hwnd) {
        Window* me = WindowState().windows.get(hwnd);
        if (me && me->owner && IsWindowVisible(me->owner))
            SetActiveWindow(me->owner);
    }
    if (!show) {
        auto& s = WindowState();
        if (s.focus && IsDescendantOrSelf(hwnd, s.focus) && (WindowState().windows.get(hwnd)->style & WS_CHILD))
            SetFocus(GetParent(hwnd));
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!(w->style & WS_CHILD) || !w->parent) return TRUE;
        w = WindowState().windows.get(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled) return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        w = WindowState().windows.get(hwnd);
        if (!w) return wasDisabled;
        w->style |= WS_DISABLED;
        auto& s = WindowState();
        if (s.focus && IsDescendantOrSelf(hwnd, s.focus)) SetFocus(0);
    }
    if (auto* p = CurrentPresentation()) p->windowEnabled(hwnd, enable != FALSE);
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
