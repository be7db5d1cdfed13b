// The task sheet: its constants and hooks on the property sheet template, and the General page (the
// task record, its durations, the unit, function and role combos with names typed in as new objects,
// the classes, the checks, save with the task's notes and skills, delete, broadcast and close).
//
// Typed-in units, functions and roles are added before the task is written, each under a key taken
// when it is added, so that a new unit and a new function of one save never share a key and the
// stored task refers to the keys they got.
#include "libs/objectfields/task_sheet.h"

#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/dialog_dispatch.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/roles_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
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

// Edits one task at a time as a raw 384-byte record held in a single static state object, which
// the General page fills from the host's tables. RunTaskSheet resets that state, registers the
// templates and runs the sheet, while the definition's hooks take the table locks, build the pages
// and give the locks back. Page messages reach TabTaskDlgProc, and a save relies on validation
// having run first, because validation moves the controls into the record. Saving writes typed-in
// references, notes, task and skills in that order: the task stores the keys of the first two, and
// the skills store the task's key.
constexpr int32_t kTaskSheetKind = 13;
constexpr int32_t kTaskTable = 10, kTaskUnitTable = 2, kTaskRoleTable = 3, kTaskSkillTable = 72,
                  kTaskDocumentTable = 44, kTaskClassTable = 6, kTaskProcedureTable = 78;
// Record sizes in bytes. SelectTask copies a task only when the host's record is at least 384
// bytes long, so the fixed buffer is filled completely or left alone.
constexpr int32_t kTaskRecordSize = 384, kTaskUnitRecordSize = 85, kTaskRoleRecordSize = 218;
constexpr int32_t kTaskWriteAdd = 1, kTaskWriteUpdate = 2, kTaskWriteDelete = 3;
constexpr int32_t kTaskObjectKind = 2;  // the process element kind of tasks
constexpr uint8_t kTaskOwnKind = 1, kTaskListedKind = 4, kTaskSkillOwnerKind = 2;
// Units and functions share table 2 and differ only in the kind byte, 0 against 2. The role kind
// is also 2 but belongs to table 3, so a kind means nothing without its table.
constexpr uint8_t kTaskUnitKind = 0, kTaskFunctionKind = 2, kTaskRoleKind = 2;
// One less than the field widths 236 and 9, which leaves the last byte of each field for the
// terminator.
constexpr size_t kTaskNameChars = 235, kTaskAbbreviationChars = 8;

namespace task_rec {
// Byte offsets into the packed task record. Fields follow each other without alignment: the name
// starts at 5 and takes 236 bytes, so the unit key sits at the odd offset 241. Numbers therefore
// go through the bytes helpers and not through casted pointers. Each duration is a 4-byte float
// followed directly by its unit byte, 257 to 260 and then 261, which lets ReadTaskDurations copy
// both as 5 bytes.
constexpr size_t key = 0, kind = 4, name = 5, name_width = 236, unit = 241, role = 245, function = 249,
                 elapsed = 257, elapsed_unit = 261, abbreviation = 262, abbreviation_width = 9, working = 271,
                 working_unit = 275, document = 280, note = 284, is_new = 288, value_added = 289, quality = 293,
                 workflow = 297, class4 = 301, class5 = 305;
}
namespace task_unit_rec {
constexpr size_t key = 0, name = 4, kind = 56;
}
namespace task_role_rec {
constexpr size_t key = 0, name = 4, kind = 40;
}

namespace taskc {
// The eight class radio buttons run without a gap from kFirstClass, 1031 to 1038. A stored class
// value v belongs to button 1030 + v, so quality 5 is button 1035.
constexpr int kName = 450, kAbbreviation = 451, kElapsed = 1008, kElapsedUnit = 1009, kWorking = 1018,
              kWorkingUnit = 1019, kList = 401, kUnit = 470, kRole = 301, kFunction = 287, kFirstClass = 1031,
              kClass4 = 92, kClass5 = 93, kUnits = 824, kRoles = 825, kFunctions = 8241, kClassifications = 991,
              kWhereUsed = 444;
}  // namespace taskc

// A name from one of the three reference combos, as a record ready to be written. The add flag is
// set only when the host accepted the name as new, and it is dropped once the record has been
// written, so the same record is not added twice.
struct TaskTypedReference {
    std::vector<uint8_t> record;
    bool add = false;
};

// The state of the one open sheet. The locks start at -1, meaning not held, and there is one slot
// for each entry of kTaskLocks, so both have to grow together. The notes handle inside the sheet
// state is allocated by MakeTaskPages, and result is what RunTaskSheet hands back to its caller.
struct TaskSheetData {
    PropertySheetState sheet;
    int32_t editingMode = 0;
    int32_t openedKey = 0;
    int32_t result = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(kTaskRecordSize, 0);
    std::vector<TaskSkillEntry> skills;
    TaskTypedReference unit, function, role;
    int32_t locks[7] = {-1, -1, -1, -1, -1, -1, -1};
    HWND general = 0;
    char caption[21] = {};
};
// One instance serves all dialog procedures, which get no context pointer of their own. Two task
// sheets cannot be open at once, because RunTaskSheet overwrites the whole state when it starts.
TaskSheetData& Tasks() {
    static TaskSheetData data;
    return data;
}

int32_t TaskKey() { return bytes::load_i32(Tasks().record.data(), task_rec::key); }
std::string TaskName() { return bytes::load_text(Tasks().record.data(), task_rec::name, task_rec::name_width); }

// The table and field pairs locked for as long as the sheet is open. Tables 10 and 72 appear
// twice, with different fields. The unit and role tables are not among them, which is why writes
// to those go through WriteUnderTaskLock.
const struct {
    int32_t table;
    int32_t field;
} kTaskLocks[] = {{kTaskTable, 0}, {kTaskTable, 2}, {kTaskSkillTable, 0}, {kTaskSkillTable, 1},
                  {4, 0},          {kTaskClassTable, 1}, {kTaskDocumentTable, 0}};

// Gives the locks back in the reverse of the order they were taken. Slots at -1 are skipped and
// released ones return to -1, so a call after a partly failed start, or a second call, releases
// nothing twice.
void ReleaseTaskLocks() {
    auto& d = Tasks();
    for (size_t i = std::size(kTaskLocks); i-- > 0;) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kTaskLocks[i].table, kTaskLocks[i].field);
        d.locks[i] = -1;
    }
}

