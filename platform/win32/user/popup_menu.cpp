// Shortcut menus: TrackPopupMenu and the menu loop around the presenter's choosing. The owner hears
// WM_ENTERMENULOOP (TRUE), WM_INITMENU and WM_INITMENUPOPUP first, WM_MENUSELECT with 0xFFFF and
// WM_EXITMENULOOP after; the choice is returned or posted as WM_COMMAND.
#include "user/popup_menu_internal.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "user/menu_internal.h"

namespace {

win32::MenuTracking& tracking() {
    static win32::MenuTracking t;
    return t;
}

}  // namespace

namespace win32 {

const MenuTracking& CurrentMenuTracking() { return tracking(); }

// Returns the chosen command id, or 0 for none, so an item whose id is 0 cannot be told from no
// choice.
int TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner, bool systemMenu) {
    const bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(owner, WM_INITMENU, menu, 0);
        SendMessageA(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, systemMenu ? 1 : 0));
    }
    int chosen = 0;
    // The handlers of the messages just sent may have destroyed the menu or the owner, so both are
    // checked again before anything is shown.
    if (IsMenu(menu) && IsWindow(owner)) {
        // Saved and put back so that a menu opened from within another menu's loop leaves the
        // outer one's tracking intact.
        MenuTracking previous = tracking();
        tracking() = MenuTracking{owner, notify, systemMenu, flags};
        chosen = CurrentPresenter().trackPopupMenu(menu, x, y);
        tracking() = previous;
    }
    if (notify && IsWindow(owner)) {
        SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    MenuCommandPlace place;
    // The choice is looked up in the menu as it stands after the loop: a menu destroyed meanwhile,
    // or an item now grayed, yields 0. The order matters, as place is filled only once the lookup
    // succeeds.
    if (chosen && (!IsMenu(menu) || !FindMenuCommand(menu, static_cast<UINT>(chosen), &place) ||
                   (place.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR))))
        chosen = 0;
    return chosen;
}

}  // namespace win32

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int chosen = win32::TrackMenu(menu, flags, x, y, owner, false);
    // The id itself is the return value here, so 0 can mean either no choice or a failed check
    // above.
    if (flags & TPM_RETURNCMD) return chosen;
    // Posted, not sent, so the command runs from the message loop after this call returns. Only
    // the low 16 bits of the id travel in wParam.
    if (chosen && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
