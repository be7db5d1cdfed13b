// The MDI client ("MDIClient"): the window inside a frame whose children are the documents. It
// makes, numbers, activates, maximizes, restores, arranges and destroys them on request, and keeps
// one of them active. Children are numbered in creation order from idFirstChild; when one goes the
// later ones move down a number, so the ids stay contiguous.
// Invariants: `active` is 0 or one of `children`; every child in `children` is a live window whose
// parent is the client; at most the active child is maximized.
#include "user/mdi_internal.h"

#include "platform/win32/cursor.h"
#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

#include <algorithm>
#include <map>

namespace {

constexpr char kClassName[] = "MDIClient";
constexpr DWORD kDefaultChildStyles = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION |
                                      WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

std::map<HWND, win32::MdiClientState>& clients() {
    static std::map<HWND, win32::MdiClientState> map;
    return map;
}

void registerClientClass() {
    WNDCLASSA wc;
    wc.style = 0;
    wc.lpfnWndProc = win32::MdiClientProc;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = kClassName;
    wc.hbrBackground = 13;  // COLOR_APPWORKSPACE + 1
    RegisterClassA(&wc);
}

// The class is built in: there at load and back after every reset of the window manager.
const win32::ResetRegistration kResetMdiClient(
    [] {
        clients().clear();
        registerClientClass();
    },
    win32::ResetOrder::Resources);
const bool kRegistered = (registerClientClass(), true);

RECT clientArea(HWND client) {
    RECT r;
    GetClientRect(client, &r);
    return r;
}

// Where a child asking for the default place goes: one caption lower and further right than the
// previous child, starting again at the corner when it would leave less than half the area.
POINT defaultPlace(const win32::MdiClientState& s, DWORD style) {
    RECT area = clientArea(s.client);
    LONG step = win32::NonClientInsets(style & (WS_CAPTION | WS_THICKFRAME), 0, false).top;
    LONG room = std::min(area.right, area.bottom) / 2;
    LONG positions = step > 0 ? std::max<LONG>(1, room / step) : 1;
    LONG i = static_cast<LONG>(s.children.size()) % positions;
    return POINT{i * step, i * step};
}

HWND createChild(win32::MdiClientState& s, const MDICREATESTRUCTA& request, DWORD exStyle) {
    HWND client = s.client;
    DWORD clientStyle = static_cast<DWORD>(GetWindowLongA(client, GWL_STYLE));
    DWORD style = request.style;
    style |= (clientStyle & MDIS_ALLCHILDSTYLES) ? WS_CHILD : kDefaultChildStyles;
    bool wantMax = (style & WS_MAXIMIZE) != 0;
    bool wantMin = (style & WS_MINIMIZE) != 0;
    style &= ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE | WS_POPUP);

    RECT area = clientArea(client);
    POINT place = defaultPlace(s, style);
    int x = request.x == CW_USEDEFAULT ? place.x : request.x;
    int y = request.x == CW_USEDEFAULT ? place.y : request.y;
    int cx = request.cx == CW_USEDEFAULT ? area.right * 3 / 4 : request.cx;
    int cy = request.cx == CW_USEDEFAULT ? area.bottom * 3 / 4 : request.cy;
    UINT id = s.firstId + static_cast<UINT>(s.children.size());
    bool carryMax = s.active && IsZoomed(s.active);

    MDICREATESTRUCTA block = request;
    s.creating = true;
    HWND child = CreateWindowExA(exStyle | WS_EX_MDICHILD, request.szClass, request.szTitle, style, x, y, cx, cy,
                                 client, static_cast<HMENU>(id), request.hOwner, &block);
    // The creation may have run anything, the client's own destruction included.
    win32::MdiClientState* again = win32::MdiStateOf(client);
    if (!again) return IsWindow(child) ? child : 0;
    again->creating = false;
    if (!child || !IsWindow(child)) return 0;
    // Children that went during the creation moved the numbers down.
    SetWindowLongA(child, GWL_ID, static_cast<LONG>(again->firstId + again->children.size()));
    again->children.push_back(child);

    if (wantMax || carryMax) ShowWindow(child, SW_SHOWMAXIMIZED);
    ShowWindow(child, SW_SHOW);
    if (!IsWindow(child)) return 0;
    if ((again = win32::MdiStateOf(client))) win32::MdiActivate(*again, child);
    if (wantMin && IsWindow(child)) ShowWindow(child, SW_SHOWMINNOACTIVE);
    if ((again = win32::MdiStateOf(client))) {
        win32::MdiSyncMaximized(*again);
        win32::MdiRefreshWindowMenu(*again);
    }
    return IsWindow(child) ? child : 0;
}

