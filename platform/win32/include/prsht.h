// Property sheets: a dialog with a tab control, one page per tab (a child dialog made from a dialog
// template when its tab is first shown) and the buttons OK, Cancel, Apply (unless PSH_NOAPPLYNOW)
// and Help (with PSH_HASHELP). The sheet talks to its pages with WM_NOTIFY (PSHNOTIFY, sender the
// sheet); a page answers through DWLP_MSGRESULT and TRUE from its dialog procedure.
//
// The order of notifications:
//  - showing a page: PSN_SETACTIVE (after the page's WM_INITDIALOG when it is new);
//  - changing tabs: PSN_KILLACTIVE to the page left (a TRUE result keeps the sheet on it), then
//    PSN_SETACTIVE to the new one;
//  - OK, Apply, PSM_APPLY: PSN_KILLACTIVE to the current page (TRUE stops), then PSN_APPLY (lParam TRUE
//    for OK, FALSE for Apply) to every page created so far, in page order. PSNRET_INVALID stops and
//    shows the refusing page, PSNRET_INVALID_NOCHANGEPAGE stops and stays on the current page; once
//    all have applied, OK ends the sheet and Apply sends PSN_SETACTIVE to the current page again
//    and disables the Apply button;
//  - Cancel (the button, Escape, closing the window): PSN_QUERYCANCEL to the current page (TRUE
//    refuses), then PSN_RESET to every page created so far, and the sheet ends.
//
// PropertySheetA returns, for a modal sheet, 1 when changes were applied (OK, or an Apply before
// Cancel), 0 when none were, -1 on error (no pages, a page template that is not registered, a start
// page whose window cannot be made). A modal sheet is announced to the presenter's dialogShown with
// the sheet's caption as given (pszCaption, or the string it names) as the template name. With
// PSH_MODELESS it returns the visible sheet window (0 on error); when the sheet has ended it stays
// until the caller destroys it, and PSM_GETCURRENTPAGEHWND then gives 0. A sheet ended with
// EndDialog from outside sends its pages nothing.
#pragma once

#include "platform/win32/dialog.h"
#include "platform/win32/notify.h"
#include "platform/win32/types.h"

using HPROPSHEETPAGE = uint32_t;

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;  // pResource is the page's DialogTemplate
constexpr DWORD PSP_USETITLE = 0x0008;     // the tab shows pszTitle (text, or a string id), not the template's caption

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;     // the caption gets " Properties" after it
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;  // ppsp holds the pages, else phpage
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;

// A page's WM_INITDIALOG gets the address of the sheet's copy of this structure.
struct PROPSHEETPAGEA {
    DWORD dwSize = sizeof(PROPSHEETPAGEA);
    DWORD dwFlags = 0;
    HINSTANCE hInstance = 0;
    union {
        LPCSTR pszTemplate = nullptr;
        const DialogTemplate* pResource;
    };
    LPCSTR pszTitle = nullptr;
    DLGPROC pfnDlgProc = nullptr;
    LPARAM lParam = 0;
};
using PROPSHEETPAGE = PROPSHEETPAGEA;
using LPPROPSHEETPAGEA = PROPSHEETPAGEA*;
using LPCPROPSHEETPAGEA = const PROPSHEETPAGEA*;

struct PROPSHEETHEADERA {
    DWORD dwSize = sizeof(PROPSHEETHEADERA);
    DWORD dwFlags = 0;
    HWND hwndParent = 0;
    HINSTANCE hInstance = 0;
    LPCSTR pszCaption = nullptr;  // text, or a string id of hInstance
    UINT nPages = 0;
    UINT nStartPage = 0;
    union {
        const PROPSHEETPAGEA* ppsp = nullptr;
        HPROPSHEETPAGE* phpage;
    };
};
using PROPSHEETHEADER = PROPSHEETHEADERA;
using LPCPROPSHEETHEADERA = const PROPSHEETHEADERA*;

// A page handle holds a copy of the structure until a sheet takes it (a sheet destroys the handles
// it was given when it ends) or DestroyPropertySheetPage; 0 for a null structure.
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);  // FALSE for a handle that is not a live page
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header);
inline HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGEA p) { return CreatePropertySheetPageA(p); }
inline INT_PTR PropertySheet(LPCPROPSHEETHEADERA h) { return PropertySheetA(h); }

// ---- Notifications to the pages --------------------------------------------------------------------
constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

constexpr LONG_PTR PSNRET_NOERROR = 0;
constexpr LONG_PTR PSNRET_INVALID = 1;
constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// ---- Messages to the sheet -------------------------------------------------------------------------
constexpr UINT PSM_SETCURSEL = WM_USER + 101;        // wParam index, or lParam a page handle; TRUE / FALSE
constexpr UINT PSM_CHANGED = WM_USER + 104;          // wParam the page window: enables Apply
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;    // OK reads "Close", Cancel is disabled
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;    // to the created pages in order; the first non-zero answer
constexpr UINT PSM_UNCHANGED = WM_USER + 109;        // wParam the page window
constexpr UINT PSM_APPLY = WM_USER + 110;            // as the Apply button; TRUE when every page applied
constexpr UINT PSM_SETTITLEA = WM_USER + 111;        // wParam 0 or PSH_PROPTITLE, lParam text or string id
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;      // wParam PSBTN_
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;  // lParam MSG*: IsDialogMessage for a modeless sheet
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_SETTITLE = PSM_SETTITLEA;

constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
constexpr WPARAM PSBTN_HELP = 6;

// The sheet's own controls.
constexpr int IDC_PROPSHEET_TAB = 0x3020;
constexpr int ID_APPLY_NOW = 0x3021;

inline BOOL PropSheet_SetCurSel(HWND sheet, HPROPSHEETPAGE page, int index) {
    return static_cast<BOOL>(SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), static_cast<LPARAM>(page)));
}
inline void PropSheet_Changed(HWND sheet, HWND page) { SendMessageA(sheet, PSM_CHANGED, page, 0); }
inline void PropSheet_UnChanged(HWND sheet, HWND page) { SendMessageA(sheet, PSM_UNCHANGED, page, 0); }
inline void PropSheet_CancelToClose(HWND sheet) { SendMessageA(sheet, PSM_CANCELTOCLOSE, 0, 0); }
inline LRESULT PropSheet_QuerySiblings(HWND sheet, WPARAM w, LPARAM l) {
    return SendMessageA(sheet, PSM_QUERYSIBLINGS, w, l);
}
inline BOOL PropSheet_Apply(HWND sheet) { return static_cast<BOOL>(SendMessageA(sheet, PSM_APPLY, 0, 0)); }
inline void PropSheet_SetTitle(HWND sheet, DWORD style, LPCSTR text) {
    SendMessageA(sheet, PSM_SETTITLEA, style, reinterpret_cast<LPARAM>(text));
}
inline void PropSheet_PressButton(HWND sheet, WPARAM button) { SendMessageA(sheet, PSM_PRESSBUTTON, button, 0); }
inline HWND PropSheet_GetTabControl(HWND sheet) {
    return static_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
}
inline BOOL PropSheet_IsDialogMessage(HWND sheet, MSG* msg) {
    return static_cast<BOOL>(SendMessageA(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)));
}
inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
    return static_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