// H1. A refused lock gives back the locks taken before it.
int32_t TaskStartCheck() {
    // The host answers -1 for a refused lock. If the third of the seven is refused, the first two
    // are released and the result 1 reports the failure.
    auto& d = Tasks();
    for (size_t i = 0; i < std::size(kTaskLocks); ++i) {
        d.locks[i] = LibraryHost().RequestLockRepoTable(kTaskLocks[i].table, kTaskLocks[i].field);
        if (d.locks[i] == -1) {
            ReleaseTaskLocks();
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t TaskFinish() {
    ReleaseTaskLocks();
    return 0;
}

// ---- The General page ----

void ToggleTaskMode(HWND page, int32_t flag) {
    auto& d = Tasks();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

// Shows the message and returns 1, the refusal value of the checks, so that a check can end with a
// single return. A focus of 0 leaves the focus where it is, for messages that belong to no single
// control.
int32_t RefuseTask(int32_t message, HWND focus) {
    LibraryHost().RequestShowCatalogError(TaskSheetWindow(), message, 0);
    if (focus) SetFocus(focus);
    return 1;
}

// Points the shared notes block at the task in the record. The old content is released before the
// identifying fields are overwritten, and the load comes last because the block has to name the
// text and its owner by then. The task record must already be filled, since name, text id and key
// are taken from it.
void BuildTaskNotesBlock() {
    auto& d = Tasks();
    // The block is movable global memory, so its address holds only between lock and unlock, and
    // each successful lock needs its unlock.
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    LibraryHost().RequestFreeObjectNotes(block);
    bytes::store_text(block, 0, task_rec::name_width, TaskName());
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), task_rec::note));
    b.set(notes_block::owner_key, TaskKey());
    b.set(notes_block::owner_kind, kTaskSheetKind);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

// Shows one duration of the record, where amount and unit are offsets into it. The unit byte
// serves directly as the combo index, which works because those combos are unsorted and filled in
// unit order. For a new task the amount is 1 and the unit 0, so the first entry is selected.
void ShowTaskDuration(HWND page, int edit, int combo, size_t amount, size_t unit) {
    const uint8_t* r = Tasks().record.data();
    // The float is copied out first, because the host takes a pointer to it and the record keeps
    // it at an unaligned offset.
    const float value = bytes::load_f32(r, amount);
    char text[128] = {};
    LibraryHost().RequestFormatTypedValue(2, &value, text, 0);
    SetDlgItemTextA(page, edit, text);
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(r[unit]), 0);
}

// The task list: tasks made here (kind 1) and those of kind 4, by key.
void FillTaskList(HWND page) {
    SendDlgItemMessageA(page, taskc::kList, LB_RESETCONTENT, 0, 0);
    WalkHostTable(kTaskTable, 0, kTaskRecordSize, [&](const uint8_t* record) {
        if (record[task_rec::kind] != kTaskOwnKind && record[task_rec::kind] != kTaskListedKind) return;
        const std::string name = TrimmedText(bytes::load_text(record, task_rec::name, task_rec::name_width));
        // The list sorts its entries, so the key has to be attached at the index this call returns
        // and not at a running count. A negative index means the entry was not added.
        const LRESULT at = SendDlgItemMessageA(page, taskc::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0)
            SendDlgItemMessageA(page, taskc::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(record, task_rec::key));
    });
}

// Reduces both forms of no choice, no selection and a negative key, to 0, the value the record
// uses for an empty reference.
int32_t TaskComboKeyOrZero(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(page, combo);
    return key < 0 ? 0 : key;
}

// Selects by name and not by key: the key is turned into the object's current name, which is then
// looked up in the combo. Key 0, or a key for which the host yields no name, empties the combo, so
// the previous task's choice does not stay visible.
void SelectTaskComboByName(HWND page, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key == 0 || name[0] == 0) {
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(page, combo, "");
        return;
    }
    // The start index -1 makes the search begin at the top of the list.
    SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

void FillTaskReferenceCombos(HWND page) {
    LibraryHost().RequestLoadRoleComboOrList(page, static_cast<char>(kTaskRoleKind), 1, taskc::kRole, 0);
    LibraryHost().RequestLoadOrgUnitCombo(page, kTaskUnitKind, 1, taskc::kUnit);
    LibraryHost().RequestLoadOrgUnitCombo(page, kTaskFunctionKind, 1, taskc::kFunction);
    // Filling leaves the three combos without a choice, so a caller that wants to keep the user's
    // choices has to read them before, as RefreshTaskReferenceCombos does.
    for (int id : {taskc::kRole, taskc::kUnit, taskc::kFunction}) {
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(page, id, "");
    }
}

void FillTaskClassifications(HWND page) {
    LibraryHost().RequestLoadTable6ComboKey2(page, 4, taskc::kClass4, 1);
    LibraryHost().RequestLoadTable6ComboKey2(page, 5, taskc::kClass5, 1);
}

// Takes button ids, not stored values. The three ranges match the radio groups of the template:
// 1031 to 1033, 1034 to 1035 and 1036 to 1038.
void CheckTaskClasses(HWND page, int valueAdded, int quality, int workflow) {
    CheckRadioButton(page, taskc::kFirstClass, taskc::kFirstClass + 2, valueAdded);
    CheckRadioButton(page, taskc::kFirstClass + 3, taskc::kFirstClass + 4, quality);
    CheckRadioButton(page, taskc::kFirstClass + 5, taskc::kFirstClass + 7, workflow);
}

// A new task: one day elapsed and working in the first unit, the first classes.
void ClearTaskGeneralPage(HWND page) {
    auto& d = Tasks();
    // The notes of the task shown before are released here, while the block still describes them.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    SetDlgItemTextA(page, taskc::kName, "");
    // Zeroing the record also clears its key, and a key of 0 is how ValidateTask, DeleteTask and
    // the where-used command recognise that no stored task is chosen.
    std::fill(d.record.begin(), d.record.end(), 0);
    uint8_t* r = d.record.data();
    r[task_rec::kind] = kTaskOwnKind;
    SetDlgItemTextA(page, taskc::kAbbreviation, "");
    bytes::store_f32(r, task_rec::elapsed, 1.0f);
    bytes::store_f32(r, task_rec::working, 1.0f);
    // The unit bytes are 0 after the fill, so both unit combos go to their first entry. The combos
    // must already contain their units.
    ShowTaskDuration(page, taskc::kElapsed, taskc::kElapsedUnit, task_rec::elapsed, task_rec::elapsed_unit);
    ShowTaskDuration(page, taskc::kWorking, taskc::kWorkingUnit, task_rec::working, task_rec::working_unit);
    r[task_rec::is_new] = 1;
    // These three values match the buttons 1031, 1034 and 1036 that the callers check on the page.
    bytes::store_i32(r, task_rec::value_added, 1);
    bytes::store_i32(r, task_rec::quality, 4);
    bytes::store_i32(r, task_rec::workflow, 6);
    d.skills.clear();
    // Comes last because it reads the emptied record: the block then carries no name, text id 0
    // and owner key 0.
    BuildTaskNotesBlock();
}

// Brings the page back to an empty new task. The list is filled again at the end, so that tasks
// added, renamed or deleted since the last fill show correctly.
void ResetTaskGeneral(HWND page) {
    ClearTaskGeneralPage(page);
    for (int id : {taskc::kRole, taskc::kUnit, taskc::kFunction}) {
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(page, id, "");
    }
    // Unlike the three reference combos, the class combos start on their first entry and not
    // empty.
    for (int id : {taskc::kClass4, taskc::kClass5}) SendDlgItemMessageA(page, id, CB_SETCURSEL, 0, 0);
    CheckTaskClasses(page, taskc::kFirstClass, taskc::kFirstClass + 3, taskc::kFirstClass + 5);
    ToggleTaskMode(page, 0);
    FillTaskList(page);
}

void RefreshTaskGeneral(HWND page) { RefreshSheetListPage(page, taskc::kList, Tasks().sheet.addFlag, ResetTaskGeneral); }

// Only the task's own skill records (owner kind 2) are loaded; a key shared with a role or an
// employee brings none of theirs.
void LoadTaskSkills() {
    auto& d = Tasks();
    d.skills.clear();
    // Field 1 of the skill table is searched with the task's key. Owners of other kinds can have
    // the same number, hence the check of the owner kind in the loop.
    const FoundHostRecords found = FindHostRecordsByKey(kTaskSkillTable, 1, TaskKey());
    // The loop does not run at all if the search failed or if the host's records are shorter than
    // an entry, as the copy below would read past their end.
    for (size_t i = 0; found.status == 0 && found.recordSize >= kTaskSkillEntryBytes && i < found.count(); ++i) {
        const uint8_t* s = found.record(i);
        if (s[task_skill_entry::owner_kind] != kTaskSkillOwnerKind) continue;
        TaskSkillEntry entry{};
        std::memcpy(entry.data(), s, kTaskSkillEntryBytes);
        d.skills.push_back(entry);
    }
}

// The shown task changes only when its record was read.
void SelectTask(HWND page, int32_t key) {
    auto& d = Tasks();
    // Field 0 is the key, so a successful search yields the one record that is wanted and only
    // record 0 is used.
    const FoundHostRecords found = FindHostRecordsByKey(kTaskTable, 0, key);
    if (found.status == 0 && found.count() > 0 && found.recordSize >= static_cast<size_t>(kTaskRecordSize)) {
        std::memcpy(d.record.data(), found.record(0), kTaskRecordSize);
        const uint8_t* r = d.record.data();
        SetDlgItemTextA(page, taskc::kName, TrimmedText(TaskName()).c_str());
        SetDlgItemTextA(page, taskc::kAbbreviation,
                        bytes::load_text(r, task_rec::abbreviation, task_rec::abbreviation_width).c_str());
        ShowTaskDuration(page, taskc::kElapsed, taskc::kElapsedUnit, task_rec::elapsed, task_rec::elapsed_unit);
        ShowTaskDuration(page, taskc::kWorking, taskc::kWorkingUnit, task_rec::working, task_rec::working_unit);
        // Skills and notes are loaded after the copy because both take the task's key from the
        // record.
        LoadTaskSkills();
        BuildTaskNotesBlock();
        SelectTaskComboByName(page, taskc::kRole, kTaskRoleTable, bytes::load_i32(r, task_rec::role));
        SelectTaskComboByName(page, taskc::kUnit, kTaskUnitTable, bytes::load_i32(r, task_rec::unit));
        // Functions live in the same table as units, so their name is looked up there too.
        SelectTaskComboByName(page, taskc::kFunction, kTaskUnitTable, bytes::load_i32(r, task_rec::function));
        const int32_t valueAdded = bytes::load_i32(r, task_rec::value_added);
        const int32_t quality = bytes::load_i32(r, task_rec::quality);
        const int32_t workflow = bytes::load_i32(r, task_rec::workflow);
        // An unexpected stored value falls back to the first button of its group, so that each
        // group always has one button checked.
        CheckTaskClasses(page, valueAdded == 2 ? 1032 : valueAdded == 3 ? 1033 : 1031, quality == 5 ? 1035 : 1034,
                         workflow == 7 ? 1037 : workflow == 8 ? 1038 : 1036);
        SelectTaskComboByName(page, taskc::kClass4, kTaskClassTable, bytes::load_i32(r, task_rec::class4));
        SelectTaskComboByName(page, taskc::kClass5, kTaskClassTable, bytes::load_i32(r, task_rec::class5));
    }
    ToggleTaskMode(page, 1);
}

// The control's text, at most `chars` characters.
std::string TaskControlText(HWND page, int id, size_t chars) {
    // One byte more than the limit is reserved, because GetDlgItemTextA counts the terminator in
    // the size it is given. Longer text is cut off.
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}

// Step 2: the name, at most 235 characters, padded into the record.
int32_t ReadTaskName(HWND page) {
    // Up to 270 characters are read although only 235 are allowed, so that a name that is too long
    // is noticed and refused and not silently shortened. Surrounding blanks are trimmed first: 240
    // typed characters, 10 of them trailing blanks, leave 230 and pass.
    std::string name = TaskControlText(page, taskc::kName, 270);
    std::vector<char> trimmed(272, '\0');
    std::memcpy(trimmed.data(), name.data(), std::min(name.size(), size_t{270}));
    LibraryHost().RequestTrimName(trimmed.data(), 271);
    const size_t length = std::strlen(trimmed.data());
    if (length == 0) return RefuseTask(2, GetDlgItem(page, taskc::kName));
    if (length > kTaskNameChars) {
        SetFocus(GetDlgItem(page, taskc::kName));
        MessageBoxA(TaskSheetWindow(), "Name should not exceed 235 bytes.", "Velmora Kestrelle Error", MB_OK | MB_ICONERROR);
        return 1;
    }
    // Names are stored padded with blanks to the full 235 characters. CheckTaskNameFree searches
    // with the whole 236-byte field and so depends on this padding, while display code trims it
    // again.
    LibraryHost().RequestPadWithBlanks(trimmed.data(), static_cast<int32_t>(kTaskNameChars));
    trimmed[kTaskNameChars] = '\0';
    SetDlgItemTextA(page, taskc::kName, trimmed.data());
    bytes::store_text(Tasks().record.data(), task_rec::name, task_rec::name_width, trimmed.data());
    return 0;
}

// Step 3: another task of the same kind with the name.
int32_t CheckTaskNameFree(HWND page) {
    const uint8_t* r = Tasks().record.data();
    // Searches field 2, the name, with the field as ReadTaskName has just stored it, so it has to
    // run after that. The task itself is left out by its key, which allows saving it under an
    // unchanged name, and a task of another kind may carry the same name.
    const FoundHostRecords same = FindHostRecords(kTaskTable, 2, r + task_rec::name, task_rec::name_width);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        if (bytes::load_i32(other, task_rec::key) != TaskKey() && other[task_rec::kind] == r[task_rec::kind])
            return RefuseTask(4, GetDlgItem(page, taskc::kName));
    }
    return 0;
}

