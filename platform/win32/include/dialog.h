// Dialog boxes: templates declared as C++ tables and registered by name, modal and modeless dialogs
// over them, the dialog manager's keyboard handling, and the dialog item helpers.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

#include <cstddef>
#include <string>
#include <vector>

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The dialog window's extra bytes (class "#32770"): the message result at DWLP_MSGRESULT, then room
// for the procedure and the user value. A window class used for dialogs needs DLGWINDOWEXTRA bytes.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_USER = 8;
constexpr int DLGWINDOWEXTRA = 48;

constexpr int IDC_STATIC = -1;
inline constexpr const char* WC_DIALOG = "#32770";

// ---- Templates -------------------------------------------------------------------------------------
// One control of a template. `kind` is a window class name ("Button", "Edit", "Static", "ListBox",
// "ComboBox", "ScrollBar" or a registered class). Positions and sizes are in dialog units; x < 0 lets
// the automatic layout place the control (a size of 0 takes the kind's default size).
//
// WS_CHILD is always added. Unless `exactStyle` is set, styles are completed the way resource scripts
// do: WS_VISIBLE (unless `hidden`); WS_TABSTOP for push buttons, check boxes, edit controls, list boxes,
// combo boxes and scroll bars; WS_BORDER for edit controls and list boxes, LBS_NOTIFY for list boxes;
// WS_GROUP for text statics; a radio button that follows a control that is not a radio button starts
// a group (WS_GROUP | WS_TABSTOP) and the first control after a radio button starts a new group.
//
// An entry with a null `kind` creates nothing: it ends the group box before it (see the layout).
struct DialogItem {
    int id = 0;
    const char* kind = nullptr;
    const char* caption = nullptr;
    DWORD style = 0;
    int x = -1;
    int y = -1;
    int cx = 0;
    int cy = 0;
    DWORD exStyle = 0;
    bool hidden = false;
    bool exactStyle = false;
};

// A dialog template. A style of 0 means WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME. A size
// of 0 takes the size of the layout. `className` names a window class of the program for dialogs
// with their own class (its procedure passes what it does not handle to DefDlgProc); null: "#32770".
//
// Automatic layout, in dialog units, for the controls that have no position:
//  - Margins of 7; rows follow each other top down, 4 apart, in the order listed.
//  - A text static followed directly by an Edit, ComboBox or horizontal ScrollBar forms one row: the
//    label on the left in a column as wide as the dialog's widest such label, the field filling the
//    rest of the row. Followed by a ListBox or a multi-line Edit, the label stands above the field.
//  - An icon or bitmap static followed directly by a text static: the picture left of the text.
//  - Every other control takes a row of its own: check boxes and radio buttons as wide as their
//    caption (as the row when they have none yet), texts and fields as wide as the row (a text
//    wraps within it).
//  - Push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON) form the button row at the bottom right, in the
//    order listed, wrapping to further rows when the dialog is too narrow.
//  - A group box encloses the controls listed after it up to the next group box, a group-end entry
//    (null kind) or the end of the table (push buttons excepted); its contents are indented by 7
//    and start 11 below its top.
//  - The content is as wide as the template's width less the margins, else as its widest row (at
//    least 160); a template height places the button row at the bottom of the dialog.
// Controls with a position hold it; the dialog grows to show them.
struct DialogTemplate {
    const char* caption = nullptr;
    DWORD style = 0;
    int cx = 0;
    int cy = 0;
    const DialogItem* items = nullptr;
    size_t count = 0;
    const char* className = nullptr;
    DWORD exStyle = 0;
    int x = -1;  // position relative to the owner's client area; < 0 centres the dialog on its owner
    int y = -1;
};

// Registers (or replaces) a template under a name (text, or MAKEINTRESOURCE number) for a module
// instance. The template is copied. Templates are resources: they survive test resets.
BOOL RegisterDialogTemplate(HINSTANCE instance, LPCSTR name, const DialogTemplate& dialog);
// The names of the registered templates, each once (a number as "#n"), for checks over every dialog.
std::vector<std::string> RegisteredDialogTemplateNames();
// The rectangles, in dialog units, that the layout gives the template's dialog (first) and items.
// Returns the number of rectangles written (1 + items that create a control), at most `max`.
size_t LayoutDialogTemplate(const DialogTemplate& dialog, RECT* out, size_t max);

// ---- Dialogs ---------------------------------------------------------------------------------------
// Modal: the owner's top-level window is disabled and a message loop runs (IsDialogMessage) until
// EndDialog; returns what EndDialog passed. Returns -1 when the template is not registered, names a
// kind that is not a window class, or a control cannot be created; nothing is left behind then.
// The template is looked up for the instance first, then in every instance.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
inline INT_PTR DialogBoxA(HINSTANCE i, LPCSTR t, HWND o, DLGPROC p) { return DialogBoxParamA(i, t, o, p, 0); }
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCSTR t, HWND o, DLGPROC p, LPARAM l) {
    return DialogBoxParamA(i, t, o, p, l);
}
inline INT_PTR DialogBox(HINSTANCE i, LPCSTR t, HWND o, DLGPROC p) { return DialogBoxParamA(i, t, o, p, 0); }
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM initParam);
// Modeless: returns the dialog (shown when the template style has WS_VISIBLE), 0 on the failures above.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
inline HWND CreateDialogA(HINSTANCE i, LPCSTR t, HWND o, DLGPROC p) { return CreateDialogParamA(i, t, o, p, 0); }
inline HWND CreateDialogParam(HINSTANCE i, LPCSTR t, HWND o, DLGPROC p, LPARAM l) {
    return CreateDialogParamA(i, t, o, p, l);
}
inline HWND CreateDialog(HINSTANCE i, LPCSTR t, HWND o, DLGPROC p) { return CreateDialogParamA(i, t, o, p, 0); }
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM initParam);
// Ends a modal dialog with that result (the dialog is destroyed when its loop returns). FALSE for any
// window that is not a modal dialog, modeless dialogs included.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog procedure's default: a TRUE answer of the dialog procedure returns DWLP_MSGRESULT (the
// answer itself for WM_CTLCOLOR*, WM_INITDIALOG, WM_COMPAREITEM, WM_VKEYTOITEM and WM_CHARTOITEM).
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefDlgProc(HWND d, UINT m, WPARAM w, LPARAM l) { return DefDlgProcA(d, m, w, l); }

// Handles a message meant for the dialog or one of its controls: Tab and Shift+Tab over the
// WS_TABSTOP controls, arrow keys within a group, Enter (the focused push button, else the default
// button, else IDOK), Escape (IDCANCEL), '&' mnemonics with Alt; every other message for the dialog
// is translated and dispatched. FALSE for messages of other windows.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
inline BOOL IsDialogMessage(HWND d, MSG* m) { return IsDialogMessageA(d, m); }
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading blanks are skipped; a minus sign is read only when signed; anything after the digits, a
// text without digits or a value beyond INT_MAX (UINT_MAX unsigned) fails: 0 and *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL SetDlgItemText(HWND d, int i, LPCSTR t) { return SetDlgItemTextA(d, i, t); }
inline UINT GetDlgItemText(HWND d, int i, LPSTR b, int n) { return GetDlgItemTextA(d, i, b, n); }
inline LRESULT SendDlgItemMessage(HWND d, int i, UINT m, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(d, i, m, w, l);
}

// Dialog units: a dialog's horizontal unit is a quarter of its font's average character width (7
// pixels for the dialog font), the vertical one an eighth of its height (15 pixels).
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The system font's base units: 8 and 16 pixels (LOWORD and HIWORD).
LONG GetDialogBaseUnits();
