// The employee sheet: its constants and hooks on the property sheet template, and the General page
// (the employee list, the employee record with its names and contact data, its checks, save and
// delete). The Details page is in employee_details_page.cpp; the notes page is the plain notes page.
//
// A delete takes the employee's roles, skills, authorization entries and execution agent before
// the employee record: when any of those writes fails, what was deleted is put back and the
// employee stays, so no employee is left half deleted.
#include "libs/objectfields/employee_sheet.h"

#include "libs/objectfields/dialog_dispatch.h"
#include "libs/objectfields/employee_sheet_state.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/roles_sheet.h"
#include "libs/trees/trees.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Two kind numbers stand for an employee here and are not interchangeable. This one is the sheet's
// kind and the owner kind written into the notes block; kEmployeeObjectKind goes to the process
// check before a delete.
constexpr int32_t kEmployeeSheetKind = 6;
constexpr int32_t kEmployeeTable = 26, kEmployeeRoleTable = 27, kEmployeeSkillTable = 72,
                  kEmployeeAuthorizationTable = 67, kEmployeeAgentTable = 90;
// Operation codes passed first to RequestWriteRepoRecord. DeletedEmployeeRecords uses the delete
// code to take a record and the add code to put the same bytes back.
constexpr int32_t kEmplWriteAdd = 1, kEmplWriteUpdate = 2, kEmplWriteDelete = 3;
constexpr int32_t kEmployeeObjectKind = 23;
constexpr int32_t kEmplNoRecordStatus = 23;
// Field numbers used for keyed lookups: a user id is searched in field 5 of the employee table,
// role, skill and authorization rows are found by their owner in field 1, and agents by their
// employee in field 8.
constexpr int32_t kEmplUserIdIndex = 5, kEmplOwnerIndex = 1, kAgentEmployeeIndex = 8;
// The size is the smallest record accepted before the two offsets are read. The note id at 28
// takes four bytes and ends at 32, well inside 200.
constexpr size_t kAgentRecordSize = 200, kAgentKind = 14, kAgentNote = 28;
constexpr uint8_t kAgentLevel = 3;
// Up to 200 role records are taken whole. From 201 on, message 1062 is shown and the first 199 are
// taken.
constexpr size_t kMaxRoleRecords = 200, kShownRoleRecords = 199;
// Longest text accepted after trimming, in characters. ReadEmployeeText also uses the e-mail limit
// to choose how much of the edit it reads.
constexpr size_t kEmplNameLimit = 32, kEmplEmailLimit = 99;

// Where the default password is kept: a setting of the user's, with the built-in default.

namespace emplc {
// Names that differ by little are different controls: kRole and kUnit are the combo boxes holding
// the employee's values, while kRoles and kOrgUnit are the buttons that open the other sheets.
constexpr int kUserId = 451, kUnit = 470, kRole = 301, kList = 401, kListLabel = 85, kLastName = 453,
              kMiddleName = 454, kFirstName = 455, kPhone = 456, kSecondPhone = 458, kEmail = 457, kPersonId = 460,
              kOrgUnit = 824, kRoles = 825, kTree = 827, kGoToLabel = 286, kGoToFrame = 132;
}  // namespace emplc

// The position in this table is also the index into d.locks, so start and finish must walk the
// same order. The agent table is not listed, because DeleteEmployeeAgent takes that lock just for
// the length of its own work.
const struct {
    int32_t table;
    int32_t field;
} kEmplLocks[] = {{kEmployeeTable, 0},      {kEmployeeTable, 1},      {kEmployeeTable, 5},
                  {kEmployeeSkillTable, 0}, {kEmployeeSkillTable, 1}, {kEmployeeRoleTable, 0},
                  {kEmployeeRoleTable, 1},  {kEmployeeAuthorizationTable, 0}, {kEmployeeAuthorizationTable, 1},
                  {4, 0},                   {6, 1}};
// A row added or removed above must change this number together with the locks array it stands
// for.
static_assert(std::size(kEmplLocks) == 11, "one lock code a lock");

// H1. A lock refused half way gives back the locks taken before it.
int32_t StartEmployeeSheet() {
    auto& d = EmployeeSheet();
    for (size_t i = 0; i < std::size(kEmplLocks); ++i) {
        d.locks[i] = LibraryHost().RequestLockRepoTable(kEmplLocks[i].table, kEmplLocks[i].field);
        if (d.locks[i] == -1) {
            // The index is unsigned, so it is tested before it is decremented; a plain count down
            // to zero with >= 0 would not end.
            for (size_t j = i; j-- > 0;) {
                LibraryHost().RequestReleaseRepoTable(d.locks[j], kEmplLocks[j].table, kEmplLocks[j].field);
                d.locks[j] = -1;
            }
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t FinishEmployeeSheet() {
    auto& d = EmployeeSheet();
    for (size_t i = 0; i < std::size(kEmplLocks); ++i) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kEmplLocks[i].table, kEmplLocks[i].field);
        d.locks[i] = -1;
    }
    return 0;
}

// Points straight into the shared record buffer, so writes through it change the shown employee at
// once. Don't keep the pointer across RunEmployeeSheet, which replaces the buffer at its start and
// refills it at its end.
uint8_t* EmplRecord() { return EmployeeSheet().record.data(); }
std::string EmplUserId() { return bytes::load_text(EmplRecord(), employee_rec::user_id, employee_rec::name_bytes); }

// Returns 1, the refusal result of the page messages, so a check can show its message and leave in
// one statement. Focus moves after the message has been shown; a null focus leaves it where it
// was.
int32_t RefuseEmployee(int32_t message, HWND focus) {
    LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), message, 0);
    if (focus) SetFocus(focus);
    return 1;
}

