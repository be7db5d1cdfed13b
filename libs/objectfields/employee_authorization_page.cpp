// The Authorization page of the employee sheet: eight authorities kept in the employee record and
// three lists edited in grids, the employees whose work items he handles, the process functions he
// controls and (in editing mode 6) the functions he administers, stored as authorization records.
//
// The lists have room for every stored entry and more, and a save that fails part way puts back the
// records it had deleted, so the employee keeps his stored list.
#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/employee_sheet_state.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/policies_dialog.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/skills_grid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Moves an employee's authorities between the shared sheet record, three grids and the
// authorization records. Showing the page sorts the sheet's entries into the grids by kind and
// level; validation turns the rows back into entries and sets their count; saving matches those
// entries with the stored records by key and deletes, updates or adds. The grids live in one
// static block that has to be prepared, with the editing mode already set, before the page opens.
// A save works on what the last validation left in the sheet, because it does not read the
// controls itself.
constexpr int32_t kEmplAuthTable = 67, kAuthOwnerIndex = 1;
constexpr int32_t kEmplAuthWriteAdd = 1, kEmplAuthWriteUpdate = 2, kEmplAuthWriteDelete = 3;
constexpr int32_t kAuthRows = 200, kAuthRowSpare = 50;
// Message numbers that validation hands back to the page procedure, which shows them: an empty row
// between filled ones, a repeated item in the first two lists, and a repeated item in the
// administration list.
constexpr int32_t kAuthGap = 117, kAuthTwice = 22, kAuthAdminTwice = 44;
constexpr int32_t kAuthLevelStrings = 1060;
constexpr int32_t kAuthWorkflowMode = 6, kAuthShortMode = 1;
// The kind decides which item field of an entry is used: kind 1 keeps an employee key in
// `authorized`, kind 0 a function key in `function`. The other field stays 0.
constexpr uint8_t kAuthWorkItemEntry = 1, kAuthFunctionEntry = 0;

// An authorization record (table 67).
namespace empl_auth_rec {
// Byte offsets. The first four fields are 32-bit values, while kind and level are single bytes at
// 16 and 17, so they are indexed directly and not read with load_i32.
constexpr size_t key = 0, employee = 4, function = 8, authorized = 12, kind = 16, level = 17;
}

namespace authc {
constexpr int kUserId = 1012, kLastName = 1005, kProcessDef = 6421, kEmployeeDef = 642, kAuthDef = 644,
              kTopology = 645, kOperation = 646, kAllEmployees = 6431, kAllControl = 643, kAllAdmin = 647,
              kEmployees = 9003, kControl = 9002, kAdmin = 9004, kAdminLabel = 987, kRowHeight = 450,
              kInsertRow = 141, kDeleteRow = 142, kFunctions = 8241;
}  // namespace authc

// The authority boxes and the record bytes behind them.
const struct {
    int box;
    // Offset of a one-byte flag in the employee record. Bytes 447, 448 and 464 have a second use:
    // validation skips the matching grid while its flag is set.
    size_t at;
} kAuthBoxes[] = {{authc::kEmployeeDef, 445}, {authc::kProcessDef, 446}, {authc::kAllControl, 447},
                  {authc::kAllEmployees, 448},  {authc::kAuthDef, 461},    {authc::kOperation, 462},
                  {authc::kTopology, 463},      {authc::kAllAdmin, 464}};

using AuthGrid = SkillsGrid;

// Both function grids share one setup and differ only in control id. The function branch names a
// kind offset and kind besides the table, while the employee branch sets allItems instead. The key
// sits at offset 0 in both tables, so only the name offset differs, 52 against 4.
AuthGrid MakeAuthGrid(int control, bool employees) {
    AuthGrid g;
    g.control = control;
    g.capacity = kAuthRows;
    g.rowBytes = 12;
    g.columnCount = 1;
    g.spareItem = false;
    g.trimNames = true;
    g.itemIndex = 0;
    g.itemKeyOffset = 0;
    if (employees) {
        g.skillTitle = "Employee";
        g.itemTable = 26;
        g.itemNameOffset = 52;
        g.allItems = true;
    } else {
        g.skillTitle = "Functions";
        g.itemTable = 2;
        g.itemNameOffset = 4;
        g.itemKindOffset = 56;
        g.itemKind = 2;
        g.lockItemTable = true;  // the sheet keeps no lock on the organisation units
    }
    return g;
}

