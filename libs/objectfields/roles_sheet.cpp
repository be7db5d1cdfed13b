// The roles sheet: its constants and hooks on the property sheet template, and the General page (the
// role record, its costs, the skills grid, the checks, save and delete with the role's skills and
// note). The notes page is the plain notes page.
//
// The grid shows at most 200 skill rows. Stored skill records of a role beyond those are kept as they
// are by a save: only records that were loaded into rows can be deleted or changed.
#include "libs/objectfields/roles_sheet.h"

#include "libs/currency/currency.h"
#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/job_references.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/skills_grid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

constexpr int32_t kRolesSheetKind = 12;
constexpr int32_t kRoleTable = 3, kRoleCodeTable = 6, kRoleSkillTable = 72;
constexpr int32_t kRoleRecordSize = 218, kRoleSkillRecordSize = 33;
// The kind bytes pick this sheet's records out of tables that hold others as well: 2 in a role
// record, 0 in a skill record owned by a role. The blank unit is 32 and not 0 because 0 is a real
// unit code, the one shown with string 570.
constexpr uint8_t kRoleKind = 2, kRoleSkillCodeKind = 10, kRoleOwnerKind = 0, kRoleBlankUnit = 32;
constexpr int32_t kRoleWriteAdd = 1, kRoleWriteUpdate = 2, kRoleWriteDelete = 3;
constexpr int32_t kRoleObjectKind = 4;

namespace role_rec {
// Byte offsets into a packed record. The 36-byte name at 4 ends where the kind byte starts, at 40,
// and the standard cost fills 41 to 44 with its unit at 45. Most numbers are therefore unaligned
// and go through the bytes:: helpers. SelectRole copies the whole record and a save writes it
// whole, so bytes without a name here survive an edit.
constexpr size_t key = 0, name = 4, kind = 40, standard = 41, standard_unit = 45, overtime = 46, overtime_unit = 50,
                 per_unit = 51, currency = 55, calendar = 59, cleared_text = 63, cleared_text_width = 9,
                 coordinator = 80, note = 85;
}
namespace role_skill_rec {
// The level ends at byte 16 of a 33-byte record. SaveRoleSkills writes the remaining bytes as zero
// in a new record and leaves them as stored in an updated one.
constexpr size_t key = 0, owner = 4, owner_kind = 8, skill = 9, level = 13;
}

namespace rolec {
constexpr int kName = 450, kCoordinator = 811, kCalendar = 1010, kList = 401, kStandard = 225, kStandardUnit = 227,
              kOvertime = 226, kOvertimeUnit = 228, kPerUnit = 224, kCurrency = 631, kGrid = 9002, kSkillsLabel = 286,
              kGridFrame = 130, kInsertRow = 141, kDeleteRow = 142, kEmployee = 821, kCurrencies = 630,
              kCalendars = 826, kSkills = 610;
}  // namespace rolec

HWND RolesSheetWindow();

SkillsGrid RoleSkillsGrid() {
    SkillsGrid g;
    g.control = rolec::kGrid;
    g.askBeforeRowChanges = true;
    g.rowChanges = SkillsGridRowChanges::Refused;
    g.emptyLevelKept = true;
    // The grid gets the function, not a window handle, for two reasons. No sheet window exists yet
    // when this value is built, and this code runs while the static in Roles() is still being
    // constructed, so calling Roles() from here would re-enter that initialisation.
    g.sheet = RolesSheetWindow;
    return g;
}

// All state of the one open sheet. The record is the working copy: SelectRole or ClearRole fills
// it, ValidateRole writes the page's fields into it and SaveRole sends it to the table. The saving
// code therefore relies on a validation that has just passed.
struct RolesSheetData {
    PropertySheetState sheet;
    int32_t editingMode = 0;
    int32_t openingMode = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(kRoleRecordSize, 0);
    char caption[21] = {};
    // One entry for each row of kRoleLocks, in the same order; -1 means that lock is not held.
    int32_t locks[5] = {-1, -1, -1, -1, -1};
    HWND general = 0;
    SkillsGrid grid = RoleSkillsGrid();
    int32_t rowCount = 0;
    std::vector<int32_t> loadedSkills;  // keys of the skill records put into rows by the last load
};
// The window procedures and grid callbacks carry no pointer to their data, so they share this
// single instance. Two roles sheets cannot be open at once, because RunRolesSheet resets it.
RolesSheetData& Roles() {
    static RolesSheetData data;
    return data;
}

int32_t RoleKey() { return bytes::load_i32(Roles().record.data(), role_rec::key); }
std::string RoleName() { return bytes::load_text(Roles().record.data(), role_rec::name, 36); }
HWND RolesSheetWindow() { return Roles().sheet.sheet; }
// The editing mode is read from the host once, when the sheet starts. In modes other than 0 and 3
// the grid is hidden, and the skill rows are neither checked nor saved.
bool RoleGridShown() { return Roles().editingMode == 0 || Roles().editingMode == 3; }

uint8_t* RoleRow(int32_t r) { return Roles().grid.row(r); }

