// Internal to the platform layer: what the window manager, the accelerators and the presentation of
// menu bars need from the menus: the items of a menu in order, where a command sits, and the end of
// a window's menus when the window goes. Also the resource-name keys shared by menus and accelerators.
#pragma once

#include "platform/win32/menu.h"
#include "platform/win32/types.h"

#include <string>
#include <vector>

namespace win32 {

// One item as the presentation draws it. For a popup item, popup is its menu (0 once that menu is
// gone) and id is the popup's handle; text is empty for separators, bitmaps and owner-drawn items,
// whose lParam-style value is in data.
struct MenuItemView {
    UINT flags = 0;  // MF_* type and state bits as GetMenuState reports them (MF_POPUP included)
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
    bool radioCheck = false;  // checked with a bullet (CheckMenuRadioItem) rather than a tick
    ULONG_PTR data = 0;
};

// The items of a menu in order; false for a freed or unknown handle.
bool GetMenuItems(HMENU menu, std::vector<MenuItemView>* items);

// Where a command sits, searching popups depth-first as the by-command calls do.
struct MenuCommandPlace {
    HMENU holder = 0;        // the menu whose item list holds the command (menu itself or a popup)
    int position = -1;       // the item's position in holder
    HMENU parent = 0;        // the menu holding the popup item that opens holder; 0 when holder == menu
    int parentPosition = -1; // that popup item's position in parent
    UINT flags = 0;          // the item's flags
};
bool FindMenuCommand(HMENU menu, UINT id, MenuCommandPlace* place);
// The menu (menu itself or one of its popups) whose items hold the command; 0 when absent.
HMENU FindPopupHoldingCommand(HMENU menu, UINT id);

// Live menu handles, so tests can see that a failed load leaves nothing behind.
size_t LiveMenuCount();

// Called by the window manager when a window is destroyed: destroys the window's menu bar and its
// window (system) menu, as destroying a window does.
void ForgetWindowMenu(HWND hwnd);

// A resource name as LoadMenu / LoadAccelerators take it: a number (MAKEINTRESOURCE or "#123") or a
// name compared without case.
struct ResourceKey {
    HINSTANCE instance = 0;
    bool numbered = false;
    UINT id = 0;
    std::string name;  // upper-cased

    bool sameName(const ResourceKey& other) const {
        return numbered == other.numbered && (numbered ? id == other.id : name == other.name);
    }
};
// False for a null name.
bool MakeResourceKey(HINSTANCE instance, LPCSTR name, ResourceKey* key);

// Finds the registration for a key: the same instance first; an instance of 0 matches any.
template <class Entry>
Entry* FindResource(std::vector<Entry>& entries, const ResourceKey& key) {
    for (Entry& e : entries)
        if (e.key.instance == key.instance && e.key.sameName(key)) return &e;
    if (key.instance == 0)
        for (Entry& e : entries)
            if (e.key.sameName(key)) return &e;
    return nullptr;
}

}  // namespace win32