struct EmployeeAuthorizationData {
    AuthGrid employees = MakeAuthGrid(authc::kEmployees, true);
    AuthGrid control = MakeAuthGrid(authc::kControl, false);
    AuthGrid admin = MakeAuthGrid(authc::kAdmin, false);
    // Sent along with PageChanged as the page's current mode. Its address goes to the host when
    // the mode is toggled, so it lives in the static block and not on a stack.
    int32_t addFlag = 0;
};
// The grid, fill and choose callbacks are plain functions without a context argument, so they find
// their grid through this single instance. Two authorization pages open at once would therefore
// share rows.
EmployeeAuthorizationData& Auth() {
    static EmployeeAuthorizationData data;
    return data;
}

// In this mode basic and administered functions have separate grids. In the others one control
// grid takes both and tells them apart by its level column.
bool AuthWorkflowMode() { return EmployeeSheet().editingMode == kAuthWorkflowMode; }
HWND AuthSheet(HWND page) { return EmployeeSheetWindow() ? EmployeeSheetWindow() : GetParent(page); }

std::string AuthLevelText(int32_t level) {
    char text[300] = {};
    // Level 0 loads string 1060 and any other level 1061. The buffer starts zeroed, so a load that
    // writes nothing gives an empty text.
    LibraryHost().RequestLoadShortString(kAuthLevelStrings + (level != 0 ? 1 : 0), text);
    return text;
}

int AuthEmployeesRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    return SkillsGridRequest(Auth().employees, grid, kind, row, text);
}
int AuthControlRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    return SkillsGridRequest(Auth().control, grid, kind, row, text);
}
int AuthAdminRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    return SkillsGridRequest(Auth().admin, grid, kind, row, text);
}
void FillAuthEmployeesList() { FillSkillsGridDropList(Auth().employees); }
void FillAuthControlList() { FillSkillsGridDropList(Auth().control); }
void FillAuthAdminList() { FillSkillsGridDropList(Auth().admin); }
void ChooseAuthEmployee(int32_t index) { ChooseSkillsGridItem(Auth().employees, index); }
void ChooseAuthControl(int32_t index) { ChooseSkillsGridItem(Auth().control, index); }
void ChooseAuthAdmin(int32_t index) { ChooseSkillsGridItem(Auth().admin, index); }

// The "B/A" drop list: "Basic" and "Admin", their levels as item data.
void FillAuthLevelList() {
    HWND list = static_cast<HWND>(Auth().control.get(form_definition::open_list));
    // The handle is read from the control grid's header at the moment of the call; without an open
    // list there is nothing to fill.
    if (!list) return;
    for (int32_t level = 0; level < 2; ++level) {
        const std::string text = AuthLevelText(level);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The level is attached at the position LB_ADDSTRING returned, not at the loop counter, so
        // text and level stay paired even if the list sorts. A negative position means the string
        // was not added.
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), level);
    }
}
void ChooseAuthLevel(int32_t index) {
    const AuthGrid& g = Auth().control;
    HWND list = static_cast<HWND>(g.get(form_definition::open_list));
    const int32_t r = g.get(form_definition::current_row);
    // The row comes from the grid header and is checked against the capacity before it is used to
    // address row memory. After a failed preparation the capacity is 0, so no row passes.
    if (!list || index < 0 || r < 0 || r >= g.capacity) return;
    bytes::store_i32(g.row(r), skills_grid_row::level,
                     static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)) != 0 ? 1 : 0);
}

// A list with more entries than rows gets rows for all of them and room for more.
void EnsureAuthRows(AuthGrid& g, HWND page, int32_t entries) {
    // For example, 120 entries give max(200, 170) = 200 rows, and 180 entries give max(200, 230) =
    // 230. At least 50 rows are thus left for typing.
    EnsureSkillsGridRows(g, page, std::max(kAuthRows, entries + kAuthRowSpare));
}

// A6.
void ApplyAuthAllBox(HWND page, int box) {
    // Any box other than the two named ones selects the administration grid, so a new "all" box
    // needs its own case here.
    AuthGrid& g = box == authc::kAllEmployees ? Auth().employees : box == authc::kAllControl ? Auth().control : Auth().admin;
    if (!g.header.bytes) return;
    const bool checked = IsDlgButtonChecked(page, box) == BST_CHECKED;
    // The flag goes into the header before the header is handed to the control, so the control
    // gets the new state with its layout. The rows themselves are kept: unticking the box brings
    // them back, but a validation made while it is ticked leaves them out, and the next save then
    // deletes records no longer needed.
    g.header.bytes[form_definition::disabled] = checked ? 1 : 0;
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, g.control), g.header.bytes, g.rows.bytes, g.columns.bytes, 0);
    SendDlgItemMessageA(page, g.control, kFormRepaintMessage, checked ? 1 : 0, 0);
    EnableWindow(GetDlgItem(page, g.control), checked ? FALSE : TRUE);
}

