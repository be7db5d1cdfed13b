// The process exceptions dialog and the library's entry.
#include "libs/exceptions/exception_dialog.h"

#include "libs/exceptions/exceptions.h"
#include "shared/drawing/drawn_image_list.h"
#include "shared/listprint/list_print_job.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <array>

namespace deviara {

namespace {

constexpr const char* kCaption = "Deviara";
// The dialog posts this to itself to close the task drop list once the list's own notification has
// been dealt with.
constexpr UINT kEndTaskEdit = WM_APP + 1;
constexpr size_t kProcessRecordSize = 734;
// This offset must stay below kProcessRecordSize, as it is used to index a buffer of that size
// without a check.
constexpr size_t kExceptionProcessByte = 694;
constexpr int32_t kCauseCodeList = 18;
constexpr const char* kSaveFailed = "The exceptions could not be saved. The stored exceptions are unchanged.";

// One client serves all calls of the library. CallExceptionDlg gives it the host window before
// each dialog.
HostServiceClient& DeviaraHost() {
    static HostServiceClient host;
    return host;
}

// Other kinds give an empty text rather than a null pointer, so the result can go straight into a
// string or a cell.
const char* KindText(int32_t kind) { return kind == 1 ? "Task" : kind == 4 ? "Sub-Process" : ""; }

void RegisterExceptionsTemplate() {
    static bool registered = false;
    if (registered) return;
    using namespace exceptions_id;
    constexpr DWORD kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    // The check box is disabled because its state is worked out from the failure and the rows, not
    // set by the user. The combo box sorts its entries, so a position in it says nothing about the
    // position in failureEntries_.
    static const DialogItem items[] = {
        {0, "Button", "Decision Choices", BS_GROUPBOX, 7, 7, 115, 89},
        {Choices, WC_LISTVIEWA, "", kList, 19, 20, 91, 70},
        {0, "Button", "Exception Causes", BS_GROUPBOX, 130, 7, 115, 89},
        {Causes, WC_LISTVIEWA, "", kList, 142, 20, 91, 70},
        {ProcessFlag, "Button", "Exception Process", BS_AUTOCHECKBOX | WS_DISABLED, 89, 98, 71, 12},
        {0, "Button", "Failure", BS_GROUPBOX, 7, 109, 238, 26},
        {Failure, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 19, 118, 112, 68},
        {FailureType, "Static", "Static", SS_LEFT | SS_CENTERIMAGE, 142, 118, 91, 12},
        {Table, WC_LISTVIEWA, "", kList, 7, 143, 238, 76},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON, 252, 7, 50, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON, 252, 24, 50, 14},
        {DeleteRow, "Button", "&Delete Row", BS_PUSHBUTTON, 252, 143, 50, 14},
        {Print, "Button", "&Print", BS_PUSHBUTTON, 252, 163, 50, 14},
        {EditCauses, "Button", "&Causes", BS_PUSHBUTTON, 252, 183, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Process Exceptions";
    dialog.cx = 309;
    dialog.cy = 226;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(Template), dialog);
    registered = true;
}

INT_PTR ExceptionsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // DialogBoxParamA passes the dialog object along with this message. It has to be stored before
    // the lookup below; messages that arrive earlier, such as WM_SETFONT, find no object and get
    // the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
    CProcessExceptionsDlg* dialog = ExceptionsDialogOf(window);
    return dialog ? dialog->Handle(window, message, wParam, lParam) : FALSE;
}

// The three pictures of the trees: a cause, a decision and a choice.
HIMAGELIST MakeExceptionImages() {
    // The pictures lie side by side in one strip, and left is where the current one begins. Each
    // box is 10 pixels wide and 8 high, as FillRect leaves out the right and bottom edges.
    return MakeDrawnImageList(16, 12, 3, [](HDC dc, int index, int left) {
        static const COLORREF colours[3] = {RGB(220, 0, 0), RGB(0, 70, 220), RGB(0, 160, 60)};
        HBRUSH brush = CreateSolidBrush(colours[index]);
        RECT box{left + 3, 2, left + 13, 10};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
    });
}

int ClientWidth(HWND control) {
    // The zeroed rectangle makes the width 0 when the control is missing or its size cannot be
    // read.
    RECT r{0, 0, 0, 0};
    if (control) GetClientRect(control, &r);
    return static_cast<int>(r.right - r.left);
}

}  // namespace

