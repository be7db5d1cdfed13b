// The window tree and its lookup: the window manager's state (its one accessor), parents, children
// and owners in z-order, the desktop window at the root, and the searches and enumerations over
// them.
#include "user/window_internal.h"

#include <algorithm>
#include <strings.h>

namespace win32 {

namespace {

LRESULT CALLBACK desktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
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

std::vector<HWND> ChildWindowsOf(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    return w ? w->children : std::vector<HWND>{};
}

void SetPresentation(Presentation* presentation) { WindowState().presentation = presentation; }
Presentation* CurrentPresentation() { return WindowState().presentation; }

HWND EnsureDesktopWindow() {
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

std::vector<HWND>& SiblingsOf(const Window& w) {
    if ((w.style & WS_CHILD) && w.parent) {
        if (Window* p = WindowState().windows.get(w.parent)) return p->children;
    }
    return WindowState().topLevel;
}

void UnlinkWindow(Window& w) {
    auto& list = SiblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

bool IsDescendantOrSelf(HWND ancestor, HWND hwnd) {
    while (hwnd) {
        if (hwnd == ancestor) return true;
        Window* w = WindowState().windows.get(hwnd);
        if (!w || !(w->style & WS_CHILD)) return false;
        hwnd = w->parent;
    }
    return false;
}

}  // namespace win32

using namespace win32;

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
    if (newParent && IsDescendantOrSelf(hwnd, newParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND old = (w->style & WS_CHILD) ? w->parent : 0;
    UnlinkWindow(*w);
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
    if (auto* p = CurrentPresentation()) p->windowParentChanged(hwnd);
    return old ? old : EnsureDesktopWindow();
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
    const std::vector<HWND>& list = SiblingsOf(*w);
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

HWND GetDesktopWindow() { return EnsureDesktopWindow(); }

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == WindowState().desktop) return 0;
    switch (flags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : EnsureDesktopWindow();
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
    if (className && strcasecmp(ResourceName(className).c_str(), w->cls->name.c_str()) != 0) return false;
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
