// The window manager: classes, the window tree, window longs and properties, creation and the
// destruction order, text, visibility, enabling, focus, activation, geometry and DefWindowProc.
// Windows are records in a handle table; a procedure may destroy its own window while it runs, so
// no record pointer is held across a call into a window procedure.
#include "platform/win32/window_internal.h"

#include "platform/win32/internal.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/popup_menu.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win32 {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

Presentation* g_currentPresentation = nullptr;

std::string nameFromResource(LPCSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

}  // namespace

WindowManagerState& WindowState() {
    static WindowManagerState s;
    return s;
}

Window* FindWindowRecord(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        hwnd = w->parent;
        w = WindowState().windows.get(hwnd);
    }
    return w ? hwnd : 0;
}

RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenuBar) {
    RECT r;
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    r.left = r.right = r.top = r.bottom = frame;
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 19;
    if (hasMenuBar) r.top += 19;
    int edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
    if (exStyle & WS_EX_STATICEDGE) edge += 1;
    r.left += edge;
    r.right += edge;
    r.top += edge;
    r.bottom += edge;
    if (style & WS_VSCROLL) r.right += 16;
    if (style & WS_HSCROLL) r.bottom += 16;
    return r;
}

void SetPresentation(Presentation* presentation) { g_currentPresentation = presentation; }
Presentation* CurrentPresentation() { return g_currentPresentation; }

RECT ScreenWorkArea() {
    if (g_currentPresentation) return g_currentPresentation->workArea();
    RECT r;
    SetRect(&r, 0, 0, 1024, 768);
    return r;
}

std::vector<HWND> ChildWindowsOf(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w ? w->children : std::vector<HWND>{};
}

}  // namespace win32

using namespace win32;

namespace {

HWND ensureDesktop();

std::vector<HWND>& siblingsOf(const Window& w) {
    if ((w.style & WS_CHILD) && w.parent) {
        if (Window* p = WindowState().windows.get(w.parent)) return p->children;
    }
    return WindowState().topLevel;
}

void unlinkWindow(Window& w) {
    auto& list = siblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

bool hasMenuBar(const Window& w) { return !(w.style & WS_CHILD) && GetMenu(w.handle) != 0; }

void clientSize(const Window& w, int* cx, int* cy) {
    RECT in = NonClientInsets(w.style, w.exStyle, hasMenuBar(w));
    *cx = std::max<LONG>(0, (w.rect.right - w.rect.left) - in.left - in.right);
    *cy = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
}

// The screen position of a window's client area origin.
POINT clientOrigin(HWND hwnd) {
    POINT p;
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return p;
    RECT in = NonClientInsets(w->style, w->exStyle, hasMenuBar(*w));
    p.x = w->rect.left + in.left;
    p.y = w->rect.top + in.top;
    if ((w->style & WS_CHILD) && w->parent) {
        POINT parent = clientOrigin(w->parent);
        p.x += parent.x;
        p.y += parent.y;
    }
    return p;
}

void sendSizeAndMove(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    int cx, cy;
    clientSize(*w, &cx, &cy);
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    RECT in = NonClientInsets(w->style, w->exStyle, hasMenuBar(*w));
    LONG x = w->rect.left + in.left;
    LONG y = w->rect.top + in.top;
    w->sizeSent = true;
    SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void notifyParent(HWND hwnd, UINT event) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent) return;
    HWND parent = w->parent;
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(w->id));
    SendMessageA(parent, WM_PARENTNOTIFY, wp, static_cast<LPARAM>(hwnd));
}

bool isDescendantOrSelf(HWND ancestor, HWND hwnd) {
    while (hwnd) {
        if (hwnd == ancestor) return true;
        Window* w = WindowState().windows.get(hwnd);
        if (!w || !(w->style & WS_CHILD)) return false;
        hwnd = w->parent;
    }
    return false;
}

void sendDestroyTree(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    w->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    w = WindowState().windows.get(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) sendDestroyTree(child);
}

void freeTree(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) freeTree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    w = WindowState().windows.get(hwnd);
    if (!w) return;
    auto& s = WindowState();
    if (s.focus == hwnd) s.focus = 0;
    if (s.capture == hwnd) s.capture = 0;
    if (s.active == hwnd) s.active = 0;
    ForgetWindowTimers(hwnd);
    ForgetWindowMessages(hwnd);
    if (!(w->style & WS_CHILD)) ForgetWindowMenu(hwnd);
    ForgetWindowUiState(hwnd);  // scroll bars, caret, MDI bookkeeping
    ForgetWindowPainting(hwnd);  // surface, update region, DCs
    if (g_currentPresentation) g_currentPresentation->windowDestroyed(hwnd);
    unlinkWindow(*w);
    if (w->cls) --w->cls->windows;
    s.windows.remove(hwnd);
}