// Step 4: an empty box keeps the stored abbreviation.
int32_t ReadTaskAbbreviation(HWND page) {
    // Only a box without any character keeps the old value. A box with blanks alone is trimmed to
    // nothing, padded to 8 blanks and stored, which is how an abbreviation can be emptied.
    const std::string typed = TaskControlText(page, taskc::kAbbreviation, 70);
    if (typed.empty()) return 0;
    std::vector<char> text(272, '\0');
    std::memcpy(text.data(), typed.data(), typed.size());
    LibraryHost().RequestTrimName(text.data(), 271);
    if (std::strlen(text.data()) > kTaskAbbreviationChars) return RefuseTask(102, GetDlgItem(page, taskc::kAbbreviation));
    LibraryHost().RequestPadWithBlanks(text.data(), static_cast<int32_t>(kTaskAbbreviationChars));
    text[kTaskAbbreviationChars] = '\0';
    SetDlgItemTextA(page, taskc::kAbbreviation, text.data());
    bytes::store_text(Tasks().record.data(), task_rec::abbreviation, task_rec::abbreviation_width, text.data());
    return 0;
}

// Steps 5 and 6: both durations, the working one not longer than the elapsed one.
int32_t ReadTaskDurations(HWND page) {
    uint8_t* r = Tasks().record.data();
    // Amount 0 and unit 1 are put in place before the host reads the controls into the same five
    // bytes.
    bytes::store_f32(r, task_rec::elapsed, 0.0f);
    r[task_rec::elapsed_unit] = 1;
    if (const int32_t n = LibraryHost().RequestReadDurationControls(page, taskc::kElapsed, taskc::kElapsedUnit,
                                                                     r + task_rec::elapsed);
        n != 0)
        return RefuseTask(n, 0);
    // Duration values as the host's arithmetic takes them: amount, unit, calendar (0: the default).
    uint8_t elapsed[9] = {}, working[9] = {}, difference[9] = {};
    // Five bytes are the float and its unit. The remaining four stay 0, which selects the default
    // calendar.
    std::memcpy(elapsed, r + task_rec::elapsed, 5);
    if (const int32_t n = LibraryHost().RequestReadDurationControls(page, taskc::kWorking, taskc::kWorkingUnit, working); n != 0)
        return RefuseTask(n, 0);
    // Elapsed minus working is left to the host, because the two may be in different units. With
    // one day elapsed and two days working the difference is negative and the task is refused;
    // equal durations give 0 and pass.
    LibraryHost().RequestCallRegisteredCallback(1, elapsed, working, difference);
    if (bytes::load_f32(difference, 0) < 0.0f) return RefuseTask(171, GetDlgItem(page, taskc::kWorking));
    // The working duration was read into a local buffer and reaches the record only after it
    // passed the comparison.
    std::memcpy(r + task_rec::working, working, 5);
    return 0;
}

