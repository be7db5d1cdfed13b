// The layout of a window's frame, from the same insets the window manager measures client areas
// with: border, caption, menu bar, edges, then the scroll bars just outside the client area.
#include "user/nonclient.h"

#include "platform/win32/menu.h"
#include "user/window_internal.h"

#include <algorithm>

namespace win32 {

// Derives each part by comparing insets from NonClientInsets: outer covers only border and
// caption, all covers everything, and noMenu differs from all only by the menu bar. Parts whose
// style bits or height are missing are not set.
NonClientLayout LayoutNonClient(DWORD style, DWORD exStyle, bool menuBar, int width, int height) {
    constexpr DWORD kFrameStyles = WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER;
    constexpr DWORD kFrameExStyles = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
    NonClientLayout l;
    RECT outer = NonClientInsets(style & kFrameStyles, exStyle & kFrameExStyles, false);
    RECT all = NonClientInsets(style, exStyle, menuBar);
    RECT noMenu = NonClientInsets(style, exStyle, false);
    l.frame = outer.left;
    l.sizing = (style & WS_THICKFRAME) != 0;
    // The top border is taken to be as thick as the left one, so what remains of the top inset is
    // the caption.
    int captionHeight = outer.top - outer.left;
    int menuHeight = all.top - noMenu.top;
    if (captionHeight > 0) {
        SetRect(&l.caption, l.frame, l.frame, width - l.frame, l.frame + captionHeight);
        int b = captionHeight - 4;  // square buttons with a 2-pixel margin
        int top = l.frame + 2;
        // Buttons are placed from the right edge inwards. With width 200, frame 4 and caption
        // height 20, b is 16: close spans 178 to 194, maximize 160 to 176 and minimize 144 to 160.
        if (style & WS_SYSMENU) {
            int right = width - l.frame - 2;
            SetRect(&l.closeButton, right - b, top, right, top + b);
            right -= b + 2;
            // Either box style reserves room for both buttons.
            if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                SetRect(&l.maxButton, right - b, top, right, top + b);
                SetRect(&l.minButton, right - 2 * b, top, right - b, top + b);
            }
            SetRect(&l.sysMenuButton, l.frame + 2, top, l.frame + 2 + b, top + b);
        }
    }
    if (menuHeight > 0) SetRect(&l.menuBar, l.frame, outer.top, width - l.frame, outer.top + menuHeight);
    // The clamp keeps a window smaller than its frame from getting an inverted client area; it
    // becomes empty instead.
    SetRect(&l.client, all.left, all.top, std::max<LONG>(all.left, width - all.right),
            std::max<LONG>(all.top, height - all.bottom));
    // The bars extend outwards from the client edge, so this thickness has to agree with the space
    // NonClientInsets leaves for them.
    int bar = 16;
    if (style & WS_VSCROLL) SetRect(&l.vscroll, l.client.right, l.client.top, l.client.right + bar, l.client.bottom);
    if (style & WS_HSCROLL) SetRect(&l.hscroll, l.client.left, l.client.bottom, l.client.right, l.client.bottom + bar);
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL))
        SetRect(&l.sizeBox, l.client.right, l.client.bottom, l.client.right + bar, l.client.bottom + bar);
    return l;
}

NonClientLayout LayoutNonClient(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return {};
    // In Win32 a child window's menu value is its control id, so a nonzero result there would not
    // mean a menu bar.
    bool menuBar = !(w->style & WS_CHILD) && GetMenu(hwnd) != 0;
    return LayoutNonClient(w->style, w->exStyle, menuBar, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
}

}  // namespace win32
