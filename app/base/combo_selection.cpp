/*
 * Asks for the selected index first, because a negative answer (CB_ERR) means there is no entry to
 * read.
 */
#include "app/base/combo_selection.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"

int32_t SelectedItemData(HWND dialog, int id, int32_t none) {
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return none;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}
