// DefWindowProc: what a window does with a message its procedure leaves alone. Text, closing,
// activation and system commands are answered here; the mouse, cursor and menu-key defaults live
// with input (default_input.cpp), the painting defaults with GDI (gdi/paint.cpp).
#include "user/window_internal.h"

#include "platform/win32/popup_menu.h"

#include <algorithm>
#include <cstring>

using namespace win32;

// Gives the default answer to a window message, working on the Window record behind the handle; an
// unknown handle gets 0. Several defaults only send a further message, so the window's procedure
// can step in at each stage: Alt+F4 becomes SC_CLOSE, then WM_CLOSE, and only then DestroyWindow.
// Wheel and context-menu messages climb from child to parent. The text kept in the record serves
// the set, get and length messages alike.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // A name can be a small integer in place of a pointer, and such a value must not be read
        // as a string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_SETTEXT:
        // A null lParam empties the text.
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (auto* p = CurrentPresentation()) p->windowTextChanged(hwnd);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        // A zero size must stop here, or the subtraction below would wrap round.
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminator. For "Hello" and a size of 4, n is 3: the buffer gets "Hel"
        // and a zero, and 3 is returned.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ACTIVATE:
        // A minimised window is activated without taking the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
        return 0;
    // Draws nothing; the flag records that the message got as far as the default.
    case WM_NCPAINT: w->ncPaintReachedDefault = true; return 0;
    case WM_NCACTIVATE:
        if (auto* p = CurrentPresentation()) p->captionActiveChanged(hwnd, wParam != 0);
        return TRUE;
    // Mouse and menu-key defaults (their logic lives with the input modules).
    case WM_NCHITTEST: return DefaultHitTest(hwnd, lParam);
    case WM_SETCURSOR: return DefaultSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEWHEEL:
        if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, message, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // The client position is read as signed and sent on in screen coordinates. A screen x of
        // -5 is packed as 0xFFFB, which GET_X_LPARAM reads back as -5.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_SYSCHAR:
        // The menu belongs to the top-level window, so a child's key goes there, with the
        // character in the low byte.
        SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam & 0xFF));
        return 0;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    // Painting defaults (gdi/paint.cpp): BeginPaint/EndPaint, the class brush, control colours.
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return DefaultPaintMessage(hwnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // These flags say what did not change, so the call is skipped only when both are set.
        if (pos && (!(pos->flags & SWP_NOSIZE) || !(pos->flags & SWP_NOMOVE))) SendSizeAndMove(hwnd);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 masks to 0xF060, which is
        // SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_KEYMENU: DefaultKeyMenu(hwnd, lParam); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes only a window that is not a child. F10 asks the top-level window for its
        // menu with lParam 0, meaning no character.
        if (wParam == static_cast<WPARAM>(VK_F4) && !(w->style & WS_CHILD))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == static_cast<WPARAM>(VK_F10))
            SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_CONTEXTMENU:
        // The parent gets the same parameters, wParam still naming the window where the click
        // began.
        if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, message, wParam, lParam);
        return 0;
    case WM_GETDLGCODE: return 0;
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR: return DefaultImeMessage(hwnd, message, wParam, lParam);
    default: return 0;
    }
}

// Calls the given procedure directly, with no check of the window handle; a null procedure gives
// 0.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}