// Zero stands for no choice in the record's role and unit fields. An empty selection (CB_GETCURSEL
// gives -1) and a negative key from the host are both turned into it, so neither can be stored as
// a reference.
int32_t EmplComboKeyOrZero(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(page, combo);
    return key < 0 ? 0 : key;
}

void SelectEmplComboByName(HWND page, int combo, int32_t table, int32_t key) {
    // The old selection is dropped first, so a zero key or a name that comes back empty leaves the
    // combo blank instead of still showing the previous employee's value.
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key != 0 && name[0] != 0)
        SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// The notes block describes the shown employee: his user id as the name, his note and key.
void PrepareEmployeeNotes() {
    auto& d = EmployeeSheet();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // The text loaded for the previous employee is released before the block is pointed at another
    // one, and the load comes last, when the block already names its new owner.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::name, EmplUserId());
    b.set(notes_block::text_id, bytes::load_i32(EmplRecord(), employee_rec::note));
    b.set(notes_block::owner_key, ShownEmployeeKey());
    b.set(notes_block::owner_kind, kEmployeeSheetKind);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

// The host is given the flag's address and may change it, so read d.sheet.addFlag after this call
// and don't assume it equals the argument. A nonzero flag is what makes the save add a record
// instead of updating one.
void ToggleEmployeeMode(HWND page, int32_t flag) {
    auto& d = EmployeeSheet();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

// G2.
void FillEmployeeList(HWND page) {
    ListDialogFrame employees;
    employees.dialog = page;
    employees.table = kEmployeeTable;
    FillListDialog(employees, 0, employee_rec::size, employee_rec::user_id, employee_rec::name_bytes, nullptr);
}

// Emptying a combo also loses its selection, so each caller deals with it afterwards: opening the
// page selects nothing, while RefreshEmployeeCombos reads the keys first and selects them again.
void FillEmployeeCombos(HWND page) {
    SendDlgItemMessageA(page, emplc::kRole, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadRoleComboOrList(page, 2, 1, emplc::kRole, 0);
    SendDlgItemMessageA(page, emplc::kUnit, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadOrgUnitCombo(page, 0, 1, emplc::kUnit);
}

// The edits ClearEmployee blanks. A new text field belongs here too, as well as in the tables of
// SelectEmployee and CheckEmployeeGeneralPage, or the previous employee's text stays on the page.
constexpr int kEmplTextEdits[] = {emplc::kPersonId, emplc::kLastName, emplc::kMiddleName, emplc::kFirstName,
                                  emplc::kUserId,   emplc::kSecondPhone, emplc::kPhone,    emplc::kEmail};

// G8.
void ClearEmployee(HWND page) {
    auto& d = EmployeeSheet();
    for (int id : kEmplTextEdits) SetDlgItemTextA(page, id, "");
    for (int id : {emplc::kRole, emplc::kUnit}) SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    std::fill(d.record.begin(), d.record.end(), 0);
    d.roles.clear();
    d.skills.clear();
    d.authorizations.clear();
    d.authorizationCount = 0;
    d.loadedRoles.clear();
    PrepareEmployeeNotes();
}

// G5. Skills and authorizations are taken whole; roles beyond what the block shows are told.
void LoadEmployeeLists(HWND page) {
    auto& d = EmployeeSheet();
    const int32_t key = ShownEmployeeKey();
    d.roles.clear();
    d.skills.clear();
    d.authorizations.clear();
    d.loadedRoles.clear();
    FoundHostRecords roles = FindHostRecordsByKey(kEmployeeRoleTable, kEmplOwnerIndex, key);
    if (roles.status == 0 && roles.recordSize >= employee_role_rec::size) {
        size_t taken = roles.count();
        if (taken > kMaxRoleRecords) {
            LibraryHost().RequestShowCatalogError(page, 1062, 0);
            taken = kShownRoleRecords;
        }
        EmployeeRoleEntry main{};
        bytes::store_i32(main.data(), employee_role_rec::employee, key);
        bytes::store_i32(main.data(), employee_role_rec::role, bytes::load_i32(EmplRecord(), employee_rec::main_role));
        d.roles.push_back(main);
        const int32_t mainRole = bytes::load_i32(EmplRecord(), employee_rec::main_role);
        for (size_t i = 0; i < taken; ++i) {
            EmployeeRoleEntry entry{};
            std::memcpy(entry.data(), roles.record(i), employee_role_rec::size);
            // The keys of the records as read are kept apart from d.roles, whose entries can be
            // changed on the pages afterwards.
            d.loadedRoles.push_back(bytes::load_i32(entry.data(), employee_role_rec::key));
            if (bytes::load_i32(entry.data(), employee_role_rec::role) == mainRole && mainRole != 0)
                d.roles[0] = entry;
            else
                d.roles.push_back(entry);
        }
    }
    const FoundHostRecords skills = FindHostRecordsByKey(kEmployeeSkillTable, kEmplOwnerIndex, key);
    for (size_t i = 0; skills.status == 0 && skills.recordSize >= employee_skill_rec::size && i < skills.count(); ++i) {
        // The skill table's owner field is shared with other kinds of owner, so a row with the
        // same owner number may belong to something else. DeleteEmployee filters by the same byte.
        if (skills.record(i)[employee_skill_rec::owner_kind] != kEmployeeSkillOwnerKind) continue;
        EmployeeSkillSlot slot{};
        std::memcpy(slot.data(), skills.record(i), employee_skill_rec::size);
        d.skills.push_back(slot);
    }
    const FoundHostRecords authorizations = FindHostRecordsByKey(kEmployeeAuthorizationTable, kEmplOwnerIndex, key);
    for (size_t i = 0; authorizations.status == 0 && authorizations.recordSize >= kEmployeeAuthorizationBytes &&
                       i < authorizations.count();
         ++i) {
        EmployeeAuthorizationEntry entry{};
        std::memcpy(entry.data(), authorizations.record(i), kEmployeeAuthorizationBytes);
        d.authorizations.push_back(entry);
    }
    d.authorizationCount = d.authorizations.size();
}

// G4. The shown employee changes only when his record was read.
void SelectEmployee(HWND page, int32_t key) {
    auto& d = EmployeeSheet();
    const FoundHostRecords found = FindHostRecordsByKey(kEmployeeTable, 0, key);
    if (found.status == 0 && found.count() > 0 && found.recordSize >= employee_rec::size) {
        std::memcpy(d.record.data(), found.record(0), employee_rec::size);
        const uint8_t* r = EmplRecord();
        const struct {
            int id;
            size_t offset, width;
        } shown[] = {{emplc::kPersonId, employee_rec::person_id, employee_rec::name_bytes},
                     {emplc::kUserId, employee_rec::user_id, employee_rec::name_bytes},
                     {emplc::kLastName, employee_rec::last_name, employee_rec::name_bytes},
                     {emplc::kMiddleName, employee_rec::middle_name, employee_rec::name_bytes},
                     {emplc::kFirstName, employee_rec::first_name, employee_rec::name_bytes},
                     {emplc::kPhone, employee_rec::phone, employee_rec::name_bytes},
                     {emplc::kSecondPhone, employee_rec::second_phone, employee_rec::name_bytes},
                     {emplc::kEmail, employee_rec::email, employee_rec::email_bytes}};
        // Names are stored padded with blanks to the width of their field, so they are trimmed
        // before they reach the edits.
        for (const auto& s : shown) SetDlgItemTextA(page, s.id, TrimmedText(bytes::load_text(r, s.offset, s.width)).c_str());
        SelectEmplComboByName(page, emplc::kRole, 3, bytes::load_i32(r, employee_rec::main_role));
        SelectEmplComboByName(page, emplc::kUnit, 2, bytes::load_i32(r, employee_rec::unit));
        LoadEmployeeLists(page);
        PrepareEmployeeNotes();
    }
    ToggleEmployeeMode(page, 1);
}

// G6 step 6: a name field; an empty edit keeps the stored text.
int32_t ReadEmployeeText(HWND page, int id, size_t offset, size_t width, size_t limit) {
    char typed[100] = {};
    // Name fields are read up to 69 characters, beyond their limit of 32, so that an overlong name
    // is seen and refused rather than cut: 40 characters arrive as 40 and fail the test below.
    GetDlgItemTextA(page, id, typed, static_cast<int>(limit == kEmplEmailLimit ? 100 : 70));
    if (typed[0] == 0) return 0;
    const std::string text = TrimmedText(typed);
    if (text.size() > limit) return RefuseEmployee(2, GetDlgItem(page, id));
    if (id == emplc::kEmail) {
        const size_t at = text.rfind('@'), dot = text.rfind('.');
        if (at == std::string::npos || dot == std::string::npos || at > dot) return RefuseEmployee(2, GetDlgItem(page, id));
    }
    std::string padded = text;
    // Blanks fill the field up to its last byte, which is left for the terminator. SelectEmployee
    // and ShownEmployeeLastName trim them off again.
    padded.resize(width - 1, ' ');
    bytes::store_text(EmplRecord(), offset, width, padded);
    return 0;
}

// G6.
int32_t CheckEmployeeGeneralPage(HWND page) {
    auto& d = EmployeeSheet();
    uint8_t* r = EmplRecord();
    if (_Validate_Platform_Attributes(page, emplc::kUserId, 0, norvikstr_kind::kUserId, 1) != 0) {
        SetFocus(GetDlgItem(page, emplc::kUserId));
        return 1;
    }
    // The buffer is as wide as the record field and the read leaves room for the terminator, so
    // the copy below fits and the field ends in at least one zero.
    char userId[employee_rec::name_bytes] = {};
    GetDlgItemTextA(page, emplc::kUserId, userId, sizeof userId);
    if (userId[0] == 0) return RefuseEmployee(2, GetDlgItem(page, emplc::kUserId));
    // The user id is filled up with zeros, unlike the other texts, which get blanks. The whole
    // field is the search key of the next lookup, so bytes left from a longer earlier id would
    // make it a different key.
    std::memset(r + employee_rec::user_id, 0, employee_rec::name_bytes);
    std::memcpy(r + employee_rec::user_id, userId, std::strlen(userId));
    const FoundHostRecords same = FindHostRecords(kEmployeeTable, kEmplUserIdIndex, r + employee_rec::user_id,
                                                  employee_rec::name_bytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        // A new employee may match no stored record at all. An existing one may match himself:
        // with key 7 shown, a match on record 7 passes and a match on record 9 is refused with
        // message 180.
        if (d.sheet.addFlag != 0 || bytes::load_i32(same.record(i), employee_rec::key) != ShownEmployeeKey())
            return RefuseEmployee(180, GetDlgItem(page, emplc::kUserId));
    }
    bytes::store_i32(r, employee_rec::unit, EmplComboKeyOrZero(page, emplc::kUnit));
    const int32_t mainRole = EmplComboKeyOrZero(page, emplc::kRole);
    bytes::store_i32(r, employee_rec::main_role, mainRole);
    // Starts at 1 because slot 0 is the main role itself. Choosing role 5 as the main role while 5
    // is also among the further roles is refused with message 721; no main role skips the test.
    for (size_t i = 1; mainRole != 0 && i < d.roles.size(); ++i) {
        if (bytes::load_i32(d.roles[i].data(), employee_role_rec::role) == mainRole)
            return RefuseEmployee(721, GetDlgItem(page, emplc::kRole));
    }
    const struct {
        int id;
        size_t offset, width, limit;
    } texts[] = {{emplc::kLastName, employee_rec::last_name, employee_rec::name_bytes, kEmplNameLimit},
                 {emplc::kMiddleName, employee_rec::middle_name, employee_rec::name_bytes, kEmplNameLimit},
                 {emplc::kFirstName, employee_rec::first_name, employee_rec::name_bytes, kEmplNameLimit},
                 {emplc::kPhone, employee_rec::phone, employee_rec::name_bytes, kEmplNameLimit},
                 {emplc::kSecondPhone, employee_rec::second_phone, employee_rec::name_bytes, kEmplNameLimit},
                 {emplc::kEmail, employee_rec::email, employee_rec::email_bytes, kEmplEmailLimit},
                 {emplc::kPersonId, employee_rec::person_id, employee_rec::name_bytes, kEmplNameLimit}};
    for (const auto& t : texts) {
        if (ReadEmployeeText(page, t.id, t.offset, t.width, t.limit) != 0) return 1;
    }
    // The default is filled in when the kept mark is 0 and the password field is empty, as in a
    // cleared record. Both password fields get the same text.
    if (r[employee_rec::password_kept] == 0 && r[employee_rec::password] == 0) {
        const std::string password = DefaultEmployeePassword();
        bytes::store_text(r, employee_rec::password, employee_rec::name_bytes, password);
        bytes::store_text(r, employee_rec::verified, employee_rec::name_bytes, password);
    }
    return 0;
}

// G7.
int32_t SaveEmployeeRecord() {
    auto& d = EmployeeSheet();
    uint8_t* r = EmplRecord();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        // Read back after the save, so an id set by the save goes into the employee record. If the
        // block can't be locked, the record keeps the id it had.
        bytes::store_i32(r, employee_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    // Filled just when it is still 0; a record that already names a system keeps it.
    if (bytes::load_i32(r, employee_rec::system) == 0)
        bytes::store_i32(r, employee_rec::system, LibraryHost().RequestFindMarkedTable90Record(2));
    int32_t status = 0;
    if (d.sheet.addFlag != 0) {
        // The new key is put into the shared record before the write, so ShownEmployeeKey returns
        // it to whatever runs after the save.
        bytes::store_i32(r, employee_rec::key, LibraryHost().RequestNextRepoKey(kEmployeeTable));
        status = LibraryHost().RequestWriteRepoRecord(kEmplWriteAdd, kEmployeeTable, r);
    } else {
        status = LibraryHost().RequestWriteRepoRecord(kEmplWriteUpdate, kEmployeeTable, r);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), 0, status);
        return 1;
    }
    // Marks a change that went through. OpenEmployeeOrgTree asks about saving when this is set and
    // clears it after its write succeeds.
    d.buttonUsed = true;
    return 0;
}

// G10 step 2: the first table that still refers to the employee.
int32_t FindEmployeeReference(int32_t key) {
    const struct {
        int32_t table, field, message;
    } refs[] = {{2, 9, 722}, {3, 13, 723}, {44, 12, 724}, {kEmployeeTable, 15, 725}, {kEmployeeAuthorizationTable, 3, 726}};
    for (const auto& ref : refs) {
        if (LibraryHost().RequestRepoKeyExists(ref.table, key, ref.field) == 1) return ref.message;
    }
    return 0;
}

// Records deleted on the way to deleting an employee, kept to be put back when a later step fails.
struct DeletedEmployeeRecords {
    // Each entry is a table number and a full copy of the record's bytes, in the order of
    // deletion. The copies do not depend on the lookup results they came from.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> records;
    // Note ids of the agents deleted so far. The texts themselves are left alone until the
    // employee record is gone, so an agent that is put back still has its note.
    std::vector<int32_t> agentNotes;

    // A record is remembered after its delete succeeded and not before; otherwise putBack would
    // add a record that is still in its table.
    int32_t remove(int32_t table, const uint8_t* record, size_t size) {
        const int32_t status = LibraryHost().RequestWriteRepoRecord(kEmplWriteDelete, table, record);
        if (status == 0) records.emplace_back(table, std::vector<uint8_t>(record, record + size));
        return status;
    }
    // Works backwards through the deletions: after roles, skills and authorizations were taken,
    // the authorizations return first and the roles last. The list is then emptied, so a second
    // call adds nothing.
    void putBack() {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            LibraryHost().RequestWriteRepoRecord(kEmplWriteAdd, it->first, it->second.data());
        records.clear();
    }
};

// Records for which keep returns true are the ones deleted; those it returns false for are passed
// over and stay. A null keep deletes all rows of the owner. The first failing delete ends the loop
// with its status, and what was taken before it stays in deleted for the caller to put back.
int32_t DeleteOwnedRecords(DeletedEmployeeRecords& deleted, int32_t table, int32_t key, size_t size, bool (*keep)(const uint8_t*)) {
    FoundHostRecords found = FindHostRecordsByKey(table, kEmplOwnerIndex, key);
    for (size_t i = 0; found.status == 0 && found.recordSize >= size && i < found.count(); ++i) {
        if (keep && !keep(found.record(i))) continue;
        // The full record size is handed over, not the minimum size checked above, so that a
        // record put back is complete.
        if (const int32_t status = deleted.remove(table, found.record(i), found.recordSize)) return status;
    }
    return 0;
}

// Without this filter a delete would also take skill rows of another kind of owner that happens to
// have the same number.
bool IsEmployeeSkill(const uint8_t* record) { return record[employee_skill_rec::owner_kind] == kEmployeeSkillOwnerKind; }

// The employee's execution agent (table 90, kind 3, found by its employee).
int32_t DeleteEmployeeAgent(DeletedEmployeeRecords& deleted, int32_t key) {
    const int32_t lock = LibraryHost().RequestLockRepoTable(kEmployeeAgentTable, kAgentEmployeeIndex);
    if (lock == -1) return 0;
    FoundHostRecords found = FindHostRecordsByKey(kEmployeeAgentTable, kAgentEmployeeIndex, key);
    int32_t status = 0;
    // The status is part of the loop condition instead of an early return, so that a failed delete
    // still reaches the release of the lock below.
    for (size_t i = 0; found.status == 0 && found.recordSize >= kAgentRecordSize && i < found.count() && status == 0; ++i) {
        if (found.record(i)[kAgentKind] != kAgentLevel) continue;
        status = deleted.remove(kEmployeeAgentTable, found.record(i), found.recordSize);
        if (status == 0) deleted.agentNotes.push_back(bytes::load_i32(found.record(i), kAgentNote));
    }
    LibraryHost().RequestReleaseRepoTable(lock, kEmployeeAgentTable, kAgentEmployeeIndex);
    return status;
}

// The note texts of deleted agents go once their agents are gone for good.
void DeleteAgentNotes(const std::vector<int32_t>& notes) {
    for (int32_t textId : notes) {
        if (textId == 0) continue;
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
        if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
            HostBlock b(block, notes_block::size);
            LibraryHost().RequestFreeObjectNotes(block);
            b.set(notes_block::text_id, textId);
            b.set(notes_block::state, notes_state::delete_text);
            LibraryHost().RequestSaveObjectNotes(block);
            // The block's contents are released while it is still locked, and the memory itself
            // afterwards. When the lock fails, the handle is still freed if there is one.
            LibraryHost().RequestFreeObjectNotes(block);
            GlobalUnlock(handle);
        }
        if (handle) GlobalFree(handle);
    }
}

// G10.
int32_t DeleteEmployee(HWND page) {
    auto& d = EmployeeSheet();
    const HWND sheet = EmployeeSheetWindow();
    const int32_t key = ShownEmployeeKey();
    if (key == 0) return RefuseEmployee(20, 0);
    if (const int32_t n = FindEmployeeReference(key); n != 0) return RefuseEmployee(n, 0);
    if (!ListObjectFreeOfProcesses(page, kEmployeeObjectKind, key)) return 1;
    if (LibraryHost().RequestAskCatalogOkCancel(sheet, 173, 0) == IDCANCEL) return 1;
    // The stored record is read again and used for the final delete, because the shared record may
    // already hold values typed on the page. Reading it before the owned records are touched also
    // catches an employee who no longer exists while there is nothing to put back.
    FoundHostRecords stored = FindHostRecordsByKey(kEmployeeTable, 0, key);
    int32_t status = stored.status;
    if (status == 0 && stored.count() == 0) status = kEmplNoRecordStatus;
    DeletedEmployeeRecords deleted;
    if (status == 0) status = DeleteOwnedRecords(deleted, kEmployeeRoleTable, key, employee_role_rec::size, nullptr);
    if (status == 0) status = DeleteOwnedRecords(deleted, kEmployeeSkillTable, key, employee_skill_rec::size, IsEmployeeSkill);
    if (status == 0)
        status = DeleteOwnedRecords(deleted, kEmployeeAuthorizationTable, key, kEmployeeAuthorizationBytes, nullptr);
    if (status == 0) status = DeleteEmployeeAgent(deleted, key);
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kEmplWriteDelete, kEmployeeTable, stored.record(0));
    if (status != 0) {
        deleted.putBack();
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    // The employee's own note goes after the record, for the same reason as the agents' notes: a
    // text deleted earlier could not come back with a failed delete.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock(block, notes_block::size).set(notes_block::state, notes_state::delete_text);
        LibraryHost().RequestSaveObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    DeleteAgentNotes(deleted.agentNotes);
    d.buttonUsed = true;
    return 0;
}

// G12's lists changed: both combos filled again, their selections kept.
void RefreshEmployeeCombos(HWND page) {
    const int32_t role = EmplComboKeyOrZero(page, emplc::kRole), unit = EmplComboKeyOrZero(page, emplc::kUnit);
    FillEmployeeCombos(page);
    SelectEmplComboByName(page, emplc::kRole, 3, role);
    SelectEmplComboByName(page, emplc::kUnit, 2, unit);
}

void OpenEmployeeOrgTree(HWND page) {
    auto& d = EmployeeSheet();
    if (d.buttonUsed) {
        // Cancel leaves without opening the tree and keeps the flag, so the question returns next
        // time. A failed write does the same; the flag is cleared after a successful one.
        if (MessageBoxA(0, "Save changes?", "Warning", MB_OKCANCEL) == IDCANCEL) return;
        const int32_t status = LibraryHost().RequestWriteRepoTable(2);
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), 0, status);
            return;
        }
        d.buttonUsed = false;
    }
    CallOrgUnitResTree(FieldsModule().instance, page, LibraryHost().hostWindow(), 2);
}