void ToggleAuthMode(HWND page, int32_t flag) {
    // The flag is stored first because the host is given its address and not its value.
    Auth().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &Auth().addFlag, 0);
}

void ClearAuthGrids(HWND page) {
    for (AuthGrid* g : {&Auth().employees, &Auth().control, &Auth().admin}) {
        ClearSkillsGridRows(*g);
        LibraryHost().RequestInvalidateControlArea(page, g->control);
    }
}

// A1.
INT_PTR OpenEmployeeAuthorization(HWND page) {
    auto& a = Auth();
    const int32_t m = EmployeeSheet().editingMode;
    // The item lists are rebuilt before the rows are handed to the controls further down, so the
    // grids start out with current names.
    for (AuthGrid* g : {&a.control, &a.admin, &a.employees}) RebuildSkillsGridItems(*g);
    ToggleAuthMode(page, 0);
    // The short mode hides three authority boxes and the whole administration column; the
    // remaining modes other than 6 hide just the administration grid. Hidden boxes still carry
    // their values, since showing the page sets them from the record and validation reads them
    // back.
    if (m == kAuthShortMode) {
        for (int id : {authc::kAuthDef, authc::kTopology, authc::kOperation, authc::kAllAdmin, authc::kAdminLabel, authc::kAdmin})
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
    } else if (m != kAuthWorkflowMode) {
        ShowWindow(GetDlgItem(page, authc::kAdmin), SW_HIDE);
    }
    for (AuthGrid* g : {&a.employees, &a.control, &a.admin}) HandSkillsGridRows(*g, page);
    return TRUE;
}

void StoreAuthRow(AuthGrid& g, int32_t& used, const EmployeeAuthorizationEntry& entry, size_t itemAt) {
    // `used` is the next free row and moves on only when a row is stored. A full grid, or one
    // whose preparation failed and has capacity 0, takes no more. `itemAt` picks the field holding
    // the item, which depends on the entry's kind.
    if (used >= g.capacity) return;
    StoreSkillsGridRow(g, used++, bytes::load_i32(entry.data(), empl_auth_rec::key), bytes::load_i32(entry.data(), itemAt),
                       entry[empl_auth_rec::level]);
}

// A3.
void ShowEmployeeAuthorization(HWND page) {
    auto& d = EmployeeSheet();
    auto& a = Auth();
    const uint8_t* r = d.record.data();
    SetDlgItemTextA(page, authc::kUserId, ShownEmployeeUserId().c_str());
    SetDlgItemTextA(page, authc::kLastName, ShownEmployeeLastName().c_str());
    for (const auto& b : kAuthBoxes) CheckDlgButton(page, b.box, r[b.at] != 0 ? BST_CHECKED : BST_UNCHECKED);
    ClearAuthGrids(page);
    // The count can be smaller than the block, because validation shortens the count and leaves
    // the block's size alone. Entries past the count are not part of the list.
    const size_t count = std::min(d.authorizationCount, d.authorizations.size());
    // The first pass only counts, so each grid can be sized before the second pass writes rows. In
    // mode 6 an entry of kind 0 and level 1 counts as administered; in another mode the same entry
    // goes to the control grid and shows its level there.
    int32_t employees = 0, control = 0, admin = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto& e = d.authorizations[i];
        if (e[empl_auth_rec::kind] == kAuthWorkItemEntry) ++employees;
        else if (AuthWorkflowMode() && e[empl_auth_rec::level] != 0) ++admin;
        else ++control;
    }
    EnsureAuthRows(a.employees, page, employees);
    EnsureAuthRows(a.control, page, control);
    EnsureAuthRows(a.admin, page, admin);
    // The counters start again as next-row indexes for the filling pass. Its tests have to stay
    // the same as those above, or a grid would be sized for a different set of entries than it
    // receives.
    employees = control = admin = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto& e = d.authorizations[i];
        if (e[empl_auth_rec::kind] == kAuthWorkItemEntry) StoreAuthRow(a.employees, employees, e, empl_auth_rec::authorized);
        else if (AuthWorkflowMode() && e[empl_auth_rec::level] != 0) StoreAuthRow(a.admin, admin, e, empl_auth_rec::function);
        else StoreAuthRow(a.control, control, e, empl_auth_rec::function);
    }
    for (AuthGrid* g : {&a.employees, &a.control, &a.admin}) LibraryHost().RequestInvalidateControlArea(page, g->control);
    // Done after the boxes are set and the row blocks are sized, because each call reads its box
    // and hands the grid's current row block to the control.
    for (int box : {authc::kAllAdmin, authc::kAllEmployees, authc::kAllControl}) ApplyAuthAllBox(page, box);
}