// Step 7 for one combo: a name typed or chosen there is resolved through the host; a new name is
// kept as a proposed record, added when the task is saved.
int32_t ResolveTaskReference(HWND page, int combo, TaskTypedReference& reference, size_t recordSize, uint8_t kind,
                             size_t kindOffset, int32_t* key) {
    *key = 0;
    // Cleared on each run, because a refused or repeated validation may have left the flag set
    // from an earlier attempt.
    reference.add = false;
    const LRESULT selection = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    // A chosen entry whose key is 0 stands for no object, so the reference stays 0. Other entries,
    // and typed text, go on to be resolved by their text.
    if (selection >= 0 && LibraryHost().RequestGetComboSelKey(page, combo) == 0) return 0;
    reference.record.assign(recordSize, 0);
    // The name starts at offset 4 in both record layouts and takes 36 bytes with its terminator.
    // It ends at byte 39, just before the kind byte of a role record at 40.
    bytes::store_text(reference.record.data(), 4, 36, TaskControlText(page, combo, 35));
    reference.record[kindOffset] = kind;
    const int32_t answer = combo == taskc::kRole ? LibraryHost().RequestAddNamedRecordTable3(reference.record.data())
                                                 : LibraryHost().RequestAddNamedRecordTable2(reference.record.data());
    // Answer 0 means a new name, so the record is kept for adding. Answer 600 hands back a key
    // with nothing to add, and 601 leaves the reference at 0. Other answers are message numbers
    // and refuse the save with the focus on the combo.
    switch (answer) {
    case 0:
        reference.add = true;
        *key = bytes::load_i32(reference.record.data(), 0);
        return 0;
    case 600: *key = bytes::load_i32(reference.record.data(), 0); return 0;
    case 601: return 0;
    default: return RefuseTask(answer, GetDlgItem(page, combo));
    }
}

// Resolves unit, function and role in turn and stops at the first refusal. Keys stored for new
// names are provisional: AddTypedTaskReference replaces each with the key it takes at the moment
// of writing.
int32_t ResolveTaskReferences(HWND page) {
    auto& d = Tasks();
    uint8_t* r = d.record.data();
    int32_t key = 0;
    // The flags of the later two are cleared up front, because a refused unit returns before they
    // are resolved and would leave old flags behind. The unit's flag is cleared by its own call.
    d.role.add = d.function.add = false;
    bytes::store_i32(r, task_rec::unit, 0);
    if (ResolveTaskReference(page, taskc::kUnit, d.unit, kTaskUnitRecordSize, kTaskUnitKind, task_unit_rec::kind, &key)) return 1;
    bytes::store_i32(r, task_rec::unit, key);
    if (ResolveTaskReference(page, taskc::kFunction, d.function, kTaskUnitRecordSize, kTaskFunctionKind,
                             task_unit_rec::kind, &key))
        return 1;
    bytes::store_i32(r, task_rec::function, key);
    if (ResolveTaskReference(page, taskc::kRole, d.role, kTaskRoleRecordSize, kTaskRoleKind, task_role_rec::kind, &key))
        return 1;
    bytes::store_i32(r, task_rec::role, key);
    return 0;
}

// The inverse of the mapping in SelectTask: button 1032 gives value 2, button 1035 gives 5 and
// button 1037 gives 7. The last value of a group is taken when none of its other buttons is
// checked.
void ReadTaskClasses(HWND page) {
    uint8_t* r = Tasks().record.data();
    const auto checked = [&](int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; };
    bytes::store_i32(r, task_rec::value_added, checked(1031) ? 1 : checked(1032) ? 2 : 3);
    bytes::store_i32(r, task_rec::quality, checked(1034) ? 4 : 5);
    bytes::store_i32(r, task_rec::workflow, checked(1036) ? 6 : checked(1037) ? 7 : 8);
    bytes::store_i32(r, task_rec::class4, TaskComboKeyOrZero(page, taskc::kClass4));
    bytes::store_i32(r, task_rec::class5, TaskComboKeyOrZero(page, taskc::kClass5));
}

// Runs the checks in a fixed order and stops at the first refusal. They write into the sheet's
// record as they go, so after a refusal the earlier fields already hold the new input, although no
// task has been written.
int32_t ValidateTask(HWND page) {
    auto& d = Tasks();
    // Outside add mode a key of 0 means that no task was picked from the list, so there is nothing
    // to update.
    if (d.sheet.addFlag == 0 && TaskKey() == 0) return RefuseTask(20, 0);
    if (ReadTaskName(page) || CheckTaskNameFree(page) || ReadTaskAbbreviation(page) || ReadTaskDurations(page) ||
        ResolveTaskReferences(page))
        return 1;
    ReadTaskClasses(page);
    return 0;
}