// G1.
INT_PTR OpenEmployeeGeneral(HWND page, LPARAM init) {
    auto& d = EmployeeSheet();
    d.general = page;
    // RunEmployeeSheet packs the opening mode into the high word: mode 1 arrives as 0x00010000 and
    // gives 1 again here.
    d.openingMode = HIWORD(static_cast<DWORD>(init));
    // Mode 1 hides the buttons leading to other sheets and to the tree. EmployeeGeneralCommand
    // tests the mode as well, so a command for a hidden button does nothing. This page passes the
    // same 1 when it opens the unit and role sheets.
    if (d.openingMode == 1) {
        for (int id : {emplc::kRoles, emplc::kOrgUnit, emplc::kGoToLabel, emplc::kGoToFrame, emplc::kTree})
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    ClearEmployee(page);
    FillEmployeeCombos(page);
    for (int id : {emplc::kRole, emplc::kUnit}) SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    FillEmployeeList(page);
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    ToggleEmployeeMode(page, 0);
    // A local flag is passed for the sheet window, so that this call can't change d.sheet.addFlag,
    // which ToggleEmployeeMode has just set up for the page.
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    d.buttonUsed = false;
    return TRUE;
}

// G13. The notes block belongs to the sheet, which frees it after the pages.
void CloseEmployeeGeneral() {
    auto& d = EmployeeSheet();
    LibraryHost().RequestSaveOrgTextsTable();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        for (int32_t table : {kEmployeeTable, kEmployeeRoleTable, kEmployeeSkillTable, kEmployeeAuthorizationTable}) {
            const int32_t status = LibraryHost().RequestWriteRepoTable(table);
            if (status != 0) LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), 0, status);
        }
    }
    d.roles.clear();
    d.skills.clear();
    d.authorizations.clear();
}