// A4 steps 2 to 4 for one grid: its rows up to the first empty one become entries.
int32_t AppendAuthEntries(const AuthGrid& g, int32_t twiceMessage, std::vector<EmployeeAuthorizationEntry>& out,
                          uint8_t kind, int32_t fixedLevel) {
    int32_t used = 0;
    // Both checks come before the first push, so a refused grid adds nothing to `out`. A nonzero
    // result here is a message number and goes straight back to the caller.
    if (const int32_t n = UsedSkillsGridRows(g, &used)) return n == 117 ? kAuthGap : n;
    if (SkillsGridRepeats(g, used)) return twiceMessage;
    for (int32_t r = 0; r < used; ++r) {
        // Starts zeroed, so the key and owner are 0 until the caller fills them in, and key 0 is
        // what later marks an entry as new.
        EmployeeAuthorizationEntry e{};
        const int32_t item = bytes::load_i32(g.row(r), skills_grid_row::skill);
        e[empl_auth_rec::kind] = kind;
        if (kind == kAuthWorkItemEntry) {
            bytes::store_i32(e.data(), empl_auth_rec::authorized, item);
        } else {
            bytes::store_i32(e.data(), empl_auth_rec::function, item);
            // A fixed level of 0 or 1 wins over the row. With -1 the row's own level is used,
            // reduced to 0 or 1: a row level of 1 gives 1, an empty one 0.
            e[empl_auth_rec::level] = static_cast<uint8_t>(fixedLevel >= 0 ? fixedLevel : bytes::load_i32(g.row(r), skills_grid_row::level) != 0);
        }
        out.push_back(e);
    }
    return 0;
}

// A4. The entries are written over the block from its first position, each position keeping the
// record key and owner it held.
int32_t CheckEmployeeAuthorizationPage(HWND page) {
    auto& d = EmployeeSheet();
    auto& a = Auth();
    uint8_t* r = d.record.data();
    // The boxes are stored first because the tests below read the "all" flags from the record and
    // not from the controls.
    for (const auto& b : kAuthBoxes) r[b.at] = IsDlgButtonChecked(page, b.box) == BST_CHECKED ? 1 : 0;
    d.authorizationCount = 0;
    std::vector<EmployeeAuthorizationEntry> entries;
    if (r[448] == 0) {
        if (const int32_t n = AppendAuthEntries(a.employees, kAuthTwice, entries, kAuthWorkItemEntry, 0)) return n;
    }
    if (r[447] == 0) {
        // Mode 6 shows no level column, so its control entries are fixed at 0; elsewhere -1 lets
        // each row supply its level.
        const int32_t level = AuthWorkflowMode() ? 0 : -1;
        if (const int32_t n = AppendAuthEntries(a.control, kAuthTwice, entries, kAuthFunctionEntry, level)) return n;
    }
    if (AuthWorkflowMode() && r[464] == 0) {
        // The fixed level 1 is what sends these entries back to the administration grid when the
        // page is shown again in mode 6.
        if (const int32_t n = AppendAuthEntries(a.admin, kAuthAdminTwice, entries, kAuthFunctionEntry, 1)) return n;
    }
    // Keys belong to positions, not to items. With keys 11 to 15 in the block and two entries
    // left, the two take keys 11 and 12 whatever they held before; the save then rewrites those
    // records and deletes 13, 14 and 15. Entries beyond the block keep key 0 and are added as new
    // records.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i < d.authorizations.size()) {
            bytes::store_i32(entries[i].data(), empl_auth_rec::key, bytes::load_i32(d.authorizations[i].data(), empl_auth_rec::key));
            bytes::store_i32(entries[i].data(), empl_auth_rec::employee, bytes::load_i32(d.authorizations[i].data(), empl_auth_rec::employee));
            d.authorizations[i] = entries[i];
        } else {
            d.authorizations.push_back(entries[i]);
        }
    }
    d.authorizationCount = entries.size();
    return 0;
}

