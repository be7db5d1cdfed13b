// CreateWindowEx: the class looked up, the record linked into the tree (a new top-level window on
// top), default placement, the class menu, then WM_NCCREATE, WM_CREATE, WM_SIZE / WM_MOVE and the
// parent's WM_PARENTNOTIFY. A window refused by WM_NCCREATE or WM_CREATE is destroyed again; an MDI
// child is made by its client.
#include "user/window_internal.h"

#include "platform/win32/menu.h"

#include <algorithm>

namespace win32 {

// Builds a window record from its class and the caller's arguments, enters it in the shared window
// state and runs the creation messages on it. Until the handle table takes the record, a failure
// returns 0 with nothing to undo. From the first message on, a window procedure may destroy the
// window, so only the handle is carried along and it is tested between steps. SendParentNotify
// serves creation and destruction alike and packs the event in the low word and the child's id in
// the high word.
void SendParentNotify(HWND hwnd, UINT event) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent) return;
    HWND parent = w->parent;
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(w->id));
    SendMessageA(parent, WM_PARENTNOTIFY, wp, static_cast<LPARAM>(hwnd));
}

}  // namespace win32

using namespace win32;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto& s = WindowState();
    WindowClass* cls = FindWindowClass(className, instance);
    if (cls == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    // A message-only parent counts as none: the window becomes an ordinary top-level one, and with
    // WS_CHILD it is refused below.
    if (parent == HWND_MESSAGE) parent = 0;
    if (parent && parent != EnsureDesktopWindow() && !FindWindowRecord(parent)) return 0;
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return 0;
    }
    // An MDI child is made by its client, which places, numbers and activates it.
    if (exStyle & WS_EX_MDICHILD) {
        HWND made = 0;
        // False lets creation go on here, as in the client's own nested call for the same child.
        if (CreateMdiChildThroughClient(exStyle, className, windowName, style, x, y, width, height, parent, instance,
                                        param, &made))
            return made;
    }

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE stays out of the record until the closing ShowWindow, so creation handlers find a
    // hidden window.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    bool child = (style & WS_CHILD) != 0;
    if (child) {
        w->parent = parent;
        // For a child the menu argument is its id, which is why no menu bar is set for it later.
        w->id = static_cast<UINT_PTR>(menu);
    } else if (parent && parent != s.desktop) {
        // Ownership goes to the top-level window: naming a button as parent makes its dialog the
        // owner.
        w->owner = TopLevelOf(parent);
    }
    if (!child && !(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;

    // Default placement of overlapped windows, as the system cascades them.
    RECT area = ScreenWorkArea();
    // A default x also replaces y, and a default width replaces height. With a 1024 x 768 work
    // area at 0,0 the window gets 40,40 and 768 x 576.
    if (!child && x == CW_USEDEFAULT) {
        x = area.left + 40;
        y = area.top + 40;
    } else if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (!child && width == CW_USEDEFAULT) {
        width = (area.right - area.left) * 3 / 4;
        height = (area.bottom - area.top) * 3 / 4;
    } else if (width == CW_USEDEFAULT) {
        width = height = 0;
    }
    SetRect(&w->rect, x, y, x + std::max(0, width), y + std::max(0, height));
    w->restoreRect = w->rect;

    HWND hwnd = s.windows.add(std::move(w));
    if (!hwnd) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Window* rec = s.windows.get(hwnd);
    rec->handle = hwnd;
    // Counted only once the handle exists; FreeWindowTree takes it back.
    ++cls->windows;
    if (child) {
        if (Window* p = s.windows.get(parent)) p->children.push_back(hwnd);
    } else {
        s.topLevel.insert(s.topLevel.begin(), hwnd);
    }

    if (!child) {
        HMENU bar = menu;
        if (!bar && (!cls->menuName.empty() || cls->menuId))
            bar = LoadMenuA(cls->instance, cls->menuName.empty() ? MAKEINTRESOURCE(cls->menuId) : cls->menuName.c_str());
        if (bar) SetMenu(hwnd, bar);
    }
    if (auto* p = CurrentPresentation()) p->windowCreated(hwnd);

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A refusal runs the two destruction passes directly, without DestroyWindow's hiding and
    // parent notice.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd)) {
            SendDestroyTree(hwnd);
            FreeWindowTree(hwnd);
        }
        return 0;
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!IsWindow(hwnd)) return 0;
    SendSizeAndMove(hwnd);
    if (!IsWindow(hwnd)) return 0;
    SendParentNotify(hwnd, WM_CREATE);
    if (!IsWindow(hwnd)) return 0;
    // The caller's style decides, since the record lost WS_VISIBLE; WS_MAXIMIZE shows the window
    // even without it.
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : 0;
}
