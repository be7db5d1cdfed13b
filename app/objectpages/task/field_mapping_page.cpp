// The field mapping page. Row i of the grid matches entry i of the set's mapping list: the rows
// carry the entry's key, so that inserted and deleted rows take their stored mappings along.
#include "app/objectpages/task/field_mapping_page.h"
#include "app/objectpages/task/task_sheets.h"

#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/item_names.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_pages.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace field_mapping_impl {
using namespace process_page_controls;

// Runs a page whose grid pairs an operation's parameters with data fields. Preparation resets the
// state, defines the grid and loads the stored mappings into the dialog's list block.
// WM_INITDIALOG then locks three tables, builds the data field choices, loads the parameters and
// copies the list into fixed-size rows that the grid works on. Activating the page adds rows for
// parameters that have none, validation checks the rows, and saving copies them back into the list
// block and stores them. The text, clear and pick callbacks use the same static rows, so
// preparation has to come before binding.
enum : int {
    kFmName = 1005, kFmNumber = 1014, kFmAbbreviation = 1012, kFmOperation = 241, kFmPerformer = 242,
    kFmGrid = 9003, kFmOperationButton = 8252, kFmInsertRow = 141, kFmDeleteRow = 142,
};
constexpr int32_t kParameterTable = 60;
constexpr int32_t kParameterBytes = 27;
constexpr int32_t kMappingRows = 200;
constexpr int32_t kMappingRowBytes = 13;  // parameter, data field, bad mark, the entry's key
constexpr size_t kRowParameter = 0, kRowField = 4, kRowBad = 8, kRowKey = 9;
constexpr size_t kElKey = 4, kElApplication = 412, kElPerformer = 559, kElOperation = 563;
constexpr int32_t kDataFieldColumn = 2;

// The grid keeps a raw pointer to the rows' buffer, so the vector must not be resized or replaced
// without setting that pointer again. The 200 rows of 13 bytes take 2,600 bytes.
struct FieldMappingPageState {
    std::vector<uint8_t> rows = std::vector<uint8_t>(static_cast<size_t>(kMappingRows) * kMappingRowBytes);
    PageGrid grid;
    int32_t listCount = 0;
    std::vector<int32_t> parameters;  // the operation's parameters that take a mapping, by direction
    int32_t locks[3] = {};
    bool locked = false;
};
FieldMappingPageState& Mapping() {
    static FieldMappingPageState state;
    return state;
}
const win32::ResetRegistration kResetFieldMappingPage([] { Mapping() = FieldMappingPageState{}; });

const uint8_t* Element() { return ObjectDialogWorkingData().element; }
// Does no range check, so the caller has to keep row between 0 and 199.
uint8_t* MappingRow(int32_t row) { return Mapping().rows.data() + static_cast<size_t>(row) * kMappingRowBytes; }
int32_t RowParameter(int32_t row) { return bytes::load_i32(MappingRow(row), kRowParameter); }
int32_t RowField(int32_t row) { return bytes::load_i32(MappingRow(row), kRowField); }

std::string MappingTypeName(int32_t type) {
    if (type < 0) return {};
    char text[32] = {};
    LoadStringA(GetModuleHandle(nullptr), static_cast<UINT>(660 + type), text, static_cast<int>(sizeof text));
    return text;
}

// Grows the list block to hold `count` entries, ten more when it must grow; null when it cannot.
uint8_t* LockMappingList(int32_t count) {
    HGLOBAL list = ObjectDialogBlock(0);
    if (!list) return nullptr;
    const auto needed = static_cast<SIZE_T>(count) * kFieldMappingBytes;
    // Example: a block with room for 4 entries that has to hold 5 grows to 15. If growing fails,
    // the old block and its contents stay valid.
    if (GlobalSize(list) < needed &&
        !GlobalReAlloc(list, needed + 10 * static_cast<SIZE_T>(kFieldMappingBytes), GMEM_MOVEABLE | GMEM_ZEROINIT))
        return nullptr;
    // The block stays locked for the caller, who owes one GlobalUnlock.
    return static_cast<uint8_t*>(GlobalLock(list));
}