// A5. Records deleted on the way are put back when a later write fails.
int32_t SaveEmployeeAuthorizations(HWND page) {
    auto& d = EmployeeSheet();
    const int32_t employee = ShownEmployeeKey();
    const size_t count = std::min(d.authorizationCount, d.authorizations.size());
    // Finds the counted entry with a record key. Key 0 is refused, so entries not yet stored
    // cannot match.
    const auto counted = [&](int32_t key) -> EmployeeAuthorizationEntry* {
        for (size_t i = 0; i < count; ++i)
            if (key != 0 && bytes::load_i32(d.authorizations[i].data(), empl_auth_rec::key) == key) return &d.authorizations[i];
        return nullptr;
    };
    std::vector<std::vector<uint8_t>> deleted;
    int32_t status = 0;
    FoundHostRecords stored = FindHostRecordsByKey(kEmplAuthTable, kAuthOwnerIndex, employee);
    for (size_t i = 0; stored.status == 0 && stored.recordSize >= kEmployeeAuthorizationBytes && i < stored.count() && status == 0; ++i) {
        const uint8_t* s = stored.record(i);
        if (counted(bytes::load_i32(s, empl_auth_rec::key))) continue;
        status = LibraryHost().RequestWriteRepoRecord(kEmplAuthWriteDelete, kEmplAuthTable, s);
        // The full stored record is copied, not just the fields known here, so that putting it
        // back restores its other bytes too.
        if (status == 0) deleted.emplace_back(s, s + stored.recordSize);
    }
    for (size_t i = 0; stored.status == 0 && stored.recordSize >= kEmployeeAuthorizationBytes && i < stored.count() && status == 0; ++i) {
        EmployeeAuthorizationEntry* e = counted(bytes::load_i32(stored.record(i), empl_auth_rec::key));
        if (!e) continue;
        // The block may hold another owner value or 0, so the employee is set on the entry before
        // each write.
        bytes::store_i32(e->data(), empl_auth_rec::employee, employee);
        status = LibraryHost().RequestWriteRepoRecord(kEmplAuthWriteUpdate, kEmplAuthTable, e->data());
    }
    int32_t next = 0;
    for (size_t i = 0; i < count && status == 0; ++i) {
        auto& e = d.authorizations[i];
        const bool filled = bytes::load_i32(e.data(), empl_auth_rec::function) != 0 || bytes::load_i32(e.data(), empl_auth_rec::authorized) != 0;
        if (!filled || bytes::load_i32(e.data(), empl_auth_rec::key) != 0) continue;
        // One key is requested at the first new entry and counted up after each successful add: a
        // start of 40 gives 40, 41, 42. If nothing is new, no key is requested.
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kEmplAuthTable);
        bytes::store_i32(e.data(), empl_auth_rec::key, next);
        bytes::store_i32(e.data(), empl_auth_rec::employee, employee);
        status = LibraryHost().RequestWriteRepoRecord(kEmplAuthWriteAdd, kEmplAuthTable, e.data());
        // Resetting the key makes the entry count as new again, so a repeated save tries to add it
        // instead of looking for a stored record.
        if (status != 0) bytes::store_i32(e.data(), empl_auth_rec::key, 0);
        else ++next;
    }
    if (status != 0) {
        // Goes backwards through the deletions and adds each record again under its old key. Only
        // deletions are undone here, and the error shown is the one that stopped the save, not a
        // result of these writes.
        for (auto it = deleted.rbegin(); it != deleted.rend(); ++it)
            LibraryHost().RequestWriteRepoRecord(kEmplAuthWriteAdd, kEmplAuthTable, it->data());
        LibraryHost().RequestShowCatalogError(AuthSheet(page), 0, status);
        return 1;
    }
    return 0;
}

// PageDelete: every authorization record of the employee.
int32_t DeleteEmployeeAuthorizations(HWND page) {
    FoundHostRecords stored = FindHostRecordsByKey(kEmplAuthTable, kAuthOwnerIndex, ShownEmployeeKey());
    for (size_t i = 0; stored.status == 0 && stored.recordSize >= kEmployeeAuthorizationBytes && i < stored.count(); ++i) {
        // A failed delete is shown and the loop goes on with the next record. The result is 0 in
        // either case.
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kEmplAuthWriteDelete, kEmplAuthTable, stored.record(i)))
            LibraryHost().RequestShowCatalogError(AuthSheet(page), 0, status);
    }
    return 0;
}