// A write to a table the sheet does not hold locked, under a lock of its own.
template <typename Write>
int32_t WriteUnderTaskLock(int32_t table, Write write) {
    const int32_t code = LibraryHost().RequestLockRepoTable(table, 0);
    if (code == -1) return 1;
    const int32_t status = write();
    LibraryHost().RequestReleaseRepoTable(code, table, 0);
    return status;
}

// Units, functions and roles typed in are written back too; the sheet holds no lock on their tables.
int32_t WriteBackTaskTables() {
    if (const int32_t status = LibraryHost().RequestWriteRepoTable(kTaskTable)) return status;
    LibraryHost().RequestSaveOrgTextsTable();
    for (int32_t table : {kTaskSkillTable, kTaskUnitTable, kTaskRoleTable, kTaskDocumentTable}) {
        const auto writeBack = [table] { return LibraryHost().RequestWriteRepoTable(table); };
        const bool held = table == kTaskSkillTable || table == kTaskDocumentTable;
        if (const int32_t status = held ? writeBack() : WriteUnderTaskLock(table, writeBack)) return status;
    }
    return 0;
}

// Adds the proposed record of a typed-in name under a key of its own; 0 or the write's status.
int32_t AddTypedTaskReference(TaskTypedReference& reference, int32_t table, size_t keyOffset) {
    auto& d = Tasks();
    if (!reference.add) return 0;
    // The key is taken only now, after any earlier reference has been written. Taken during
    // validation, a new unit and a new function, both in table 2, could have got the same number.
    const int32_t key = LibraryHost().RequestNextRepoKey(table);
    bytes::store_i32(reference.record.data(), 0, key);
    if (const int32_t status = WriteUnderTaskLock(table, [&] {
            return LibraryHost().RequestWriteRepoRecord(kTaskWriteAdd, table, reference.record.data());
        }))
        return status;
    // Cleared right after the write, so that a later failure in the same save does not make a
    // retry add this record again.
    reference.add = false;
    // Replaces the provisional key in the task record, which is written afterwards and so refers
    // to the stored object.
    bytes::store_i32(d.record.data(), keyOffset, key);
    // A new function also gets a record in table 78, made from its record and its final key. A new
    // unit in the same table 2 does not, hence the check of the kind.
    if (table == kTaskUnitTable && reference.record[task_unit_rec::kind] == kTaskFunctionKind)
        return WriteUnderTaskLock(kTaskProcedureTable, [&] { return LibraryHost().RequestAddTable78Record(reference.record.data(), key); });
    return 0;
}

int32_t AddTypedTaskReferences() {
    auto& d = Tasks();
    if (const int32_t s = AddTypedTaskReference(d.unit, kTaskUnitTable, task_rec::unit)) return s;
    if (const int32_t s = AddTypedTaskReference(d.function, kTaskUnitTable, task_rec::function)) return s;
    return AddTypedTaskReference(d.role, kTaskRoleTable, task_rec::role);
}

// Tells whether a stored skill is still in the buffer. Key 0 marks entries that have not been
// stored yet, so it never counts as a match.
bool TaskSkillListed(int32_t key) {
    if (key == 0) return false;
    for (const TaskSkillEntry& e : Tasks().skills)
        if (bytes::load_i32(e.data(), task_skill_entry::key) == key) return true;
    return false;
}

// The stored skills of the task follow the buffer: records no longer listed are deleted, listed
// ones rewritten, new entries added under keys counting up.
int32_t SaveTaskSkills() {
    auto& d = Tasks();
    const int32_t task = TaskKey();
    FoundHostRecords stored = FindHostRecordsByKey(kTaskSkillTable, 1, task);
    // First pass: delete what is stored but no longer listed. Records of other owner kinds with
    // the same owner number are passed over.
    for (size_t i = 0; stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* s = stored.record(i);
        if (s[task_skill_entry::owner_kind] != kTaskSkillOwnerKind || TaskSkillListed(bytes::load_i32(s, task_skill_entry::key)))
            continue;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kTaskWriteDelete, kTaskSkillTable, s)) return status;
    }
    // Second pass: rewrite the entries that have a key. It has to come before the adding pass,
    // which gives keys to new entries that would otherwise be written a second time here.
    for (TaskSkillEntry& e : d.skills) {
        if (bytes::load_i32(e.data(), task_skill_entry::key) == 0) continue;
        bytes::store_i32(e.data(), task_skill_entry::owner, task);
        e[task_skill_entry::owner_kind] = kTaskSkillOwnerKind;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kTaskWriteUpdate, kTaskSkillTable, e.data()))
            return status;
    }
    int32_t next = 0;
    for (TaskSkillEntry& e : d.skills) {
        // Third pass: entries without a skill are empty and are skipped, and those with a key have
        // been handled above.
        if (bytes::load_i32(e.data(), task_skill_entry::skill) == 0 || bytes::load_i32(e.data(), task_skill_entry::key) != 0)
            continue;
        // The host is asked for a key only once, at the first new entry, and the loop counts on
        // from there. If it answers 40, three new skills get 40, 41 and 42.
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kTaskSkillTable);
        bytes::store_i32(e.data(), task_skill_entry::key, next);
        bytes::store_i32(e.data(), task_skill_entry::owner, task);
        e[task_skill_entry::owner_kind] = kTaskSkillOwnerKind;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kTaskWriteAdd, kTaskSkillTable, e.data())) {
            // The key is taken back when the add fails, so that a retry treats the entry as new
            // and does not try to update a record that was never stored.
            bytes::store_i32(e.data(), task_skill_entry::key, 0);
            return status;
        }
        ++next;
    }
    return 0;
}

int32_t SaveTaskRecord() {
    auto& d = Tasks();
    // The notes are saved before the task, because the record stores their text id. The id is read
    // after the save, so that the task gets the one the block ends up with.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        bytes::store_i32(d.record.data(), task_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    int32_t status = 0;
    if (d.sheet.addFlag != 0) {
        // In add mode the key is assigned at the last moment, and a retry after a failed write
        // takes a fresh one. SaveTaskSkills reads it from the record as the owner of the skills.
        bytes::store_i32(d.record.data(), task_rec::key, LibraryHost().RequestNextRepoKey(kTaskTable));
        status = LibraryHost().RequestWriteRepoRecord(kTaskWriteAdd, kTaskTable, d.record.data());
    } else {
        status = LibraryHost().RequestWriteRepoRecord(kTaskWriteUpdate, kTaskTable, d.record.data());
    }
    return status != 0 ? status : SaveTaskSkills();
}

// Called after ValidateTask, whose results it writes. The first nonzero status ends the save and
// is shown, but what was written before it stays written.
int32_t SaveTask(HWND page) {
    auto& d = Tasks();
    int32_t status = AddTypedTaskReferences();
    if (status == 0) status = SaveTaskRecord();
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(TaskSheetWindow(), 0, status);
        return 1;
    }
    // Only an updated task is passed on to the open processes. One just added cannot be used in
    // any of them yet.
    if (d.sheet.addFlag == 0) LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kTaskObjectKind, TaskKey());
    // Names typed in have become objects, so the combos are loaded again to offer them. This also
    // clears the current choices.
    FillTaskReferenceCombos(page);
    return 0;
}

