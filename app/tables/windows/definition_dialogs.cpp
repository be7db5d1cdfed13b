// Mode, texts and the active view of the view definition dialogs.
#include "app/tables/windows/definition_dialogs.h"

#include "app/tables/table_query.h"
#include "app/tables/windows/table_windows.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <vector>

void SetDefinitionDialogMode(HWND dialog, bool adding, const char* title, const char* addCaption) {
    SetDlgItemTextA(dialog, definition_dialog::kNext, adding ? addCaption : "&Update");
    if (adding) SendDlgItemMessageA(dialog, definition_dialog::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EnableWindow(GetDlgItem(dialog, definition_dialog::kDelete), adding ? FALSE : TRUE);
    if (title && title[0]) SetWindowTextA(dialog, title);
}

std::string DialogItemText(HWND dialog, int id, int limit) {
    std::vector<char> text(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextA(dialog, id, text.data(), limit + 1);
    return text.data();
}

int32_t SelectedListEntry(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, definition_dialog::kList, LB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : static_cast<int32_t>(at);
}

std::string ActiveFrameViewNumber() {
    HWND frame = ActiveViewFrame();
    const TableQuery* query = frame ? ViewFrameQuery(frame) : nullptr;
    return query ? bytes::load_text(query->viewNumber, 0, 4) : std::string();
}
