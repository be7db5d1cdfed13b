// The Details page of the employee sheet: password, employee level, calendar, substitute, absence,
// the main role's level and two grids, the further roles with their levels and the skills with
// theirs. The page edits the sheet's employee record and its roles and skills blocks, which the
// General page loads; its save writes the roles and skills of the employee.
//
// The password edits are masked. The skills grid has room for every stored skill of the employee
// (at least 200 rows), so a save keeps them all.
#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/employee_sheet_state.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/roles_sheet.h"
#include "libs/objectfields/skills_grid.h"
#include "libs/currency/currency.h"
#include "outside/norvikstr/norvikstr.h"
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
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace spm = sheet_page_message;

namespace {

// Keeps the page's controls, its two grids and the sheet's shared employee data in step. Showing
// the page fills controls and rows from the record and the roles and skills blocks; validation
// first closes open cells, then writes the controls back and rebuilds the blocks from the rows;
// saving matches the blocks with the stored records by key and updates, deletes or adds. Entry 0
// of the roles block is the main role and has no grid row, so grid row i belongs to entry i + 1.
// The editing mode has to be set before the grids are prepared, since it decides their columns.
constexpr int32_t kDetailRoleTable = 3, kDetailCodeTable = 6, kDetailEmployeeTable = 26, kDetailCalendarTable = 8;
constexpr int32_t kDetailRoleTableLink = 27, kDetailSkillTable = 72;
constexpr int32_t kDetailWriteAdd = 1, kDetailWriteUpdate = 2, kDetailWriteDelete = 3;
constexpr int32_t kDetailRows = 200, kDetailSkillRowSpare = 50;
// Limit for the levels typed in the grids, and the message shown for a refused one. The employee
// level and the main role's level have their own, smaller limit below.
constexpr int32_t kDetailLevelLimit = 1000, kDetailBadLevel = 701;
constexpr int32_t kEmployeeLevelLimit = 9;
// Counted after trimming, for the password and its verification alike.
constexpr size_t kPasswordLimit = 32;
// Returned when CheckEng refuses the password. The page procedure still reports the validation as
// failed, but shows no catalog message for this number.
constexpr int32_t kCheckShownItsBox = 25885;
constexpr uint8_t kDetailRoleKind = 2, kDetailSkillKind = 10;

namespace detc {
constexpr int kUserId = 1012, kLastName = 1005, kPassword = 222, kVerify = 459, kModifyPassword = 9998,
              kMainRole = 264, kMainLevel = 123, kMainLevelLabel = 666, kRolesGrid = 9003, kRolesLabel = 86,
              kCalendar = 1010, kCalendarLabel = 8889, kSubstitute = 811, kLevel = 260, kAbsent = 9996,
              kResetAbsent = 9997, kSkillsGrid = 9002, kSkillsLabel = 85, kRowHeight = 450, kInsertRow = 141,
              kDeleteRow = 142, kCalendars = 826, kRoles = 825, kSkills = 610, kGoToLabel = 286, kGoToFrame = 132;
}  // namespace detc

// Grid rows: record key, role or skill key (0: an empty row), level; a skills row has a spare byte.
namespace detail_row {
constexpr size_t record = skills_grid_row::record, item = skills_grid_row::skill, level = skills_grid_row::level;
}

using DetailGrid = SkillsGrid;

// Column 0 of the roles grid offers the roles (resources of kind 2), that of the skills grid the skills
// (codes of kind 10); the Details page shows their names trimmed.
DetailGrid MakeDetailGrid(int control, int32_t nameTable, size_t rowBytes) {
    DetailGrid g;
    g.control = control;
    g.capacity = kDetailRows;
    g.rowBytes = rowBytes;
    g.itemTable = nameTable;
    // Roles name their index and offsets here, while the skills branch sets only the kind and
    // relies on the defaults of SkillsGrid for the rest. A change to those defaults therefore
    // moves the skills list and leaves the roles list alone.
    if (nameTable == kDetailRoleTable) {
        g.itemIndex = 0;
        g.itemKindOffset = 40;
        g.itemKind = kDetailRoleKind;
        g.itemKeyOffset = 0;
        g.itemNameOffset = 4;
        g.lockItemTable = true;  // the sheet keeps no index on the roles; the walk takes its own
    } else {
        g.itemKind = kDetailSkillKind;
    }
    g.spareItem = false;
    g.trimNames = true;
    return g;
}

// Roles rows take 12 bytes, three 32-bit values; skills rows take 13 with the spare byte. The row
// size is also given to the grid control with the layout, so both sides have to agree on it.
struct EmployeeDetailsData {
    DetailGrid roles = MakeDetailGrid(detc::kRolesGrid, kDetailRoleTable, 12);
    DetailGrid skills = MakeDetailGrid(detc::kSkillsGrid, kDetailCodeTable, 13);
    int32_t addFlag = 0;
};
// One instance for the process, reached by the grid callbacks, which get no context argument of
// their own.
EmployeeDetailsData& Details() {
    static EmployeeDetailsData data;
    return data;
}

// Besides showing the grid, this decides whether validation reads it. In other modes the skills
// block stays as it was loaded, and a save writes the same skills back.
bool SkillsGridShown() { return EmployeeSheet().editingMode == 0 || EmployeeSheet().editingMode == 3; }
// The same four modes give the roles grid a single column when the grids are prepared. Keep both
// lists of modes alike, or levels would be shown in one place and missing in the other.
bool MainLevelShown() {
    const int32_t m = EmployeeSheet().editingMode;
    return m != 1 && m != 2 && m != 5 && m != 6;
}
HWND DetailSheet(HWND page) { return EmployeeSheetWindow() ? EmployeeSheetWindow() : GetParent(page); }

std::string DetailItemName(const DetailGrid& g, int32_t key) { return SkillsGridItemName(g, key); }

// D5: a level cell holds a whole number of at most six characters up to 1000, or nothing.
int AcceptDetailCell(DetailGrid& g, HWND grid) {
    // Only column 1, the level, is typed. Column 0 is chosen from a list, so leaving it needs no
    // check.
    if (g.get(form_definition::current_column) != 1) return 0;
    const int32_t r = g.get(form_definition::current_row);
    if (r < 0 || r >= g.capacity) return 0;
    // Cleared before the text is read, so an emptied cell and a refused one both leave level 0 in
    // the row and not the previous number.
    bytes::store_i32(g.row(r), detail_row::level, 0);
    char typed[272] = {};
    GetWindowTextA(static_cast<HWND>(g.get(form_definition::editor)), typed, kFormCellTextBytes);
    if (typed[0] == 0) return 0;
    const std::string text = TrimmedText(typed);
    double value = 0;
    // The length is tested before parsing: seven characters such as 0000012 are refused whatever
    // their value. A parsed 1000 passes, 1000.5 does not, and 12.7 is stored as 12. A cell holding
    // only blanks is refused as well, since it is not empty before trimming but is afterwards.
    if (!text.empty() && text.size() < 7 && LibraryHost().RequestParseNumberField(text.c_str(), &value, 0) == 0 &&
        value <= kDetailLevelLimit) {
        bytes::store_i32(g.row(r), detail_row::level, static_cast<int32_t>(value));
        return 0;
    }
    LibraryHost().RequestShowCatalogError(DetailSheet(GetParent(grid)), kDetailBadLevel, 0);
    // The nonzero result refuses the leave; validation sees it as the answer to its leave-cell
    // message and stops there.
    return kDetailBadLevel;
}

int DetailCellRoutine(DetailGrid& g, HWND grid, int32_t kind, int32_t row, char* text) {
    // Leaving a cell is the one request handled here; the others go to the shared grid code.
    if (kind == form_request::LeaveCell) return AcceptDetailCell(g, grid);
    return SkillsGridRequest(g, grid, kind, row, text);
}

int RolesGridRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    return DetailCellRoutine(Details().roles, grid, kind, row, text);
}
int SkillsGridRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    return DetailCellRoutine(Details().skills, grid, kind, row, text);
}