bool isOurChild(const win32::MdiClientState& s, HWND child) {
    return child && std::find(s.children.begin(), s.children.end(), child) != s.children.end();
}

LRESULT onMdiClientCreate(HWND hwnd, const CREATESTRUCTA* cs) {
    win32::MdiClientState state;
    state.client = hwnd;
    if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        state.windowMenu = IsMenu(ccs->hWindowMenu) ? ccs->hWindowMenu : 0;
        state.firstId = ccs->idFirstChild;
    }
    clients()[hwnd] = state;
    return 0;
}

LRESULT getActive(const win32::MdiClientState& s, LPARAM lParam) {
    HWND active = IsWindow(s.active) ? s.active : 0;
    if (lParam) *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active) ? TRUE : FALSE;
    return static_cast<LRESULT>(active);
}

LRESULT setMenu(win32::MdiClientState& s, HMENU frameMenu, HMENU windowMenu) {
    HWND frame = GetParent(s.client);
    HMENU old = GetMenu(frame);
    if (frameMenu && !IsMenu(frameMenu)) return 0;
    if (windowMenu && !IsMenu(windowMenu)) return 0;
    MdiRemoveWindowList(s);
    if (frameMenu && frameMenu != old) {
        // The maximized child's window menu moves to the new bar.
        win32::MdiDropChildSysMenu(s);
        SetMenu(frame, frameMenu);
    }
    if (windowMenu) s.windowMenu = windowMenu;
    if (win32::MdiStateOf(s.client)) {
        win32::MdiSyncMaximized(s);
        win32::MdiRefreshWindowMenu(s);
    }
    return static_cast<LRESULT>(old);
}

}  // namespace

namespace win32 {

MdiClientState* MdiStateOf(HWND client) {
    auto it = clients().find(client);
    if (it == clients().end() || !IsWindow(client)) return nullptr;
    return &it->second;
}

MdiClientState* MdiStateOfChild(HWND child) {
    if (!child || !IsWindow(child)) return nullptr;
    MdiClientState* s = MdiStateOf(GetParent(child));
    return s && isOurChild(*s, child) ? s : nullptr;
}

HWND MdiNextChild(const MdiClientState& s, HWND from, bool previous) {
    Window* client = WindowState().windows.get(s.client);
    if (!client) return 0;
    std::vector<HWND> order;
    for (HWND h : client->children)
        if (isOurChild(s, h) && IsWindowVisible(h)) order.push_back(h);
    if (order.empty()) return 0;
    if (previous) return order.back() == from && order.size() > 1 ? order[order.size() - 2] : order.back();
    auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end()) return order.front();
    ++at;
    return at == order.end() ? order.front() : *at;
}

void MdiActivate(MdiClientState& s, HWND child) {
    HWND client = s.client;
    if (child && !isOurChild(s, child)) return;
    HWND old = IsWindow(s.active) ? s.active : 0;
    if (old == child) {
        if (child) SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    // Only the active child is ever maximized: the state moves on with the activation.
    bool carryMax = old && child && IsZoomed(old);
    s.active = child;
    if (carryMax) {
        if (!IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
        if (IsWindow(old) && old != s.going) ShowWindow(old, SW_RESTORE);
    }
    if (child && IsWindow(child)) SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (old && IsWindow(old)) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_MDIACTIVATE, old, static_cast<LPARAM>(child));
    }
    if (child && IsWindow(child)) {
        SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(child, WM_MDIACTIVATE, old, static_cast<LPARAM>(child));
    }
    MdiClientState* now = MdiStateOf(client);
    if (!now) return;
    MdiSyncMaximized(*now);
    MdiRefreshWindowMenu(*now);
    // With the frame active, the keyboard follows the active document.
    if (child && IsWindow(child) && now->active == child && GetActiveWindow() == TopLevelOf(client)) {
        HWND focus = GetFocus();
        if (focus != child && !IsChild(child, focus)) SetFocus(child);
    }
}