// The operation's parameters (table 60) that take a mapping, in the order of their direction.
void LoadOperationParameters() {
    auto& s = Mapping();
    // Cleared first, so without an operation no parameters remain, and IsBadRow then calls a row
    // with a parameter bad.
    s.parameters.clear();
    const int32_t operation = bytes::load_i32(Element(), kElOperation);
    std::vector<std::vector<uint8_t>> found;
    if (operation == 0 || !FindRecordsLocked(kParameterTable, 1, operation, found)) return;
    std::vector<uint8_t> packed;
    for (const auto& r : found) {
        // Records shorter than 27 bytes and those whose byte 18 is not 1 are left out. The rest
        // are packed end to end because qsort needs elements of one fixed size.
        if (r.size() < static_cast<size_t>(kParameterBytes) || r[18] != 1) continue;
        packed.insert(packed.end(), r.begin(), r.begin() + kParameterBytes);
    }
    const size_t count = packed.size() / kParameterBytes;
    if (count > 1) std::qsort(packed.data(), count, kParameterBytes, CompareByOrder);
    for (size_t i = 0; i < count; ++i) s.parameters.push_back(bytes::load_i32(packed.data(), i * kParameterBytes + 8));
}

// A blank entry, then the data fields of the phis connected to the task (downstream first), each
// phi's fields by position, a data field once.
void BuildMappingPickList() {
    std::vector<PageGridEntry> entries(1, PageGridEntry{0, " "});
    for (const int32_t phi : ListConnectedPhiIds(ObjectDialogWorkingData().elementIndex)) {
        std::vector<std::vector<uint8_t>> fields;
        if (phi == 0 || !FindRecordsLocked(62, 1, phi, fields)) continue;
        // A stable sort keeps fields with equal positions in the order in which they were found.
        std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
            return CompareByOrder(a.data(), b.data()) < 0;
        });
        for (const auto& f : fields) {
            const int32_t field = bytes::load_i32(f.data(), 8);
            // A field that two phis share is listed where it first turns up. Key 0 is taken by the
            // blank entry, which lets the user empty a cell.
            if (field == 0 || std::any_of(entries.begin(), entries.end(), [&](const PageGridEntry& e) { return e.key == field; }))
                continue;
            entries.push_back({field, GetDataFieldName(field)});
        }
    }
    SetPageGridList(Mapping().grid, kDataFieldColumn, std::move(entries));
}

bool IsPickable(int32_t field) {
    const auto& list = Mapping().grid.lists[kDataFieldColumn];
    return std::any_of(list.begin(), list.end(), [&](const PageGridEntry& e) { return e.key == field; });
}

// Good: the parameter is 0 or one of the operation's, the data field 0 or offered, and both have
// the same type (a missing data field has none).
bool IsBadRow(int32_t row) {
    const auto& s = Mapping();
    const int32_t parameter = RowParameter(row), field = RowField(row);
    // A parameter left from an operation chosen earlier fails here, so its row turns bad when the
    // operation changes.
    if (parameter != 0 && std::find(s.parameters.begin(), s.parameters.end(), parameter) == s.parameters.end()) return true;
    if (field != 0 && !IsPickable(field)) return true;
    // An empty row compares key 0 with itself and is good. A parameter without a data field is
    // judged by the type of key 0, so a parameter with a type needs a field before its row is
    // good.
    return GetDataFieldTypeByKey(parameter) != GetDataFieldTypeByKey(field);
}

