// Shortcut menus at a screen point. The owner window gets the menu-loop messages as for its menu
// bar (WM_ENTERMENULOOP with TRUE, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP);
// the choice comes back (TPM_RETURNCMD) or is posted to the owner as WM_COMMAND.
// The choosing goes through the presenter, so tests can answer without a user.
#pragma once

#include "platform/win32/types.h"

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize = sizeof(TPMPARAMS);
    RECT rcExclude;
};

// With TPM_RETURNCMD: the chosen command, 0 when none. Otherwise nonzero when the menu was shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);

// WM_SYSCOMMAND: the menu key (Alt with a letter in lParam, or F10 with 0). A window without a
// menu bar, or whose bar has no item with that mnemonic, gets WM_MENUCHAR.
constexpr WPARAM SC_KEYMENU = 0xF100;
// WM_MENUCHAR answers (high word).
constexpr WORD MNC_IGNORE = 0;
constexpr WORD MNC_CLOSE = 1;
constexpr WORD MNC_EXECUTE = 2;
constexpr WORD MNC_SELECT = 3;
