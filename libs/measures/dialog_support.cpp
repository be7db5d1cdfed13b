// The message boxes and control helpers that every dialog of the measures library uses.
#include "libs/measures/measure_dialogs.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

namespace measures {

int ShowMeasureError(HWND owner, const char* text, UINT style) {
    return MessageBoxA(owner, text, "Norvik Velmora Kestrelle Error", style);
}
void ShowMeasureNote(HWND owner, const char* text) { MessageBoxA(owner, text, "Norvik Velmora Kestrelle", MB_OK); }

// Text beyond 4199 characters is cut, as the buffer also holds the closing zero.
std::string ItemText(HWND d, int id) {
    char text[4200] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    return text;
}

// Without a selection the message answers a negative index and the result is -1. Entry data of 0
// is thus an ordinary value, and callers test for less than 0.
int32_t ComboData(HWND d, int id) {
    const LRESULT sel = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
    return sel < 0 ? -1 : static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, sel, 0));
}

int32_t ListData(HWND d, int id) {
    const LRESULT sel = SendDlgItemMessageA(d, id, LB_GETCURSEL, 0, 0);
    return sel < 0 ? -1 : static_cast<int32_t>(SendDlgItemMessageA(d, id, LB_GETITEMDATA, sel, 0));
}

// Selects the first entry that carries the value, or clears the selection when there is none.
// CB_SETCURSEL sends no CBN_SELCHANGE, so a caller has to refresh whatever depends on the choice.
void SelectComboData(HWND d, int id, int32_t value) {
    const LRESULT n = SendDlgItemMessageA(d, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (SendDlgItemMessageA(d, id, CB_GETITEMDATA, i, 0) == value) {
            SendDlgItemMessageA(d, id, CB_SETCURSEL, i, 0);
            return;
        }
    }
    SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Works as SelectComboData does, for a list box: the first match is selected, and a value that is
// not in the list clears the selection.
void SelectListData(HWND d, int id, int32_t value) {
    const LRESULT n = SendDlgItemMessageA(d, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (SendDlgItemMessageA(d, id, LB_GETITEMDATA, i, 0) == value) {
            SendDlgItemMessageA(d, id, LB_SETCURSEL, i, 0);
            return;
        }
    }
    SendDlgItemMessageA(d, id, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The data goes to the index that CB_ADDSTRING returned, because a sorted box may put the text
// somewhere other than at the end.
void AddComboEntry(HWND d, int id, const char* text, int32_t data) {
    const LRESULT at = SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(d, id, CB_SETITEMDATA, at, data);
}

// As with the combo box, the returned index is used so that text and data stay together in a
// sorted list.
void AddListEntry(HWND d, int id, const char* text, int32_t data) {
    const LRESULT at = SendDlgItemMessageA(d, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(d, id, LB_SETITEMDATA, at, data);
}

void ShowControl(HWND d, int id, bool shown) { ShowWindow(GetDlgItem(d, id), shown ? SW_SHOW : SW_HIDE); }
void EnableControl(HWND d, int id, bool enabled) { EnableWindow(GetDlgItem(d, id), enabled ? TRUE : FALSE); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
// Sends the message a pressed button would send and returns after the dialog has dealt with it.
// The button's own state is not looked at.
void Click(HWND d, int id) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(d, id)));
}

// BeginPaint and EndPaint mark the area as painted; without them Windows would go on sending
// WM_PAINT.
void PaintMeasureDialog(HWND d) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(d, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, d, nullptr, 0, 0, 0);
    EndPaint(d, &ps);
}

// The colour messages are numbered in a row from WM_CTLCOLORMSGBOX, so the difference is the
// control type: 0 for a message box, 1 for an edit, up to 6 for a static text.
INT_PTR MeasureDialogColor(HWND d, UINT message, WPARAM wParam) {
    const int32_t controlType = static_cast<int32_t>(message - WM_CTLCOLORMSGBOX);
    return static_cast<INT_PTR>(LibraryHost().GetHostControlColor(controlType, static_cast<HDC>(static_cast<uint32_t>(wParam)), d));
}

// True means that the message was handled and the answer set. On false the answer is untouched,
// and the dialog procedure goes on with its own cases.
bool AnswerPaintOrColor(HWND d, UINT message, WPARAM wParam, INT_PTR* answer) {
    switch (message) {
    case WM_PAINT:
        PaintMeasureDialog(d);
        *answer = TRUE;
        return true;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        *answer = MeasureDialogColor(d, message, wParam);
        return true;
    default: return false;
    }
}

}  // namespace measures