void FillRolesDropList() { FillSkillsGridDropList(Details().roles); }
void FillSkillsDropList() { FillSkillsGridDropList(Details().skills); }

void ChooseRolesItem(int32_t index) { ChooseSkillsGridItem(Details().roles, index); }
void ChooseSkillsItem(int32_t index) { ChooseSkillsGridItem(Details().skills, index); }

void HandDetailRows(DetailGrid& g, HWND page) {
    if (!g.header.bytes || !page) return;
    // The current cell is saved and put back around the layout call, so handing over the rows
    // again does not move the user's position.
    const int32_t row = g.get(form_definition::current_row), column = g.get(form_definition::current_column);
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, g.control), g.header.bytes, g.rows.bytes, g.columns.bytes,
                                               static_cast<int32_t>(g.rowBytes));
    g.set(form_definition::current_row, row);
    g.set(form_definition::current_column, column);
}

bool AllocateDetailRows(DetailGrid& g, int32_t capacity) {
    // The new block is obtained before the old one is freed, so a failed allocation leaves rows
    // and capacity as they were. Old rows are not copied, and the control still has the old
    // address: the caller has to hand the grid over again and fill it.
    SkillsGridBlock rows;
    if (!rows.allocate(static_cast<size_t>(capacity) * g.rowBytes)) return false;
    g.rows.free();
    g.rows = rows;
    g.capacity = capacity;
    g.set(form_definition::row_count, capacity);
    return true;
}

bool PrepareDetailGrid(DetailGrid& g, int32_t columnCount, SkillsGridCellRoutine routine, void (*fill)(),
                       void (*choose)(int32_t), const char* firstTitle) {
    g.columnCount = columnCount;
    g.skillTitle = firstTitle;
    if (!PrepareSkillsGrid(g, routine, fill, choose)) {
        // With capacity 0 the row loops and the cell check find no valid row, so a grid that
        // failed to prepare is not written to.
        g.capacity = 0;
        return false;
    }
    g.set(form_definition::row_count, g.capacity);
    return true;
}

void FreeDetailGrid(DetailGrid& g) {
    FreeSkillsGrid(g);
    g.capacity = 0;
}

void ClearDetailRows(DetailGrid& g, HWND page) {
    ClearSkillsGridRows(g);
    // Without a page only the row memory is cleared and nothing is redrawn.
    if (page) LibraryHost().RequestInvalidateControlArea(page, g.control);
}

// Gives 0 both for a combo without a selection and for an entry whose key is negative, so the
// record holds either a positive key or 0 for "none".
int32_t DetailComboKeyOrZero(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(page, combo);
    return key < 0 ? 0 : key;
}

void SelectDetailComboByName(HWND page, int combo, int32_t table, int32_t key) {
    // The selection is removed first, so key 0, or a key for which no name is found, leaves the
    // combo empty; reading it back then gives 0. The start index -1 makes the search cover the
    // whole list.
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key != 0 && name[0] != 0)
        SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

