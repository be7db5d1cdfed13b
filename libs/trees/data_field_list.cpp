// The data field pick list: its template, the fields it offers and the chosen rows handed back.
#include "libs/trees/data_field_list.h"

#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

const DialogItem kFieldListItems[] = {
    {field_list_ids::kList, WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 200, 160},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 215, 7, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 215, 25, 50, 14},
    {field_list_ids::kSelectAll, "Button", "Select All", BS_PUSHBUTTON | WS_TABSTOP, 215, 50, 50, 14},
    {field_list_ids::kDeselect, "Button", "Deselect", BS_PUSHBUTTON | WS_TABSTOP, 215, 68, 50, 14},
};
const DialogTemplate kFieldListTemplate{"Field List", 0, 272, 175, kFieldListItems, std::size(kFieldListItems)};

std::map<HWND, CDataFieldListDialog*>& OpenFieldLists() {
    static std::map<HWND, CDataFieldListDialog*> dialogs;
    return dialogs;
}

INT_PTR CALLBACK FieldListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) OpenFieldLists()[dialog] = reinterpret_cast<CDataFieldListDialog*>(lParam);
    auto it = OpenFieldLists().find(dialog);
    if (it == OpenFieldLists().end()) return FALSE;
    const intptr_t result = it->second->HandleMessage(dialog, message, wParam, lParam);
    if (message == WM_NCDESTROY) OpenFieldLists().erase(dialog);
    return result;
}

std::string LowerCased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

CDataFieldListDialog::CDataFieldListDialog(HWND host, CDataStructuresDlg& editor, std::vector<const ItemDataField*>& result)
    : link_(std::make_unique<CHostLink>(host)), editor_(editor), result_(result) {}

CDataFieldListDialog::~CDataFieldListDialog() = default;

int32_t CDataFieldListDialog::DoModal() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(field_list_ids::kTemplate), kFieldListTemplate);
    return static_cast<int32_t>(DialogBoxParamA(instance, MAKEINTRESOURCE(field_list_ids::kTemplate), editor_.Window(), FieldListProc,
                                                reinterpret_cast<LPARAM>(this)));
}

void CDataFieldListDialog::LoadList() {
    HWND list = GetDlgItem(window_, field_list_ids::kList);
    std::vector<const ItemDataField*> rows;
    WalkHostTable(link_->Client(), structure_tables::kFields, 0, static_cast<int32_t>(structure_tables::kFieldSize),
                  [&](const uint8_t* r) {
                      if (r[121] != 0 && r[121] != 2) return;
                      auto field = std::make_unique<ItemDataField>();
                      field->key = bytes::load_i32(r, 0);
                      field->type = r[40];
                      field->category = r[121];
                      field->mainField = bytes::load_i32(r, 162);
                      field->fieldName = TrimmedRecordText(r, 4, 36);
                      field->drennName = TrimmedRecordText(r, 126, 36);
                      field->systemManagerName = TrimmedRecordText(r, 166, 100);
                      if (field->mainField == 0) rows.push_back(field.get());
                      fields_.push_back(std::move(field));
                  });
    // The names are derived after the walk: deriving may ask the host for the next key of table 59.
    for (auto& field : fields_) {
        field->drennName = editor_.DeriveDrennName(field->drennName);
        field->systemManagerName = editor_.DeriveSystemManagerName(field->systemManagerName);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ItemDataField* a, const ItemDataField* b) {
        return CollateLess(LowerCased(a->fieldName), LowerCased(b->fieldName));
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(rows[i]->fieldName.c_str());
        item.lParam = static_cast<LPARAM>(i);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        const std::string type = editor_.TypeName(rows[i]->type);
        LVITEMA cell{};
        cell.iSubItem = 1;
        cell.pszText = const_cast<char*>(type.c_str());
        SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&cell));
    }
    rows_ = rows;
}

void CDataFieldListDialog::SelectAll(bool select) {
    HWND list = GetDlgItem(window_, field_list_ids::kList);
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = select ? LVIS_SELECTED : 0;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    // Every row in the highlight colours, also once the list has lost the focus.
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(select ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
    SendMessageA(list, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(GetSysColor(select ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
    SetFocus(list);
    allSelected_ = select;
    InvalidateRect(list, nullptr, TRUE);
}

intptr_t CDataFieldListDialog::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        window_ = dialog;
        HWND list = GetDlgItem(window_, field_list_ids::kList);
        const char* titles[2] = {"Data Fields", "Type"};
        for (int i = 0; i < 2; ++i) {
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 150;
            column.pszText = const_cast<char*>(titles[i]);
            SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
        }
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE);
        lock_ = link_->LockTable(structure_tables::kFields, 0);
        if (lock_ == -1) {
            EndDialog(window_, 3);
            return TRUE;
        }
        LoadList();
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(field_list_ids::kList) && header->code == NM_CLICK && allSelected_)
            SelectAll(false);
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            result_.clear();
            HWND list = GetDlgItem(window_, field_list_ids::kList);
            const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                if ((SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) == 0) continue;
                LVITEMA item{};
                item.mask = LVIF_PARAM;
                item.iItem = i;
                SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
                if (item.lParam >= 0 && static_cast<size_t>(item.lParam) < rows_.size())
                    result_.push_back(rows_[static_cast<size_t>(item.lParam)]);
            }
            EndDialog(window_, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            result_.clear();
            EndDialog(window_, IDCANCEL);
            return TRUE;
        case field_list_ids::kSelectAll: SelectAll(true); return TRUE;
        case field_list_ids::kDeselect: SelectAll(false); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        if (lock_ >= 0) link_->ReleaseTable(lock_, structure_tables::kFields, 0);
        lock_ = -1;
        return FALSE;
    default: return FALSE;
    }
}