// Gives null for a null window and for a dialog that has not yet received WM_INITDIALOG, so
// callers have to check the result.
CProcessExceptionsDlg* ExceptionsDialogOf(HWND window) {
    return window ? reinterpret_cast<CProcessExceptionsDlg*>(GetWindowLongPtrA(window, DWLP_USER)) : nullptr;
}

CProcessExceptionsDlg::~CProcessExceptionsDlg() {
    if (images_) ImageList_Destroy(images_);
}

// Blocks until the dialog is closed, which is why the window can hold a plain pointer to this
// object. The template must be registered first, since the dialog is created from it. The result
// is IDOK or IDCANCEL as passed to EndDialog, or 0 or -1 when the dialog could not be opened.
INT_PTR CProcessExceptionsDlg::Run(HWND owner) {
    RegisterExceptionsTemplate();
    return DialogBoxParamA(0, MAKEINTRESOURCE(exceptions_id::Template), owner, ExceptionsDialogProc, reinterpret_cast<LPARAM>(this));
}

void CProcessExceptionsDlg::Say(const char* text) const { MessageBoxA(window_, text, kCaption, MB_OK); }

// ---- Set-up ---------------------------------------------------------------------------------------

void CProcessExceptionsDlg::OnInitDialog(HWND window) {
    using namespace exceptions_id;
    // Set before anything else, because SelectedFailure, Say and the flag update all work on
    // window_.
    window_ = window;
    images_ = MakeExceptionImages();
    choices_.tree.Attach(GetDlgItem(window, exceptions_id::Choices));
    causes_.tree.Attach(GetDlgItem(window, exceptions_id::Causes));
    table_.tree.Attach(GetDlgItem(window, exceptions_id::Table));
    choices_.tree.SetImageList(images_);
    causes_.tree.SetImageList(images_);

    store_.LoadFailureCandidates(GetDlgItem(window, Failure), failureEntries_);
    // The table is still empty at this point, so the process flag set here is provisional and is
    // worked out again at the end of the set-up.
    FailureChanged();

    choices_.Empty();
    causes_.Empty();
    table_.Empty();
    // The choices and causes have to be loaded before the table, because reading the stored rows
    // uses both trees.
    SetUpChoices();
    SetUpCauses();
    SetUpTable();

    // If the record cannot be read, processFlag_ keeps the value it had.
    std::array<uint8_t, kProcessRecordSize> record{};
    if (host_.RequestReadOpenProcessRecord(host_.RequestCurrentProcessId(), record.data()) == 0)
        processFlag_ = record[kExceptionProcessByte] == 1 ? 1 : 0;
    CheckDlgButton(window, ProcessFlag, processFlag_ ? BST_CHECKED : BST_UNCHECKED);
    // The rows and the failure decide in the end: this replaces the value just taken from the
    // record.
    UpdateExceptionProcessFlag();
}

void CProcessExceptionsDlg::SetUpChoices() {
    TreeListCtrl& tree = choices_.tree;
    tree.DeleteColumn(0);
    // The new column takes the full width of the control; removing the column behind it leaves the
    // tree with this single one.
    tree.InsertColumn(0, "Decision Choices", ClientWidth(tree.Window()));
    tree.DeleteColumn(1);
    choices_.Empty();
    store_.LoadDecisionChoices(choices_);
    tree.Refresh();
}

