// What an MDI client shows outside itself: the window list at the end of the Window menu (a
// separator, then "&1 title" ... "&9 title" with the active child checked, then "&More Windows..."
// when there are more), and, while the active child is maximized, that child's window menu at the
// front of the frame's menu bar and its title in the frame's ("Frame - [Child]").
#include "user/mdi_internal.h"

#include "user/menu_internal.h"
#include "user/window_internal.h"

#include <algorithm>

namespace {

std::string textOf(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

HWND maximizedChild(const win32::MdiClientState& s) {
    return IsWindow(s.active) && IsZoomed(s.active) ? s.active : 0;
}

bool frameHasTitle(HWND frame) {
    return (static_cast<DWORD>(GetWindowLongA(frame, GWL_STYLE)) & WS_CAPTION) == WS_CAPTION;
}

}  // namespace

namespace win32 {

void MdiRemoveWindowList(MdiClientState& s) {
    HMENU menu = s.windowMenu;
    if (!IsMenu(menu)) {
        s.listedIds.clear();
        s.listSeparator = false;
        return;
    }
    std::vector<MenuItemView> items;
    GetMenuItems(menu, &items);
    for (size_t i = items.size(); i-- > 0;) {
        const MenuItemView& it = items[i];
        if (it.flags & (MF_POPUP | MF_SEPARATOR)) continue;
        if (std::find(s.listedIds.begin(), s.listedIds.end(), it.id) != s.listedIds.end())
            RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    int count = GetMenuItemCount(menu);
    if (s.listSeparator && count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        RemoveMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    s.listedIds.clear();
    s.listSeparator = false;
}

void MdiRefreshWindowMenu(MdiClientState& s) {
    MdiRemoveWindowList(s);
    HMENU menu = s.windowMenu;
    if (!IsMenu(menu) || s.children.empty()) return;
    if (GetMenuItemCount(menu) > 0) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        s.listSeparator = true;
    }
    std::vector<HWND> listed(s.children.begin(), s.children.begin() + std::min(s.children.size(), kMdiListedChildren));
    // An active child beyond the listed ones takes the last place, so the check mark is always seen.
    if (s.active && std::find(listed.begin(), listed.end(), s.active) == listed.end()) listed.back() = s.active;
    for (size_t i = 0; i < listed.size(); ++i) {
        HWND child = listed[i];
        UINT id = static_cast<UINT>(GetWindowLongA(child, GWL_ID));
        std::string text = "&" + std::to_string(i + 1) + " " + textOf(child);
        AppendMenuA(menu, MF_STRING | (child == s.active ? MF_CHECKED : MF_UNCHECKED), id, text.c_str());
        s.listedIds.push_back(id);
    }
    if (s.children.size() > kMdiListedChildren) {
        UINT more = s.firstId + static_cast<UINT>(kMdiListedChildren);
        AppendMenuA(menu, MF_STRING, more, "&More Windows...");
        s.listedIds.push_back(more);
    }
}

void MdiDropChildSysMenu(MdiClientState& s) {
    if (s.sysMenuIn && IsMenu(s.sysMenuIn)) {
        int count = GetMenuItemCount(s.sysMenuIn);
        for (int i = 0; i < count; ++i)
            if (GetSubMenu(s.sysMenuIn, i) == s.sysMenu) {
                RemoveMenu(s.sysMenuIn, static_cast<UINT>(i), MF_BYPOSITION);
                break;
            }
    }
    s.sysMenuIn = 0;
    s.sysMenuOf = 0;
    s.sysMenu = 0;
}

std::string MdiComposedFrameTitle(MdiClientState& s) {
    HWND frame = GetParent(s.client);
    std::string current = textOf(frame);
    // A title set past the default frame procedure becomes the frame's own.
    if (!s.frameTitleKnown || current != s.frameShown) {
        s.frameTitle = current;
        s.frameTitleKnown = true;
    }
    HWND child = maximizedChild(s);
    if (!child) return s.frameTitle;
    return s.frameTitle + " - [" + textOf(child) + "]";
}

void MdiSyncMaximized(MdiClientState& s) {
    HWND frame = GetParent(s.client);
    HWND child = maximizedChild(s);
    HMENU bar = GetMenu(frame);
    bool inPlace = s.sysMenuIn && IsMenu(s.sysMenuIn) && GetSubMenu(s.sysMenuIn, 0) == s.sysMenu;
    if (s.sysMenuOf != child || s.sysMenuIn != bar || (s.sysMenuIn && !inPlace)) {
        MdiDropChildSysMenu(s);
        if (child && bar && (static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)) & WS_SYSMENU)) {
            // Known before the insertion, which the presentation of the bar already sees.
            HMENU sys = GetSystemMenu(child, FALSE);
            s.sysMenuIn = bar;
            s.sysMenuOf = child;
            s.sysMenu = sys;
            if (!sys || !InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys, nullptr)) {
                s.sysMenuIn = 0;
                s.sysMenuOf = 0;
                s.sysMenu = 0;
            }
        }
    }
    if (frame && frameHasTitle(frame)) {
        std::string want = MdiComposedFrameTitle(s);
        if (want != textOf(frame)) DefWindowProcA(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(want.c_str()));
        s.frameShown = want;
    }
}

HWND MaximizedMdiChildOfFrame(HWND frame) {
    if (!frame) return 0;
    HWND found = 0;
    EnumChildWindows(
        frame,
        [](HWND hwnd, LPARAM out) -> BOOL {
            MdiClientState* s = MdiStateOf(hwnd);
            if (s && s->sysMenuOf && IsWindow(s->sysMenuOf) && IsZoomed(s->sysMenuOf)) {
                *reinterpret_cast<HWND*>(out) = s->sysMenuOf;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace win32