void FillSubstituteCombo(HWND page, int32_t extras, int32_t excluded) {
    // Emptying the combo prevents doubled entries but also drops the selection, so callers that
    // need one must select again after the refill. When an employee is shown, his own key is
    // passed as `excluded`.
    SendDlgItemMessageA(page, detc::kSubstitute, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadEmployeeCombo(page, extras, excluded, detc::kSubstitute);
}

void FillDetailCalendars(HWND page) {
    SendDlgItemMessageA(page, detc::kCalendar, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCalendarComboAt(page, detc::kCalendar);
}

// D2's rule for "Modify Password": a kept password stays in disabled edits until the box is ticked.
void ApplyModifyPassword(HWND page) {
    // The edits are locked only while the box is visible and unticked; with the box hidden they
    // are open. ReadEmployeePassword uses the enabled state of the password edit to decide whether
    // there is anything to read, so a change here also changes what validation stores.
    const bool locked = IsWindowVisible(GetDlgItem(page, detc::kModifyPassword)) &&
                        SendDlgItemMessageA(page, detc::kModifyPassword, BM_GETCHECK, 0, 0) != BST_CHECKED;
    for (int id : {detc::kPassword, detc::kVerify}) EnableWindow(GetDlgItem(page, id), locked ? FALSE : TRUE);
}

void ToggleDetailMode(HWND page, int32_t flag) {
    // Stored before the call because the host gets the address of the flag.
    Details().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &Details().addFlag, 0);
}

// D1.
INT_PTR OpenEmployeeDetails(HWND page, LPARAM init) {
    auto& d = EmployeeSheet();
    auto& g = Details();
    // Makes the page window known to the rest of the sheet through the shared state.
    d.details = page;
    if (HIWORD(static_cast<DWORD>(init)) == 1) {
        for (int id : {detc::kRoles, detc::kGoToLabel, detc::kGoToFrame}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    // The grid, its label and the button for editing skills appear or disappear together.
    const int showSkills = SkillsGridShown() ? SW_SHOW : SW_HIDE;
    for (int id : {detc::kSkillsGrid, detc::kSkillsLabel, detc::kSkills}) ShowWindow(GetDlgItem(page, id), showSkills);
    FillDetailCalendars(page);
    for (int id : {detc::kSubstitute, detc::kCalendar})
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Mode 1 hides the calendar controls and the reset box. They are still filled and read, so the
    // values from the record pass through them.
    if (d.editingMode == 1) {
        for (int id : {detc::kResetAbsent, detc::kCalendar, detc::kCalendars, detc::kCalendarLabel})
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    ToggleDetailMode(page, 0);
    if (!MainLevelShown()) {
        for (int id : {detc::kMainLevel, detc::kMainLevelLabel}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    HandDetailRows(g.roles, page);
    HandDetailRows(g.skills, page);
    // Hidden at first; showing an employee brings the box up when the record marks the password as
    // kept.
    ShowWindow(GetDlgItem(page, detc::kModifyPassword), SW_HIDE);
    return TRUE;
}

// D3.
void ShowEmployeeDetails(HWND page) {
    auto& d = EmployeeSheet();
    auto& g = Details();
    const uint8_t* r = d.record.data();
    const int32_t key = ShownEmployeeKey();
    // Refilled before the substitute is selected further down, because the refill drops the
    // selection.
    FillSubstituteCombo(page, 1, key);
    SetDlgItemTextA(page, detc::kUserId, bytes::load_text(r, employee_rec::user_id, employee_rec::name_bytes).c_str());
    SetDlgItemTextA(page, detc::kLastName, ShownEmployeeLastName().c_str());
    int32_t level = bytes::load_i32(r, employee_rec::level);
    char text[128] = {};
    LibraryHost().RequestFormatTypedValue(1, &level, text, 0);
    SetDlgItemTextA(page, detc::kLevel, text);
    const std::string password = bytes::load_text(r, employee_rec::password, employee_rec::name_bytes);
    // Both edits get the same text, so opening them and changing nothing still passes the
    // comparison of password and verification.
    SetDlgItemTextA(page, detc::kPassword, password.c_str());
    SetDlgItemTextA(page, detc::kVerify, password.c_str());
    if (r[employee_rec::password_kept] != 0) {
        ShowWindow(GetDlgItem(page, detc::kModifyPassword), SW_SHOW);
        SendDlgItemMessageA(page, detc::kModifyPassword, BM_SETCHECK, BST_UNCHECKED, 0);
    } else {
        ShowWindow(GetDlgItem(page, detc::kModifyPassword), SW_HIDE);
    }
    // Comes after the box has been shown or hidden and unticked, since the lock depends on both.
    ApplyModifyPassword(page);
    SendDlgItemMessageA(page, detc::kAbsent, BM_SETCHECK, r[employee_rec::absent] ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(page, detc::kResetAbsent, BM_SETCHECK, r[employee_rec::reset_absent] ? BST_CHECKED : BST_UNCHECKED, 0);
    SelectDetailComboByName(page, detc::kCalendar, kDetailCalendarTable, bytes::load_i32(r, employee_rec::calendar));
    SelectDetailComboByName(page, detc::kSubstitute, kDetailEmployeeTable, bytes::load_i32(r, employee_rec::substitute));
    // No name means there is no main role to attach a level to: the edit is disabled and shows 0,
    // even if entry 0 of the block holds a level.
    const std::string mainRole = DetailItemName(g.roles, bytes::load_i32(r, employee_rec::main_role));
    SetDlgItemTextA(page, detc::kMainRole, mainRole.c_str());
    EnableWindow(GetDlgItem(page, detc::kMainLevel), mainRole.empty() ? FALSE : TRUE);
    int32_t mainLevel = d.roles.empty() || mainRole.empty() ? 0 : bytes::load_i32(d.roles[0].data(), employee_role_rec::level);
    char mainText[128] = {};
    LibraryHost().RequestFormatTypedValue(1, &mainLevel, mainText, 0);
    SetDlgItemTextA(page, detc::kMainLevel, mainText);
    ClearDetailRows(g.roles, page);
    ClearDetailRows(g.skills, page);
    // Starts at 1 to leave out the main role. Entry i goes to row i - 1, so the bound is `<=`:
    // with 200 rows, entry 200 is the last to fit and lands in row 199.
    for (size_t i = 1; i < d.roles.size() && static_cast<int32_t>(i) <= g.roles.capacity; ++i) {
        uint8_t* row = g.roles.row(static_cast<int32_t>(i - 1));
        bytes::store_i32(row, detail_row::record, bytes::load_i32(d.roles[i].data(), employee_role_rec::key));
        bytes::store_i32(row, detail_row::item, bytes::load_i32(d.roles[i].data(), employee_role_rec::role));
        bytes::store_i32(row, detail_row::level, bytes::load_i32(d.roles[i].data(), employee_role_rec::level));
    }
    // For example, 100 skills need max(200, 150) = 200 rows, and 170 skills need max(200, 220) =
    // 220. The block is replaced only when it is too small, and the new one is handed to the
    // control before it is filled.
    const int32_t needed = std::max<int32_t>(kDetailRows, static_cast<int32_t>(d.skills.size()) + kDetailSkillRowSpare);
    if (needed > g.skills.capacity && AllocateDetailRows(g.skills, needed)) HandDetailRows(g.skills, page);
    for (size_t i = 0; i < d.skills.size() && static_cast<int32_t>(i) < g.skills.capacity; ++i) {
        uint8_t* row = g.skills.row(static_cast<int32_t>(i));
        bytes::store_i32(row, detail_row::record, bytes::load_i32(d.skills[i].data(), employee_skill_rec::key));
        bytes::store_i32(row, detail_row::item, bytes::load_i32(d.skills[i].data(), employee_skill_rec::skill));
        bytes::store_i32(row, detail_row::level, bytes::load_i32(d.skills[i].data(), employee_skill_rec::level));
    }
    // The rows were written straight into memory the control does not watch, so both grids are
    // told to redraw.
    LibraryHost().RequestInvalidateControlArea(page, detc::kRolesGrid);
    LibraryHost().RequestInvalidateControlArea(page, detc::kSkillsGrid);
}

// Lets a check put the focus on the faulty control and return its message in one statement. A null
// window leaves the focus where it is.
int32_t RefuseDetail(int32_t message, HWND focus) {
    if (focus) SetFocus(focus);
    return message;
}

// D4 step 1. The password edits are read only when they are open for a change.
int32_t ReadEmployeePassword(HWND page) {
    uint8_t* r = EmployeeSheet().record.data();
    // Disabled edits mean the kept password was not opened for a change, so the password and its
    // flag in the record stay untouched.
    if (!IsWindowEnabled(GetDlgItem(page, detc::kPassword))) return 0;
    char typed[70] = {};
    char work[256] = {};
    // Up to 69 characters are read, more than the limit of 32, so an overlong password is noticed
    // and refused and not silently cut to fit.
    GetDlgItemTextA(page, detc::kPassword, typed, sizeof typed);
    if (CheckEng(typed, 26, work) != 0) return RefuseDetail(kCheckShownItsBox, GetDlgItem(page, detc::kPassword));
    std::string password = TrimmedText(typed);
    if (password.size() > kPasswordLimit) return RefuseDetail(168, GetDlgItem(page, detc::kPassword));
    // A blank password takes the default. The verification below gets the same treatment, so
    // leaving both edits blank passes, while a typed password with a blank verification passes
    // only if it equals the default.
    if (password.empty()) password = DefaultEmployeePassword();
    bytes::store_text(r, employee_rec::password, employee_rec::name_bytes, password);
    // From here on the record holds a password entered on this page, so it no longer counts as a
    // kept one.
    r[employee_rec::password_kept] = 0;
    GetDlgItemTextA(page, detc::kVerify, typed, sizeof typed);
    std::string verify = TrimmedText(typed);
    if (verify.size() > kPasswordLimit) return RefuseDetail(168, GetDlgItem(page, detc::kVerify));
    if (verify.empty()) verify = DefaultEmployeePassword();
    // Compared after trimming and after the default is filled in, with upper and lower case
    // distinguished.
    if (verify != password) return RefuseDetail(168, GetDlgItem(page, detc::kVerify));
    bytes::store_text(r, employee_rec::verified, employee_rec::name_bytes, verify);
    return 0;
}

// D4 steps 2 and 5: a level of 0 to 9 typed as a number; its whole part is kept.
int32_t ReadEmployeeLevel(HWND page, int edit, int32_t* level) {
    *level = 0;
    char text[100] = {};
    GetDlgItemTextA(page, edit, text, sizeof text);
    // An empty edit is accepted as level 0; the result was set to 0 before the text was read.
    if (text[0] == 0) return 0;
    double value = 0;
    // A conversion result of 0 means the text is no number. The limit is applied to the whole
    // part: 9.8 is accepted and stored as 9, while 10 is refused with message 183.
    if (_NumConvGet(&value, text, kPlainNumberFormat, 0) == 0 || std::trunc(value) > kEmployeeLevelLimit)
        return RefuseDetail(183, GetDlgItem(page, edit));
    *level = static_cast<int32_t>(std::trunc(value));
    return 0;
}

// D4.
int32_t CheckEmployeeDetailsPage(HWND page) {
    auto& d = EmployeeSheet();
    auto& g = Details();
    uint8_t* r = d.record.data();
    // Each check returns its message at once, so values of later controls are not taken over when
    // an earlier one is refused.
    if (const int32_t n = ReadEmployeePassword(page)) return n;
    int32_t level = 0;
    if (const int32_t n = ReadEmployeeLevel(page, detc::kLevel, &level)) return n;
    bytes::store_i32(r, employee_rec::level, level);
    bytes::store_i32(r, employee_rec::calendar, DetailComboKeyOrZero(page, detc::kCalendar));
    bytes::store_i32(r, employee_rec::substitute, DetailComboKeyOrZero(page, detc::kSubstitute));
    r[employee_rec::absent] = SendDlgItemMessageA(page, detc::kAbsent, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    r[employee_rec::reset_absent] = SendDlgItemMessageA(page, detc::kResetAbsent, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;

    int32_t roleRows = 0;
    // Gives the number of filled rows, or a message if the rows cannot be used as a list; in that
    // case the roles block has not been touched yet.
    if (const int32_t n = UsedSkillsGridRows(g.roles, &roleRows)) return n;
    const int32_t mainRole = bytes::load_i32(r, employee_rec::main_role);
    for (int32_t i = 0; i < roleRows; ++i) {
        const int32_t role = bytes::load_i32(g.roles.row(i), detail_row::item);
        // Compares each row with those after it, so a role listed in rows 2 and 5 is found when i
        // is at row 2. The answer is message 60.
        for (int32_t j = i + 1; j < roleRows; ++j)
            if (bytes::load_i32(g.roles.row(j), detail_row::item) == role) return 60;
        // Also the first row: a tab change from here never passes the General page's check again.
        if (mainRole != 0 && role == mainRole) return 721;
    }
    // Entry 0 has to exist even without a main role, because the grid's roles start at entry 1 and
    // the main level is written to entry 0 below.
    if (d.roles.empty()) d.roles.emplace_back();
    // Drops the further roles and rebuilds them from the rows. A role whose row was deleted is
    // then missing from the block, which is how the save learns that its record has to go.
    d.roles.resize(1);
    for (int32_t i = 0; i < roleRows; ++i) {
        EmployeeRoleEntry entry{};
        // The record key travels with the row, so the save updates the existing record; a row
        // added by the user has key 0 and becomes a new record.
        bytes::store_i32(entry.data(), employee_role_rec::key, bytes::load_i32(g.roles.row(i), detail_row::record));
        bytes::store_i32(entry.data(), employee_role_rec::role, bytes::load_i32(g.roles.row(i), detail_row::item));
        bytes::store_i32(entry.data(), employee_role_rec::level, bytes::load_i32(g.roles.row(i), detail_row::level));
        d.roles.push_back(entry);
    }
    // Reset first, so an empty level edit, or an employee without a main role, ends up with level
    // 0 and not the earlier one.
    bytes::store_i32(d.roles[0].data(), employee_role_rec::level, 0);
    char mainText[100] = {};
    GetDlgItemTextA(page, detc::kMainLevel, mainText, sizeof mainText);
    // This text only tells whether the edit is empty; ReadEmployeeLevel reads the control again
    // and does the conversion.
    if (mainRole != 0 && mainText[0] != 0) {
        int32_t mainLevel = 0;
        if (const int32_t n = ReadEmployeeLevel(page, detc::kMainLevel, &mainLevel)) return n;
        bytes::store_i32(d.roles[0].data(), employee_role_rec::level, mainLevel);
    }

    if (!SkillsGridShown()) return 0;
    int32_t skillRows = 0;
    if (const int32_t n = UsedSkillsGridRows(g.skills, &skillRows)) return n;
    if (SkillsGridRepeats(g.skills, skillRows)) return 22;
    std::vector<EmployeeSkillSlot> skills;
    for (int32_t i = 0; i < skillRows; ++i) {
        EmployeeSkillSlot slot{};
        const int32_t recordKey = bytes::load_i32(g.skills.row(i), detail_row::record);
        // Starts from the slot loaded with the same record key, so bytes the grid does not show
        // survive the rebuild. If the row with key 17 goes from level 3 to 5, slot 17 is copied
        // and then gets its key, skill and new level. A row with key 0 starts from an empty slot.
        for (const auto& old : d.skills)
            if (recordKey != 0 && bytes::load_i32(old.data(), employee_skill_rec::key) == recordKey) slot = old;
        bytes::store_i32(slot.data(), employee_skill_rec::key, recordKey);
        bytes::store_i32(slot.data(), employee_skill_rec::skill, bytes::load_i32(g.skills.row(i), detail_row::item));
        bytes::store_i32(slot.data(), employee_skill_rec::level, bytes::load_i32(g.skills.row(i), detail_row::level));
        skills.push_back(slot);
    }
    // Replaced only once the whole list is built. Slots without a row are gone now, and the save
    // deletes their records.
    d.skills = std::move(skills);
    return 0;
}

// Tells a stored role that is still in the block, and is to be updated, from one that may have
// been removed.
bool HasRoleRecord(const std::vector<EmployeeRoleEntry>& roles, int32_t key) {
    return std::any_of(roles.begin(), roles.end(),
                       [&](const EmployeeRoleEntry& e) { return bytes::load_i32(e.data(), employee_role_rec::key) == key; });
}

// D6 steps 1 to 3. Only role records that were read into the block can leave it.
int32_t SaveEmployeeRoles(int32_t employee) {
    auto& d = EmployeeSheet();
    FoundHostRecords stored = FindHostRecordsByKey(kDetailRoleTableLink, 1, employee);
    // A stored record meets one of three cases. If its key is in the block it is updated; if it is
    // not but was loaded with the employee, the user removed it and it is deleted; if it was never
    // loaded, it is left alone. The first failing write ends the save.
    for (size_t i = 0; stored.status == 0 && stored.recordSize >= employee_role_rec::size && i < stored.count(); ++i) {
        const int32_t key = bytes::load_i32(stored.record(i), employee_role_rec::key);
        int32_t status = 0;
        if (HasRoleRecord(d.roles, key)) {
            for (const auto& entry : d.roles) {
                if (bytes::load_i32(entry.data(), employee_role_rec::key) != key) continue;
                // The employee is set on a copy, so the entry in the sheet's block is not altered
                // by an update.
                EmployeeRoleEntry copy = entry;
                bytes::store_i32(copy.data(), employee_role_rec::employee, employee);
                status = LibraryHost().RequestWriteRepoRecord(kDetailWriteUpdate, kDetailRoleTableLink, copy.data());
                break;
            }
        } else if (std::find(d.loadedRoles.begin(), d.loadedRoles.end(), key) != d.loadedRoles.end()) {
            status = LibraryHost().RequestWriteRepoRecord(kDetailWriteDelete, kDetailRoleTableLink, stored.record(i));
        }
        if (status != 0) return status;
    }
    int32_t next = 0;
    // Adds entries that name a role and have no record key yet. The loop includes entry 0, so a
    // new main role is written here as well.
    for (auto& entry : d.roles) {
        if (bytes::load_i32(entry.data(), employee_role_rec::role) == 0 || bytes::load_i32(entry.data(), employee_role_rec::key) != 0)
            continue;
        // The key is requested once and then counted up: a start of 51 gives the next new role 52.
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kDetailRoleTableLink);
        bytes::store_i32(entry.data(), employee_role_rec::key, next);
        bytes::store_i32(entry.data(), employee_role_rec::employee, employee);
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDetailWriteAdd, kDetailRoleTableLink, entry.data())) {
            // Back to 0, so the entry still counts as new when the save is repeated.
            bytes::store_i32(entry.data(), employee_role_rec::key, 0);
            return status;
        }
        // Noted as loaded, so that removing this role later in the same session lets the next save
        // delete its record.
        d.loadedRoles.push_back(next++);
    }
    return 0;
}

// D6 steps 4 to 6.
int32_t SaveEmployeeSkills(int32_t employee) {
    auto& d = EmployeeSheet();
    // Finds the slot for a stored record. Key 0 is excluded because new slots carry it.
    const auto slotOf = [&](int32_t key) -> EmployeeSkillSlot* {
        for (auto& slot : d.skills)
            if (key != 0 && bytes::load_i32(slot.data(), employee_skill_rec::key) == key) return &slot;
        return nullptr;
    };
    FoundHostRecords stored = FindHostRecordsByKey(kDetailSkillTable, 1, employee);
    for (size_t i = 0; stored.status == 0 && stored.recordSize >= employee_skill_rec::size && i < stored.count(); ++i) {
        uint8_t* s = stored.record(i);
        // The lookup goes by owner number alone, and the table also holds skills of other owner
        // kinds. Without this test a record of another kind with the same owner number would be
        // deleted or overwritten.
        if (s[employee_skill_rec::owner_kind] != kEmployeeSkillOwnerKind) continue;
        int32_t status = 0;
        if (EmployeeSkillSlot* slot = slotOf(bytes::load_i32(s, employee_skill_rec::key))) {
            EmployeeSkillSlot copy = *slot;
            bytes::store_i32(copy.data(), employee_skill_rec::owner, employee);
            copy[employee_skill_rec::owner_kind] = kEmployeeSkillOwnerKind;
            status = LibraryHost().RequestWriteRepoRecord(kDetailWriteUpdate, kDetailSkillTable, copy.data());
        } else {
            // Unlike the roles, a stored skill without a slot is deleted with no test of whether
            // it had been loaded. The skills block must therefore hold the full list, which is why
            // the grid grows to fit it.
            status = LibraryHost().RequestWriteRepoRecord(kDetailWriteDelete, kDetailSkillTable, s);
        }
        if (status != 0) return status;
    }
    int32_t next = 0;
    for (auto& slot : d.skills) {
        if (bytes::load_i32(slot.data(), employee_skill_rec::skill) == 0 || bytes::load_i32(slot.data(), employee_skill_rec::key) != 0)
            continue;
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kDetailSkillTable);
        bytes::store_i32(slot.data(), employee_skill_rec::key, next);
        bytes::store_i32(slot.data(), employee_skill_rec::owner, employee);
        // Owner and kind are both written, since the next save recognises the employee's skills by
        // the two together.
        slot[employee_skill_rec::owner_kind] = kEmployeeSkillOwnerKind;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDetailWriteAdd, kDetailSkillTable, slot.data())) {
            bytes::store_i32(slot.data(), employee_skill_rec::key, 0);
            return status;
        }
        ++next;
    }
    return 0;
}

// D6.
int32_t SaveEmployeeRolesAndSkills(HWND page) {
    const int32_t employee = ShownEmployeeKey();
    int32_t status = SaveEmployeeRoles(employee);
    // Skills are written only after the roles went through; otherwise the roles' status is the one
    // shown.
    if (status == 0) status = SaveEmployeeSkills(employee);
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(DetailSheet(page), 0, status);
        return 1;
    }
    FillSubstituteCombo(page, 1, 0);
    return 0;
}

// D8.
void RefreshEmployeeDetails(HWND page) {
    auto& d = EmployeeSheet();
    for (int id : {detc::kUserId, detc::kLastName, detc::kPassword, detc::kLevel, detc::kVerify}) SetDlgItemTextA(page, id, "");
    for (int id : {detc::kCalendar, detc::kSubstitute})
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    uint8_t settings[416] = {};
    LibraryHost().RequestReadOrgSettings(settings);
    // The calendar from the organisation settings goes into the record as well as the combo, so a
    // new employee starts with it. It is read as a 32-bit value at byte 3, which is not aligned,
    // hence the byte-wise load.
    bytes::store_i32(d.record.data(), employee_rec::calendar, bytes::load_i32(settings, 3));
    SelectDetailComboByName(page, detc::kCalendar, kDetailCalendarTable, bytes::load_i32(settings, 3));
    SendDlgItemMessageA(page, detc::kAbsent, BM_SETCHECK, BST_UNCHECKED, 0);
    ClearDetailRows(Details().roles, page);
    ClearDetailRows(Details().skills, page);
}

// D9.
void RefreshEmployeeDetailLists(HWND page) {
    auto& g = Details();
    // Both keys are read before the combos are refilled, because the refill removes the selection
    // they come from.
    const int32_t calendar = DetailComboKeyOrZero(page, detc::kCalendar);
    const int32_t substitute = DetailComboKeyOrZero(page, detc::kSubstitute);
    FillDetailCalendars(page);
    // For an employee without a key the substitute list is left as it is.
    if (ShownEmployeeKey() != 0) FillSubstituteCombo(page, 0, ShownEmployeeKey());
    RebuildSkillsGridItems(g.roles);
    RebuildSkillsGridItems(g.skills);
    // The rows are handed over again after the item lists have been rebuilt; the current cell
    // survives the call.
    HandDetailRows(g.roles, page);
    HandDetailRows(g.skills, page);
    // Selecting goes from key to current name, so an entry renamed in the dialog just closed is
    // still found.
    SelectDetailComboByName(page, detc::kCalendar, kDetailCalendarTable, calendar);
    SelectDetailComboByName(page, detc::kSubstitute, kDetailEmployeeTable, substitute);
}

INT_PTR EmployeeDetailsCommand(HWND page, int id, int code) {
    auto& d = EmployeeSheet();
    // Handled before the ids, so a change in any edit is passed to the sheet with the current mode
    // flag.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(Details().addFlag), 0);
        return TRUE;
    }
    switch (id) {
    case detc::kModifyPassword:
        ApplyModifyPassword(page);
        return TRUE;
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case detc::kInsertRow:
    case detc::kDeleteRow:
        // Value 3 of the host is the grid window the row buttons act on, which lets one pair of
        // buttons serve both grids. With no such window nothing happens.
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case detc::kSkills:
        RunCodeNewDialog(kDetailSkillKind, d.sheet.sheet, 0);
        // Sent after each of the three dialogs, whether or not something was changed there; this
        // page then refills its combos and item lists and keeps the two selections.
        SendMessageA(d.sheet.sheet, spm::PageListsChanged, 0, 0);
        return TRUE;
    case detc::kRoles:
        // In opening mode 1 the command is accepted but does not open the roles sheet.
        if (d.openingMode == 1) return TRUE;
        RunRolesSheet(d.sheet.sheet, 1);
        SendMessageA(d.sheet.sheet, spm::PageListsChanged, 0, 0);
        return TRUE;
    case detc::kCalendars:
        LibraryHost().RequestRunCalendarDialog(d.sheet.sheet);
        SendMessageA(d.sheet.sheet, spm::PageListsChanged, 0, 0);
        return TRUE;
    default: return FALSE;
    }
}

void PaintEmployeeDetails(HWND page) {
    static const int32_t kDetailFrames[] = {detc::kUserId,   detc::kLastName, detc::kPassword,   detc::kMainLevel,
                                            detc::kVerify,   460,             detc::kMainRole,   detc::kLevel,
                                            detc::kCalendar, detc::kSubstitute, 643};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // First and last index are passed, not a count: eleven ids give 0 to 10.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kDetailFrames, 0, static_cast<int32_t>(std::size(kDetailFrames)) - 1, 0);
    EndPaint(page, &ps);
}

// A drop-down list allows no typing, so the combo holds either a listed entry or no selection at
// all.
constexpr DWORD kDetailDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
#define DETAIL_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// The extra 2 units centre a 9-unit text beside a 12-unit edit: with y at 20 the label covers 22
// to 31 and the edit 20 to 32.
#define DETAIL_LABEL(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_ + 2, .cx = cx_, .cy = 9}
#define DETAIL_CHECK(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 12}
// The ids of the two FFormClass controls must match those given to MakeDetailGrid, because layouts
// and redraws look the control up by id.
const DialogItem kEmployeeDetailItems[] = {
    {.id = detc::kUserId, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = detc::kLastName, .kind = "Static", .caption = "", .x = 110, .y = 7, .cx = 200, .cy = 9},
    DETAIL_LABEL(IDC_STATIC, "Password", 7, 20, 40),
    {.id = detc::kPassword, .kind = "Edit", .style = ES_AUTOHSCROLL | ES_PASSWORD, .x = 50, .y = 20, .cx = 70, .cy = 12},
    DETAIL_LABEL(IDC_STATIC, "Verify", 125, 20, 30),
    {.id = detc::kVerify, .kind = "Edit", .style = ES_AUTOHSCROLL | ES_PASSWORD, .x = 158, .y = 20, .cx = 70, .cy = 12},
    DETAIL_CHECK(detc::kModifyPassword, "Modify Password", 234, 20, 83),
    DETAIL_LABEL(IDC_STATIC, "Emp.level", 7, 36, 40),
    {.id = detc::kLevel, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 50, .y = 36, .cx = 30, .cy = 12},
    DETAIL_LABEL(detc::kCalendarLabel, "Calendar", 88, 36, 35),
    {.id = detc::kCalendar, .kind = "ComboBox", .style = kDetailDropList, .x = 125, .y = 36, .cx = 103, .cy = 100},
    DETAIL_CHECK(detc::kAbsent, "Absent", 234, 36, 83),
    DETAIL_LABEL(IDC_STATIC, "Substitute", 7, 52, 40),
    {.id = detc::kSubstitute, .kind = "ComboBox", .style = kDetailDropList, .x = 50, .y = 52, .cx = 130, .cy = 100},
    DETAIL_CHECK(detc::kResetAbsent, "Automatically Reset Absent", 188, 52, 129),
    DETAIL_LABEL(IDC_STATIC, "Main Role", 7, 68, 40),
    {.id = detc::kMainRole, .kind = "Static", .caption = "", .x = 50, .y = 70, .cx = 130, .cy = 9},
    DETAIL_LABEL(detc::kMainLevelLabel, "Level", 185, 68, 25),
    {.id = detc::kMainLevel, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 212, .y = 68, .cx = 30, .cy = 12},
    {.id = detc::kRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 250, .y = 68, .cx = 10, .cy = 12, .hidden = true},
    DETAIL_LABEL(detc::kRolesLabel, "Roles List", 7, 82, 100),
    DETAIL_LABEL(detc::kSkillsLabel, "Skills List", 165, 82, 100),
    {.id = detc::kRolesGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 94, .cx = 152, .cy = 72},
    {.id = detc::kSkillsGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 165, .y = 94, .cx = 152, .cy = 72},
    DETAIL_BUTTON(detc::kInsertRow, "&Insert row", 7, 172), DETAIL_BUTTON(detc::kDeleteRow, "De&lete row", 60, 172),
    DETAIL_BUTTON(detc::kCalendars, "Cale&ndar", 113, 172), DETAIL_BUTTON(detc::kRoles, "&Role", 166, 172),
    DETAIL_BUTTON(detc::kSkills, "&Skills", 219, 172),
    DETAIL_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), DETAIL_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    DETAIL_BUTTON(sheet_ctl::kNew, "&New", 113, 196), DETAIL_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    DETAIL_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
#undef DETAIL_BUTTON
#undef DETAIL_LABEL
#undef DETAIL_CHECK

}  // namespace