void PaintEmployeeGeneral(HWND page) {
    static const int32_t kEmplFrames[] = {emplc::kRole,      emplc::kUnit,  emplc::kList,  emplc::kLastName,
                                          emplc::kMiddleName, emplc::kFirstName, emplc::kPhone, emplc::kEmail,
                                          emplc::kSecondPhone, emplc::kPersonId, emplc::kUserId};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The call gets the first and last index, not a count: 0 and 10 for the eleven controls.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kEmplFrames, 0, static_cast<int32_t>(std::size(kEmplFrames)) - 1, 0);
    EndPaint(page, &ps);
}

INT_PTR EmployeeGeneralCommand(HWND page, int id, int code) {
    auto& d = EmployeeSheet();
    // Tested before the control id, so a change in any edit of the page ends up here.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == emplc::kList && code == LBN_SELCHANGE) {
        // The selection goes to the sheet instead of straight to SelectEmployee, which runs when
        // PageSelect comes back to this page with the key.
        SendMessageA(d.sheet.sheet, spm::PageSelect,
                     static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, emplc::kList)), 0);
        return TRUE;
    }
    // Keeps slot 0 of d.roles in step with the combo. With roles 12, 5 and 9, choosing 20 gives
    // 20, 5, 9, and the slot's other fields stay as they were. The slot is created first when no
    // roles were loaded. LBN_SELCHANGE and CBN_SELCHANGE are both 1, so the id has to be tested
    // too.
    if (id == emplc::kRole && code == CBN_SELCHANGE) {
        if (d.roles.empty()) d.roles.emplace_back();
        bytes::store_i32(d.roles[0].data(), employee_role_rec::role, EmplComboKeyOrZero(page, emplc::kRole));
        return TRUE;
    }
    switch (id) {
    // Org. Tree asks to save only after a save or a delete went through (they set the flag): New,
    // or an Apply that the checks refused, changed nothing.
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        // The page has its own copies of the sheet's buttons and passes their commands on, so the
        // sheet decides which pages are checked, saved or refreshed.
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case emplc::kOrgUnit:
        if (d.openingMode == 1) return TRUE;
        RunOrgUnitSheet(d.sheet.sheet, 1);
        // Roles and units may have been added, renamed or deleted in the other sheet, so the pages
        // are told to read their lists again.
        SendMessageA(d.sheet.sheet, spm::PageListsChanged, 0, 0);
        return TRUE;
    case emplc::kRoles:
        if (d.openingMode == 1) return TRUE;
        RunRolesSheet(d.sheet.sheet, 1);
        SendMessageA(d.sheet.sheet, spm::PageListsChanged, 0, 0);
        return TRUE;
    case emplc::kTree:
        if (d.openingMode != 1) OpenEmployeeOrgTree(page);
        return TRUE;
    default: return FALSE;
    }
}