void RefreshEmployeeAuthorization(HWND page) {
    SetDlgItemTextA(page, authc::kUserId, "");
    SetDlgItemTextA(page, authc::kLastName, "");
    for (const auto& b : kAuthBoxes) CheckDlgButton(page, b.box, BST_UNCHECKED);
    ClearAuthGrids(page);
    ToggleAuthMode(page, 0);
}

// A7, in the order control functions, administered functions, employees.
void RefreshAuthItems(HWND page) {
    for (AuthGrid* g : {&Auth().control, &Auth().admin, &Auth().employees}) RefreshSkillsGridItems(*g, page);
}

INT_PTR EmployeeAuthorizationCommand(HWND page, int id, int code) {
    auto& d = EmployeeSheet();
    // Tested before the ids, so a change in any edit of the page reaches the sheet, together with
    // the current mode flag.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(Auth().addFlag), 0);
        return TRUE;
    }
    switch (id) {
    case authc::kAllEmployees: case authc::kAllControl: case authc::kAllAdmin:
        if (code == BN_CLICKED) ApplyAuthAllBox(page, id);
        return TRUE;
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case authc::kInsertRow:
    case authc::kDeleteRow:
        // The host supplies the grid window as value 3, so one pair of row buttons serves all
        // three grids. With no such window the click does nothing.
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case authc::kFunctions: {
        int32_t chosen = 0;
        RunPolicyListDialog(d.sheet.sheet, 2, -1, &chosen);
        // The dialog may have changed the functions, so the sheet is told to have its lists read
        // again; this page answers that message with RefreshAuthItems.
        SendMessageA(d.sheet.sheet, spm::PageListsChanged, 0, 0);
        return TRUE;
    }
    default: return FALSE;
    }
}

void PaintEmployeeAuthorization(HWND page) {
    static const int32_t kAuthFrames[] = {authc::kUserId, authc::kLastName, 1014, 92, 1013, 733, 222, 411};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The host takes first and last index, not a count: the eight ids give 0 to 7.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kAuthFrames, 0, static_cast<int32_t>(std::size(kAuthFrames)) - 1, 0);
    EndPaint(page, &ps);
}

bool PrepareAuthGrid(AuthGrid& g, int32_t columns, SkillsGridCellRoutine routine, void (*fill)(), void (*choose)(int32_t)) {
    g.columnCount = columns;
    if (!PrepareSkillsGrid(g, routine, fill, choose)) {
        // Capacity 0 turns the row code into a no-op for this grid, as its bounds checks then
        // refuse each row.
        g.capacity = 0;
        return false;
    }
    g.set(form_definition::row_count, g.capacity);
    return true;
}

#define AUTH_CHECK(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 11}
#define AUTH_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// The three grid ids must match those given to MakeAuthGrid, since layouts, repaints and enabling
// find the control by that id. The columns start at 7, 112 and 217, each 100 wide with a gap of 5.
const DialogItem kEmployeeAuthorizationItems[] = {
    {.id = authc::kUserId, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = authc::kLastName, .kind = "Static", .caption = "", .x = 110, .y = 7, .cx = 200, .cy = 9},
    AUTH_CHECK(authc::kProcessDef, "Process Definition", 7, 19, 100),
    AUTH_CHECK(authc::kEmployeeDef, "Employee Definition", 110, 19, 100),
    AUTH_CHECK(authc::kAuthDef, "Employee Authorization Definition", 213, 19, 110),
    AUTH_CHECK(authc::kTopology, "Topology Authorization", 7, 31, 100),
    AUTH_CHECK(authc::kOperation, "Operation Authorization", 110, 31, 100),
    {.id = IDC_STATIC, .kind = "Static", .caption = "Work Items authorization", .x = 7, .y = 45, .cx = 100, .cy = 9},
    AUTH_CHECK(authc::kAllEmployees, "All Employees", 7, 55, 100),
    {.id = authc::kEmployees, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 68, .cx = 100, .cy = 108},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Control of Process Functions list", .x = 112, .y = 45, .cx = 100, .cy = 9},
    AUTH_CHECK(authc::kAllControl, "Control of all Process Functions", 112, 55, 100),
    {.id = authc::kControl, .kind = "FFormClass", .style = WS_TABSTOP, .x = 112, .y = 68, .cx = 100, .cy = 108},
    {.id = authc::kAdminLabel, .kind = "Static", .caption = "Administration authorization", .x = 217, .y = 45, .cx = 100, .cy = 9},
    AUTH_CHECK(authc::kAllAdmin, "Control of all Process Functions", 217, 55, 100),
    {.id = authc::kAdmin, .kind = "FFormClass", .style = WS_TABSTOP, .x = 217, .y = 68, .cx = 100, .cy = 108},
    {.id = authc::kRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 300, .y = 7, .cx = 10, .cy = 12, .hidden = true},
    AUTH_BUTTON(authc::kInsertRow, "&Insert row", 7, 179), AUTH_BUTTON(authc::kDeleteRow, "De&lete row", 60, 179),
    AUTH_BUTTON(authc::kFunctions, "&Function", 113, 179),
    AUTH_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), AUTH_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    AUTH_BUTTON(sheet_ctl::kNew, "&New", 113, 196), AUTH_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    AUTH_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
