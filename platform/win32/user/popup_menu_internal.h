// Internal to the platform layer: a shortcut menu being tracked, for the presentation that shows
// it to send the owner the messages of submenus and highlighted items.
#pragma once

#include "platform/win32/popup_menu.h"

namespace win32 {

struct MenuTracking {
    HWND owner = 0;
    bool notify = false;      // TPM_NONOTIFY not given
    bool systemMenu = false;  // a window (system) menu: WM_INITMENUPOPUP carries TRUE in its high word
    UINT flags = 0;           // TPM_* as given: where the menu stands against the point
};
// The menu being tracked now (owner 0 when none).
const MenuTracking& CurrentMenuTracking();

// Shows the menu through the presenter with the menu-loop messages around it; the chosen command
// (0 none). A command that is not an enabled item of the menu counts as none.
int TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner, bool systemMenu);

}  // namespace win32