// Receives both window messages and the sheet's own page messages. The validate, save and delete
// messages bring the address of an int for their answer in lParam, 0 for done and 1 for refused.
// Other messages use lParam differently, so result must not be touched outside those three.
INT_PTR TabEmplGenDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenEmployeeGeneral(page, lParam);
    case WM_PAINT: PaintEmployeeGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // For the colour messages a dialog procedure returns the brush itself as its result, not
        // TRUE.
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return EmployeeGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = CheckEmployeeGeneralPage(page); return TRUE;
    case spm::PageSave: *result = SaveEmployeeRecord(); return TRUE;
    case spm::PageDelete: *result = DeleteEmployee(page); return TRUE;
    case spm::PageClose: CloseEmployeeGeneral(); return TRUE;
    case spm::PageSelect: SelectEmployee(page, static_cast<int32_t>(wParam)); return TRUE;
    case spm::PageRefresh:
        // The record is cleared before the mode and the list are set up again, so the page no
        // longer holds the employee that was just saved or deleted.
        RefreshSheetListPage(page, emplc::kList, EmployeeSheet().sheet.addFlag, [](HWND p) {
            ClearEmployee(p);
            ToggleEmployeeMode(p, 0);
            FillEmployeeList(p);
        });
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: RefreshEmployeeCombos(page); return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