void CProcessExceptionsDlg::SetUpCauses() {
    TreeListCtrl& tree = causes_.tree;
    tree.DeleteColumn(0);
    tree.InsertColumn(0, "Exception Causes", ClientWidth(tree.Window()));
    tree.InsertColumn(1, "", 0);
    tree.DeleteColumn(2);
    // -1 means that the locks are not held, so running this set-up again does not take them twice.
    // Entry 0 is for table 6, field 1, and entries 1 to 3 are for fields 1 to 3 of table 72.
    // WM_DESTROY relies on the same layout when it releases them.
    if (causeLocks_[0] == -1) {
        causeLocks_[0] = host_.RequestLockRepoTable(6, 1);
        for (int field = 1; field <= 3; ++field) causeLocks_[field] = host_.RequestLockRepoTable(72, field);
    }
    // The child keys belong to the tree and are filled along with it, so both are emptied before
    // loading.
    causeChildKeys_.clear();
    causes_.Empty();
    store_.LoadCauseTree(causes_, causeChildKeys_, window_);
    tree.Refresh();
}

void CProcessExceptionsDlg::SetUpTable() {
    TreeListCtrl& tree = table_.tree;
    while (tree.ColumnCount() > 0) tree.DeleteColumn(0);
    const int width = ClientWidth(tree.Window());
    const char* titles[] = {"X", "Task", "Type", "Choice", "Cause"};
    // The shares add up to 1, and cutting off the fractions keeps the columns within the control.
    // A width of 310 gives 15, 62, 46, 93 and 93, which is 309 in total.
    const double shares[] = {0.05, 0.2, 0.15, 0.3, 0.3};
    for (int c = 0; c < 5; ++c) tree.InsertColumn(c, titles[c], static_cast<int>(width * shares[c]), LVCFMT_LEFT);
    tasks_ = store_.LoadTaskChoiceList();
    std::vector<std::string> names;
    // The names keep the order of tasks_, because the drop list reports a position and EndTaskEdit
    // uses it as an index into tasks_.
    for (const ElementEntry& entry : tasks_) names.push_back(entry.name);
    tree.SetColumnChoices(1, names);
    // Runs when an edit in the table ends. The hook holds a plain pointer to the dialog, so it
    // must not outlive it.
    tree.SetEndEditHook([this](HTLITEM item, int column) {
        if (column == 1) EndTaskEdit(item, table_.tree.LastChoice());
    });
    // The empty rows have to exist before the stored exceptions are loaded into the table.
    for (int i = 0; i < kExceptionRows; ++i) AppendEmptyRow();
    store_.LoadExceptionRows(table_, tasks_, choices_, causes_);
    tree.Refresh();
}

void CProcessExceptionsDlg::AppendEmptyRow() {
    TreeListCtrl& tree = table_.tree;
    const HTLITEM row = tree.InsertItem(TLI_ROOT, TLI_LAST, "");
    // Only the task column can be edited in place. The type follows from the task, while choice
    // and cause come from double-clicks in the two trees.
    for (int c = 0; c < 5; ++c) tree.SetEditMode(row, c, c == 1 ? kTreeListEditDropList : kTreeListNoEdit);
    // table_.rows owns the data and the tree item keeps a plain pointer to it. As each row is
    // allocated on its own, the pointer stays valid when the vector grows.
    table_.rows.push_back(std::make_unique<TableRowData>());
    tree.SetData(row, table_.rows.back().get());
}

// ---- Rows and flags -------------------------------------------------------------------------------

void CProcessExceptionsDlg::MarkRow(HTLITEM row) {
    auto* data = static_cast<TableRowData*>(table_.tree.Data(row));
    if (!data) return;
    // badMark and the "X" in the first column change together. OnOK reads badMark, so this must
    // run after any change to a row's task, choice or cause.
    data->badMark = CExceptionStore::IsRowIncomplete(data, choices_, causes_) ? 1 : 0;
    table_.tree.SetText(row, 0, data->badMark ? "X" : "");
}