void ForgetMdiWindow(HWND hwnd) {
    clients().erase(hwnd);
    Window* w = WindowState().windows.get(hwnd);
    // A child's window menu is its own; it goes with it.
    if (w && (w->exStyle & WS_EX_MDICHILD) && (w->style & WS_CHILD)) ForgetWindowMenu(hwnd);
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return onMdiClientCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    MdiClientState* s = MdiStateOf(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_MDICREATE:
        if (!lParam) return 0;
        return static_cast<LRESULT>(createChild(*s, *reinterpret_cast<const MDICREATESTRUCTA*>(lParam), 0));
    case WM_MDIDESTROY:
        if (isOurChild(*s, static_cast<HWND>(wParam))) DestroyWindow(static_cast<HWND>(wParam));
        return 0;
    case WM_MDIACTIVATE:
        if (isOurChild(*s, static_cast<HWND>(wParam))) MdiActivate(*s, static_cast<HWND>(wParam));
        return 0;
    case WM_MDIGETACTIVE: return getActive(*s, lParam);
    case WM_MDINEXT: {
        HWND from = isOurChild(*s, static_cast<HWND>(wParam)) ? static_cast<HWND>(wParam) : s->active;
        HWND next = MdiNextChild(*s, from, lParam != 0);
        if (!next || next == from) return 0;
        MdiActivate(*s, next);
        // Going forward sends the one left behind to the back, so repeated steps visit every child.
        if (lParam == 0 && from && IsWindow(from))
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    case WM_MDIMAXIMIZE: {
        HWND child = static_cast<HWND>(wParam);
        if (!isOurChild(*s, child)) return 0;
        if (s->active != child) MdiActivate(*s, child);
        if (IsWindow(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
        if ((s = MdiStateOf(hwnd))) MdiSyncMaximized(*s);
        return 0;
    }
    case WM_MDIRESTORE: {
        HWND child = static_cast<HWND>(wParam);
        if (!isOurChild(*s, child)) return 0;
        ShowWindow(child, SW_RESTORE);
        if ((s = MdiStateOf(hwnd))) MdiSyncMaximized(*s);
        return 0;
    }
    case WM_MDITILE: return MdiTile(*s, static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case WM_MDICASCADE: return MdiCascade(*s, static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case WM_MDIICONARRANGE: MdiArrangeIcons(*s); return 0;
    case WM_MDISETMENU: return setMenu(*s, static_cast<HMENU>(wParam), static_cast<HMENU>(lParam));
    case WM_MDIREFRESHMENU:
        MdiRefreshWindowMenu(*s);
        return static_cast<LRESULT>(GetMenu(GetParent(hwnd)));
    case WM_SETFOCUS:
        if (IsWindow(s->active) && !IsIconic(s->active)) SetFocus(s->active);
        return 0;
    case WM_SIZE:
        if (IsWindow(s->active) && IsZoomed(s->active)) {
            RECT r = MdiMaximizedRect(hwnd, s->active);
            SetWindowPos(s->active, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_DESTROY:
        MdiRemoveWindowList(*s);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace win32

// ---- hooks of the window manager ----

bool win32::CreateMdiChildThroughClient(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                        int y, int width, int height, HWND parent, HINSTANCE instance, LPVOID param,
                                        HWND* created) {
    MdiClientState* s = MdiStateOf(parent);
    if (!s || s->creating) return false;
    MDICREATESTRUCTA request;
    request.szClass = className;
    request.szTitle = windowName;
    request.hOwner = instance;
    request.x = x;
    request.y = y;
    request.cx = width;
    request.cy = height;
    request.style = style;
    request.lParam = reinterpret_cast<LPARAM>(param);
    *created = createChild(*s, request, exStyle);
    return true;
}

void win32::MdiChildDestroying(HWND child) {
    MdiClientState* s = MdiStateOfChild(child);
    if (!s) return;
    HWND client = s->client;
    if (s->active == child) {
        HWND next = MdiNextChild(*s, child, false);
        if (next && next != child) {
            s->going = child;
            MdiActivate(*s, next);
            if ((s = MdiStateOf(client))) s->going = 0;
        } else {
            // The last child goes: it hears that it is no longer active.
            s->active = 0;
            SendMessageA(child, WM_NCACTIVATE, FALSE, 0);
            SendMessageA(child, WM_MDIACTIVATE, child, 0);
        }
    }
    s = MdiStateOf(client);
    if (!s) return;
    auto at = std::find(s->children.begin(), s->children.end(), child);
    if (at == s->children.end()) return;
    s->children.erase(at);
    if (s->active == child) s->active = 0;
    // Later children move down one number, so the ids stay contiguous.
    for (size_t i = 0; i < s->children.size(); ++i)
        SetWindowLongA(s->children[i], GWL_ID, static_cast<LONG>(s->firstId + i));
    MdiSyncMaximized(*s);
    MdiRefreshWindowMenu(*s);
}
