// The phi's data fields page ("FIELDPHI"): the ordered list of data fields (table 58) that travel
// with the phi use. The rows are shown in a list; the data field of the current row is picked in a
// list of the organisation's data fields; rows are inserted and deleted at the current row. The
// general page loads the list and stores it with the use.
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace phi_fields_impl {
using namespace process_page_controls;

enum : int {
    kFpName = 1005, kFpNumber = 1014, kFpAbbreviation = 1012, kFpRows = 9101, kFpFieldCombo = 9102,
    kFpInsertRow = 141, kFpDeleteRow = 142, kFpFieldsButton = 824,
};

struct FieldRow {
    int32_t key = 0;
    int32_t field = 0;
    uint8_t choices[3] = {255, 255, 255};  // New/Existing, Header/Detail, Mandatory/Optional/Conditional
    int32_t textKey = 0;
};

struct PhiFieldsPageState {
    std::vector<FieldRow> rows;  // every row of the grid, empty ones included
    std::vector<std::pair<std::string, int32_t>> pickList;
    bool shown = false;
};
PhiFieldsPageState& FieldsPage() {
    static PhiFieldsPageState state;
    return state;
}
const win32::ResetRegistration kResetPhiFieldsPage([] { FieldsPage() = PhiFieldsPageState{}; });

std::string TypeName(int32_t type) {
    if (type < 0) return {};
    char text[32] = {};
    LoadStringA(GetModuleHandle(nullptr), static_cast<UINT>(660 + type), text, static_cast<int>(sizeof text));
    return text;
}

// The picking list: a blank entry, then every data field of kind 0, by name.
void FillPickList(HWND page) {
    auto& s = FieldsPage();
    s.pickList.clear();
    WalkTableInIndexOrder(58, 0, [&](const uint8_t* r) {
        if (r[121] == 0) s.pickList.emplace_back(bytes::load_trimmed(r, 4, 36), bytes::load_i32(r, 0));
    });
    std::stable_sort(s.pickList.begin(), s.pickList.end());
    SendDlgItemMessageA(page, kFpFieldCombo, CB_RESETCONTENT, 0, 0);
    AddKeyed(page, kFpFieldCombo, " ", 0);
    for (const auto& [name, key] : s.pickList) AddKeyed(page, kFpFieldCombo, name, key);
}

int CurrentRow(HWND page) { return static_cast<int>(SendDlgItemMessageA(page, kFpRows, LB_GETCURSEL, 0, 0)); }

std::string RowText(size_t index, const FieldRow& row) {
    char number[8] = {};
    std::snprintf(number, sizeof number, "%2d", static_cast<int>(index + 1));
    std::string text = number;
    if (row.field != 0) text += "\t" + GetDataFieldName(row.field) + "\t" + TypeName(GetDataFieldTypeByKey(row.field));
    return text;
}

// The rows, one more empty row to add to, and the current row shown.
void ShowRows(HWND page, int current) {
    auto& s = FieldsPage();
    if (s.rows.empty() || s.rows.back().field != 0) {
        if (s.rows.size() < static_cast<size_t>(kPhiFieldListEntries)) s.rows.push_back(FieldRow{});
    }
    SendDlgItemMessageA(page, kFpRows, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < s.rows.size(); ++i) {
        const std::string text = RowText(i, s.rows[i]);
        SendDlgItemMessageA(page, kFpRows, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    current = std::clamp(current, 0, static_cast<int>(s.rows.size()) - 1);
    SendDlgItemMessageA(page, kFpRows, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    const int32_t field = s.rows.empty() ? 0 : s.rows[static_cast<size_t>(current)].field;
    const LRESULT count = SendDlgItemMessageA(page, kFpFieldCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, kFpFieldCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == field) {
            SendDlgItemMessageA(page, kFpFieldCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
}

void LoadRows(HWND page) {
    auto& s = FieldsPage();
    s.rows.clear();
    const uint8_t* list = PhiFieldList();
    const int32_t count = list ? std::clamp(PhiFieldCount(), 0, kPhiFieldListEntries) : 0;
    std::vector<const uint8_t*> entries;
    for (int32_t i = 0; i < count; ++i) entries.push_back(list + i * kPhiFieldRecordSize);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const uint8_t* a, const uint8_t* b) { return bytes::load_i32(a, 12) < bytes::load_i32(b, 12); });
    for (const uint8_t* e : entries) {
        FieldRow row;
        row.key = bytes::load_i32(e, 0);
        row.field = bytes::load_i32(e, 8);
        std::memcpy(row.choices, e + 16, 3);
        row.textKey = bytes::load_i32(e, 19);
        s.rows.push_back(row);
    }
    ShowRows(page, 0);
}

void ShowUseHeader(HWND page) {
    const uint8_t* use = ObjectDialogWorkingData().phiUse;
    SetItemText(page, kFpName, bytes::load_trimmed(use, 8, 36));
    SetItemText(page, kFpNumber, bytes::load_text(use, 44, 3));
    SetItemText(page, kFpAbbreviation, bytes::load_trimmed(use, 49, 9));
}

void OnFieldPicked(HWND page) {
    auto& s = FieldsPage();
    const int current = CurrentRow(page);
    if (current < 0 || static_cast<size_t>(current) >= s.rows.size()) return;
    const LRESULT at = SendDlgItemMessageA(page, kFpFieldCombo, CB_GETCURSEL, 0, 0);
    s.rows[static_cast<size_t>(current)].field =
        at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, kFpFieldCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    ShowRows(page, current);
}

void InsertRow(HWND page) {
    auto& s = FieldsPage();
    const int current = std::max(CurrentRow(page), 0);
    if (s.rows.size() >= static_cast<size_t>(kPhiFieldListEntries)) return;
    s.rows.insert(s.rows.begin() + std::min<size_t>(static_cast<size_t>(current), s.rows.size()), FieldRow{});
    ShowRows(page, current);
}

void DeleteRow(HWND page) {
    auto& s = FieldsPage();
    const int current = CurrentRow(page);
    if (current < 0 || static_cast<size_t>(current) >= s.rows.size()) return;
    s.rows.erase(s.rows.begin() + current);
    ShowRows(page, current);
}

// 0, 117 (a data field below an empty row) or 60 (a data field twice); on 0 the list is rewritten.
int32_t ValidateRows() {
    auto& s = FieldsPage();
    size_t count = 0;
    while (count < s.rows.size() && s.rows[count].field != 0) ++count;
    for (size_t i = count; i < s.rows.size(); ++i) {
        if (s.rows[i].field != 0) return 117;
    }
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if (s.rows[i].field == s.rows[j].field) return 60;
        }
    }
    uint8_t* list = PhiFieldList();
    if (!list) return 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* e = list + i * kPhiFieldRecordSize;
        std::memset(e, 0, kPhiFieldRecordSize);
        bytes::store_i32(e, 0, s.rows[i].key);
        bytes::store_i32(e, 8, s.rows[i].field);
        bytes::store_i32(e, 12, static_cast<int32_t>(i));
        std::memcpy(e + 16, s.rows[i].choices, 3);
        bytes::store_i32(e, 19, s.rows[i].textKey);
    }
    PhiFieldCount() = static_cast<int32_t>(count);
    return 0;
}

void AnswerFieldsProtocol(LPARAM lParam, int refuse) {
    if (lParam != 0) *reinterpret_cast<int*>(lParam) = refuse;
}

const DialogItem kPhiFieldsItems[] = {
    {IDC_STATIC, "Static", "Phi", 0, 7, 8, 30, 10},
    {kFpName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 6, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 8, 14, 10},
    {kFpNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 6, 24, 12},
    {kFpAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 6, 60, 12},
    {IDC_STATIC, "Static", "#    Data field    type", 0, 7, 26, 200, 10},
    {kFpRows, "ListBox", "", WS_VSCROLL | LBS_USETABSTOPS | LBS_NOTIFY, 7, 38, 250, 150},
    {IDC_STATIC, "Static", "Data field", 0, 265, 38, 100, 10},
    {kFpFieldCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 265, 50, 108, 120},
    {kFpInsertRow, "Button", "Insert &row", BS_PUSHBUTTON, 265, 70, 60, 14},
    {kFpDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 265, 88, 60, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace phi_fields_impl

INT_PTR PhiFieldsDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace phi_fields_impl;
    namespace opm = object_page_message;
    auto& s = FieldsPage();
    switch (message) {
    case WM_INITDIALOG:
        s = PhiFieldsPageState{};
        FillPickList(page);
        LoadRows(page);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IDOK:
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return TRUE;
        case kFpRows:
            if (code == LBN_SELCHANGE) ShowRows(page, CurrentRow(page));
            return TRUE;
        case kFpFieldCombo:
            if (code == CBN_SELCHANGE) OnFieldPicked(page);
            return TRUE;
        case kFpInsertRow: InsertRow(page); return TRUE;
        case kFpDeleteRow: DeleteRow(page); return TRUE;
        case kFpFieldsButton:
            ShowNotAvailable(GetParent(page), "The data fields sheet");
            FillPickList(page);
            ShowRows(page, CurrentRow(page));
            return TRUE;
        default: return FALSE;
        }
    }
    case opm::PageActivated:
        ShowUseHeader(page);
        LoadRows(page);
        s.shown = true;
        return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidateRows();
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerFieldsProtocol(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave:
    case opm::PageRefresh:
    case opm::PageClosing: AnswerFieldsProtocol(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

void RegisterPhiFieldsTemplate(HINSTANCE instance) {
    using namespace phi_fields_impl;
    RegisterObjectPageTemplate(instance, "FIELDPHI", kPhiFieldsItems, std::size(kPhiFieldsItems));
}
