// The inner frame of a process window ("PatWClass2"): a child filling the process window that holds
// the process's own MDI client, in which the diagram frame and the process's table and chart views
// live. Its activation is passed on to the active child of that client, and its size to the
// children that fill that client.
#include "app/repository/process_windows.h"

#include "app/base/frame_state.h"
#include "app/tables/view_services.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

constexpr UINT kFirstInnerChildId = 100;
constexpr int kInnerClientId = 1;

HWND ClientOf(HWND frame) { return static_cast<HWND>(GetWindowLongA(frame, 0)); }

LRESULT OnInnerFrameCreate(HWND frame) {
    RECT area;
    GetClientRect(frame, &area);
    CLIENTCREATESTRUCT create;
    create.hWindowMenu = 0;
    create.idFirstChild = kFirstInnerChildId;
    HWND client = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                                area.bottom, frame, static_cast<HMENU>(kInnerClientId),
                                ProgramInstance(), &create);
    if (!client) return -1;
    SetWindowLongA(frame, 0, static_cast<LONG>(client));
    SetInnerMdiClient(client);
    return 0;
}

// The client's active child hears that it is activated or deactivated with the process window, and
// its caption shows it: only the active process window's inner child is drawn active.
void PassActivation(HWND client, bool active) {
    if (!client) return;
    HWND child = static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    if (!child) return;
    if (active)
        SendMessageA(child, WM_MDIACTIVATE, 0, static_cast<LPARAM>(child));
    else
        SendMessageA(child, WM_MDIACTIVATE, child, 0);
    if (IsWindow(child)) SendMessageA(child, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
}

// When the process window changes size the client follows, and so do the children that filled it
// (the diagram frame, the simulation and export views): tiled or cascaded, a process window keeps
// its diagram whole inside it. Children the user placed otherwise keep their place.
LRESULT ResizeWithChildren(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND client = ClientOf(frame);
    RECT before{};
    if (client) GetClientRect(client, &before);
    std::vector<HWND> filling;
    for (HWND child = client ? GetWindow(client, GW_CHILD) : 0; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsIconic(child) || IsZoomed(child)) continue;
        RECT place{};
        GetWindowRect(child, &place);
        POINT corner{place.left, place.top};
        ScreenToClient(client, &corner);
        if (corner.x == 0 && corner.y == 0 && place.right - place.left == before.right &&
            place.bottom - place.top == before.bottom)
            filling.push_back(child);
    }
    const LRESULT result = DefFrameProcA(frame, client, message, wParam, lParam);
    if (!client || !IsWindow(client)) return result;
    RECT after{};
    GetClientRect(client, &after);
    if (EqualRect(&before, &after)) return result;
    for (HWND child : filling)
        if (IsWindow(child)) MoveWindow(child, 0, 0, after.right, after.bottom, TRUE);
    return result;
}

}  // namespace

LRESULT ProcessInnerFrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnInnerFrameCreate(frame);
    case WM_DESTROY: return 0;
    case WM_CLOSE: return 1;
    case WM_ACTIVATE: PassActivation(ClientOf(frame), LOWORD(wParam) != 0); break;
    case WM_SIZE: return ResizeWithChildren(frame, message, wParam, lParam);
    default: break;
    }
    return DefFrameProcA(frame, ClientOf(frame), message, wParam, lParam);
}