std::string MappingCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kMappingRows) return {};
    const bool bad = IsBadRow(row);
    // The mark is worked out again whenever the grid asks for a cell's text, so it follows a
    // change of field or operation without being kept up to date elsewhere.
    MappingRow(row)[kRowBad] = bad ? 1 : 0;
    const int32_t parameter = RowParameter(row), field = RowField(row);
    switch (column) {
    case 0: return GetDataFieldName(parameter);
    case 1: return parameter != 0 ? MappingTypeName(GetDataFieldTypeByKey(parameter)) : std::string();
    case 2: return field != 0 ? GetDataFieldName(field) : std::string();
    case 3: return field != 0 ? MappingTypeName(GetDataFieldTypeByKey(field)) : std::string();
    case 4: return bad ? "x" : "";
    default: return {};
    }
}

void ClearMappingRow(int32_t row) {
    // Clears the entry's key as well, so a row filled again later is stored as a new mapping and
    // not over the old one.
    if (row >= 0 && row < kMappingRows) std::memset(MappingRow(row), 0, kMappingRowBytes);
}

void PickMappingField(int32_t row, int32_t column, int32_t key) {
    if (column == kDataFieldColumn) bytes::store_i32(MappingRow(row), kRowField, key);
}

void FillMappingRows() {
    auto& s = Mapping();
    std::fill(s.rows.begin(), s.rows.end(), 0);
    HGLOBAL list = ObjectDialogBlock(0);
    const auto* entries = list ? static_cast<const uint8_t*>(GlobalLock(list)) : nullptr;
    const int32_t room = list ? static_cast<int32_t>(GlobalSize(list) / kFieldMappingBytes) : 0;
    // The smallest of three limits ends the loop: 210 counted entries in a block with room for 205
    // still fill just 200 rows.
    for (int32_t i = 0; entries && i < std::min({s.listCount, room, kMappingRows}); ++i) {
        const uint8_t* e = entries + static_cast<size_t>(i) * kFieldMappingBytes;
        bytes::store_i32(MappingRow(i), kRowParameter, bytes::load_i32(e, 8));
        bytes::store_i32(MappingRow(i), kRowField, bytes::load_i32(e, 12));
        bytes::store_i32(MappingRow(i), kRowKey, bytes::load_i32(e, 0));
    }
    if (entries) GlobalUnlock(list);
}

// The operation's parameters not yet in a row join the rows after the last used one.
void AddMissingParameters() {
    // Counts back from the end, so gaps are not filled: with rows 0, 1 and 4 in use, the next
    // parameter goes into row 5.
    int32_t next = kMappingRows;
    while (next > 0 && RowParameter(next - 1) == 0 && RowField(next - 1) == 0) --next;
    for (int32_t parameter : Mapping().parameters) {
        bool listed = false;
        for (int32_t row = 0; row < kMappingRows && !listed; ++row) listed = RowParameter(row) == parameter;
        if (listed || next >= kMappingRows) continue;
        // A row with neither parameter nor field counts as free but may still hold an entry's key,
        // which must not pass to the new parameter.
        ClearMappingRow(next);
        bytes::store_i32(MappingRow(next++), kRowParameter, parameter);
    }
    // Repaints even when no row was added, because a changed operation can alter the bad marks of
    // the existing rows.
    RepaintPageGrid(Mapping().grid);
}

void ShowMappingHeader(HWND page) {
    const uint8_t* e = Element();
    SetItemText(page, kFmName, StoredText(e, 12, 235));
    SetItemText(page, kFmNumber, StoredText(e, 248, 2));
    SetItemText(page, kFmAbbreviation, StoredText(e, 277, 8));
    char name[240] = {};
    if (const int32_t operation = bytes::load_i32(e, kElOperation)) GetRepoItemName(3, operation, name, 0);
    SetItemText(page, kFmOperation, TrimmedText(name));
    char performer[240] = {};
    if (const int32_t key = bytes::load_i32(e, kElPerformer)) GetRepoItemName(88, key, performer, 0);
    SetItemText(page, kFmPerformer, TrimmedText(performer));
}