// A task whose stored record cannot be read again is not deleted and the status is shown.
int32_t DeleteTask(HWND page) {
    auto& d = Tasks();
    const HWND sheet = TaskSheetWindow();
    const int32_t key = TaskKey();
    if (key == 0) return RefuseTask(20, 0);
    // A task still used in processes is not deleted. This check comes before the question, so the
    // user is not asked to confirm something that cannot be done.
    if (!ListObjectFreeOfProcesses(page, kTaskObjectKind, key)) return 1;
    if (LibraryHost().RequestAskCatalogOkCancel(sheet, 173, 0) == IDCANCEL) return 1;
    FoundHostRecords stored = FindHostRecordsByKey(kTaskTable, 0, key);
    int32_t status = stored.status;
    // A search that succeeds but finds nothing is treated as failure 23, so that record 0 is not
    // touched in an empty result.
    if (status == 0 && stored.count() == 0) status = 23;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kTaskWriteDelete, kTaskTable, stored.record(0));
    // The attached document is looked up only after the task itself is gone, and a document key of
    // 0 means there is none. A document record that cannot be found does not count as an error.
    const int32_t document = status == 0 ? bytes::load_i32(stored.record(0), task_rec::document) : 0;
    if (status == 0 && document != 0) {
        FoundHostRecords attachment = FindHostRecordsByKey(kTaskDocumentTable, 0, document);
        if (attachment.status == 0 && attachment.count() > 0)
            status = LibraryHost().RequestWriteRepoRecord(kTaskWriteDelete, kTaskDocumentTable, attachment.record(0));
    }
    if (status == 0) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
            // Saving a block in the state delete_text is how the notes are removed, so the state
            // has to be set before the call.
            HostBlock(block, notes_block::size).set(notes_block::state, notes_state::delete_text);
            LibraryHost().RequestSaveObjectNotes(block);
            GlobalUnlock(d.sheet.notes);
        }
        // Without the Skills page nothing else takes the task's skills with it.
        if (d.sheet.pageCount < 3) DeleteTaskSkillRecords();
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    return 0;
}

void BroadcastTask(HWND page) {
    auto& d = Tasks();
    if (d.sheet.addFlag == 0) LibraryHost().RequestPropagateObjectChangeToAllProcesses(page, kTaskSheetKind, TaskKey());
    // Tells the caller of RunTaskSheet that the very task it opened the sheet for was broadcast.
    // Broadcasting another task leaves the result as it is.
    if (TaskKey() == d.openedKey) d.result = 1;
}


// The notes block and the skill buffer belong to the sheet, which frees them after the pages.
void CloseTaskGeneral() {
    auto& d = Tasks();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    d.skills.clear();
    // The tables are written back here and not at each save, and only when host value 1 is set.
    // The sheet's locks are still needed at this point, as the task, skill and document tables are
    // written without taking new ones.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = WriteBackTaskTables()) LibraryHost().RequestShowCatalogError(TaskSheetWindow(), 0, status);
    }
}

// After a dialog that may have changed units, functions or roles: the combos refilled, their
// previous choices selected again by name.
void RefreshTaskReferenceCombos(HWND page) {
    // The keys are read before the refill, which clears all choices. Selecting by key through the
    // current name also finds an object that was renamed in the dialog, and one that was deleted
    // leaves its combo empty.
    const int32_t role = TaskComboKeyOrZero(page, taskc::kRole), unit = TaskComboKeyOrZero(page, taskc::kUnit),
                  function = TaskComboKeyOrZero(page, taskc::kFunction);
    FillTaskReferenceCombos(page);
    SelectTaskComboByName(page, taskc::kRole, kTaskRoleTable, role);
    SelectTaskComboByName(page, taskc::kUnit, kTaskUnitTable, unit);
    SelectTaskComboByName(page, taskc::kFunction, kTaskUnitTable, function);
}

// Opens the dialog behind one of the four buttons and then refreshes the combos it may have
// affected. Units and Roles do nothing when the sheet was opened with key 1, the same case in
// which OpenTaskGeneral hides their buttons on the page.
void TaskGoTo(HWND page, int id) {
    auto& d = Tasks();
    const HWND sheet = TaskSheetWindow();
    switch (id) {
    case taskc::kUnits:
        if (d.openedKey == 1) return;
        RunOrgUnitSheet(sheet, 1);
        break;
    case taskc::kRoles:
        if (d.openedKey == 1) return;
        RunRolesSheet(sheet, 1);
        break;
    case taskc::kFunctions: {
        // The functions list: the policies dialog of kind 2.
        int32_t chosen = -1, result = 0;
        FieldsCall call;
        call.owner = sheet;
        call.host = LibraryHost().hostWindow();
        call.code = 18;
        call.objectId = -1;
        call.kind = kTaskFunctionKind;
        call.inOut = &chosen;
        call.out = &result;
        RunFieldsDialog(call);
        break;
    }
    case taskc::kClassifications: {
        // Classes have their own combos, so they are remembered, refilled and selected again here,
        // and the case returns without touching the reference combos.
        const int32_t class4 = TaskComboKeyOrZero(page, taskc::kClass4), class5 = TaskComboKeyOrZero(page, taskc::kClass5);
        RunCodeNewDialog(2, sheet, 0);
        FillTaskClassifications(page);
        SelectTaskComboByName(page, taskc::kClass4, kTaskClassTable, class4);
        SelectTaskComboByName(page, taskc::kClass5, kTaskClassTable, class5);
        return;
    }
    default: return;
    }
    RefreshTaskReferenceCombos(page);
}