const struct {
    int32_t table;
    int32_t field;
} kRoleLocks[] = {{kRoleTable, 0}, {kRoleTable, 1}, {kRoleCodeTable, 1}, {kRoleSkillTable, 0}, {kRoleSkillTable, 1}};

// H1: the sheet cannot work without its skill records; a refused lock there gives back all taken.
int32_t RolesStartCheck() {
    auto& d = Roles();
    for (size_t i = 0; i < std::size(kRoleLocks); ++i) {
        d.locks[i] = LibraryHost().RequestLockRepoTable(kRoleLocks[i].table, kRoleLocks[i].field);
        // The first three locks may be refused and the sheet still opens. The last two, on the
        // skill table, are required. If the lock at index 3 is refused, the loop below gives back
        // those at 2, 1 and 0, skipping any that were not granted.
        if (d.locks[i] == -1 && i >= 3) {
            for (size_t j = i; j-- > 0;) {
                if (d.locks[j] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[j], kRoleLocks[j].table, kRoleLocks[j].field);
                d.locks[j] = -1;
            }
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t RolesFinish() {
    auto& d = Roles();
    for (size_t i = 0; i < std::size(kRoleLocks); ++i) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kRoleLocks[i].table, kRoleLocks[i].field);
        // Marking the entry as not held means a second call releases nothing twice.
        d.locks[i] = -1;
    }
    return 0;
}

// ---- The skills grid ----

int RoleCellRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    // The grid calls a plain function without any state argument, so this wrapper and the three
    // below supply the shared grid of the sheet.
    return SkillsGridRequest(Roles().grid, grid, kind, row, text);
}
void FillRoleSkillDropList() { FillSkillsGridDropList(Roles().grid); }
void ChooseRoleSkill(int32_t index) { ChooseSkillsGridItem(Roles().grid, index); }
void RefreshRoleSkillItems() { RefreshSkillsGridItems(Roles().grid, Roles().general); }

// Empties the rows and forgets which skill records they came from. Both must go together: a key
// left in loadedSkills without its row would look to SaveRoleSkills like a row the user had
// removed, and its record could be deleted.
void ClearRoleGrid() {
    auto& d = Roles();
    ClearSkillsGridRows(d.grid);
    d.rowCount = 0;
    d.loadedSkills.clear();
    d.grid.set(form_definition::row_count, 0);
    // The page may not exist yet, and then there is no control to repaint.
    if (d.general) LibraryHost().RequestInvalidateControlArea(d.general, rolec::kGrid);
}

// Step 9.
void LoadRoleSkills() {
    auto& d = Roles();
    ClearRoleGrid();
    if (!d.grid.rows.bytes) return;
    const FoundHostRecords found = FindHostRecordsByKey(kRoleSkillTable, 1, RoleKey());
    // Loading stops when the grid's capacity is reached. The records after that point do not get
    // into loadedSkills, which is what protects them in SaveRoleSkills.
    for (size_t i = 0; found.status == 0 && i < found.count() && d.rowCount < d.grid.capacity; ++i) {
        const uint8_t* s = found.record(i);
        // The lookup goes by owner key alone, and an owner of another kind can have the same
        // number. The kind byte tells them apart.
        if (s[role_skill_rec::owner_kind] != kRoleOwnerKind) continue;
        // The key is remembered apart from the row, because the row may be gone by the time of the
        // save, and the save must then know that the record had once been shown.
        d.loadedSkills.push_back(bytes::load_i32(s, role_skill_rec::key));
        StoreSkillsGridRow(d.grid, d.rowCount++, bytes::load_i32(s, role_skill_rec::key),
                           bytes::load_i32(s, role_skill_rec::skill), bytes::load_i32(s, role_skill_rec::level));
    }
    d.grid.set(form_definition::row_count, d.rowCount);
    LibraryHost().RequestInvalidateControlArea(d.general, rolec::kGrid);
}

bool PrepareRoleGrid() { return PrepareSkillsGrid(Roles().grid, RoleCellRoutine, FillRoleSkillDropList, ChooseRoleSkill); }

void FreeRoleGrid() { FreeSkillsGrid(Roles().grid); }

// ---- The General page ----

void PrepareRoleNotes() {
    // Points the sheet's notes block at the role now in the record and loads its text. The name,
    // note id and key are taken from the record, so the record has to be filled or cleared before
    // this call.
    auto& d = Roles();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // The text of the role shown before is released first, while the block still refers to it. The
    // fields set below replace those references.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::name, RoleName());
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), role_rec::note));
    b.set(notes_block::owner_key, RoleKey());
    b.set(notes_block::owner_kind, kRolesSheetKind);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

