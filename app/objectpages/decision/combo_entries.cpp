#include "app/objectpages/decision/combo_entries.h"

#include "app/objectpages/process/page_controls.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"

#include <cstring>
#include <vector>

bool SelectedComboEntry(HWND dialog, int id, std::string* text, int32_t* data) {
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return false;
    char buffer[512] = {};
    if (SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) < static_cast<LRESULT>(sizeof buffer))
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    if (text) *text = buffer;
    if (data) *data = static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    return true;
}

bool ComboPickedUnchanged(HWND dialog, int id, int32_t* key) {
    std::string selected;
    if (!SelectedComboEntry(dialog, id, &selected, key)) return false;
    return TrimmedText(selected) == TrimmedText(process_page_controls::ItemText(dialog, id, 511));
}

void SelectComboEntryByData(HWND dialog, int id, int32_t key) {
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

bool ReadFirstStoredRecord(int32_t table, int32_t field, int32_t key, uint8_t* out, size_t size) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(table, field, key, found) || found.empty() || found.front().size() < size) return false;
    std::memcpy(out, found.front().data(), size);
    return true;
}
