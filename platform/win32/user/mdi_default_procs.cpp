// The default procedures of MDI frames and children, and the MDI keys.
// DefFrameProc: window-list commands activate their child (the system commands of a maximized
// child's window menu in the bar go to that child), the focus passes to the client, the client
// fills the frame, and the title shows a maximized child's. DefMDIChildProc: system commands
// become client requests (maximize, restore, next, close as WM_MDIDESTROY), activation follows
// WM_CHILDACTIVATE and the focus, a maximized child covers the client with its frame outside it,
// a minimized one takes an icon's size and place, and title changes reach the window list.
#include "user/mdi_internal.h"

#include "platform/win32/cursor.h"
#include "platform/win32/popup_menu.h"
#include "user/window_internal.h"

#include <algorithm>
#include <string>

namespace {

// These procedures turn menu commands, keys and system commands into messages to the MDI client,
// which does the actual work on its MdiClientState. Ctrl+F4, for example, becomes SC_CLOSE for the
// active child, then WM_CLOSE, then WM_MDIDESTROY for the client. Sending a message or showing a
// menu can run application code that destroys windows, so the state is looked up again by handle
// where it is needed afterwards. Without a live client state both default procedures fall back to
// DefWindowProcA.
constexpr WPARAM kFirstSystemCommand = 0xF000;

HWND clientOf(HWND child) {
    win32::MdiClientState* s = win32::MdiStateOfChild(child);
    return s ? s->client : 0;
}

// "More Windows...": every child in a list to choose from.
void chooseAmongAll(win32::MdiClientState& s) {
    // The handle is kept because the menu runs its own message loop, after which the state behind
    // s may be gone.
    HWND client = s.client;
    HMENU list = CreatePopupMenu();
    if (!list) return;
    for (HWND child : s.children) {
        char title[256];
        GetWindowTextA(child, title, sizeof title);
        // The child's window id doubles as the menu command, so the result can be matched to a
        // child again without keeping handles across the menu.
        AppendMenuA(list, MF_STRING | (child == s.active ? MF_CHECKED : 0),
                    static_cast<UINT>(GetWindowLongA(child, GWL_ID)), title);
    }
    POINT at;
    GetCursorPos(&at);
    HWND frame = GetParent(client);
    // TPM_RETURNCMD hands the choice back as the result, with 0 for a dismissed menu, and
    // TPM_NONOTIFY keeps the frame from also getting it as a command.
    int chosen = TrackPopupMenu(list, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, frame, nullptr);
    DestroyMenu(list);
    win32::MdiClientState* now = win32::MdiStateOf(client);
    if (!now || !chosen) return;
    for (HWND child : now->children)
        if (GetWindowLongA(child, GWL_ID) == chosen) {
            // The loop must end after these messages, since their handlers may change the list of
            // children being walked.
            if (IsIconic(child)) SendMessageA(client, WM_MDIRESTORE, child, 0);
            SendMessageA(client, WM_MDIACTIVATE, child, 0);
            return;
        }
}

bool windowListCommand(HWND client, UINT id) {
    win32::MdiClientState* s = win32::MdiStateOf(client);
    // Ids below firstId are the frame's own commands.
    if (!s || id < s->firstId) return false;
    // This must come before the loop, because the same id also belongs to a real child: with
    // firstId 100 and N listed children, id 100 + N is both the "More Windows" entry and the child
    // at index N.
    if (s->children.size() > win32::kMdiListedChildren && id == s->firstId + win32::kMdiListedChildren) {
        chooseAmongAll(*s);
        return true;
    }
    for (HWND child : s->children)
        if (static_cast<UINT>(GetWindowLongA(child, GWL_ID)) == id) {
            if (IsIconic(child)) SendMessageA(client, WM_MDIRESTORE, child, 0);
            SendMessageA(client, WM_MDIACTIVATE, child, 0);
            return true;
        }
    return false;
}

void setFrameText(HWND frame, HWND client, LPCSTR text) {
    win32::MdiClientState* s = win32::MdiStateOf(client);
    if (!s) {
        DefWindowProcA(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        return;
    }
    s->frameTitle = text ? text : "";
    s->frameTitleKnown = true;
    s->frameShown = s->frameTitle;
    // Goes straight to DefWindowProcA, as sending WM_SETTEXT to the frame would lead back here
    // through DefFrameProcA.
    DefWindowProcA(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    win32::MdiSyncMaximized(*s);
}

}  // namespace

LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(client) || !win32::MdiStateOf(client)) return DefWindowProcA(frame, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        // A high word of 0 means a menu choice; accelerators and control notifications with a
        // nonzero code are not looked up in the window list.
        if (HIWORD(wParam) == 0 && windowListCommand(client, id)) return 0;
        HWND maximized = win32::MaximizedMdiChildOfFrame(frame);
        if (maximized && id >= kFirstSystemCommand) {
            SendMessageA(maximized, WM_SYSCOMMAND, id, lParam);
            return 0;
        }
        return 0;
    }
    // The client's own WM_SETFOCUS passes the focus on to the active child unless it is minimized.
    case WM_SETFOCUS: SetFocus(client); return 0;
    case WM_SIZE: {
        RECT r;
        GetClientRect(frame, &r);
        // Resizing the client sends it WM_SIZE, which in turn refits a maximized child.
        MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
        return 0;
    }
    case WM_SETTEXT: setFrameText(frame, client, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
    case WM_NCACTIVATE: {
        // The active child's caption follows the frame's.
        win32::MdiClientState* s = win32::MdiStateOf(client);
        if (s && IsWindow(s->active)) SendMessageA(s->active, WM_NCACTIVATE, wParam, lParam);
        return DefWindowProcA(frame, message, wParam, lParam);
    }
    default: return DefWindowProcA(frame, message, wParam, lParam);
    }
}