INT_PTR OpenTaskGeneral(HWND page, LPARAM) {
    auto& d = Tasks();
    d.general = page;
    // The units go in first, because ClearTaskGeneralPage selects one by index and an empty combo
    // has no entry to select. Strings 539 to 543 are added in unit order to unsorted combos, so
    // index and unit byte are the same number.
    for (int combo : {taskc::kElapsedUnit, taskc::kWorkingUnit}) {
        for (int32_t unit = 0; unit < 5; ++unit) {
            char name[64] = {};
            LibraryHost().RequestLoadShortString(539 + unit, name);
            SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
    }
    ClearTaskGeneralPage(page);
    FillTaskList(page);
    // Keeps at most 20 characters of the sheet's title plus the terminator, for the mode call on
    // the sheet below.
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    ToggleTaskMode(page, 0);
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    if (d.openedKey == 1) {
        ShowWindow(GetDlgItem(page, taskc::kRoles), SW_HIDE);
        ShowWindow(GetDlgItem(page, taskc::kUnits), SW_HIDE);
    }
    FillTaskReferenceCombos(page);
    // The template leaves the radio buttons without text. Strings 966 to 973 go to the buttons
    // 1031 to 1038 in the same order.
    for (int i = 0; i < 8; ++i) {
        char text[64] = {};
        LibraryHost().RequestLoadShortString(966 + i, text);
        SetDlgItemTextA(page, taskc::kFirstClass + i, text);
    }
    FillTaskClassifications(page);
    CheckTaskClasses(page, taskc::kFirstClass, taskc::kFirstClass + 3, taskc::kFirstClass + 5);
    return TRUE;
}

void PaintTaskGeneral(HWND page) {
    static const int32_t kTaskFrames[] = {taskc::kList,         taskc::kElapsed, taskc::kElapsedUnit, taskc::kName,
                                          taskc::kAbbreviation, taskc::kWorking, taskc::kWorkingUnit, taskc::kUnit,
                                          taskc::kRole,         taskc::kFunction, taskc::kClass4,     taskc::kClass5};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The last index is inclusive, so it is one less than the number of controls in the array.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kTaskFrames, 0, static_cast<int32_t>(std::size(kTaskFrames)) - 1, 0);
    EndPaint(page, &ps);
    // The list scrolls sideways as far as its widest name.
    HWND list = GetDlgItem(page, taskc::kList);
    HDC listDc = GetDC(page);
    int widest = 0;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // The entries come from 236-byte name fields, so 240 bytes hold any of them with its
        // terminator.
        char text[240] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const std::string trimmed = TrimmedText(text);
        SIZE size{};
        GetTextExtentPoint32A(listDc, trimmed.c_str(), static_cast<int>(trimmed.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    // A window DC from GetDC has to be given back with the window it was taken for.
    ReleaseDC(page, listDc);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

INT_PTR TaskGeneralCommand(HWND page, int id, int code) {
    auto& d = Tasks();
    // Tested before the control id, so that typing in any edit field of the page reports a change
    // to the sheet together with the current mode.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == taskc::kList) {
        if (code == LBN_SELCHANGE) {
            // The page does not load the task itself. It sends the chosen key to the sheet, and
            // the page's own PageSelect case is what calls SelectTask. The focus then goes back to
            // the list, so that the arrow keys keep moving through it.
            SendMessageA(d.sheet.sheet, spm::PageSelect,
                         static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, taskc::kList)), 0);
            SetFocus(GetDlgItem(page, taskc::kList));
        }
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
    case sheet_ctl::kBroadcast:
        // Only the id is sent, so the high word is 0, which is the code BN_CLICKED, as if the
        // sheet's own button had been pressed.
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case taskc::kWhereUsed:
        if (TaskKey() != 0) LibraryHost().RequestShowUsedInProcessesDialog(TaskSheetWindow(), kTaskObjectKind, TaskKey());
        return TRUE;
    case taskc::kUnits: case taskc::kRoles: case taskc::kFunctions: case taskc::kClassifications:
        if (code == BN_CLICKED) TaskGoTo(page, id);
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR TabTaskDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only validate, save and delete carry a pointer to a result in lParam. For other messages the
    // value means something else, so it is converted here but must not be followed outside those
    // three cases.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenTaskGeneral(page, lParam);
    case WM_PAINT: PaintTaskGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // The colour messages need the brush itself as the return value, not TRUE.
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return TaskGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = ValidateTask(page); return TRUE;
    case spm::PageSave: *result = SaveTask(page); return TRUE;
    case spm::PageDelete: *result = DeleteTask(page); return TRUE;
    case spm::PageBroadcast: BroadcastTask(page); return TRUE;
    case spm::PageClose: CloseTaskGeneral(); return TRUE;
    case spm::PageSelect: SelectTask(page, static_cast<int32_t>(wParam)); return TRUE;
    case spm::PageRefresh: RefreshTaskGeneral(page); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

bool TaskSkillsShown() { return Tasks().editingMode == 0 || Tasks().editingMode == 3; }

// H2.
void MakeTaskPages(HWND sheet, LPARAM init) {
    auto& d = Tasks();
    d.sheet.sheet = sheet;
    // A first value only. It is set again below, once it is known whether the Skills page could be
    // prepared.
    d.sheet.pageCount = TaskSkillsShown() ? 3 : 2;
    // Zero-filled, so that the release call below meets an empty block and not random bytes.
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    // Without a notes block no page is created, and the handle is reset to 0 so that it does not
    // refer to freed memory.
    if (!block) {
        if (d.sheet.notes) GlobalFree(d.sheet.notes);
        d.sheet.notes = 0;
        return;
    }
    LibraryHost().RequestFreeObjectNotes(block);
    HostBlock(block, notes_block::size).set(notes_block::owner_kind, kTaskSheetKind);
    GlobalUnlock(d.sheet.notes);
    CreatePropertySheetPage(d.sheet, 0, "TABTASK", TabTaskDlgProc, init);
    int32_t last = 1;
    // If the grid cannot be prepared, the sheet goes on without the Skills page: last stays 1,
    // Notes becomes page 1 and the count is 2. With the grid, Notes is page 2 and the count is 3.
    if (TaskSkillsShown() && PrepareTaskSkillsGrid()) {
        CreatePropertySheetPage(d.sheet, 1, "TABTASKSKIL", TabTaskSkilDlgProc, init);
        last = 2;
    }
    // The real count matters later: LabelTaskTabs chooses the tab texts by it, and DeleteTask
    // removes the skills itself when it is below 3.
    d.sheet.pageCount = last + 1;
    CreatePropertySheetPage(d.sheet, last, "TABTASKNOTES", SectionNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
}

// H3.
void LabelTaskTabs(HWND sheet) {
    if (Tasks().sheet.pageCount == 3) {
        SetPropertySheetTabText(sheet, 1, "Skills");
        SetPropertySheetTabText(sheet, 2, "Notes");
    } else {
        SetPropertySheetTabText(sheet, 1, "Notes");
    }
}

// Binds the shared sheet procedure to this sheet's state, since a plain dialog procedure has no
// room for an extra argument.
INT_PTR TaskAllSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Tasks().sheet, sheet, message, wParam, lParam);
}

// Buttons on the sheet around the pages. Where an id also occurs on the General page, such as the
// one for units, both buttons have to keep the same number.
const DialogItem kTaskSheetButtons[] = {
    {.id = taskc::kUnits, .caption = "Or&g.Unit"},   {.id = taskc::kRoles, .caption = "&Role"},
    {.id = taskc::kFunctions, .caption = "&Functions"}, {.id = 990, .caption = "O&pen Doc."},
    {.id = 87, .caption = "&Broad"},                   {.id = taskc::kClassifications, .caption = "Cla&ssifications"},
};

// The page count here is the largest possible one. MakeTaskPages sets the actual number in the
// sheet state.
const PropertySheetDefinition kTaskSheetDefinition = {
    .templateName = "TASKALLSAMPLE",
    .caption = "Tasks",
    .kind = kTaskSheetKind,
    .pageCount = 3,
    .extraButtons = kTaskSheetButtons,
    .extraButtonCount = std::size(kTaskSheetButtons),
    .startCheck = TaskStartCheck,
    .makePages = MakeTaskPages,
    .labelTabs = LabelTaskTabs,
    .finish = TaskFinish,
};

constexpr DWORD kTaskDropList = CBS_DROPDOWNLIST | WS_VSCROLL | CBS_SORT;
// Unit, role and function use this style with an edit field, because new names can be typed there.
// The class combos use the list-only style above and accept nothing but existing entries.
constexpr DWORD kTaskDropDown = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | CBS_SORT;
#define TASK_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define TASK_LABEL(text_, x_, y_) {.id = IDC_STATIC, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 60, .cy = 9}
// The first button of each radio group passes WS_GROUP and the others 0, so that automatic radio
// buttons switch each other off only within their own group.
#define TASK_RADIO(id_, x_, y_, group_) {.id = id_, .kind = "Button", .caption = "", .style = BS_AUTORADIOBUTTON | (group_), .x = x_, .y = y_, .cx = 95, .cy = 10}
// The order of the items is also their tab order and decides the radio groups. The first class
// combo carries WS_GROUP to end the Workflow group, so items must not be moved between a group's
// first button and its end. The unit combos of the two durations have no CBS_SORT, as their index
// is the stored unit byte.
const DialogItem kTaskGeneralItems[] = {
    {.id = IDC_STATIC, .kind = "Static", .caption = "Tasks Lis&t", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = taskc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, .x = 7, .y = 18, .cx = 100, .cy = 98},
    TASK_LABEL("Name", 115, 9),
    {.id = taskc::kName, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 7, .cx = 137, .cy = 12},
    TASK_LABEL("Abbreviation", 115, 25),
    {.id = taskc::kAbbreviation, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 23, .cx = 60, .cy = 12},
    TASK_LABEL("Elapsed", 115, 41),
    {.id = taskc::kElapsed, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 39, .cx = 60, .cy = 12},
    {.id = taskc::kElapsedUnit, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 245, .y = 39, .cx = 72, .cy = 80},
    TASK_LABEL("Working", 115, 57),
    {.id = taskc::kWorking, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 55, .cx = 60, .cy = 12},
    {.id = taskc::kWorkingUnit, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 245, .y = 55, .cx = 72, .cy = 80},
    TASK_LABEL("Organization unit", 115, 73),
    {.id = taskc::kUnit, .kind = "ComboBox", .style = kTaskDropDown, .x = 180, .y = 71, .cx = 137, .cy = 100},
    TASK_LABEL("Role     ", 115, 89),
    {.id = taskc::kRole, .kind = "ComboBox", .style = kTaskDropDown, .x = 180, .y = 87, .cx = 137, .cy = 100},
    TASK_LABEL("Function", 115, 105),
    {.id = taskc::kFunction, .kind = "ComboBox", .style = kTaskDropDown, .x = 180, .y = 103, .cx = 137, .cy = 100},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Value Added", .x = 7, .y = 120, .cx = 95, .cy = 9},
    TASK_RADIO(1031, 7, 130, WS_GROUP), TASK_RADIO(1032, 7, 140, 0), TASK_RADIO(1033, 7, 150, 0),
    {.id = IDC_STATIC, .kind = "Static", .caption = "Quality Control", .x = 110, .y = 120, .cx = 95, .cy = 9},
    TASK_RADIO(1034, 110, 130, WS_GROUP), TASK_RADIO(1035, 110, 140, 0),
    {.id = IDC_STATIC, .kind = "Static", .caption = "Workflow", .x = 213, .y = 120, .cx = 95, .cy = 9},
    TASK_RADIO(1036, 213, 130, WS_GROUP), TASK_RADIO(1037, 213, 140, 0), TASK_RADIO(1038, 213, 150, 0),
    TASK_LABEL("Classification 4", 7, 164),
    {.id = taskc::kClass4, .kind = "ComboBox", .style = kTaskDropList | WS_GROUP, .x = 70, .y = 162, .cx = 90, .cy = 100},
    TASK_LABEL("Classification 5", 165, 164),
    {.id = taskc::kClass5, .kind = "ComboBox", .style = kTaskDropList, .x = 227, .y = 162, .cx = 90, .cy = 100},
    TASK_BUTTON(sheet_ctl::kOk, "&OK", 7, 180), TASK_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 180),
    TASK_BUTTON(sheet_ctl::kNew, "&New", 113, 180), TASK_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 180),
    TASK_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 180), TASK_BUTTON(sheet_ctl::kBroadcast, "&Broadcast", 272, 180),
    TASK_BUTTON(taskc::kUnits, "Or&g.Unit", 7, 197), TASK_BUTTON(taskc::kRoles, "&Role", 60, 197),
    TASK_BUTTON(taskc::kFunctions, "&Functions", 113, 197), TASK_BUTTON(taskc::kClassifications, "Cla&ssifications", 166, 197),
    TASK_BUTTON(taskc::kWhereUsed, "&Where used", 219, 197),
};
#undef TASK_BUTTON
#undef TASK_LABEL
#undef TASK_RADIO

}  // namespace