// Gives null when nothing is selected or the entry carries no data. The entry is found through its
// item data, because the combo box is sorted. The pointer must not be used after WM_DESTROY has
// cleared the list.
const ElementEntry* CProcessExceptionsDlg::SelectedFailure() const {
    HWND combo = GetDlgItem(window_, exceptions_id::Failure);
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return nullptr;
    const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return data == CB_ERR || data == 0 ? nullptr : reinterpret_cast<const ElementEntry*>(data);
}

void CProcessExceptionsDlg::UpdateExceptionProcessFlag() {
    const ElementEntry* failure = SelectedFailure();
    // Either a failure with a key above 0 or one complete row is enough. With neither, the process
    // does not count as an exception process.
    processFlag_ = (failure && failure->key > 0) || CExceptionStore::HasCompleteRow(table_, choices_, causes_) ? 1 : 0;
    CheckDlgButton(window_, exceptions_id::ProcessFlag, processFlag_ ? BST_CHECKED : BST_UNCHECKED);
}

// Gives 0 when no row is selected, and the first one when there are several, as after OnOK has
// marked two duplicates.
HTLITEM CProcessExceptionsDlg::SelectedRow() const {
    const std::vector<HTLITEM> selected = table_.tree.Selection();
    return selected.empty() ? 0 : selected.front();
}

// ---- Events ---------------------------------------------------------------------------------------

void CProcessExceptionsDlg::ClickRow(HTLITEM row) {
    // A click anywhere in a row opens its task list, whichever column was hit. The row is also
    // selected, so that a following double-click in a tree knows which row to fill.
    if (row) {
        table_.tree.ClearSelection();
        table_.tree.Select(row, true);
        table_.tree.BeginEdit(row, 1);
    }
    UpdateExceptionProcessFlag();
}

void CProcessExceptionsDlg::EndTaskEdit(HTLITEM row, int choice) {
    auto* data = static_cast<TableRowData*>(table_.tree.Data(row));
    // A choice of -1 or one beyond the list leaves the row as it was. Otherwise choice 2, for
    // example, takes tasks_[2], and if its kind is 4 the type column shows "Sub-Process".
    if (data && choice >= 0 && static_cast<size_t>(choice) < tasks_.size()) {
        const ElementEntry& entry = tasks_[static_cast<size_t>(choice)];
        table_.tree.SetText(row, 1, entry.name);
        table_.tree.SetText(row, 2, KindText(entry.kind));
        data->elementKey = entry.key;
        data->elementKind = entry.kind;
        data->name = entry.name;
        MarkRow(row);
        changed_ = 1;
    }
    UpdateExceptionProcessFlag();
    table_.tree.Refresh();
}

void CProcessExceptionsDlg::PickChoice(HTLITEM choiceItem) {
    const HTLITEM row = SelectedRow();
    const auto* item = static_cast<const TreeItemData*>(choices_.tree.Data(choiceItem));
    // Only items of kind 12 can be taken over; a double-click on another item, or without a
    // selected row, leaves the table's rows alone.
    if (row && item && item->kind == 12) {
        auto* data = static_cast<TableRowData*>(table_.tree.Data(row));
        table_.tree.SetText(row, 3, store_.FormatChoiceName(item->key));
        if (data) data->choiceKey = item->key;
        MarkRow(row);
    }
    UpdateExceptionProcessFlag();
    changed_ = 1;
    table_.tree.Refresh();
}

void CProcessExceptionsDlg::PickCause(HTLITEM causeItem) {
    const HTLITEM row = SelectedRow();
    const auto* item = static_cast<const TreeItemData*>(causes_.tree.Data(causeItem));
    // Only items of kind 1 count as a cause that a row can take.
    if (row && item && item->kind == 1) {
        auto* data = static_cast<TableRowData*>(table_.tree.Data(row));
        table_.tree.SetText(row, 4, causes_.tree.Text(causeItem, 0));
        if (data) data->causeKey = item->key;
        MarkRow(row);
    }
    UpdateExceptionProcessFlag();
    changed_ = 1;
    table_.tree.Refresh();
}