LRESULT DefMDIChildProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND client = clientOf(hwnd);
    // A child already receives messages while CreateWindowExA runs, before createChild lists it,
    // so those early messages get plain window handling.
    if (!client) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself, so 0xF032 must still match SC_MAXIMIZE,
        // 0xF030.
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: SendMessageA(client, WM_MDIMAXIMIZE, hwnd, 0); return 0;
        case SC_RESTORE: SendMessageA(client, WM_MDIRESTORE, hwnd, 0); return 0;
        case SC_NEXTWINDOW: SendMessageA(client, WM_MDINEXT, hwnd, 0); return 0;
        case SC_PREVWINDOW: SendMessageA(client, WM_MDINEXT, hwnd, 1); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_SHOWMINNOACTIVE); return 0;
        // Sent to the child rather than the client, so its own window procedure can refuse to
        // close before WM_CLOSE reaches the case below.
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    case WM_CLOSE: SendMessageA(client, WM_MDIDESTROY, hwnd, 0); return 0;
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
        // The check stops a loop: MdiActivate sets active first and may then call SetFocus, which
        // brings WM_SETFOCUS back here for the same child.
        if (win32::MdiClientState* s = win32::MdiStateOf(client))
            if (s->active != hwnd) win32::MdiActivate(*s, hwnd);
        return message == WM_SETFOCUS ? DefWindowProcA(hwnd, message, wParam, lParam) : 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!pos) return 0;
        if (IsZoomed(hwnd)) {
            // The frame lies outside the client: with an 800 by 600 client and insets of 4, but 22
            // at the top, the child gets x -4, y -22, width 808 and height 626. Clearing the flags
            // below enforces this even on callers that asked for no move or size.
            RECT r = win32::MdiMaximizedRect(client, hwnd);
            pos->x = r.left;
            pos->y = r.top;
            pos->cx = r.right - r.left;
            pos->cy = r.bottom - r.top;
            pos->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        } else if (IsIconic(hwnd)) {
            SIZE icon = win32::MdiIconSize();
            pos->cx = icon.cx;
            pos->cy = icon.cy;
            // Only the size is forced; the position is left to MdiArrangeIcons.
            pos->flags &= ~SWP_NOSIZE;
        }
        return 0;
    }
    case WM_SIZE: {
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        if (win32::MdiClientState* s = win32::MdiStateOf(client)) {
            if (wParam == SIZE_MINIMIZED) win32::MdiArrangeIcons(*s);
            // Arranging moves windows and so sends messages, hence the second lookup.
            if ((s = win32::MdiStateOf(client))) win32::MdiSyncMaximized(*s);
        }
        return r;
    }
    case WM_SETTEXT: {
        // The default handling stores the new text first, so the refreshes below find it.
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        if (win32::MdiClientState* s = win32::MdiStateOf(client)) {
            win32::MdiRefreshWindowMenu(*s);
            win32::MdiSyncMaximized(*s);
        }
        return r;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    win32::MdiClientState* s = win32::MdiStateOf(client);
    if (!s || !IsWindow(s->active)) return FALSE;
    if (msg->hwnd != s->active && !IsChild(s->active, msg->hwnd)) return FALSE;
    // GetKeyState is negative while a key is down, so this demands Ctrl held and Alt released.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
    WPARAM command;
    switch (msg->wParam) {
    case VK_F4: command = SC_CLOSE; break;
    case VK_F6:
    case VK_TAB: command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
    }
    // Goes through the child's own window procedure, which can handle the command before
    // DefMDIChildProcA does. TRUE tells the message loop that the key is used up.
    SendMessageA(s->active, WM_SYSCOMMAND, command, static_cast<LPARAM>(msg->wParam));
    return TRUE;
}