void resetWindows() {
    auto& s = WindowState();
    std::vector<HWND> all = s.topLevel;
    for (HWND h : all) DestroyWindow(h);
    s.classes.clear();
    s.windows.clear();
    s.topLevel.clear();
    s.desktop = s.focus = s.active = s.capture = 0;
    s.nextAtom = 0xC000;
    s.registeredMessages.clear();
    s.nextRegisteredMessage = 0xC000;
}

LRESULT CALLBACK desktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND ensureDesktop() {
    auto& s = WindowState();
    if (s.desktop && s.windows.get(s.desktop)) return s.desktop;
    static WindowClass desktopClass;
    desktopClass.name = "#32769";
    desktopClass.proc = desktopProc;
    auto w = std::make_unique<Window>();
    w->cls = &desktopClass;
    w->proc = desktopProc;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN;
    w->rect = ScreenWorkArea();
    s.desktop = s.windows.add(std::move(w));
    s.windows.get(s.desktop)->handle = s.desktop;
    return s.desktop;
}

void setStyle(Window& w, int index, DWORD value) {
    HWND hwnd = w.handle;
    struct {
        DWORD oldStyle, newStyle;
    } change{index == GWL_STYLE ? w.style : w.exStyle, value};
    SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    Window* again = WindowState().windows.get(hwnd);
    if (!again) return;
    if (index == GWL_STYLE)
        again->style = change.newStyle;
    else
        again->exStyle = change.newStyle;
    SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = WindowState();
    std::string name = nameFromResource(wc->lpszClassName);
    if (s.classes.count(name)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c->menuId = static_cast<WORD>(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
        else
            c->menuName = wc->lpszMenuName;
    }
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    c->atom = s.nextAtom++;
    ATOM atom = c->atom;
    s.classes[name] = std::move(c);
    return atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    auto& s = WindowState();
    auto it = s.classes.find(nameFromResource(className));
    if (it == s.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (it->second->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    s.classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    auto& s = WindowState();
    auto it = s.classes.find(nameFromResource(className));
    if (it == s.classes.end() || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    const WindowClass& c = *it->second;
    wc->style = c.style;
    wc->lpfnWndProc = c.proc;
    wc->cbClsExtra = c.clsExtra;
    wc->cbWndExtra = c.wndExtra;
    wc->hInstance = c.instance;
    wc->hIcon = c.icon;
    wc->hCursor = c.cursor;
    wc->hbrBackground = c.background;
    wc->lpszMenuName = c.menuName.empty() ? (c.menuId ? MAKEINTRESOURCE(c.menuId) : nullptr) : c.menuName.c_str();
    wc->lpszClassName = c.name.c_str();
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    const WindowClass& c = *w->cls;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GCL_STYLE: return c.style;
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCL_HBRBACKGROUND: return c.background;
    case GCL_HCURSOR: return c.cursor;
    case GCL_HICON: return c.icon;
    case GCL_HMODULE: return c.instance;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WindowClass& c = *w->cls;
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > c.extra.size()) return 0;
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        return old;
    }
    switch (index) {
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    case GCL_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_HBRBACKGROUND: c.background = static_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c.cursor = static_cast<HCURSOR>(value); break;
    case GCL_HICON: c.icon = static_cast<HICON>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

DWORD GetClassLongA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD v;
        std::memcpy(&v, w->cls->extra.data() + index, 4);
        return v;
    }
    if (index == GCL_WNDPROC) return MakeAddressToken(reinterpret_cast<const void*>(w->cls->proc));
    return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD old;
        std::memcpy(&old, w->cls->extra.data() + index, 4);
        std::memcpy(w->cls->extra.data() + index, &value, 4);
        return old;
    }
    if (index == GCL_WNDPROC) {
        void* proc = ResolveAddressToken(static_cast<DWORD>(value));
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        DWORD old = MakeAddressToken(reinterpret_cast<const void*>(w->cls->proc));
        w->cls->proc = reinterpret_cast<WNDPROC>(proc);
        return old;
    }
    return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value));
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto& s = WindowState();
    auto it = s.classes.find(nameFromResource(className));
    if (it == s.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    WindowClass* cls = it->second.get();
    if (parent == HWND_MESSAGE) parent = 0;
    if (parent && parent != ensureDesktop() && !FindWindowRecord(parent)) return 0;
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return 0;
    }
    // An MDI child is made by its client, which places, numbers and activates it.
    if (exStyle & WS_EX_MDICHILD) {
        HWND made = 0;
        if (CreateMdiChildThroughClient(exStyle, className, windowName, style, x, y, width, height, parent, instance,
                                        param, &made))
            return made;
    }

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    bool child = (style & WS_CHILD) != 0;
    if (child) {
        w->parent = parent;
        w->id = static_cast<UINT_PTR>(menu);
    } else if (parent && parent != s.desktop) {
        w->owner = TopLevelOf(parent);
    }
    if (!child && !(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;

    // Default placement of overlapped windows, as the system cascades them.
    RECT area = ScreenWorkArea();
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
    if (g_currentPresentation) g_currentPresentation->windowCreated(hwnd);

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
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd)) {
            sendDestroyTree(hwnd);
            freeTree(hwnd);
        }
        return 0;
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!IsWindow(hwnd)) return 0;
    sendSizeAndMove(hwnd);
    if (!IsWindow(hwnd)) return 0;
    notifyParent(hwnd, WM_CREATE);
    if (!IsWindow(hwnd)) return 0;
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == WindowState().desktop) return FALSE;
    if (w->destroying) return TRUE;
    // An MDI child leaves its client's list first, so the next child is active before it goes.
    if (w->exStyle & WS_EX_MDICHILD) {
        MdiChildDestroying(hwnd);
        w = WindowState().windows.get(hwnd);
        if (!w || w->destroying) return TRUE;
    }
    if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);

    // Owned windows go before their owner.
    std::vector<HWND> owned;
    for (HWND top : WindowState().topLevel) {
        Window* o = WindowState().windows.get(top);
        if (o && o->owner == hwnd) owned.push_back(top);
    }
    for (HWND o : owned) DestroyWindow(o);

    if (!IsWindow(hwnd)) return TRUE;
    notifyParent(hwnd, WM_DESTROY);
    if (!IsWindow(hwnd)) return TRUE;

    // Focus and activation leave the dying tree before it hears WM_DESTROY.
    auto& s = WindowState();
    if (s.focus && isDescendantOrSelf(hwnd, s.focus)) SetFocus(0);
    if (s.active == hwnd) {
        Window* me = s.windows.get(hwnd);
        HWND next = me ? me->owner : 0;
        if (next && IsWindow(next))
            SetActiveWindow(next);
        else
            s.active = 0;
    }
    if (s.capture && isDescendantOrSelf(hwnd, s.capture)) ReleaseCapture();

    sendDestroyTree(hwnd);
    freeTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WindowState().windows.get(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
    if (!IsWindow(parent)) return FALSE;
    Window* w = WindowState().windows.get(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent) return TRUE;
        w = WindowState().windows.get(w->parent);
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------
// Window longs and properties

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return w->instance;
    case GWL_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent : w->owner;
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        SetLastError(ERROR_SUCCESS);
        return old;
    }
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE: w->instance = static_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT:
        if (w->style & WS_CHILD) return SetParent(hwnd, static_cast<HWND>(value));
        w->owner = static_cast<HWND>(value);
        break;
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: setStyle(*w, index, static_cast<DWORD>(value)); break;
    case GWL_USERDATA: w->userData = value; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
    }
    if (index == GWL_WNDPROC) return static_cast<LONG>(MakeAddressToken(reinterpret_cast<const void*>(w->proc)));
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, 4);
        std::memcpy(w->extra.data() + index, &value, 4);
        SetLastError(ERROR_SUCCESS);
        return old;
    }
    if (index == GWL_WNDPROC) {
        void* proc = ResolveAddressToken(static_cast<DWORD>(value));
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        LONG old = static_cast<LONG>(MakeAddressToken(reinterpret_cast<const void*>(w->proc)));
        w->proc = reinterpret_cast<WNDPROC>(proc);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD old;
    std::memcpy(&old, w->extra.data() + index, 2);
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return FALSE;
    w->props[nameFromResource(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(nameFromResource(name));
    return it == w->props.end() ? 0 : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(nameFromResource(name));
    if (it == w->props.end()) return 0;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

// ---------------------------------------------------------------------------------------------------
// The tree

HWND GetParent(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (newParent && !FindWindowRecord(newParent)) return 0;
    if (newParent && isDescendantOrSelf(hwnd, newParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND old = (w->style & WS_CHILD) ? w->parent : 0;
    unlinkWindow(*w);
    if (newParent) {
        w->parent = newParent;
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        WindowState().windows.get(newParent)->children.insert(WindowState().windows.get(newParent)->children.begin(),
                                                               hwnd);
    } else {
        w->parent = 0;
        w->style &= ~WS_CHILD;
        WindowState().topLevel.insert(WindowState().topLevel.begin(), hwnd);
    }
    return old ? old : ensureDesktop();
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    auto& s = WindowState();
    if (relation == GW_CHILD) {
        if (hwnd == s.desktop) return s.topLevel.empty() ? 0 : s.topLevel.front();
        return w->children.empty() ? 0 : w->children.front();
    }
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->owner;
    if (hwnd == s.desktop) return 0;
    const std::vector<HWND>& list = siblingsOf(*w);
    auto pos = std::find(list.begin(), list.end(), hwnd);
    if (pos == list.end()) return 0;
    switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (pos + 1 == list.end()) ? 0 : *(pos + 1);
    case GW_HWNDPREV: return (pos == list.begin()) ? 0 : *(pos - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return WindowState().topLevel.empty() ? 0 : WindowState().topLevel.front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() { return ensureDesktop(); }

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == WindowState().desktop) return 0;
    switch (flags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : ensureDesktop();
    case GA_ROOT: return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
        HWND root = TopLevelOf(hwnd);
        for (Window* r = WindowState().windows.get(root); r && r->owner; r = WindowState().windows.get(root))
            root = r->owner;
        return root;
    }
    default: return 0;
    }
}

namespace {
bool windowMatches(HWND hwnd, LPCSTR className, LPCSTR windowName) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w || w->destroying) return false;
    if (className && strcasecmp(nameFromResource(className).c_str(), w->cls->name.c_str()) != 0) return false;
    if (windowName && strcasecmp(windowName, w->text.c_str()) != 0) return false;
    return true;
}
}  // namespace

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    auto& s = WindowState();
    std::vector<HWND> list;
    if (!parent || parent == s.desktop) {
        list = s.topLevel;
    } else {
        Window* p = FindWindowRecord(parent);
        if (!p) return 0;
        list = p->children;
    }
    auto start = list.begin();
    if (childAfter) {
        start = std::find(list.begin(), list.end(), childAfter);
        if (start == list.end()) return 0;
        ++start;
    }
    for (auto it = start; it != list.end(); ++it)
        if (windowMatches(*it, className, windowName)) return *it;
    return 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(0, 0, className, windowName); }

namespace {
void collectDescendants(HWND hwnd, std::vector<HWND>& out) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        collectDescendants(c, out);
    }
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    if (!parent || parent == WindowState().desktop)
        list = WindowState().topLevel;
    else
        collectDescendants(parent, list);
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list = WindowState().topLevel;
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD, WNDENUMPROC proc, LPARAM lParam) { return EnumWindows(proc, lParam); }

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindowRecord(dialog);
    if (!w) return 0;
    for (HWND c : w->children) {
        Window* cw = WindowState().windows.get(c);
        if (cw && static_cast<int>(cw->id) == id) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !(w->style & WS_CHILD)) return 0;
    return static_cast<int>(w->id);
}