void ReleaseMappingLocks() {
    auto& s = Mapping();
    if (!s.locked) return;
    // Released in the reverse order of locking, each with the code its lock returned. The flag
    // makes a second call do nothing.
    ReleaseRepoTable(s.locks[2], 62, 1);
    ReleaseRepoTable(s.locks[1], kParameterTable, 1);
    ReleaseRepoTable(s.locks[0], 58, 0);
    s.locked = false;
}

void InitMappingPage(HWND page) {
    auto& s = Mapping();
    s.locks[0] = LockRepoTable(58, 0);
    s.locks[1] = LockRepoTable(kParameterTable, 1);
    s.locks[2] = LockRepoTable(62, 1);
    // Set before the codes are checked, so that closing the page also runs the releases when one
    // of the locks failed.
    s.locked = true;
    for (int32_t code : s.locks) {
        if (code == repo_lock::Failed) {
            ShowCatalogError(GetParent(page), 0, 1);
            return;
        }
    }
    // The choices and the parameters have to be there before the grid is bound, because the text
    // of a cell depends on testing its row against both.
    BuildMappingPickList();
    LoadOperationParameters();
    FillMappingRows();
    BindPageGrid(s.grid, page, false);
}

// 0, 117 (a data field below the used rows) or 1189 (a bad used row); -1 when the cell refused.
int32_t CheckMappingRows() {
    // Ends the cell editor first, so that its value is in the row before the rows are checked.
    if (!EndPageGridEdit(Mapping().grid)) return -1;
    // Used rows run from row 0 to the first one without a parameter. With parameters in rows 0 to
    // 2 and just a data field in row 4, used is 3 and row 4 gives 117.
    int32_t used = 0;
    while (used < kMappingRows && RowParameter(used) != 0) ++used;
    for (int32_t row = used; row < kMappingRows; ++row)
        if (RowField(row) != 0) return 117;
    for (int32_t row = 0; row < used; ++row)
        if (IsBadRow(row)) return 1189;
    return 0;
}

int32_t StoreMappingRows() {
    auto& s = Mapping();
    int32_t used = 0;
    while (used < kMappingRows && RowParameter(used) != 0) ++used;
    // Asks for at least one entry, so an emptied grid still gets a block to pass on; the count
    // given to StoreFieldMappings is then 0.
    uint8_t* list = LockMappingList(std::max(used, 1));
    if (!list) return 1;
    const int32_t application = bytes::load_i32(Element(), kElApplication);
    for (int32_t i = 0; i < used; ++i) {
        uint8_t* e = list + static_cast<size_t>(i) * kFieldMappingBytes;
        std::memset(e, 0, kFieldMappingBytes);
        bytes::store_i32(e, 0, bytes::load_i32(MappingRow(i), kRowKey));
        bytes::store_i32(e, 8, RowParameter(i));
        bytes::store_i32(e, 12, RowField(i));
        bytes::store_i32(e, 16, application);
    }
    const int32_t status = StoreFieldMappings(bytes::load_i32(Element(), kElKey), list, used);
    // New keys go back into the rows, so that a second save (Apply, then OK) updates them.
    for (int32_t i = 0; i < used; ++i)
        bytes::store_i32(MappingRow(i), kRowKey, bytes::load_i32(list + static_cast<size_t>(i) * kFieldMappingBytes, 0));
    // Unlocked after the new keys are read, since list points into the block until then.
    GlobalUnlock(ObjectDialogBlock(0));
    if (status == 0) s.listCount = used;
    return status;
}