void CProcessExceptionsDlg::DeleteSelectedRow() {
    const HTLITEM row = SelectedRow();
    if (row) {
        // The data pointer has to be fetched while the item still exists; it is needed below to
        // find the row's owner entry.
        const auto* data = static_cast<const TableRowData*>(table_.tree.Data(row));
        // An open edit is given up without keeping its value, before the row it may belong to
        // disappears.
        if (table_.tree.IsEditing()) table_.tree.EndEdit(false);
        table_.tree.DeleteItem(row);
        // The data is freed after the item is gone, so no item in the tree points to freed memory
        // in between.
        table_.rows.erase(std::remove_if(table_.rows.begin(), table_.rows.end(), [&](const auto& p) { return p.get() == data; }),
                          table_.rows.end());
        // A new empty row at the end keeps the number of rows the same.
        AppendEmptyRow();
    }
    UpdateExceptionProcessFlag();
    changed_ = 1;
    table_.tree.Refresh();
}

void CProcessExceptionsDlg::PrintRows() {
    if (!table_.tree.Window()) return;
    // Every filled row prints: up to the last row that has a task, a choice or a cause.
    int filled = 0, index = 0;
    for (HTLITEM row : table_.tree.Children(TLI_ROOT)) {
        ++index;
        const auto* data = static_cast<const TableRowData*>(table_.tree.Data(row));
        // Keeps the position of the last filled row, counted from 1. If rows 1 and 3 are filled,
        // the result is 3 and the empty row 2 is printed as well.
        if (data && (data->elementKey || data->choiceKey || data->causeKey)) filled = index;
    }
    if (filled == 0) return;
    CListPrintJob job;
    job.SetHeaderText("Process Exceptions");
    job.SetFooterText("");
    job.SetPageFormat("Page %d of %d");
    job.SetFlat(true, filled);
    job.SetList(&table_.tree);
    job.Print();
}

void CProcessExceptionsDlg::EditCauses() {
    // The host's code list may change the causes, so the tree is read again afterwards and the
    // rows are checked against the new state.
    host_.RequestShowCodeList(kCauseCodeList, window_, 0, 1);
    causes_.Empty();
    causeChildKeys_.clear();
    store_.LoadCauseTree(causes_, causeChildKeys_, window_);
    causes_.tree.Refresh();
    for (HTLITEM row : table_.tree.Children(TLI_ROOT)) {
        const auto* data = static_cast<const TableRowData*>(table_.tree.Data(row));
        // Rows without a task are skipped and keep their mark and cause text.
        if (!data || data->elementKey <= 0) continue;
        // Has to follow the reloading of the tree, because the check for completeness looks at the
        // causes in it.
        MarkRow(row);
        if (data->causeKey > 0) table_.tree.SetText(row, 4, store_.ReadCauseName(data->causeKey));
    }
    table_.tree.Refresh();
}

void CProcessExceptionsDlg::FailureChanged() {
    const ElementEntry* entry = SelectedFailure();
    if (entry && entry->key > 0) {
        typeText_ = KindText(entry->kind);
        SetDlgItemTextA(window_, exceptions_id::FailureType, typeText_.c_str());
    }
    UpdateExceptionProcessFlag();
    changed_ = 1;
}

