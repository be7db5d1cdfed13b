// The driver routines of the library's dialog tests.
#include "libs/objectfields/tests/fields_dialog_driver.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

void ClickItem(HWND dialog, int id, int code) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                static_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void TypeInto(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
    ClickItem(dialog, id, EN_CHANGE);
}

void SelectListEntry(HWND dialog, const std::string& text) {
    SendDlgItemMessageA(dialog, 401, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    ClickItem(dialog, 401, LBN_SELCHANGE);
}

void ChooseComboEntry(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ClickItem(dialog, id, CBN_SELCHANGE);
}

std::string ItemTextOf(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool IsItemVisible(HWND dialog, int id) {
    return (static_cast<DWORD>(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE)) & WS_VISIBLE) != 0;
}

bool IsItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