#undef AUTH_CHECK
#undef AUTH_BUTTON

}  // namespace

bool PrepareEmployeeAuthorizationGrids() {
    auto& a = Auth();
    // Brings back the default capacity of 200, which an earlier free had set to 0, and clears the
    // mode flag.
    a = EmployeeAuthorizationData{};
    a.control.levelTitle = "B/A";
    a.control.levelText = AuthLevelText;
    a.control.levelFill = FillAuthLevelList;
    a.control.levelChoose = ChooseAuthLevel;
    // Each result is kept in its own variable, so all three grids are prepared even when the first
    // fails; chaining the calls with && would skip the later ones.
    const bool employees = PrepareAuthGrid(a.employees, 1, AuthEmployeesRoutine, FillAuthEmployeesList, ChooseAuthEmployee);
    const bool control = PrepareAuthGrid(a.control, AuthWorkflowMode() ? 1 : 2, AuthControlRoutine, FillAuthControlList, ChooseAuthControl);
    const bool admin = PrepareAuthGrid(a.admin, 1, AuthAdminRoutine, FillAuthAdminList, ChooseAuthAdmin);
    return employees && control && admin;
}

void FreeEmployeeAuthorizationGrids() {
    for (AuthGrid* g : {&Auth().employees, &Auth().control, &Auth().admin}) {
        FreeSkillsGrid(*g);
        g->capacity = 0;
    }
}

void RegisterEmployeeAuthorizationTemplate() {
    RegisterSheetPageTemplate("TABEMPLAUTH", kEmployeeAuthorizationItems, std::size(kEmployeeAuthorizationItems));
}

INT_PTR TabEmplAuthDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Meaningful only for the sheet's own page messages, where lParam points to the answer. Other
    // messages carry something else there, so it must not be read outside those cases.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenEmployeeAuthorization(page);
    case WM_PAINT: PaintEmployeeAuthorization(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return EmployeeAuthorizationCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(page, wParam) ? TRUE : FALSE;
    case spm::PageValidate: {
        // Makes each grid leave its open cell before the rows are read, so a value still being
        // edited can reach its row.
        for (int id : {authc::kEmployees, authc::kControl, authc::kAdmin}) SendDlgItemMessageA(page, id, kFormLeaveCellMessage, 0, 0);
        const int32_t n = CheckEmployeeAuthorizationPage(page);
        if (n != 0) LibraryHost().RequestShowCatalogError(AuthSheet(page), n, 0);
        *result = n != 0 ? 1 : 0;
        return TRUE;
    }
    case spm::PageSave:
        *result = SaveEmployeeAuthorizations(page);
        // The drop list of this grid offers employees, and a save may have changed them.
        if (*result == 0) RefreshSkillsGridItems(Auth().employees, page);
        return TRUE;
    case spm::PageDelete: *result = DeleteEmployeeAuthorizations(page); return TRUE;
    case spm::PageClose: if (result) *result = 0; return TRUE;
    case spm::PageShown: ShowEmployeeAuthorization(page); return TRUE;
    case spm::PageRefresh: RefreshEmployeeAuthorization(page); return TRUE;
    case spm::PageSelect: ToggleAuthMode(page, 1); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: RefreshAuthItems(page); return TRUE;
    default: return FALSE;
    }
}