// The checks run one after another, and the first that fails shows its message and keeps the
// dialog open. Nothing is written until all of them have passed. Returns true when the exceptions
// are saved and the dialog is closing.
bool CProcessExceptionsDlg::OnOK() {
    // A task still open in the drop list is taken over first, so that it takes part in the checks.
    if (table_.tree.IsEditing()) table_.tree.EndEdit(true);
    const ElementEntry* failure = SelectedFailure();
    // -1 stands for no failure, and the comparison further down relies on no task having that key.
    const int32_t failureKey = failure ? failure->key : -1;
    std::vector<std::pair<HTLITEM, TableRowData*>> rows;
    for (HTLITEM row : table_.tree.Children(TLI_ROOT)) rows.push_back({row, static_cast<TableRowData*>(table_.tree.Data(row))});
    static const TableRowData kEmpty;
    // Rows without data are read as empty ones, which spares the checks below a test for null.
    auto at = [&](size_t i) -> const TableRowData& { return rows[i].second ? *rows[i].second : kEmpty; };

    // Compares each pair of rows once and skips rows without a task. Both rows of a duplicate are
    // selected before the message appears, so the user can see which ones are meant.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (at(i).elementKey == 0) continue;
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (at(j).elementKey == at(i).elementKey) {
                table_.tree.ClearSelection();
                table_.tree.Select(rows[i].first, true);
                table_.tree.Select(rows[j].first, true);
                table_.tree.Refresh();
                Say(exception_text::DuplicatedTask);
                return false;
            }
    }
    auto isBlank = [](const TableRowData& r) { return r.elementKey == 0 && r.choiceKey == 0 && r.causeKey == 0; };
    bool blankSeen = false;
    // Filled rows must stand together at the top. Filled, blank, filled is refused at the third
    // row, while blank rows at the end are fine.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (isBlank(at(i))) {
            blankSeen = true;
        } else if (blankSeen) {
            Say(exception_text::EmptyRow);
            return false;
        }
    }
    // Blank rows can only be at the end by now, so the first one ends the loop. A row that gets
    // through has both a choice and a cause; a row with task 5, choice 0 and cause 3 is stopped by
    // the last test.
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableRowData& r = at(i);
        if (r.elementKey != 0 && r.causeKey == 0) return Say(exception_text::Incomplete), false;
        if (isBlank(r)) break;
        if (r.elementKey == 0 && r.causeKey == 0 && r.choiceKey != 0) return Say(exception_text::Incomplete), false;
        if (r.choiceKey == 0) return Say(exception_text::Incomplete), false;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (at(i).badMark == 1) return Say(exception_text::BadRows), false;
    // The task chosen as the failure must not also appear in a row. The test for 0 keeps rows
    // without a task from matching a failure entry whose key is 0.
    for (size_t i = 0; i < rows.size(); ++i)
        if (at(i).elementKey != 0 && at(i).elementKey == failureKey) return Say(exception_text::FailureDuplicated), false;

    // The process record is touched only after this has succeeded. On failure the dialog stays
    // open with the rows still in it.
    if (!store_.SaveExceptions(table_, failure)) {
        Say(kSaveFailed);
        return false;
    }
    std::array<uint8_t, kProcessRecordSize> record{};
    const int32_t process = host_.RequestCurrentProcessId();
    if (host_.RequestReadOpenProcessRecord(process, record.data()) == 0) {
        // One byte of the record just read is changed before it is written back, so the rest keeps
        // its stored values. If the reading failed, nothing is written, as the buffer would hold
        // zeros.
        record[kExceptionProcessByte] = processFlag_ ? 1 : 0;
        host_.RequestWriteOpenProcessRecord(process, record.data());
    }
    if (changed_) host_.RequestSetDialogChanged();
    EndDialog(window_, IDOK);
    return true;
}