// Finds the entry by its text: the key is turned into a name through the given table, then the
// name is selected. A key of 0, or one for which the host gives no name, leaves the combo with
// nothing selected, so the previous role's choice does not stay on the page.
void SelectRoleComboByName(HWND page, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key == 0 || name[0] == 0) {
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

void SelectRoleCombos(HWND page) {
    const uint8_t* r = Roles().record.data();
    SelectRoleComboByName(page, rolec::kCurrency, 5, bytes::load_i32(r, role_rec::currency));
    SelectRoleComboByName(page, rolec::kCalendar, 8, bytes::load_i32(r, role_rec::calendar));
    SelectRoleComboByName(page, rolec::kCoordinator, 26, bytes::load_i32(r, role_rec::coordinator));
}

// Each combo is emptied before it is loaded, so a second fill does not double the entries.
// Emptying also drops the selection, and callers have to select again afterwards.
void FillRoleCombos(HWND page) {
    SendDlgItemMessageA(page, rolec::kCoordinator, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadEmployeeCombo(page, 1, 0, rolec::kCoordinator);
    SendDlgItemMessageA(page, rolec::kCalendar, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCalendarComboAt(page, rolec::kCalendar);
    SendDlgItemMessageA(page, rolec::kCurrency, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCurrencyComboPlain(page);
}

// The host receives the address of addFlag and can change it, so the value passed in is not
// necessarily the one that remains. Later code goes by what is left there: nonzero makes SaveRole
// add a record, zero makes it update the one selected.
void ToggleRoleMode(HWND page, int32_t flag) {
    auto& d = Roles();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

// The role table also holds records of other kinds. FillRoleList uses this as its filter so that
// those do not appear among the roles.
bool IsRoleRecord(const uint8_t* record) { return record[role_rec::kind] == kRoleKind; }

void FillRoleList(HWND page) {
    ListDialogFrame roles;
    roles.dialog = page;
    roles.table = kRoleTable;
    FillListDialog(roles, 0, kRoleRecordSize, role_rec::name, kListNameBytes, IsRoleRecord);
}

// Step 3.
void ClearRole(HWND page) {
    auto& d = Roles();
    for (int id : {rolec::kName, rolec::kPerUnit, rolec::kStandard, rolec::kOvertime}) SetDlgItemTextA(page, id, "");
    for (int id : {rolec::kCurrency, rolec::kCalendar, rolec::kCoordinator})
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const int32_t position = LibraryHost().RequestGetHostValue(5);
    for (int id : {rolec::kStandardUnit, rolec::kOvertimeUnit})
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    // Zeroing the record also clears the key, which marks that no stored role is selected. The
    // kind must be set again right after, or a role added from this record would be missing from
    // the roles list.
    std::fill(d.record.begin(), d.record.end(), 0);
    d.record[role_rec::kind] = kRoleKind;
    uint8_t settings[416] = {};
    LibraryHost().RequestReadOrgSettings(settings);
    // A new role starts with the organisation's calendar and currency. They are stored in the
    // record first because SelectRoleCombos reads them from there.
    bytes::store_i32(d.record.data(), role_rec::calendar, bytes::load_i32(settings, 3));
    bytes::store_i32(d.record.data(), role_rec::currency, bytes::load_i32(settings, 11));
    SelectRoleCombos(page);
    ClearRoleGrid();
    // This comes last because it reads the record: with key and note id now 0, the notes block no
    // longer refers to the role shown before.
    PrepareRoleNotes();
}

void ShowRoleCost(HWND page, int edit, size_t offset, int32_t currency) {
    char text[100] = {};
    _NumConvSet(bytes::load_f32(Roles().record.data(), offset), text, sizeof text, currency, 3);
    SetDlgItemTextA(page, edit, text);
}

void SelectRoleUnit(HWND page, int combo, uint8_t unit) {
    // A role without a unit leaves the combo as it was. The leftover choice does not reach the
    // record while the cost is 0, since ReadRoleCost then stores the blank unit without looking at
    // the combo.
    if (unit == kRoleBlankUnit) return;
    char name[64] = {};
    // The unit names are consecutive strings starting at 570, so unit 2 is string 572. The kUnits
    // table in OpenRoleGeneral pairs the same numbers and must stay in step with this sum.
    LibraryHost().RequestLoadShortString(570 + unit, name);
    if (name[0] != 0)
        SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// Step 5. The shown role changes only when its record was read.
void SelectRole(HWND page, int32_t key) {
    auto& d = Roles();
    const FoundHostRecords found = FindHostRecordsByKey(kRoleTable, 0, key);
    // The record size is checked before the copy, because copying 218 bytes from shorter records
    // would read past the end of what was found.
    if (found.status == 0 && found.count() > 0 && found.recordSize >= static_cast<size_t>(kRoleRecordSize)) {
        std::memcpy(d.record.data(), found.record(0), kRoleRecordSize);
        uint8_t* r = d.record.data();
        SetDlgItemTextA(page, rolec::kName, RoleName().c_str());
        // A role stored without a currency is treated as having currency 1, since the costs below
        // are formatted with it. The change is made in the working copy; the table receives it
        // with the next save.
        if (bytes::load_i32(r, role_rec::currency) == 0) bytes::store_i32(r, role_rec::currency, 1);
        const int32_t currency = bytes::load_i32(r, role_rec::currency);
        ShowRoleCost(page, rolec::kPerUnit, role_rec::per_unit, currency);
        ShowRoleCost(page, rolec::kStandard, role_rec::standard, currency);
        ShowRoleCost(page, rolec::kOvertime, role_rec::overtime, currency);
        SelectRoleUnit(page, rolec::kStandardUnit, r[role_rec::standard_unit]);
        SelectRoleUnit(page, rolec::kOvertimeUnit, r[role_rec::overtime_unit]);
        SelectRoleCombos(page);
        LoadRoleSkills();
        PrepareRoleNotes();
    }
    ToggleRoleMode(page, 1);
}

// The result is always 1, so a failed check can report and stop in one return statement. A focus
// of 0 leaves the focus where it is, for refusals that belong to no single field.
int32_t RefuseRole(int32_t message, HWND focus) {
    LibraryHost().RequestShowCatalogError(RolesSheetWindow(), message, 0);
    if (focus) SetFocus(focus);
    return 1;
}

// Turns both "nothing selected" and a negative key from the host into 0, the value that the record
// uses for no reference.
int32_t RoleComboKeyOrZero(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(page, combo);
    return key < 0 ? 0 : key;
}

// Steps 6.5 and 6.6: a cost with its time unit; 0 or a message already shown.
int32_t ReadRoleCost(HWND page, int edit, int combo, size_t costOffset, size_t unitOffset) {
    uint8_t* r = Roles().record.data();
    float cost = 0;
    // Cost and unit are reset before reading, so a refused field leaves 0 and the blank unit in
    // the record and not the values of an earlier check.
    bytes::store_f32(r, costOffset, 0);
    r[unitOffset] = kRoleBlankUnit;
    if (const int32_t n = LibraryHost().RequestReadAmountField(page, edit, &cost); n != 0) return RefuseRole(n, GetDlgItem(page, edit));
    bytes::store_f32(r, costOffset, cost);
    // A zero cost needs no unit and keeps the blank one. A cost of 12.5 with no unit selected is
    // refused with message 72.
    if (cost == 0) return 0;
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return RefuseRole(72, GetDlgItem(page, combo));
    // The unit code is the item data, not the position in the list. The first entry, for example,
    // is at position 0 but has code 5.
    r[unitOffset] = static_cast<uint8_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    return 0;
}

// Step 6.9: the rows in use are those before the first row without a skill.
int32_t CheckRoleSkillRows() {
    auto& d = Roles();
    // Without storage, or with the grid hidden, there are no rows the user could have edited, so
    // the check passes.
    if (!d.grid.rows.bytes || !RoleGridShown()) return 0;
    // This call also sets rowCount to the number of rows in use, and SaveRoleSkills relies on that
    // count. The check for repeated skills has to come after it.
    if (const int32_t n = UsedSkillsGridRows(d.grid, &d.rowCount)) return n;
    return SkillsGridRepeats(d.grid, d.rowCount) ? 60 : 0;
}

// Step 6.
int32_t ValidateRole(HWND page) {
    auto& d = Roles();
    // The grid must first leave the cell being edited, so that the rows checked further down
    // contain what was typed. A nonzero answer means the grid will not leave it, and the save
    // stops.
    if (d.grid.rows.bytes && SendDlgItemMessageA(page, rolec::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    uint8_t* r = d.record.data();
    // When a role is to be updated but none has been selected, there is no record to write to.
    if (d.sheet.addFlag == 0 && RoleKey() == 0) return RefuseRole(20, 0);
    char padded[kListNameBytes] = {};
    if (const int32_t n = ReadListName(page, 3, padded); n != 0) return RefuseRole(n, GetDlgItem(page, rolec::kName));
    bytes::store_text(r, role_rec::name, 36, padded);
    const FoundHostRecords same = FindHostRecords(kRoleTable, 1, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        // The role's own record is passed over by its key, so saving without a new name is not
        // taken for a duplicate. A record of another kind may bear the same name.
        if (bytes::load_i32(same.record(i), role_rec::key) != RoleKey() && same.record(i)[role_rec::kind] == kRoleKind)
            return RefuseRole(4, GetDlgItem(page, rolec::kName));
    }
    float perUnit = 0;
    bytes::store_f32(r, role_rec::per_unit, 0);
    if (const int32_t n = LibraryHost().RequestReadAmountField(page, rolec::kPerUnit, &perUnit); n != 0)
        return RefuseRole(n, GetDlgItem(page, rolec::kPerUnit));
    bytes::store_f32(r, role_rec::per_unit, perUnit);
    if (ReadRoleCost(page, rolec::kStandard, rolec::kStandardUnit, role_rec::standard, role_rec::standard_unit) != 0) return 1;
    if (ReadRoleCost(page, rolec::kOvertime, rolec::kOvertimeUnit, role_rec::overtime, role_rec::overtime_unit) != 0) return 1;
    // Currency and calendar must be selected, with messages 71 and 56 otherwise. The coordinator
    // is optional and is stored as 0 when none is chosen.
    if (SendDlgItemMessageA(page, rolec::kCurrency, CB_GETCURSEL, 0, 0) < 0) return RefuseRole(71, GetDlgItem(page, rolec::kCurrency));
    bytes::store_i32(r, role_rec::currency, RoleComboKeyOrZero(page, rolec::kCurrency));
    if (SendDlgItemMessageA(page, rolec::kCalendar, CB_GETCURSEL, 0, 0) < 0) return RefuseRole(56, GetDlgItem(page, rolec::kCalendar));
    bytes::store_i32(r, role_rec::calendar, RoleComboKeyOrZero(page, rolec::kCalendar));
    std::memset(r + role_rec::cleared_text, 0, role_rec::cleared_text_width);
    bytes::store_i32(r, role_rec::coordinator, RoleComboKeyOrZero(page, rolec::kCoordinator));
    if (const int32_t n = CheckRoleSkillRows(); n != 0) return RefuseRole(n, 0);
    return 0;
}

int32_t RoleRowOfRecord(int32_t recordKey) {
    // Rows with a record key of 0 have not been stored yet, so a search for 0 finds nothing. Rows
    // from rowCount on are not searched, which makes a loaded record outside the rows in use count
    // as removed.
    for (int32_t r = 0; recordKey != 0 && r < Roles().rowCount; ++r)
        if (bytes::load_i32(RoleRow(r), skills_grid_row::record) == recordKey) return r;
    return -1;
}

// Step 7.3. Records the grid never held (past its rows) are left as they are.
int32_t SaveRoleSkills() {
    auto& d = Roles();
    const int32_t role = RoleKey();
    // The stored records are fetched before any row is added, so the first pass meets just those
    // from earlier saves. Each one belonging to the role has three possible outcomes: updated if a
    // row still holds it, deleted if it was loaded but has no row now, left alone if it was never
    // loaded.
    FoundHostRecords stored = FindHostRecordsByKey(kRoleSkillTable, 1, role);
    for (size_t i = 0; stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* s = stored.record(i);
        if (s[role_skill_rec::owner_kind] != kRoleOwnerKind) continue;
        const int32_t key = bytes::load_i32(s, role_skill_rec::key);
        const int32_t r = RoleRowOfRecord(key);
        int32_t status = 0;
        if (r >= 0) {
            // The skill and level are written into the record as fetched, so its other bytes go
            // back unchanged.
            bytes::store_i32(s, role_skill_rec::skill, bytes::load_i32(RoleRow(r), skills_grid_row::skill));
            bytes::store_i32(s, role_skill_rec::level, bytes::load_i32(RoleRow(r), skills_grid_row::level));
            status = LibraryHost().RequestWriteRepoRecord(kRoleWriteUpdate, kRoleSkillTable, s);
        } else if (std::find(d.loadedSkills.begin(), d.loadedSkills.end(), key) != d.loadedSkills.end()) {
            status = LibraryHost().RequestWriteRepoRecord(kRoleWriteDelete, kRoleSkillTable, s);
        }
        // The first failure ends the save. Writes made before it are not undone.
        if (status != 0) return status;
    }
    int32_t next = 0;
    for (int32_t r = 0; r < d.rowCount; ++r) {
        uint8_t* row = RoleRow(r);
        if (bytes::load_i32(row, skills_grid_row::record) != 0) continue;
        // The host is asked for a key once, when the first new row is met, and later rows count up
        // from it. With 41 as the answer, two new rows get 41 and 42.
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kRoleSkillTable);
        uint8_t s[kRoleSkillRecordSize] = {};
        bytes::store_i32(s, role_skill_rec::key, next);
        bytes::store_i32(s, role_skill_rec::owner, role);
        s[role_skill_rec::owner_kind] = kRoleOwnerKind;
        bytes::store_i32(s, role_skill_rec::skill, bytes::load_i32(row, skills_grid_row::skill));
        bytes::store_i32(s, role_skill_rec::level, bytes::load_i32(row, skills_grid_row::level));
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kRoleWriteAdd, kRoleSkillTable, s)) return status;
        // The row now counts as stored. A later save updates this record instead of adding it
        // again, and deletes it if the user has removed the row in the meantime.
        d.loadedSkills.push_back(next);
        bytes::store_i32(row, skills_grid_row::record, next++);
    }
    return 0;
}

int32_t SaveRoleNotesIntoRecord() {
    auto& d = Roles();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        // A block with nothing loaded has no text to save. The note id is read after the save, so
        // that the record takes whatever id the save leaves in the block.
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        bytes::store_i32(d.record.data(), role_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    return 0;
}

// Step 7.
int32_t SaveRole() {
    auto& d = Roles();
    // The notes go first because their id is part of the role record, which is written next.
    SaveRoleNotesIntoRecord();
    int32_t status = 0;
    if (d.sheet.addFlag != 0) {
        // The new key is put into the record before the write, and SaveRoleSkills then reads it
        // from there as the owner of the skill rows. This is why the skills come after the role,
        // and they are skipped if the role was not written.
        bytes::store_i32(d.record.data(), role_rec::key, LibraryHost().RequestNextRepoKey(kRoleTable));
        status = LibraryHost().RequestWriteRepoRecord(kRoleWriteAdd, kRoleTable, d.record.data());
    } else {
        status = LibraryHost().RequestWriteRepoRecord(kRoleWriteUpdate, kRoleTable, d.record.data());
    }
    if (status == 0 && d.grid.rows.bytes && RoleGridShown()) status = SaveRoleSkills();
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(RolesSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// Step 8. A role whose stored record cannot be read again is not deleted and the status is shown.
int32_t DeleteRole(HWND page) {
    auto& d = Roles();
    const HWND sheet = RolesSheetWindow();
    const int32_t key = RoleKey();
    if (key == 0) return RefuseRole(20, 0);
    // The checks for use by jobs and processes come before the question, so the user is not asked
    // to confirm a deletion that would then be refused.
    if (const int32_t n = FindJobReference(key); n != 0) return RefuseRole(n, 0);
    if (!ListObjectFreeOfProcesses(page, kRoleObjectKind, key)) return 1;
    if (LibraryHost().RequestAskCatalogOkCancel(page, 173, 0) == IDCANCEL) return 1;
    SaveRoleNotesIntoRecord();
    FoundHostRecords stored = FindHostRecordsByKey(kRoleTable, 0, key);
    int32_t status = stored.status;
    // A search that succeeds but finds nothing is turned into status 23. Otherwise the code below
    // would go on to use a first record that does not exist.
    if (status == 0 && stored.count() == 0) status = 23;
    if (status == 0) {
        FoundHostRecords skills = FindHostRecordsByKey(kRoleSkillTable, 1, key);
        // The skills are deleted before the role. If one deletion fails the loop stops and the
        // role record stays. This loop also covers records beyond the grid's rows, which a save
        // leaves alone.
        for (size_t i = 0; skills.status == 0 && i < skills.count() && status == 0; ++i) {
            if (skills.record(i)[role_skill_rec::owner_kind] == kRoleOwnerKind)
                status = LibraryHost().RequestWriteRepoRecord(kRoleWriteDelete, kRoleSkillTable, skills.record(i));
        }
    }
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kRoleWriteDelete, kRoleTable, stored.record(0));
    if (status == 0) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
            // The note text is deleted last, once the role record is gone, by saving the block
            // with its state set to deletion.
            HostBlock(block, notes_block::size).set(notes_block::state, notes_state::delete_text);
            LibraryHost().RequestSaveObjectNotes(block);
            GlobalUnlock(d.sheet.notes);
        }
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    return 0;
}

void RefreshRoleLists(HWND page) {
    // The keys are read before the combos are refilled, since refilling loses the selection.
    // Selecting by key afterwards also works when entries have moved or been renamed.
    const int32_t currency = RoleComboKeyOrZero(page, rolec::kCurrency), calendar = RoleComboKeyOrZero(page, rolec::kCalendar),
                  coordinator = RoleComboKeyOrZero(page, rolec::kCoordinator);
    FillRoleCombos(page);
    RefreshRoleSkillItems();
    SelectRoleComboByName(page, rolec::kCurrency, 5, currency);
    SelectRoleComboByName(page, rolec::kCalendar, 8, calendar);
    SelectRoleComboByName(page, rolec::kCoordinator, 26, coordinator);
}

void RolesGoTo(HWND page, int id) {
    const HWND sheet = RolesSheetWindow();
    switch (id) {
    case rolec::kSkills: RunCodeNewDialog(kRoleSkillCodeKind, sheet, 0); break;
    case rolec::kCurrencies: LibraryHost().RequestShowCurrencyAddDialog(sheet); break;
    case rolec::kCalendars: LibraryHost().RequestRunCalendarDialog(sheet); break;
    case rolec::kEmployee: RunEmployeeSheet(sheet, 1); break;
    default: break;
    }
    // The dialogs above may have changed the lists that this page offers, so they are loaded again
    // on return.
    RefreshRoleLists(page);
}

// Step 2.
INT_PTR OpenRoleGeneral(HWND page, LPARAM init) {
    auto& d = Roles();
    d.general = page;
    // Without a header the grid's storage could not be prepared, and the control is then left
    // without a layout. The control is handed the sheet's own buffers, which therefore have to
    // outlive the page.
    if (d.grid.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, rolec::kGrid), d.grid.header.bytes, d.grid.rows.bytes,
                                                   d.grid.columns.bytes, static_cast<int32_t>(d.grid.rowBytes));
    // RunRolesSheet packs the opening mode into the high word: mode 1 arrives as 0x10000. In that
    // mode the Employee button is hidden, and RoleGeneralCommand ignores its command as well.
    d.openingMode = HIWORD(static_cast<DWORD>(init));
    if (d.openingMode == 1) ShowWindow(GetDlgItem(page, rolec::kEmployee), SW_HIDE);
    const int show = RoleGridShown() ? SW_SHOW : SW_HIDE;
    for (int id : {rolec::kGrid, rolec::kSkillsLabel, rolec::kSkills, rolec::kGridFrame, rolec::kInsertRow, rolec::kDeleteRow})
        ShowWindow(GetDlgItem(page, id), show);
    d.rowCount = 0;
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    ToggleRoleMode(page, 0);
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    RefreshRoleSkillItems();
    // The combos have to be filled before ClearRole, which selects the default calendar and
    // currency by name among their entries.
    FillRoleCombos(page);
    ClearRole(page);
    static const struct {
        int32_t string, code;
    } kUnits[] = {{575, 5}, {576, 6}, {570, 0}, {571, 1}, {572, 2}, {573, 3}};
    for (int combo : {rolec::kStandardUnit, rolec::kOvertimeUnit}) {
        for (const auto& unit : kUnits) {
            char name[64] = {};
            LibraryHost().RequestLoadShortString(unit.string, name);
            const LRESULT at = SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            if (at >= 0) SendDlgItemMessageA(page, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), unit.code);
        }
    }
    SendDlgItemMessageA(page, rolec::kCoordinator, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    FillRoleList(page);
    return TRUE;
}

// Step 14. The grid's storage and the notes block belong to the sheet, which frees them after the pages.
void CloseRoleGeneral() {
    auto& d = Roles();
    LibraryHost().RequestSaveOrgTextsTable();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    // The two tables are written out here only when host value 1 is nonzero. A failure is shown
    // and does not keep the other table from being written.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        for (int32_t table : {kRoleTable, kRoleSkillTable}) {
            const int32_t status = LibraryHost().RequestWriteRepoTable(table);
            if (status != 0) LibraryHost().RequestShowCatalogError(RolesSheetWindow(), 0, status);
        }
    }
}

void PaintRoleGeneral(HWND page) {
    static const int32_t kRoleFrames[] = {rolec::kCurrency, rolec::kCalendar,     rolec::kCoordinator,  rolec::kName,
                                          rolec::kList,     rolec::kName,         rolec::kPerUnit,      rolec::kStandard,
                                          rolec::kOvertime, rolec::kStandardUnit, rolec::kOvertimeUnit};
    // BeginPaint also marks the area as painted. Without it Windows would go on sending WM_PAINT.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kRoleFrames, 0, static_cast<int32_t>(std::size(kRoleFrames)) - 1, 0);
    EndPaint(page, &ps);
}

INT_PTR RoleGeneralCommand(HWND page, int id, int code) {
    auto& d = Roles();
    // Tested before the id, so it applies to every edit field on the page. Setting a field's text
    // from code sends EN_CHANGE too, so clearing or selecting a role also comes through here.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == rolec::kList && code == LBN_SELCHANGE) {
        // The list is sorted, so a position says nothing about the record. The key of the selected
        // entry is sent to the sheet, and this page handles the selection in its own PageSelect
        // case.
        SendMessageA(d.sheet.sheet, spm::PageSelect, static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, rolec::kList)), 0);
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case rolec::kInsertRow:
    case rolec::kDeleteRow:
        // The row buttons act on the window given by host value 3, to which the command is passed
        // on. If there is none, the click does nothing.
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case rolec::kSkills: case rolec::kCurrencies: case rolec::kCalendars: case rolec::kEmployee:
        if (id == rolec::kEmployee && d.openingMode == 1) return TRUE;
        RolesGoTo(page, id);
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR TabHumResDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // For validate, save and delete, lParam points to the caller's result, where nonzero means
    // refused or failed. For other messages it is something else, so the pointer must not be used
    // outside those three cases.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenRoleGeneral(page, lParam);
    case WM_PAINT: PaintRoleGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // A dialog procedure returns the brush for these messages directly as its result, so the
        // value is passed on unchanged.
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return RoleGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = ValidateRole(page); return TRUE;
    case spm::PageSave: *result = SaveRole(); return TRUE;
    case spm::PageDelete: *result = DeleteRole(page); return TRUE;
    case spm::PageClose: CloseRoleGeneral(); return TRUE;
    case spm::PageSelect: SelectRole(page, static_cast<int32_t>(wParam)); return TRUE;
    case spm::PageRefresh:
        RefreshSheetListPage(page, rolec::kList, Roles().sheet.addFlag, [](HWND p) {
            ClearRole(p);
            ToggleRoleMode(p, 0);
            FillRoleList(p);
        });
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

// H2.
void MakeRolesPages(HWND sheet, LPARAM init) {
    auto& d = Roles();
    d.sheet.sheet = sheet;
    // The grid's storage must exist before the General page is created, because OpenRoleGeneral
    // gives it to the control.
    PrepareRoleGrid();
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) {
        if (d.sheet.notes) GlobalFree(d.sheet.notes);
        // With the handle at 0, later GlobalLock calls yield null and the notes steps are skipped.
        // No pages are made in this case.
        d.sheet.notes = 0;
        return;
    }
    LibraryHost().RequestFreeObjectNotes(block);
    HostBlock(block, notes_block::size).set(notes_block::owner_kind, kRolesSheetKind);
    GlobalUnlock(d.sheet.notes);
    // Both pages work on the same notes block: the General page loads and saves it, and the notes
    // page gets its handle through the context. The block therefore has to be allocated before
    // either page is created.
    CreatePropertySheetPage(d.sheet, 0, "TABHUMRES", TabHumResDlgProc, init);
    CreatePropertySheetPage(d.sheet, 1, "TABHUMRESNOTES", PlainNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
}

// H3.
void LabelRolesTabs(HWND sheet) { SetPropertySheetTabText(sheet, 1, "Notes"); }

INT_PTR RolesSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Roles().sheet, sheet, message, wParam, lParam);
}

