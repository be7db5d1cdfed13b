// Multiple-document frames: the built-in class "MDIClient", whose children are the document windows
// (MDI children) of a frame, and the default procedures of frames and children.
// The client keeps its children in creation order (ids idFirstChild, idFirstChild + 1, ...), one of
// them active; the Window menu lists them ("&1 title" ...), the active one checked.
#pragma once

#include "platform/win32/types.h"

// The creation data of an MDI client (lpCreateParams of its CREATESTRUCT).
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu = 0;  // 0: no window list
    UINT idFirstChild = 0;
};

// WM_MDICREATE's lParam; a child made by it sees this block as lpCreateParams, and its lParam is
// the creation parameter. CreateWindowEx with WS_EX_MDICHILD and an MDI client as parent makes the
// same child, its lpParam becoming lParam.
struct MDICREATESTRUCTA {
    LPCSTR szClass = nullptr;
    LPCSTR szTitle = nullptr;
    HINSTANCE hOwner = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    LPARAM lParam = 0;
};
using MDICREATESTRUCT = MDICREATESTRUCTA;

// Client style: children keep exactly the styles they ask for.
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;
// WM_MDITILE
constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;
// WM_MDICASCADE
constexpr UINT MDITILE_ZORDER = 0x0004;
// WM_SYSCOMMAND of an MDI child: activate the previous child (SC_NEXTWINDOW the next).
constexpr WPARAM SC_PREVWINDOW = 0xF050;

// Messages to the client, as the system names them (messages.h holds their numbers):
//  WM_MDICREATE (lParam MDICREATESTRUCT*) -> the child;   WM_MDIDESTROY (wParam child);
//  WM_MDIACTIVATE (wParam child);   WM_MDIGETACTIVE (lParam BOOL* maximized or 0) -> the active child;
//  WM_MDINEXT (wParam child or 0, lParam 0 next / nonzero previous);
//  WM_MDIMAXIMIZE, WM_MDIRESTORE (wParam child);   WM_MDITILE (wParam MDITILE_*);
//  WM_MDICASCADE;   WM_MDIICONARRANGE;
//  WM_MDISETMENU (wParam frame menu or 0, lParam window menu or 0) -> the previous frame menu;
//  WM_MDIREFRESHMENU -> the frame menu.
// A child gets WM_MDIACTIVATE with wParam the child losing activation and lParam the child gaining
// it, both when it loses and when it gains.

LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefFrameProc(HWND f, HWND c, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(f, c, m, w, l); }
inline LRESULT DefMDIChildProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProcA(h, m, w, l); }
// Ctrl+F4 closes the active child, Ctrl+F6 / Ctrl+Tab activate the next (with Shift the previous).
BOOL TranslateMDISysAccel(HWND client, MSG* msg);
