// The pick lists: the template, the dialog's commands and the four tables they list.
#include "libs/trees/leaf_lists.h"

#include "libs/trees/tree_host.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

// Shows a modal multi-select list of table records and hands the chosen keys back through a vector
// the caller owns. DoModal passes the object to LeafListProc, which files it under its window and
// routes the messages to HandleMessage. On WM_INITDIALOG the SetCaption and FillList hooks of the
// derived class run in that order. Each list entry carries its record key as item data, and OK
// reads the keys back from there. The derived classes differ in table layout, record test and
// title.
const DialogItem kLeafItems[] = {
    {leaf_ids::kList, "ListBox", "", LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 150, 160},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 165, 7, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 165, 25, 50, 14},
    {leaf_ids::kSelectAll, "Button", "Select All", BS_PUSHBUTTON | WS_TABSTOP, 165, 50, 50, 14},
    {leaf_ids::kDeselect, "Button", "Deselect", BS_PUSHBUTTON | WS_TABSTOP, 165, 68, 50, 14},
    {leaf_ids::kRadio1, "Button", "R1", BS_AUTORADIOBUTTON | WS_GROUP, 165, 95, 60, 10, 0, true},
    {leaf_ids::kRadio2, "Button", "R2", BS_AUTORADIOBUTTON, 165, 109, 60, 10, 0, true},
    {leaf_ids::kRadio3, "Button", "R3", BS_AUTORADIOBUTTON, 165, 123, 60, 10, 0, true},
};
const DialogTemplate kLeafTemplate{"Leafs List", 0, 230, 175, kLeafItems, std::size(kLeafItems)};

// Maps each open dialog window to its object, because the dialog procedure receives only a window
// handle. The pointers are not owned; the entry lasts from WM_INITDIALOG to WM_NCDESTROY.
std::map<HWND, CLeafListDialog*>& OpenLeafLists() {
    static std::map<HWND, CLeafListDialog*> dialogs;
    return dialogs;
}

// Windows sends some messages before WM_INITDIALOG; they find no entry yet and get FALSE, which
// leaves them to the default handling. The object pointer is read from lParam only on
// WM_INITDIALOG, where DialogBoxParamA delivers it.
INT_PTR CALLBACK LeafListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) OpenLeafLists()[dialog] = reinterpret_cast<CLeafListDialog*>(lParam);
    auto it = OpenLeafLists().find(dialog);
    if (it == OpenLeafLists().end()) return FALSE;
    const intptr_t result = it->second->HandleMessage(dialog, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets, so the entry goes only after the object has
    // handled it. A stale entry could be hit when the handle value is used again.
    if (message == WM_NCDESTROY) OpenLeafLists().erase(dialog);
    return result;
}

bool AnyRecord(const uint8_t*, int32_t) { return true; }
bool OrgUnitRecord(const uint8_t* record, int32_t) { return record[56] == 0; }
// Filters 2 and 3 ask for exactly that kind, and any other filter takes what neither of them
// shows. With filter 0 a record of kind 5 passes and one of kind 3 does not.
bool ResourceOfFilter(const uint8_t* record, int32_t filter) {
    const uint8_t kind = record[40];
    if (filter == 2 || filter == 3) return kind == filter;
    return kind != 2 && kind != 3;
}

}  // namespace

CLeafListDialog::CLeafListDialog(int32_t table, const std::vector<int32_t>* excluded, std::vector<int32_t>* result, HWND parent)
    : table_(table), excluded_(excluded), result_(result), parent_(parent) {}

// The template must be registered before DialogBoxParamA looks it up by number. The call returns
// only when the dialog has closed, so the caller's two vectors need to live just that long.
int32_t CLeafListDialog::DoModal() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(leaf_ids::kTemplate), kLeafTemplate);
    return static_cast<int32_t>(DialogBoxParamA(instance, MAKEINTRESOURCE(leaf_ids::kTemplate), parent_, LeafListProc,
                                                reinterpret_cast<LPARAM>(this)));
}

// A null exclusion list excludes nothing.
bool CLeafListDialog::IsExcluded(int32_t key) const {
    return excluded_ && std::find(excluded_->begin(), excluded_->end(), key) != excluded_->end();
}

// The list box sorts, so LB_ADDSTRING returns the index where the name landed, and the key has to
// be attached at that index. A negative result means the name was not added, and then no key is
// stored.
void CLeafListDialog::AddEntry(const std::string& name, int32_t key) {
    const LRESULT at = SendDlgItemMessageA(window_, leaf_ids::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendDlgItemMessageA(window_, leaf_ids::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), key);
}