INT_PTR TabEmplSkilDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Points to the answer for the sheet's own page messages. For other messages lParam means
    // something else, as with WM_INITDIALOG, where it carries the init value.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenEmployeeDetails(page, lParam);
    case WM_PAINT: PaintEmployeeDetails(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return EmployeeDetailsCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: {
        *result = 0;
        for (int id : {detc::kRolesGrid, detc::kSkillsGrid}) {
            // Asks each grid to give up its open cell, which stores the typed level. A refusal
            // ends validation before the rows are read; the cell check has already shown its
            // message by then.
            if (SendDlgItemMessageA(page, id, kFormLeaveCellMessage, 0, 0) != 0) *result = 1;
            if (*result) return TRUE;
        }
        const int32_t n = CheckEmployeeDetailsPage(page);
        if (n != 0 && n != kCheckShownItsBox) LibraryHost().RequestShowCatalogError(DetailSheet(page), n, 0);
        *result = n != 0 ? 1 : 0;
        return TRUE;
    }
    case spm::PageSave: *result = SaveEmployeeRolesAndSkills(page); return TRUE;
    // The General page has already taken the employee's roles and skills with him.
    case spm::PageDelete: *result = 0; return TRUE;
    case spm::PageClose: return TRUE;
    case spm::PageShown: ShowEmployeeDetails(page); return TRUE;
    case spm::PageSelect: ToggleDetailMode(page, 1); return TRUE;
    case spm::PageRefresh:
        RefreshEmployeeDetails(page);
        // Set after the refresh, because clearing the edits there sends EN_CHANGE, and with it
        // PageChanged to the sheet.
        ToggleDetailMode(page, 0);
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: RefreshEmployeeDetailLists(page); return TRUE;
    default: return FALSE;
    }
}