// The tabs of the pages after General and Details by editing mode: Authorization, PEA and Notes.
struct EmployeeTabs {
    int32_t count, authorization, pea, notes;  // -1: no such page
};
// Page creation and tab labels both take their numbers from here, so they can't disagree. Mode 5
// gives three pages with Notes at 2, mode 6 gives all five with PEA at 3 and Notes at 4, and any
// other mode gives four with Notes at 3.
EmployeeTabs EmployeeTabsOf(int32_t editingMode) {
    if (editingMode == 5) return {3, -1, -1, 2};
    if (editingMode == 6) return {5, 2, 3, 4};
    return {4, 2, -1, 3};
}

// H2.
void CreateEmployeePages(HWND sheet, LPARAM init) {
    auto& d = EmployeeSheet();
    const EmployeeTabs tabs = EmployeeTabsOf(d.editingMode);
    d.sheet.sheet = sheet;
    d.sheet.pageCount = tabs.count;
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    // Without a notes block no page is created. The handle is set to zero so that a freed block
    // can't be used or freed again.
    if (!block) {
        if (d.sheet.notes) GlobalFree(d.sheet.notes);
        d.sheet.notes = 0;
        return;
    }
    LibraryHost().RequestFreeObjectNotes(block);
    HostBlock(block, notes_block::size).set(notes_block::owner_kind, kEmployeeSheetKind);
    GlobalUnlock(d.sheet.notes);
    PrepareEmployeeDetailGrids();
    CreatePropertySheetPage(d.sheet, 0, "TABEMPLGEN", TabEmplGenDlgProc, init);
    // The Details window is kept in the shared state. It gets the same opening value as General,
    // while the Authorization and PEA pages get 0.
    d.details = CreatePropertySheetPage(d.sheet, 1, "TABEMPLSKIL", TabEmplSkilDlgProc, init);
    if (tabs.authorization >= 0) {
        PrepareEmployeeAuthorizationGrids();
        CreatePropertySheetPage(d.sheet, tabs.authorization, "TABEMPLAUTH", TabEmplAuthDlgProc, 0);
    }
    if (tabs.pea >= 0) CreatePropertySheetPage(d.sheet, tabs.pea, "TABEMPLPEA3-1", TabEmplPeaDlgProc, 0);
    CreatePropertySheetPage(d.sheet, tabs.notes, "TABEMPLNOTES", PlainNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
}

// H3.
void LabelEmployeeTabs(HWND sheet) {
    const EmployeeTabs tabs = EmployeeTabsOf(EmployeeSheet().editingMode);
    SetPropertySheetTabText(sheet, 1, "Details");
    if (tabs.authorization >= 0) SetPropertySheetTabText(sheet, tabs.authorization, "Authorization");
    if (tabs.pea >= 0) SetPropertySheetTabText(sheet, tabs.pea, "PEA");
    SetPropertySheetTabText(sheet, tabs.notes, "Notes");
}

// Ties the shared sheet template to this sheet's own state; all handling is in PropertySheetProc.
INT_PTR EmployeeSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(EmployeeSheet().sheet, sheet, message, wParam, lParam);
}