void CLeafListDialog::FillFromTable(int32_t recordSize, size_t nameOffset, size_t nameWidth,
                                    bool (*offered)(const uint8_t*, int32_t), int32_t filter) {
    TreeTableLock lock(table_, 0);
    WalkHostTable(table_, 0, recordSize, [&](const uint8_t* record) {
        const int32_t key = bytes::load_i32(record, 0);
        if (offered(record, filter) && !IsExcluded(key)) AddEntry(TrimmedRecordText(record, nameOffset, nameWidth), key);
    });
}

intptr_t CLeafListDialog::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The hooks reach the controls through window_, so it is set first. SetCaption comes
        // before FillList because the resource list chooses its starting filter there.
        window_ = dialog;
        SetCaption();
        FillList();
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const int count = static_cast<int>(SendDlgItemMessageA(window_, leaf_ids::kList, LB_GETCOUNT, 0, 0));
            // Entries are read in display order, so the keys are appended sorted by name and not
            // by key. LB_GETSEL gives -1 on an error, which is why the test is for more than 0.
            for (int i = 0; i < count; ++i)
                if (SendDlgItemMessageA(window_, leaf_ids::kList, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 && result_)
                    result_->push_back(static_cast<int32_t>(SendDlgItemMessageA(window_, leaf_ids::kList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
            EndDialog(window_, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            // Swapping with a temporary also releases the storage. Keys the caller had in the
            // vector before the dialog opened are dropped too.
            if (result_) std::vector<int32_t>().swap(*result_);
            EndDialog(window_, IDCANCEL);
            return TRUE;
        // An index of -1 in lParam applies the change to every entry of a multiple-selection list.
        case leaf_ids::kSelectAll: SendDlgItemMessageA(window_, leaf_ids::kList, LB_SETSEL, TRUE, -1); return TRUE;
        case leaf_ids::kDeselect: SendDlgItemMessageA(window_, leaf_ids::kList, LB_SETSEL, FALSE, -1); return TRUE;
        case leaf_ids::kRadio1: radio_ = 0; OnRadio1(); return TRUE;
        case leaf_ids::kRadio2: radio_ = 1; OnRadio2(); return TRUE;
        case leaf_ids::kRadio3: radio_ = 2; OnRadio3(); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void CCauseListDialog::SetCaption() { SetWindowTextA(window_, "Exceptions Causes List"); }

void CCauseListDialog::FillList() {
    TreeTableLock lock(table_, 0);
    // The causes are the code-table records of list kind 18; their key is at byte 1.
    const uint8_t listKind = 18;
    // The search key is the single byte 18, the list kind that starts each cause record. The loop
    // tests that byte again before it uses a record.
    FoundHostRecords found = FindHostRecords(table_, 0, &listKind, 1);
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* record = found.record(i);
        if (found.recordSize < 69 || record[0] != 18) continue;
        const int32_t key = bytes::load_i32(record, 1);
        if (!IsExcluded(key)) AddEntry(TrimmedRecordText(record, 5, 36), key);
    }
}

void CResourceListDialog::SetCaption() {
    SetWindowTextA(window_, "Resources List");
    SetDlgItemTextA(window_, leaf_ids::kRadio1, "Role");
    SetDlgItemTextA(window_, leaf_ids::kRadio2, "Application");
    SetDlgItemTextA(window_, leaf_ids::kRadio3, "Resource");
    for (int id : {leaf_ids::kRadio1, leaf_ids::kRadio2, leaf_ids::kRadio3}) ShowWindow(GetDlgItem(window_, id), SW_SHOW);
    // CheckRadioButton only moves the mark and sends no click command, so OnRadio1 does not run.
    // The filter is therefore set here to match "Role".
    CheckRadioButton(window_, leaf_ids::kRadio1, leaf_ids::kRadio3, leaf_ids::kRadio1);
    filter_ = 2;
}

void CResourceListDialog::FillList() {
    // The radio buttons refill the same list box, so the old entries go first. Their selection
    // goes with them: OK returns only picks of the kind shown at that moment.
    SendDlgItemMessageA(window_, leaf_ids::kList, LB_RESETCONTENT, 0, 0);
    FillFromTable(218, 4, 36, ResourceOfFilter, filter_);
}

void CResourceListDialog::OnRadio1() {
    filter_ = 2;
    FillList();
}
void CResourceListDialog::OnRadio2() {
    filter_ = 3;
    FillList();
}
// Filter 0 stands for every kind other than 2 and 3, see ResourceOfFilter.
void CResourceListDialog::OnRadio3() {
    filter_ = 0;
    FillList();
}

void CEmployeeListDialog::SetCaption() { SetWindowTextA(window_, "Employees List"); }
void CEmployeeListDialog::FillList() { FillFromTable(483, 52, 36, AnyRecord, 0); }

void COrgUnitListDialog::SetCaption() { SetWindowTextA(window_, "Organization Units List"); }
void COrgUnitListDialog::FillList() { FillFromTable(85, 4, 36, OrgUnitRecord, 0); }