INT_PTR CProcessExceptionsDlg::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace exceptions_id;
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(window); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == TreeListCtrl::kEditBoxId) {
            // Ending the edit right here would remove the drop list while it is still sending this
            // notification, so the work is posted for later.
            if (code == CBN_SELCHANGE || code == CBN_SELENDOK || code == CBN_KILLFOCUS) PostMessageA(window, kEndTaskEdit, 0, 0);
            return TRUE;
        }
        switch (id) {
        case IDOK: OnOK(); return TRUE;
        case IDCANCEL: EndDialog(window, IDCANCEL); return TRUE;
        case DeleteRow: DeleteSelectedRow(); return TRUE;
        case exceptions_id::Print: PrintRows(); return TRUE;
        // The member function has the same name as the button's id and hides it inside the class,
        // hence the qualified names.
        case exceptions_id::EditCauses: this->EditCauses(); return TRUE;
        case Failure:
            if (code == CBN_SELCHANGE) FailureChanged();
            return TRUE;
        default: return FALSE;
        }
    }
    case kEndTaskEdit:
        // One pick can send several notifications and so post this message more than once. The
        // first ends the edit and the others find nothing to do.
        if (table_.tree.IsEditing()) table_.tree.EndEdit(true);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header) return FALSE;
        if (header->idFrom == static_cast<UINT_PTR>(exceptions_id::Table)) {
            const TreeListEvent event = table_.tree.HandleNotify(header);
            if (event.kind == TreeListEvent::Click) ClickRow(event.item);
            // In a dialog procedure the answer to a notification goes through DWLP_MSGRESULT,
            // while TRUE merely says that the message was handled.
            SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        ExceptionTreeList* tree = header->idFrom == static_cast<UINT_PTR>(exceptions_id::Choices) ? &choices_
                                  : header->idFrom == static_cast<UINT_PTR>(exceptions_id::Causes) ? &causes_ : nullptr;
        if (!tree) return FALSE;
        const TreeListEvent event = tree->tree.HandleNotify(header);
        // A double-click on empty space has no item and is ignored.
        if (event.kind == TreeListEvent::DoubleClick && event.item) {
            if (tree == &choices_) PickChoice(event.item);
            else PickCause(event.item);
        }
        return TRUE;
    }
    case WM_PAINT: {
        HWND combo = GetDlgItem(window, Failure);
        // GetDC is used instead of BeginPaint, and the case returns FALSE, so the area stays
        // marked for painting and the default handling still draws the dialog.
        HDC dc = GetDC(window);
        int widest = 0;
        for (const auto& entry : failureEntries_) {
            std::string text = entry->name;
            // The host gets a writable copy with a spare zero byte, so the entry's own name stays
            // as it is.
            text.resize(text.size() + 1, '\0');
            const int32_t length = host_.RequestTrimName(text.data(), static_cast<int32_t>(entry->name.size()));
            SIZE size{0, 0};
            // When the host reports no length, the full name is measured instead. The widest name
            // then sets the width of the opened list: widths of 80, 140 and 95 give 140.
            GetTextExtentPoint32A(dc, text.c_str(), length > 0 ? length : static_cast<int>(entry->name.size()), &size);
            widest = std::max(widest, static_cast<int>(size.cx));
        }
        ReleaseDC(window, dc);
        SendMessageA(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
        return FALSE;
    }
    case WM_DESTROY:
        // This runs after OK as well as after Cancel. An edit still open is dropped first, while
        // its row and data still exist.
        if (table_.tree.IsEditing()) table_.tree.EndEdit(false);
        table_.Empty();
        choices_.Empty();
        causes_.Empty();
        // The combo box holds pointers to the entries, so it is emptied before they are freed on
        // the next line.
        SendDlgItemMessageA(window, Failure, CB_RESETCONTENT, 0, 0);
        failureEntries_.clear();
        // Releases the locks with the same table and field they were taken with: table 6, field 1
        // for entry 0, and table 72 with the entry's number for the rest. Entries at -1 were not
        // locked and are skipped.
        for (int field = 0; field < 4; ++field)
            if (causeLocks_[field] != -1) host_.RequestReleaseRepoTable(causeLocks_[field], field == 0 ? 6 : 72, field == 0 ? 1 : field);
        std::fill(std::begin(causeLocks_), std::end(causeLocks_), -1);
        // The trees let go of their windows last, because emptying them above still needs the
        // controls.
        table_.tree.Attach(0);
        choices_.tree.Attach(0);
        causes_.tree.Attach(0);
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace deviara

// The host window has to be set before the dialog runs, as its set-up already sends requests to
// the host. The call returns when the dialog is closed, and the caller does not learn whether it
// was OK or Cancel.
extern "C" void CallExceptionDlg(HWND owner, HWND host) {
    using namespace deviara;
    DeviaraHost().setHostWindow(host);
    CProcessExceptionsDlg dialog(DeviaraHost());
    dialog.Run(owner);
}