bool PrepareEmployeeDetailGrids() {
    auto& g = Details();
    // Restores the default row capacity, which an earlier free had set to 0, and resets the mode
    // flag.
    g = EmployeeDetailsData{};
    const int32_t m = EmployeeSheet().editingMode;
    // One column means roles without levels, in the same modes in which MainLevelShown hides the
    // main level. Column 1 does not exist then, so the level check is not reached for roles.
    const int32_t roleColumns = (m == 1 || m == 2 || m == 5 || m == 6) ? 1 : 2;
    // Both results are collected before they are combined, so a failure of the roles grid does not
    // keep the skills grid from being prepared.
    const bool roles = PrepareDetailGrid(g.roles, roleColumns, RolesGridRoutine, FillRolesDropList, ChooseRolesItem, "Role");
    const bool skills = PrepareDetailGrid(g.skills, 2, SkillsGridRoutine, FillSkillsDropList, ChooseSkillsItem, "Skills");
    return roles && skills;
}

void FreeEmployeeDetailGrids() {
    // Freeing also sets the capacity to 0, so a late callback finds no valid row in memory that is
    // gone.
    FreeDetailGrid(Details().roles);
    FreeDetailGrid(Details().skills);
}

void RegisterEmployeeDetailsTemplate() {
    RegisterSheetPageTemplate("TABEMPLSKIL", kEmployeeDetailItems, std::size(kEmployeeDetailItems));
}
