// What DefWindowProc does with the mouse and the menu key: the hit test of a point against the
// window's frame, the cursor for the part under the mouse (a child's parent decides first; the
// client area shows the class cursor), and the menu key opening the menu bar, the window menu
// (Alt+Space) or asking the window with WM_MENUCHAR. Also the end of a window's UI state.
#include "platform/win32/presenter.h"
#include "user/caret_internal.h"
#include "user/cursor_internal.h"
#include "user/mdi_internal.h"
#include "user/nonclient.h"
#include "user/popup_menu_internal.h"
#include "user/scroll_internal.h"
#include "user/window_internal.h"

namespace {

bool in(const RECT& r, POINT p) { return !IsRectEmpty(&r) && PtInRect(&r, p); }

LRESULT borderPart(const win32::NonClientLayout& l, POINT p, int width, int height) {
    if (!l.sizing) return HTBORDER;
    constexpr int kCorner = 16;
    bool left = p.x < l.frame, right = p.x >= width - l.frame;
    bool top = p.y < l.frame, bottom = p.y >= height - l.frame;
    bool nearLeft = p.x < kCorner, nearRight = p.x >= width - kCorner;
    bool nearTop = p.y < kCorner, nearBottom = p.y >= height - kCorner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    return HTBOTTOM;
}

LPCSTR cursorForPart(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
    }
}

bool isButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

void showWindowMenu(HWND top) {
    if (!(static_cast<DWORD>(GetWindowLongA(top, GWL_STYLE)) & WS_SYSMENU)) return;
    HMENU sys = GetSystemMenu(top, FALSE);
    RECT r;
    GetWindowRect(top, &r);
    int chosen = win32::TrackMenu(sys, TPM_RETURNCMD, r.left, r.top, top, true);
    if (chosen && IsWindow(top)) SendMessageA(top, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
}

}  // namespace

namespace win32 {

LRESULT DefaultHitTest(HWND hwnd, LPARAM screenPoint) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return HTNOWHERE;
    POINT p{GET_X_LPARAM(screenPoint) - r.left, GET_Y_LPARAM(screenPoint) - r.top};
    int width = r.right - r.left, height = r.bottom - r.top;
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
    NonClientLayout l = LayoutNonClient(hwnd);
    if (in(l.client, p)) return HTCLIENT;
    if (in(l.vscroll, p)) return HTVSCROLL;
    if (in(l.hscroll, p)) return HTHSCROLL;
    if (in(l.sizeBox, p)) return l.sizing ? HTBOTTOMRIGHT : HTBORDER;
    if (in(l.menuBar, p)) return HTMENU;
    if (in(l.closeButton, p)) return HTCLOSE;
    if (in(l.maxButton, p)) return HTMAXBUTTON;
    if (in(l.minButton, p)) return HTMINBUTTON;
    if (in(l.sysMenuButton, p)) return HTSYSMENU;
    if (in(l.caption, p)) return HTCAPTION;
    if (l.frame > 0) return borderPart(l, p, width, height);
    return HTBORDER;
}

LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return FALSE;
    if ((w->style & WS_CHILD) && w->parent) {
        // Every ancestor hears the window under the mouse (the hover tips of the frame look it up).
        if (SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (!IsWindow(hwnd)) return FALSE;
    }
    LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
    if (hit == HTERROR) {
        if (isButtonDown(HIWORD(lParam))) MessageBeep(0);
        return FALSE;
    }
    if (hit == HTCLIENT) {
        HCURSOR cursor = ClassCursorOf(hwnd);
        if (!cursor) return FALSE;
        SetCursor(cursor);
        return TRUE;
    }
    SetCursor(LoadCursorA(0, cursorForPart(hit)));
    return TRUE;
}

void DefaultKeyMenu(HWND hwnd, LPARAM character) {
    HWND top = TopLevelOf(hwnd);
    if (!top) return;
    int ch = static_cast<int>(character & 0xFF);
    if (ch == ' ') {
        showWindowMenu(top);
        return;
    }
    Presentation* p = CurrentPresentation();
    HMENU bar = GetMenu(top);
    if (ch == 0) {
        if (p && bar) p->openMenuByKey(top, 0);
        return;
    }
    if (p && bar && p->openMenuByKey(top, ch)) return;
    // No item with that mnemonic: the window may still know what the key means.
    HMENU menu = bar ? bar : GetSystemMenu(top, FALSE);
    LRESULT answer = SendMessageA(top, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(ch), bar ? MF_POPUP : MF_SYSMENU),
                                  static_cast<LPARAM>(menu));
    if (!IsWindow(top)) return;
    if (HIWORD(answer) == MNC_EXECUTE && p && bar) {
        p->openMenuByKey(top, -1 - static_cast<int>(LOWORD(answer)));
    } else if (HIWORD(answer) == MNC_IGNORE) {
        MessageBeep(0);
    }
}

void ForgetWindowUiState(HWND hwnd) {
    ForgetWindowScrollBars(hwnd);
    ForgetWindowCaret(hwnd);
    ForgetMdiWindow(hwnd);
}

}  // namespace win32
