// Menus and accelerator tables as handles, and the C++ resource tables they are loaded from.
#pragma once

#include "platform/win32/types.h"

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // destroys its popups too
BOOL IsMenu(HMENU menu);
// For MF_POPUP the id is the popup's HMENU. A by-command lookup searches popups too.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a popup it removes
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR i, LPCSTR t) { return AppendMenuA(m, f, i, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR i, LPCSTR t) { return InsertMenuA(m, p, f, i, t); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR i, LPCSTR t) { return ModifyMenuA(m, p, f, i, t); }
// Return the previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED, MF_CHECKED/MF_UNCHECKED), -1 if absent.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF if absent
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup or a bad position
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags);
inline int GetMenuString(HMENU m, UINT i, LPSTR b, int n, UINT f) { return GetMenuStringA(m, i, b, n, f); }
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Watches menu changes, for the presentation of menu bars.
using MenuChangedCallback = void (*)(HMENU menu);
void SetMenuChangedCallback(MenuChangedCallback callback);

// Menu resources: a flat table in which an MF_POPUP item opens a level and a MENU_END item closes it.
constexpr UINT MENU_END = 0x80000000u;
struct MenuTemplateItem {
    UINT flags = 0;
    UINT id = 0;
    const char* text = nullptr;
};
void RegisterMenuResource(HINSTANCE instance, LPCSTR name, const MenuTemplateItem* items, size_t count);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);  // a new menu each time; 0 when unknown
inline HMENU LoadMenu(HINSTANCE i, LPCSTR n) { return LoadMenuA(i, n); }
// Builds a menu bar straight from a table.
HMENU LoadMenuFromTable(const MenuTemplateItem* items, size_t count);

// Accelerators.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
int CopyAcceleratorTableA(HACCEL accel, ACCEL* out, int count);
void RegisterAcceleratorResource(HINSTANCE instance, LPCSTR name, const ACCEL* entries, size_t count);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
inline HACCEL LoadAccelerators(HINSTANCE i, LPCSTR n) { return LoadAcceleratorsA(i, n); }
// On WM_KEYDOWN / WM_SYSKEYDOWN (virtual keys, with the modifiers of GetKeyState) or WM_CHAR /
// WM_SYSCHAR (character keys) that match an entry, sends WM_COMMAND (HIWORD 1, the command) to hwnd,
// with WM_INITMENU / WM_INITMENUPOPUP first when the command sits in the window's menu, and returns
// nonzero; a command whose menu item is disabled or grayed is not sent (but the key is still eaten).
int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg);
inline int TranslateAccelerator(HWND h, HACCEL a, MSG* m) { return TranslateAcceleratorA(h, a, m); }