const DialogItem kEmployeeSheetButtons[] = {
    {.id = emplc::kOrgUnit, .caption = "Or&g.Unit"}, {.id = emplc::kRoles, .caption = "&Role"},
    {.id = 826, .caption = "Cale&ndar"},             {.id = 610, .caption = "&Skills"},
    {.id = 8241, .caption = "&Function"},
};

// The hooks the sheet template works through. The page count given here is the one for the usual
// editing modes; CreateEmployeePages puts the count for the actual mode into the sheet's state.
const PropertySheetDefinition kEmployeeSheet = {
    .templateName = "EMPLSAMPLE",
    .caption = "Employees",
    .kind = kEmployeeSheetKind,
    .pageCount = 4,
    .extraButtons = kEmployeeSheetButtons,
    .extraButtonCount = std::size(kEmployeeSheetButtons),
    .startCheck = StartEmployeeSheet,
    .makePages = CreateEmployeePages,
    .labelTabs = LabelEmployeeTabs,
    .finish = FinishEmployeeSheet,
};

// A drop-down list accepts no typed text, so its selection is either one of its items or none,
// which is what EmplComboKeyOrZero relies on.
constexpr DWORD kEmplDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
#define EMPL_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// A label sits 2 units below the top of its row, which centres its 9 units roughly on the 12 of
// the edit: in the row at 7 the edit covers 7 to 19 and the label 9 to 18.
#define EMPL_LABEL(text_, y_) {.id = IDC_STATIC, .kind = "Static", .caption = text_, .x = 115, .y = y_ + 2, .cx = 62, .cy = 9}
#define EMPL_EDIT(id_, y_) {.id = id_, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = y_, .cx = 137, .cy = 12}
// The rows are 16 units apart, from 7 to 151. The list needs LBS_NOTIFY, or choosing an employee
// would send no LBN_SELCHANGE. The height of 100 on the combos is that of the opened list, not of
// the closed field.
const DialogItem kEmployeeGeneralItems[] = {
    {.id = emplc::kListLabel, .kind = "Static", .caption = "Employees Lis&t", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = emplc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 100, .cy = 170},
    EMPL_LABEL("User ID", 7),       EMPL_EDIT(emplc::kUserId, 7),
    EMPL_LABEL("Last Name", 23),    EMPL_EDIT(emplc::kLastName, 23),
    EMPL_LABEL("Middle Name", 39),  EMPL_EDIT(emplc::kMiddleName, 39),
    EMPL_LABEL("First Name", 55),   EMPL_EDIT(emplc::kFirstName, 55),
    EMPL_LABEL("Phone", 71),        EMPL_EDIT(emplc::kPhone, 71),
    EMPL_LABEL("Second Phone", 87), EMPL_EDIT(emplc::kSecondPhone, 87),
    EMPL_LABEL("E-mail", 103),      EMPL_EDIT(emplc::kEmail, 103),
    EMPL_LABEL("Person ID", 119),   EMPL_EDIT(emplc::kPersonId, 119),
    EMPL_LABEL("Org. Unit", 135),
    {.id = emplc::kUnit, .kind = "ComboBox", .style = kEmplDropList, .x = 180, .y = 135, .cx = 137, .cy = 100},
    EMPL_LABEL("Role", 151),
    {.id = emplc::kRole, .kind = "ComboBox", .style = kEmplDropList, .x = 180, .y = 151, .cx = 137, .cy = 100},
    {.id = emplc::kGoToFrame, .kind = "Static", .x = 113, .y = 168, .cx = 206, .cy = 20},
    EMPL_BUTTON(emplc::kOrgUnit, "Or&g.Unit", 115, 171), EMPL_BUTTON(emplc::kRoles, "&Role", 167, 171),
    EMPL_BUTTON(emplc::kTree, "Org. &Tree", 219, 171),
    EMPL_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), EMPL_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    EMPL_BUTTON(sheet_ctl::kNew, "&New", 113, 196), EMPL_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    EMPL_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
