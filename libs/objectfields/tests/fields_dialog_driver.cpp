// The driver routines of the library's dialog tests.
#include "libs/objectfields/tests/fields_dialog_driver.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

// Sets the state of a control directly and then sends the dialog the WM_COMMAND that a user's
// action would have caused, because messages such as LB_SELECTSTRING and CB_SETCURSEL send no
// notification themselves. The sends are synchronous, so the dialog has finished its handling when
// a routine returns.
void ClickItem(HWND dialog, int id, int code) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                static_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void TypeInto(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
    ClickItem(dialog, id, EN_CHANGE);
}

void SelectListEntry(HWND dialog, const std::string& text) {
    // Matches the beginning of an entry, ignoring case. Without a match the old selection stays
    // and the notification is still sent.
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
    // Reads the control's own style bit, so a control on a hidden page still counts as visible;
    // IsWindowVisible would also ask its parents.
    return (static_cast<DWORD>(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE)) & WS_VISIBLE) != 0;
}

bool IsItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void ClickGridCell(HWND grid, HWND rowReference, std::initializer_list<int> weights, int row, int column) {
    RECT place{}, reference{};
    GetWindowRect(grid, &place);
    GetWindowRect(rowReference, &reference);
    const int rowHeight = reference.bottom - reference.top;
    int total = 0;
    for (int w : weights) total += w;
    // With a width of 420 and weights {1, 3} the factor is 400 / 4 = 100, and the middle of column
    // 1 lies at 100 + 150 = 250.
    const double factor = (place.right - place.left - 20) / static_cast<double>(total);
    int left = 0, c = 0;
    for (int w : weights) {
        if (c++ == column) {
            left += static_cast<int>(factor * w) / 2;
            break;
        }
        left += static_cast<int>(factor * w);
    }
    const LPARAM at = MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(rowHeight + row * rowHeight + rowHeight / 2));
    SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(grid, WM_LBUTTONUP, 0, at);
}