const DialogItem kRolesSheetButtons[] = {
    {.id = rolec::kEmployee, .caption = "Em&ployee"}, {.id = rolec::kCurrencies, .caption = "Currenc&y"},
    {.id = rolec::kCalendars, .caption = "Cale&ndar"}, {.id = rolec::kSkills, .caption = "&Skills"},
};

// The page count has to match the pages numbered 0 and 1 in MakeRolesPages. The sheet kind doubles
// as the owner kind in the notes block.
const PropertySheetDefinition kRolesSheet = {
    .templateName = "HUMRESSAMPLE",
    .caption = "Roles",
    .kind = kRolesSheetKind,
    .pageCount = 2,
    .extraButtons = kRolesSheetButtons,
    .extraButtonCount = std::size(kRolesSheetButtons),
    .startCheck = RolesStartCheck,
    .makePages = MakeRolesPages,
    .labelTabs = LabelRolesTabs,
    .finish = RolesFinish,
    .recordName = [] { return TrimmedText(RoleName()); },
};

constexpr DWORD kRoleDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
#define ROLE_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define ROLE_LABEL(text_, x_, y_) {.id = IDC_STATIC, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 60, .cy = 9}
// The ids must agree with the rolec constants, through which the code reaches the controls. The
// grid frame lies one unit outside the grid on each side: it starts at 6 where the grid starts at
// 7, and ends at 208 where the grid ends at 207.
const DialogItem kRoleGeneralItems[] = {
    {.id = IDC_STATIC, .kind = "Static", .caption = "Roles Lis&t", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = rolec::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 100, .cy = 100},
    ROLE_LABEL("Name", 115, 9),
    {.id = rolec::kName, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 7, .cx = 137, .cy = 12},
    ROLE_LABEL("Coordinator", 115, 25),
    {.id = rolec::kCoordinator, .kind = "ComboBox", .style = kRoleDropList, .x = 180, .y = 23, .cx = 137, .cy = 100},
    ROLE_LABEL("Calendar", 115, 41),
    {.id = rolec::kCalendar, .kind = "ComboBox", .style = kRoleDropList, .x = 180, .y = 39, .cx = 137, .cy = 100},
    ROLE_LABEL("Standard Cost", 115, 57),
    {.id = rolec::kStandard, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 55, .cx = 60, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "/", .x = 243, .y = 57, .cx = 5, .cy = 9},
    {.id = rolec::kStandardUnit, .kind = "ComboBox", .style = kRoleDropList, .x = 250, .y = 55, .cx = 67, .cy = 100},
    ROLE_LABEL("Overtime Cost", 115, 73),
    {.id = rolec::kOvertime, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 71, .cx = 60, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "/", .x = 243, .y = 73, .cx = 5, .cy = 9},
    {.id = rolec::kOvertimeUnit, .kind = "ComboBox", .style = kRoleDropList, .x = 250, .y = 71, .cx = 67, .cy = 100},
    ROLE_LABEL("Per Unit Cost", 115, 89),
    {.id = rolec::kPerUnit, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 87, .cx = 60, .cy = 12},
    ROLE_LABEL("Currency", 115, 105),
    {.id = rolec::kCurrency, .kind = "ComboBox", .style = kRoleDropList, .x = 180, .y = 103, .cx = 137, .cy = 100},
    {.id = rolec::kSkillsLabel, .kind = "Static", .caption = "Skills", .x = 7, .y = 122, .cx = 60, .cy = 9},
    {.id = rolec::kGridFrame, .kind = "Static", .x = 6, .y = 132, .cx = 202, .cy = 58},
    {.id = rolec::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 133, .cx = 200, .cy = 56},
    ROLE_BUTTON(rolec::kInsertRow, "&Insert row", 213, 133), ROLE_BUTTON(rolec::kDeleteRow, "De&lete row", 213, 150),
    ROLE_BUTTON(rolec::kSkills, "&Skills", 267, 133), ROLE_BUTTON(rolec::kEmployee, "Em&ployee", 267, 150),
    ROLE_BUTTON(rolec::kCurrencies, "Currenc&y", 267, 167), ROLE_BUTTON(rolec::kCalendars, "Cale&ndar", 213, 167),
    ROLE_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), ROLE_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    ROLE_BUTTON(sheet_ctl::kNew, "&New", 113, 196), ROLE_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    ROLE_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
#undef ROLE_BUTTON
#undef ROLE_LABEL

}  // namespace

void RunRolesSheet(HWND owner, int32_t openingMode) {
    auto& d = Roles();
    // Everything left from an earlier run is dropped, including the record, lock entries and
    // handles. The editing mode must be set after this line or it would be lost.
    d = RolesSheetData{};
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    RegisterSheetPageTemplate("TABHUMRES", kRoleGeneralItems, std::size(kRoleGeneralItems));
    RegisterNotesPageTemplates();
    const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(openingMode)));
    RunPropertySheet(d.sheet, kRolesSheet, owner, RolesSheetDlgProc, init);
    // The grid's storage is released after the sheet has returned, when the control that was using
    // the buffers is no longer in use.
    FreeRoleGrid();
}