// ---------------------------------------------------------------------------------------------------
// Text

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!FindWindowRecord(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!FindWindowRecord(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------------------------------------------
// Visibility, state, enabling, focus and activation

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
        if (g_currentPresentation) g_currentPresentation->windowShown(hwnd, show);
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
        sendSizeAndMove(hwnd);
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
        if (s.focus && isDescendantOrSelf(hwnd, s.focus) && (WindowState().windows.get(hwnd)->style & WS_CHILD))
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
        if (s.focus && isDescendantOrSelf(hwnd, s.focus)) SetFocus(0);
    }
    if (g_currentPresentation) g_currentPresentation->windowEnabled(hwnd, enable != FALSE);
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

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
    if (g_currentPresentation) g_currentPresentation->focusChanged(GetFocus());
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
        if (g_currentPresentation) g_currentPresentation->windowActivated(hwnd);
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
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    auto& s = WindowState();
    HWND old = IsWindow(s.capture) ? s.capture : 0;
    if (hwnd && !FindWindowRecord(hwnd)) return old;
    if (old && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    s.capture = hwnd;
    if (g_currentPresentation) g_currentPresentation->captureChanged(hwnd);
    return old;
}

BOOL ReleaseCapture() {
    auto& s = WindowState();
    HWND old = s.capture;
    s.capture = 0;
    if (g_currentPresentation && old) g_currentPresentation->captureChanged(0);
    if (old && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    auto& s = WindowState();
    return IsWindow(s.capture) ? s.capture : 0;
}

// ---------------------------------------------------------------------------------------------------
// Geometry

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.hwndInsertAfter = insertAfter;
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, cx);
    pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, cy);
    pos.flags = flags;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    w = WindowState().windows.get(hwnd);
    if (!w) return FALSE;

    bool moved = pos.x != w->rect.left || pos.y != w->rect.top;
    bool sized = pos.cx != w->rect.right - w->rect.left || pos.cy != w->rect.bottom - w->rect.top;
    if (!moved && !(flags & SWP_FRAMECHANGED)) pos.flags |= SWP_NOMOVE;
    if (!sized && !(flags & SWP_FRAMECHANGED)) pos.flags |= SWP_NOSIZE;
    SetRect(&w->rect, pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);

    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = siblingsOf(*w);
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (insertAfter == HWND_BOTTOM)
            list.push_back(hwnd);
        else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
            list.insert(list.begin(), hwnd);
        else {
            auto after = std::find(list.begin(), list.end(), insertAfter);
            list.insert(after == list.end() ? list.begin() : after + 1, hwnd);
        }
        if (g_currentPresentation) g_currentPresentation->windowZOrderChanged(hwnd);
    }
    if (g_currentPresentation && (moved || sized || (flags & SWP_FRAMECHANGED)))
        g_currentPresentation->windowMoved(hwnd);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!IsWindow(hwnd)) return TRUE;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(flags & (SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsWindow(hwnd) &&
        !(WindowState().windows.get(hwnd)->style & WS_CHILD))
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    if ((w->style & WS_CHILD) && w->parent) {
        POINT origin = clientOrigin(w->parent);
        OffsetRect(rect, origin.x, origin.y);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect) return FALSE;
    int cx, cy;
    clientSize(*w, &cx, &cy);
    SetRect(rect, 0, 0, cx, cy);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!FindWindowRecord(hwnd) || !point) return FALSE;
    POINT o = clientOrigin(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!FindWindowRecord(hwnd) || !point) return FALSE;
    POINT o = clientOrigin(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a, b;
    if (from && from != WindowState().desktop) {
        if (!FindWindowRecord(from)) return 0;
        a = clientOrigin(from);
    }
    if (to && to != WindowState().desktop) {
        if (!FindWindowRecord(to)) return 0;
        b = clientOrigin(to);
    }
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---------------------------------------------------------------------------------------------------
// The default window procedure

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (g_currentPresentation) g_currentPresentation->windowTextChanged(hwnd);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE:
        if (g_currentPresentation) g_currentPresentation->captionActiveChanged(hwnd, wParam != 0);
        return TRUE;
    // Mouse and menu-key defaults (their logic lives with the input modules).
    case WM_NCHITTEST: return DefaultHitTest(hwnd, lParam);
    case WM_SETCURSOR: return DefaultSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEWHEEL:
        if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, message, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_SYSCHAR:
        SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam & 0xFF));
        return 0;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    // Painting defaults (paint.cpp): BeginPaint/EndPaint, the class brush, control colours.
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
        if (pos && (!(pos->flags & SWP_NOSIZE) || !(pos->flags & SWP_NOMOVE))) sendSizeAndMove(hwnd);
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_KEYMENU: DefaultKeyMenu(hwnd, lParam); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_F4) && !(w->style & WS_CHILD))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == static_cast<WPARAM>(VK_F10))
            SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_CONTEXTMENU:
        if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, message, wParam, lParam);
        return 0;
    case WM_GETDLGCODE: return 0;
    default: return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = WindowState();
    auto it = s.registeredMessages.find(name);
    if (it != s.registeredMessages.end()) return it->second;
    UINT id = s.nextRegisteredMessage++;
    s.registeredMessages[name] = id;
    return id;
}

namespace {
const win32::ResetRegistration kResetWindowManager(resetWindows, win32::ResetOrder::Windows);
}  // namespace