HWND TaskSheetWindow() { return Tasks().sheet.sheet; }
int32_t TaskSheetTaskKey() { return TaskKey(); }
std::string TaskSheetTaskName() { return TrimmedText(TaskName()); }
int32_t TaskSheetDocumentKey() { return bytes::load_i32(Tasks().record.data(), task_rec::document); }
// Changes only the record in memory. The key reaches the task table with the next save of the
// task.
void SetTaskSheetDocumentKey(int32_t key) { bytes::store_i32(Tasks().record.data(), task_rec::document, key); }
// Hands out the buffer itself, so changes made through the reference are what SaveTaskSkills
// compares with the stored records and writes.
std::vector<TaskSkillEntry>& TaskSheetSkills() { return Tasks().skills; }

void RunTaskSheet(HWND owner, int32_t taskKey, int32_t* result) {
    auto& d = Tasks();
    // Starts from a fresh state, so no record, lock number or typed-in name of an earlier run is
    // carried over.
    d = TaskSheetData{};
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    // The init value's high word holds only 16 bits of the key; the answer compares the whole key.
    d.openedKey = taskKey;
    // The templates have to be registered before the sheet runs, because MakeTaskPages creates its
    // pages by these names.
    RegisterSheetPageTemplate("TABTASK", kTaskGeneralItems, std::size(kTaskGeneralItems));
    RegisterTaskSkillsTemplate();
    RegisterNotesPageTemplates();
    // The key travels in the high word and the low word is 0. A key of 70000 would arrive as 4464,
    // since only its lower 16 bits fit.
    const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(taskKey)));
    RunPropertySheet(d.sheet, kTaskSheetDefinition, owner, TaskAllSheetDlgProc, init);
    // Released after the sheet has ended, when its pages no longer use the grid.
    FreeTaskSkillsGrid();
    d.skills.clear();
    // The caller may pass no pointer if it does not need to know whether its task was broadcast.
    if (result != nullptr) *result = d.result;
}