#undef EMPL_BUTTON
#undef EMPL_LABEL
#undef EMPL_EDIT

}  // namespace

// One state shared by all pages of the sheet, created on first use. References to it stay valid,
// because RunEmployeeSheet replaces its contents and not the object.
EmployeeSheetData& EmployeeSheet() {
    static EmployeeSheetData data;
    return data;
}

// Zero when no stored employee is shown: after the page was cleared, and again once the sheet has
// closed.
int32_t ShownEmployeeKey() { return bytes::load_i32(EmployeeSheet().record.data(), employee_rec::key); }
HWND EmployeeSheetWindow() { return EmployeeSheet().sheet.sheet; }

std::string ShownEmployeeUserId() { return EmplUserId(); }

// Trimmed because names are stored with trailing blanks; the user id above is stored with zeros
// and returned as loaded.
std::string ShownEmployeeLastName() {
    return TrimmedText(bytes::load_text(EmployeeSheet().record.data(), employee_rec::last_name, employee_rec::name_bytes));
}

// Everything from an earlier run is dropped first. The editing mode must be read before the sheet
// runs, because it decides which pages are created, and the templates must be registered by then
// under the names CreateEmployeePages uses.
void RunEmployeeSheet(HWND owner, int32_t openingMode) {
    auto& d = EmployeeSheet();
    d = EmployeeSheetData{};
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    RegisterSheetPageTemplate("TABEMPLGEN", kEmployeeGeneralItems, std::size(kEmployeeGeneralItems));
    RegisterEmployeeDetailsTemplate();
    RegisterEmployeeAuthorizationTemplate();
    RegisterEmployeePeaTemplate();
    RegisterNotesPageTemplates();
    ResetEmployeePeaPage();
    const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(openingMode)));
    RunPropertySheet(d.sheet, kEmployeeSheet, owner, EmployeeSheetDlgProc, init);
    // The grids were prepared while the pages were created and are freed here, after the sheet has
    // finished with them.
    FreeEmployeeDetailGrids();
    FreeEmployeeAuthorizationGrids();
    // Zeroing the record makes ShownEmployeeKey return 0 after the sheet has closed, so the last
    // employee doesn't linger for other callers. The buffer keeps its full size, which reads at
    // the fixed offsets need.
    d.record.assign(employee_rec::size, 0);
}