const DialogItem kFieldMappingItems[] = {
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kFmName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kFmNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kFmAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {IDC_STATIC, "Static", "Operation", 0, 7, 22, 40, 10},
    {kFmOperation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 50, 20, 130, 12},
    {IDC_STATIC, "Static", "Performer", 0, 185, 22, 40, 10},
    {kFmPerformer, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 228, 20, 141, 12},
    // The grid's rows take the height of this edit.
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    {kFmGrid, "FormClass", "", WS_BORDER, 7, 38, 362, 138},
    {kFmOperationButton, "Button", "O&peration", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kFmInsertRow, "Button", "Insert &row", BS_PUSHBUTTON, 63, 180, 52, 14},
    {kFmDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 119, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace field_mapping_impl

void* StubReturnNull() { return nullptr; }

int CompareByOrder(const void* a, const void* b) {
    // Both records need at least 16 bytes, and the subtraction expects values whose difference
    // fits an int. Parameters and the fields of a phi are sorted with it: 2 against 5 gives -3, so
    // 2 comes first.
    return bytes::load_i32(static_cast<const uint8_t*>(a), 12) - bytes::load_i32(static_cast<const uint8_t*>(b), 12);
}

int32_t FieldMappingCount() { return field_mapping_impl::Mapping().listCount; }

int32_t PrepareFieldMappingGrid(HWND) {
    using namespace field_mapping_impl;
    auto& s = Mapping();
    // Replaces the rows vector as well, so the grid's row pointer has to be taken after this line.
    s = FieldMappingPageState{};
    PageGrid& g = s.grid;
    g.control = kFmGrid;
    g.rowCount = kMappingRows;
    g.rowBytes = kMappingRowBytes;
    g.rows = s.rows.data();
    g.text = MappingCellText;
    g.clear = ClearMappingRow;
    g.pick = PickMappingField;
    SetPageGridList(g, kDataFieldColumn, {});
    // The order fixes the column numbers that MappingCellText switches on, and kDataFieldColumn is
    // the third of them.
    const PageGridColumn columns[] = {{"Application parameter", 36, 25, true, false, 0},
                                      {"Type", 7, 7, true, false, 0},
                                      {"Data field", 36, 25, true, false, 0},
                                      {"Type", 7, 7, true, false, 0},
                                      {"Bad", 5, 5, true, false, 0}};
    DefinePageGridColumns(g, columns, 5);
    // The element's stored mappings become the set's list (the first block of the task set).
    if (!ObjectDialogBlock(0)) return 0;
    s.listCount = LoadTaskFieldMappings(ObjectDialogBlock(0));
    return 0;
}

INT_PTR FieldMappingDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace field_mapping_impl;
    namespace opm = object_page_message;
    auto& s = Mapping();
    switch (message) {
    case WM_INITDIALOG: InitMappingPage(page); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDOK:
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return TRUE;
        case kFmInsertRow:
        case kFmDeleteRow: ForwardToPageGrid(page, s.grid, id); return TRUE;
        case kFmOperationButton:
            OpenTaskPageSheet(GetParent(page), TaskSheet::Applications, bytes::load_i32(Element(), kElApplication));
            // The sheet may have changed the operation or its parameters, so they are loaded again
            // before the missing ones are added.
            LoadOperationParameters();
            AddMissingParameters();
            return TRUE;
        default: return FALSE;
        }
    }
    case opm::PageActivated:
        ShowMappingHeader(page);
        // Another page may have chosen a different operation meanwhile. A parameter whose row was
        // deleted but which still belongs to the operation gets a row again here.
        LoadOperationParameters();
        AddMissingParameters();
        return TRUE;
    case opm::PageValidate: {
        const int32_t code = CheckMappingRows();
        // For -1 no message is shown here, but the host is still told to refuse.
        if (code > 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreMappingRows();
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ReleasePageGrid(s.grid);
        s.grid.lists[kDataFieldColumn].clear();
        ReleaseMappingLocks();
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageRefresh: AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

void RegisterFieldMappingTemplate(HINSTANCE instance) {
    using namespace field_mapping_impl;
    RegisterObjectPageTemplate(instance, "MAPFIELD", kFieldMappingItems, std::size(kFieldMappingItems));
}
