// The organisation unit sheet: its constants and hooks on the property sheet template, the General
// page (the unit record, its checks, save and delete with the unit's goal links and note) and the
// Goals page (the goals linked to the unit). The notes page is the plain notes page.
//
// The sheet's goal work list holds the goal keys the unit is linked to: loaded with the unit, replaced
// by the Goals page's selection when that page validates, written by the Goals page's save. It grows
// as needed, so a unit keeps every link however many it has.
#include "libs/objectfields/org_unit_sheet.h"

#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/locations_dialog.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/trees/trees.h"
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

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Runs the organisation unit sheet on one shared state object, which holds the unit's raw record,
// the colour being edited, the goal keys and the notes block. Selecting a unit copies its record
// from the host table into that state and from there into the controls. Validating takes the
// controls back into the state, and saving sends the state to the host tables. RunOrgUnitSheet
// resets the state before the frame calls the hooks, and the start hook takes four table locks
// that the finish hook gives back. For a new unit the General page must save before the Goals
// page, because the goal links are stored under the key that SaveOrgUnit assigns.
constexpr int32_t kOrgUnitSheetKind = 21;
constexpr int32_t kOrgUnitTable = 2;
constexpr int32_t kGoalLinkTable = 84;
constexpr int32_t kProcedureTable = 78;
// The fields named below end at byte 70 (note at 66 plus 4), so 15 of the 85 bytes have no name
// here. They are carried along with the record, which is why it is always read and written whole.
constexpr int32_t kUnitRecordSize = 85;
constexpr int32_t kGoalLinkSize = 38;
// White doubles as "no colour": CheckOrgUnitColour lets any number of units have it.
constexpr COLORREF kNoColour = 0xFFFFFF;
constexpr int32_t kGoalKind = 4;
constexpr int32_t kUnitObjectKind = 20;
constexpr int32_t kUnitLabelString = 865;
// The first argument of RequestWriteRepoRecord, used alike for units and for goal links.
constexpr int32_t kUnitWriteAdd = 1, kUnitWriteUpdate = 2, kUnitWriteDelete = 3;
// Stands in for a search that succeeds but finds nothing, so that DeleteOrgUnit has a status to
// show.
constexpr int32_t kNoRecordStatus = 23;
constexpr int32_t kColourTaken = 169;

// Record fields of a unit and of a goal link.
namespace unit_rec {
// Byte offsets into a packed record: the name fills 4 to 39, and the one-byte kind at 56 pushes
// colour to the odd offset 57. The four-byte fields are therefore read and written through the
// bytes helpers, not through a cast pointer.
constexpr size_t key = 0, name = 4, head = 40, role = 44, location = 48, calendar = 52, kind = 56, colour = 57,
                 staff = 61, manager = 62, note = 66;
}
namespace link_rec {
// A link of kind 0 belongs to this sheet. The load, the save and the delete all skip links of
// another kind, even when they are found under the same linked key.
constexpr size_t key = 0, goal = 4, linked = 8, kind = 16;
}

// Index fields searched.
constexpr int32_t kUnitKeyIndex = 0, kUnitNameIndex = 1, kUnitHeadIndex = 2, kUnitColourIndex = 7, kGoalLinkedIndex = 2;

namespace orgu {
constexpr int kName = 450, kSample = 107, kColour = 1320, kLineStaff = 97, kLineStaffLabel = 103, kHead = 470,
              kHeadLabel = 419, kManager = 811, kHidden = 301, kLocation = 501, kCalendar = 1010,
              kCalendarLabel = 1102, kList = 401, kListLabel = 85, kEmployees = 821, kLocations = 521,
              kCalendars = 826, kTree = 827;
// kAvailable has the same number as kList of the General page. The two do not meet, since each is
// looked up in its own page window.
constexpr int kGoalName = 1005, kAvailable = 401, kSelected = 410, kAdd = 555, kRemove = 666;
}  // namespace orgu

// Everything one run of the sheet keeps. The page procedures hold no state of their own and reach
// this object through OrgUnit().
struct OrgUnitSheetData {
    PropertySheetState sheet;
    // Host value 4, read before the pages are made. The values 1 and 6 drop the Goals page and
    // hide the calendar and line/staff controls.
    int32_t editingMode = 0;
    // Decides which of the buttons leading to other dialogs are hidden: 1 hides employees,
    // locations and tree, 2 hides locations and tree.
    int32_t openingMode = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(kUnitRecordSize, 0);
    // The colour shown in the sample. It runs ahead of the colour in the record until validation
    // accepts it, so the record still has the previous one to go back to.
    COLORREF colour = kNoColour;
    // A member and not a local because the host's toggle request takes its address.
    int32_t goalsAddFlag = 0;
    std::vector<int32_t> goals;  // the goal work list
    // Room for 20 characters and the terminator; GetWindowTextA cuts a longer caption to fit.
    char caption[21] = {};
    // Set when the page passes on close, apply, delete or OK, and cleared once OpenOrgUnitTree has
    // written the unit table.
    bool pendingSave = false;
    // Handles in the order of kOrgUnitLocks, with -1 for a lock not held. The array has to be at
    // least as long as that table.
    int32_t locks[4] = {-1, -1, -1, -1};
    HWND general = 0;
};
// Built on first use and never replaced, only assigned over, so a reference taken here stays
// valid. It also means there is a single state for the whole library, not one per window.
OrgUnitSheetData& OrgUnit() {
    static OrgUnitSheetData data;
    return data;
}

// 0 while no stored unit is shown, as after ClearOrgUnit.
int32_t UnitKey() { return bytes::load_i32(OrgUnit().record.data(), unit_rec::key); }
std::string UnitName() { return bytes::load_text(OrgUnit().record.data(), unit_rec::name, 36); }
HWND OrgUnitSheetWindow() { return OrgUnit().sheet.sheet; }

// Table and index pairs: the units by key and by name, then the goal links by key and by linked
// unit. A row added here also needs another -1 entry in the locks member.
const struct {
    int32_t table;
    int32_t field;
} kOrgUnitLocks[] = {{kOrgUnitTable, 0}, {kOrgUnitTable, 1}, {kGoalLinkTable, 0}, {kGoalLinkTable, 2}};

// H1. A lock refused half way gives back the locks taken before it.
int32_t OrgUnitStartCheck() {
    auto& d = OrgUnit();
    for (size_t i = 0; i < std::size(kOrgUnitLocks); ++i) {
        d.locks[i] = LibraryHost().RequestLockRepoTable(kOrgUnitLocks[i].table, kOrgUnitLocks[i].field);
        if (d.locks[i] == -1) {
            // Counts down from the refused entry: with i = 2 refused, j takes 1 and then 0. With i
            // = 0 the test fails at once and nothing is released. Testing before the decrement
            // keeps the unsigned counter from entering the body after it wraps.
            for (size_t j = i; j-- > 0;) {
                LibraryHost().RequestReleaseRepoTable(d.locks[j], kOrgUnitLocks[j].table, kOrgUnitLocks[j].field);
                d.locks[j] = -1;
            }
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t OrgUnitFinish() {
    auto& d = OrgUnit();
    for (size_t i = 0; i < std::size(kOrgUnitLocks); ++i) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kOrgUnitLocks[i].table, kOrgUnitLocks[i].field);
        // Marks the lock as given back, so a second call would not release it again.
        d.locks[i] = -1;
    }
    return 0;
}

// ---- The General page ----

bool IsUnitRecord(const uint8_t* record) { return record[unit_rec::kind] == 0; }

// Step 10: the sheet's notes block describes the shown unit and holds its note.
void PrepareUnitNotes() {
    auto& d = OrgUnit();
    auto* bytes = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!bytes) return;
    HostBlock b(bytes, notes_block::size);
    // The text loaded for the previous unit is released while the block still describes it; the
    // fields set below then point the block at the shown unit.
    LibraryHost().RequestFreeObjectNotes(bytes);
    char label[64] = {};
    LibraryHost().RequestLoadShortString(kUnitLabelString, label);
    b.set(notes_block::kind_label, label);
    b.set(notes_block::name, UnitName());
    // The text id, owner key and owner kind have to be in the block before RequestLoadObjectNotes,
    // which gets nothing but the block. For a cleared page both the id and the key are 0.
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), unit_rec::note));
    b.set(notes_block::owner_key, UnitKey());
    b.set(notes_block::owner_kind, kOrgUnitSheetKind);
    LibraryHost().RequestLoadObjectNotes(bytes);
    GlobalUnlock(d.sheet.notes);
}

// Reads the calendar key at offset 3 of the organisation settings. The buffer starts zeroed, so
// when the request fills in nothing the result is 0, which the combo shows as no selection.
int32_t DefaultCalendar() {
    uint8_t settings[416] = {};
    LibraryHost().RequestReadOrgSettings(settings);
    return bytes::load_i32(settings, 3);
}

// Goes from key to name to list entry, since the selection is made by text. The combo must be
// filled before this is called. A key of 0, or a key for which the host gives no name, clears the
// selection.
void SelectComboByName(HWND page, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key == 0 || name[0] == 0) {
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// Each combo is paired with the table its keys belong to (8, 2, 26 and 30). RefreshOrgUnitCombos
// repeats the same pairs, so a change here has to be made there too.
void SelectUnitCombos(HWND page) {
    const uint8_t* r = OrgUnit().record.data();
    SelectComboByName(page, orgu::kCalendar, 8, bytes::load_i32(r, unit_rec::calendar));
    SelectComboByName(page, orgu::kHead, kOrgUnitTable, bytes::load_i32(r, unit_rec::head));
    SelectComboByName(page, orgu::kManager, 26, bytes::load_i32(r, unit_rec::manager));
    SelectComboByName(page, orgu::kLocation, 30, bytes::load_i32(r, unit_rec::location));
}

// The head unit combo lists every unit but the shown one.
void FillHeadCombo(HWND page) {
    HWND combo = GetDlgItem(page, orgu::kHead);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadOrgUnitCombo(page, 0, 1, orgu::kHead);
    const std::string own = UnitName();
    // A new unit has key 0 and is not in the list yet, so there is nothing to take out.
    if (UnitKey() == 0 || TrimmedText(own).empty()) return;
    // The entry is found by the name in the record, not by the text in the name field. The record
    // must therefore already be that of the shown unit when the combo is filled.
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(own.c_str()));
    if (at != CB_ERR) SendMessageA(combo, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
}

// Empties each combo and has the host fill it again. This drops the current selections, so callers
// select again afterwards or leave the combos without a selection on purpose.
void FillUnitCombos(HWND page) {
    FillHeadCombo(page);
    SendDlgItemMessageA(page, orgu::kManager, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadEmployeeCombo(page, 1, 0, orgu::kManager);
    SendDlgItemMessageA(page, orgu::kCalendar, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCalendarComboAt(page, orgu::kCalendar);
    SendDlgItemMessageA(page, orgu::kLocation, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadLocationCombo(page, orgu::kLocation, 1);
}

// Callers pass 1 after a selection and 0 after clearing the page. The host request gets the
// address of the flag, and validation and save go by what it holds afterwards, where nonzero means
// that a new unit is being added.
void ToggleGeneralMode(HWND page, int32_t flag) {
    auto& d = OrgUnit();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

// Step 4.
void ClearOrgUnit(HWND page) {
    auto& d = OrgUnit();
    std::fill(d.record.begin(), d.record.end(), 0);
    d.colour = kNoColour;
    // The zeroed record would mean black, as a COLORREF of 0 is black. The record and the edited
    // colour both get the "no colour" value, so they start out equal.
    bytes::store_u32(d.record.data(), unit_rec::colour, kNoColour);
    SetDlgItemTextA(page, orgu::kName, "");
    for (int combo : {orgu::kHead, orgu::kCalendar, orgu::kHidden, orgu::kManager, orgu::kLocation})
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Entry 0 is the line entry, so a new unit starts with a valid choice and passes the
    // line/staff check unless that is changed.
    SendDlgItemMessageA(page, orgu::kLineStaff, CB_SETCURSEL, 0, 0);
    // Stored before the combos are selected, because SelectUnitCombos takes the calendar from the
    // record.
    bytes::store_i32(d.record.data(), unit_rec::calendar, DefaultCalendar());
    SelectUnitCombos(page);
    // Runs after the record was zeroed, so the block gets an empty name, owner key 0 and text id 0
    // and no longer describes the unit shown before.
    PrepareUnitNotes();
    // The colour sample is painted by the page: it shows the cleared colour only when repainted.
    InvalidateRect(GetDlgItem(page, orgu::kSample), nullptr, TRUE);
    InvalidateRect(page, nullptr, TRUE);
    SetFocus(GetDlgItem(page, orgu::kName));
}

// Step 11.
void LoadUnitGoalLinks() {
    auto& d = OrgUnit();
    d.goals.clear();
    // The list is emptied first, so a search that fails leaves the unit without goals and not with
    // those of the unit shown before.
    const FoundHostRecords links = FindHostRecordsByKey(kGoalLinkTable, kGoalLinkedIndex, UnitKey());
    for (size_t i = 0; links.status == 0 && i < links.count(); ++i) {
        if (links.record(i)[link_rec::kind] == 0) d.goals.push_back(bytes::load_i32(links.record(i), link_rec::goal));
    }
}

// Step 5. The shown unit changes only when its record was read.
void SelectOrgUnit(HWND page, int32_t key) {
    auto& d = OrgUnit();
    const uint8_t* notes = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (notes) {
        LibraryHost().RequestFreeObjectNotes(const_cast<uint8_t*>(notes));
        GlobalUnlock(d.sheet.notes);
    }
    const FoundHostRecords found = FindHostRecordsByKey(kOrgUnitTable, kUnitKeyIndex, key);
    // The copy below takes 85 bytes, so a shorter record is not accepted; it would be read past
    // its end.
    if (found.status == 0 && found.count() > 0 && found.recordSize >= static_cast<size_t>(kUnitRecordSize)) {
        std::memcpy(d.record.data(), found.record(0), kUnitRecordSize);
        // Needs the new record, whose name it removes from the list, and has to run before
        // SelectUnitCombos because refilling drops the selection.
        FillHeadCombo(page);
        SetDlgItemTextA(page, orgu::kName, UnitName().c_str());
        // The staff byte is the combo index itself: 0 for line, 1 for staff.
        SendDlgItemMessageA(page, orgu::kLineStaff, CB_SETCURSEL, d.record[unit_rec::staff], 0);
        SelectUnitCombos(page);
        d.colour = bytes::load_u32(d.record.data(), unit_rec::colour);
        PrepareUnitNotes();
        // Searches by the key in the record, so it has to follow the copy above.
        LoadUnitGoalLinks();
        InvalidateRect(GetDlgItem(page, orgu::kSample), nullptr, TRUE);
        InvalidateRect(page, nullptr, TRUE);
    }
    ToggleGeneralMode(page, 1);
}

// Key of the selected entry, with 0 for none. The selection is tested first so that the key
// request is made only when there is an entry, and a negative answer also becomes 0, the value the
// record uses for "not set".
int32_t ComboKeyOrZero(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(page, combo);
    return key < 0 ? 0 : key;
}

// Step 6.7: a colour another unit has asks first; Cancel keeps the unit's previous colour.
void CheckOrgUnitSheetColour(HWND page) {
    auto& d = OrgUnit();
    // The unit's own key is passed along so that its stored colour does not count as taken by
    // another unit.
    if (CheckOrgUnitColour(d.colour, UnitKey(), d.record[unit_rec::kind]) != 0) {
        SetFocus(GetDlgItem(page, orgu::kColour));
        if (LibraryHost().RequestAskCatalogOkCancel(page, kColourTaken, 0) == IDCANCEL) {
            // The record still has the old colour, because it is overwritten only at the end of
            // this function. With blue stored and a taken red chosen, Cancel brings blue back into
            // the sample and leaves the record alone, while OK stores red although another unit
            // has it. Validation goes on in both cases.
            d.colour = bytes::load_u32(d.record.data(), unit_rec::colour);
            InvalidateRect(page, nullptr, TRUE);
            return;
        }
    }
    bytes::store_u32(d.record.data(), unit_rec::colour, d.colour);
}

// Shows a catalogue message and always returns 1, the "refused" result of the page messages, so a
// check can return the call directly. A focus of 0 leaves the focus where it is.
int32_t RefuseOrgUnit(int32_t message, HWND focus) {
    LibraryHost().RequestShowCatalogError(OrgUnitSheetWindow(), message, 0);
    if (focus) SetFocus(focus);
    return 1;
}

// Step 6.
int32_t ValidateOrgUnit(HWND page) {
    auto& d = OrgUnit();
    uint8_t* r = d.record.data();
    // When nothing is being added there must be a stored unit to change; key 0 means none was
    // selected.
    if (d.sheet.addFlag == 0 && UnitKey() == 0) return RefuseOrgUnit(20, 0);
    char padded[kListNameBytes] = {};
    // ReadListName answers 0 for a usable name and otherwise the number of the message to show.
    if (const int32_t n = ReadListName(page, 3, padded); n != 0) return RefuseOrgUnit(n, GetDlgItem(page, orgu::kName));
    // Each field goes into the record as soon as its own check has passed. The host table is not
    // touched until SaveOrgUnit.
    bytes::store_text(r, unit_rec::name, 36, padded);
    // Searches with the padded name over its full length, the same form that was just stored in
    // the record.
    const FoundHostRecords same = FindHostRecords(kOrgUnitTable, kUnitNameIndex, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        // Finding the unit itself is no duplicate, and records of another kind may share the name.
        // Unit 7 saved again as "Sales" finds its own key 7 and passes; a new unit "Sales" still
        // has key 0, differs from 7 and is refused with message 4.
        if (bytes::load_i32(same.record(i), unit_rec::key) != UnitKey() && same.record(i)[unit_rec::kind] == 0)
            return RefuseOrgUnit(4, GetDlgItem(page, orgu::kName));
    }
    const LRESULT staff = SendDlgItemMessageA(page, orgu::kLineStaff, CB_GETCURSEL, 0, 0);
    if (staff < 0) return RefuseOrgUnit(30, GetDlgItem(page, orgu::kLineStaff));
    r[unit_rec::staff] = static_cast<uint8_t>(staff);
    // The head combo is hidden on the page but still filled and selected from the record. Reading
    // it here is what carries a stored head unit through a save.
    const int32_t head = ComboKeyOrZero(page, orgu::kHead);
    // The host checks the chosen head against the unit. This needs both keys, so it is skipped for
    // a new unit, whose key is assigned only on saving, and when no head is chosen.
    if (head != 0 && UnitKey() != 0 && LibraryHost().RequestCheckOrgUnitHead(head, UnitKey()) == 1)
        return RefuseOrgUnit(306, 0);
    bytes::store_i32(r, unit_rec::head, head);
    bytes::store_i32(r, unit_rec::role, 0);
    bytes::store_i32(r, unit_rec::manager, ComboKeyOrZero(page, orgu::kManager));
    bytes::store_i32(r, unit_rec::location, ComboKeyOrZero(page, orgu::kLocation));
    const int32_t calendar = ComboKeyOrZero(page, orgu::kCalendar);
    // With no calendar selected the unit gets the organisation's default one. This also covers the
    // sheet as it opens, when the combo has no selection.
    bytes::store_i32(r, unit_rec::calendar, calendar != 0 ? calendar : DefaultCalendar());
    // Comes last because it may put a question to the user, which should wait until the checks
    // that can refuse the unit have passed. It cannot refuse by itself.
    CheckOrgUnitSheetColour(page);
    return 0;
}

// Step 7.
int32_t SaveOrgUnit() {
    auto& d = OrgUnit();
    // The note is saved before the unit, because the unit record holds the id of its text.
    if (auto* bytes = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(bytes, notes_block::size);
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(bytes);
        // Taken from the block after the save, so the record written below has the id that the
        // block holds by then.
        bytes::store_i32(d.record.data(), unit_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    int32_t status = 0;
    if (d.sheet.addFlag != 0) {
        // The new key goes into the shared record, where SaveUnitGoals finds it through UnitKey()
        // when it writes the links.
        bytes::store_i32(d.record.data(), unit_rec::key, LibraryHost().RequestNextRepoKey(kOrgUnitTable));
        status = LibraryHost().RequestWriteRepoRecord(kUnitWriteAdd, kOrgUnitTable, d.record.data());
    } else {
        status = LibraryHost().RequestWriteRepoRecord(kUnitWriteUpdate, kOrgUnitTable, d.record.data());
    }
    if (status != 0) {
        // Message 0 together with a status: here the host's status says what went wrong, while
        // refusals pass a message number and status 0.
        LibraryHost().RequestShowCatalogError(OrgUnitSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// Step 8.2: the first table that still refers to the unit.
int32_t CheckOrgUnitReferences(int32_t key) {
    // Rows are tried in order and the first hit decides the message. The first row searches the
    // units by their head, so with unit 5 as the head of unit 8, deleting 5 is refused with 191.
    const struct {
        int32_t table, field, message;
    } refs[] = {{kOrgUnitTable, kUnitHeadIndex, 191}, {4, 0, 196}, {28, 3, 197}, {26, 2, 170}, {10, 3, 192}};
    for (const auto& ref : refs) {
        if (LibraryHost().RequestRepoKeyExists(ref.table, key, ref.field) == 1) return ref.message;
    }
    return 0;
}

// Step 8. A unit whose stored record cannot be read again is not deleted and the status is shown.
int32_t DeleteOrgUnit(HWND page) {
    auto& d = OrgUnit();
    const HWND sheet = OrgUnitSheetWindow();
    const int32_t key = UnitKey();
    if (key == 0) return RefuseOrgUnit(20, 0);
    if (const int32_t n = CheckOrgUnitReferences(key); n != 0) {
        LibraryHost().RequestShowCatalogError(page, n, 0);
        return 1;
    }
    // Stops the deletion without a further message from here.
    if (!ListObjectFreeOfProcesses(page, kUnitObjectKind, key)) return 1;
    // Asked only after every check has passed, so nobody confirms a deletion that would then be
    // refused.
    if (LibraryHost().RequestAskCatalogOkCancel(sheet, 173, 0) == IDCANCEL) return 1;
    // Read again so that the delete request gets the record as stored; the copy in the state may
    // already have been changed by a validation.
    FoundHostRecords stored = FindHostRecordsByKey(kOrgUnitTable, kUnitKeyIndex, key);
    int32_t status = stored.status;
    // A successful search can still have no records. Turning that into a status keeps record(0)
    // from being used on an empty result.
    if (status == 0 && stored.count() == 0) status = kNoRecordStatus;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kUnitWriteDelete, kOrgUnitTable, stored.record(0));
    if (status == 0) {
        if (auto* bytes = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
            // The note goes only once the unit itself is deleted. The text is removed through the
            // save request, with the block's state telling it to delete.
            HostBlock(bytes, notes_block::size).set(notes_block::state, notes_state::delete_text);
            LibraryHost().RequestSaveObjectNotes(bytes);
            GlobalUnlock(d.sheet.notes);
        }
        // -1 means that the lock was not given. The search is made in either case, and only a lock
        // that was taken is released below.
        const int32_t lock = LibraryHost().RequestLockRepoTable(kGoalLinkTable, kGoalLinkedIndex);
        FoundHostRecords links = FindHostRecordsByKey(kGoalLinkTable, kGoalLinkedIndex, key);
        for (size_t i = 0; links.status == 0 && i < links.count(); ++i) {
            if (links.record(i)[link_rec::kind] == 0)
                status = LibraryHost().RequestWriteRepoRecord(kUnitWriteDelete, kGoalLinkTable, links.record(i));
        }
        if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kGoalLinkTable, kGoalLinkedIndex);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    return 0;
}

// Step 9's refresh: the combos filled again, their selections kept by key.
void RefreshOrgUnitCombos(HWND page) {
    // The keys are read before the combos are emptied, because positions do not survive the
    // refill. A manager at position 3 may be at 4 after an employee was added, but the key still
    // leads to the same name.
    const int32_t manager = ComboKeyOrZero(page, orgu::kManager), head = ComboKeyOrZero(page, orgu::kHead),
                  calendar = ComboKeyOrZero(page, orgu::kCalendar), location = ComboKeyOrZero(page, orgu::kLocation);
    FillUnitCombos(page);
    SelectComboByName(page, orgu::kManager, 26, manager);
    SelectComboByName(page, orgu::kHead, kOrgUnitTable, head);
    SelectComboByName(page, orgu::kCalendar, 8, calendar);
    SelectComboByName(page, orgu::kLocation, 30, location);
}

// With changes pending, the unit table is written before the tree opens. Cancel or a failed write
// leaves the user on the page with the flag still set, so the next attempt asks again.
void OpenOrgUnitTree(HWND page) {
    auto& d = OrgUnit();
    if (d.pendingSave) {
        if (MessageBoxA(0, "Save changes?", "Warning", MB_OKCANCEL) == IDCANCEL) return;
        const int32_t status = LibraryHost().RequestWriteRepoTable(kOrgUnitTable);
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(OrgUnitSheetWindow(), 0, status);
            return;
        }
        d.pendingSave = false;
    }
    CallOrgUnitResTree(FieldsModule().instance, page, LibraryHost().hostWindow(), 1);
}

void OrgUnitGoTo(HWND page, int id) {
    switch (id) {
    case orgu::kLocations: RunLocationDialog(page, 1); break;
    case orgu::kEmployees: RunEmployeeSheet(OrgUnitSheetWindow(), 1); break;
    case orgu::kCalendars: LibraryHost().RequestRunCalendarDialog(page); break;
    default: break;
    }
    // The dialogs run above can change the very entries that the combos list, so the combos are
    // filled again whichever one was run.
    RefreshOrgUnitCombos(page);
}

// Step 2.
INT_PTR OpenOrgUnitGeneral(HWND page, LPARAM init) {
    auto& d = OrgUnit();
    d.general = page;
    for (int id : {orgu::kHead, orgu::kHeadLabel, orgu::kHidden}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    // RunOrgUnitSheet packs the mode into the high word: mode 2 arrives as 0x00020000 and gives 2
    // here.
    d.openingMode = HIWORD(static_cast<DWORD>(init));
    if (d.openingMode == 1) {
        for (int id : {orgu::kEmployees, orgu::kLocations, orgu::kTree}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    } else if (d.openingMode == 2) {
        for (int id : {orgu::kLocations, orgu::kTree}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    // The order of these two strings fixes the meaning of the stored staff byte. Swapping them
    // would turn every stored line unit into a staff unit on screen.
    SendDlgItemMessageA(page, orgu::kLineStaff, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Line "));
    SendDlgItemMessageA(page, orgu::kLineStaff, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Staff "));
    // Comes after the strings are added, because it selects the first of them.
    ClearOrgUnit(page);
    FillOrgUnitList(page);
    FillUnitCombos(page);
    // The combos open without a selection, although ClearOrgUnit has just put the default calendar
    // into the record; ValidateOrgUnit supplies that default again if none is chosen.
    for (int combo : {orgu::kHead, orgu::kManager, orgu::kCalendar, orgu::kLocation})
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Kept before the toggle request below, which gets the sheet's caption as an argument.
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    ToggleGeneralMode(page, 0);
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    // The same modes for which OrgUnitHasGoalsPage answers false.
    if (d.editingMode == 1 || d.editingMode == 6) {
        for (int id : {orgu::kCalendars, orgu::kLineStaffLabel, orgu::kCalendarLabel, orgu::kLineStaff, orgu::kCalendar})
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    d.goals.clear();
    d.pendingSave = false;
    return TRUE;
}

// Step 13. The notes block itself belongs to the sheet, which frees it after the pages.
void CloseOrgUnitGeneral() {
    auto& d = OrgUnit();
    LibraryHost().RequestSaveOrgTextsTable();
    if (auto* bytes = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(bytes);
        GlobalUnlock(d.sheet.notes);
    }
    // The unit and link tables are written here only when host value 1 is set. An error on the
    // first table is shown and does not keep the second from being written.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        for (int32_t table : {kOrgUnitTable, kGoalLinkTable}) {
            const int32_t status = LibraryHost().RequestWriteRepoTable(table);
            if (status != 0) LibraryHost().RequestShowCatalogError(OrgUnitSheetWindow(), 0, status);
        }
    }
    d.goals.clear();
}

// Draws the control frames and the colour sample. The sample takes the edited colour and not the
// one in the record, so a new choice is visible before it is validated.
void PaintOrgUnitGeneral(HWND page) {
    static const int32_t kFrames[] = {orgu::kList,     orgu::kName,     orgu::kHead,      orgu::kHidden,
                                      orgu::kLocation, orgu::kCalendar, orgu::kLineStaff, orgu::kManager};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The request takes the first and the last index of the list, hence the size less one: 0 to 7
    // for eight controls.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kFrames, 0, static_cast<int32_t>(std::size(kFrames)) - 1, 0);
    LibraryHost().RequestPaintColorSample(dc, page, OrgUnit().colour, orgu::kSample);
    EndPaint(page, &ps);
}

INT_PTR OrgUnitGeneralCommand(HWND page, int id, int code) {
    auto& d = OrgUnit();
    // The name is the page's only edit field, so the id is not tested. Windows sends this for
    // SetDlgItemTextA as well, so clearing the page or loading a unit also passes through here.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == orgu::kList && code == LBN_SELCHANGE) {
        // The page does not load the unit itself. It gives the key to the sheet, and the loading
        // is done where this page handles the same message.
        SendMessageA(d.sheet.sheet, spm::PageSelect,
                     static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, orgu::kList)), 0);
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kClose:
    case sheet_ctl::kApply:
    case sheet_ctl::kDelete:
    case sheet_ctl::kOk:
        // Marks the table as possibly changed before the sheet handles the button. New skips this
        // step and is only forwarded.
        d.pendingSave = true;
        [[fallthrough]];
    case sheet_ctl::kNew: SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0); return TRUE;
    case orgu::kLocations:
    case orgu::kEmployees:
    case orgu::kCalendars: OrgUnitGoTo(page, id); return TRUE;
    case orgu::kTree: OpenOrgUnitTree(page); return TRUE;
    case orgu::kColour:
        // Changes the edited colour only; whether another unit has it is checked on validation, so
        // trying out colours costs no search.
        LibraryHost().RequestChooseColorDialog(page, &d.colour);
        InvalidateRect(page, nullptr, TRUE);
        SetFocus(GetDlgItem(page, orgu::kName));
        return TRUE;
    default: return FALSE;
    }
}

// Handles the General page's messages. For validate, save and delete, lParam points to an int that
// receives the answer, 0 for done and 1 for refused, while TRUE only tells that the message was
// handled.
INT_PTR TabOrguDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer means something only for the three messages that answer through it; for the
    // others lParam holds other data and the pointer is not followed.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenOrgUnitGeneral(page, lParam);
    case WM_PAINT: PaintOrgUnitGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return OrgUnitGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = ValidateOrgUnit(page); return TRUE;
    case spm::PageSave: *result = SaveOrgUnit(); return TRUE;
    case spm::PageDelete: *result = DeleteOrgUnit(page); return TRUE;
    case spm::PageClose: CloseOrgUnitGeneral(); return TRUE;
    case spm::PageSelect: SelectOrgUnit(page, static_cast<int32_t>(wParam)); return TRUE;
    case spm::PageRefresh:
        RefreshSheetListPage(page, orgu::kList, OrgUnit().sheet.addFlag, [](HWND p) {
            // Clears the page before switching the mode, so that key 0 and the empty fields are in
            // place when the flag starts over from 0.
            ClearOrgUnit(p);
            ToggleGeneralMode(p, 0);
            FillOrgUnitList(p);
        });
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: RefreshOrgUnitCombos(page); return TRUE;
    default: return FALSE;
    }
}

// ---- The Goals page ----

void ShowUnitGoals(HWND page) {
    auto& d = OrgUnit();
    SetDlgItemTextA(page, orgu::kGoalName, TrimmedText(UnitName()).c_str());
    HWND available = GetDlgItem(page, orgu::kAvailable), selected = GetDlgItem(page, orgu::kSelected);
    // Both lists are built again from the work list at each showing, so they follow the unit
    // selected on the General page in the meantime.
    SendMessageA(available, LB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadProcedureCombo(page, orgu::kAvailable, kGoalKind);
    SendMessageA(selected, LB_RESETCONTENT, 0, 0);
    for (int32_t goal : d.goals) {
        char name[240] = {};
        LibraryHost().RequestGetRepoItemName(kProcedureTable, goal, name, 0);
        const LRESULT at = SendMessageA(selected, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The goal's key travels as item data, at the position where the sorted list has put the
        // name. TakeSelectedGoals reads the keys back from there.
        if (at >= 0) SendMessageA(selected, LB_SETITEMDATA, static_cast<WPARAM>(at), goal);
        // A goal that is already selected is taken out of the available list, so it cannot be
        // added a second time.
        const LRESULT found = SendMessageA(available, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        if (found != LB_ERR) SendMessageA(available, LB_DELETESTRING, static_cast<WPARAM>(found), 0);
    }
}

// Replaces the work list with the keys in the selected list, in the order shown. An empty list
// gives no goals, and an error count of -1 does the same because the loop never starts.
void TakeSelectedGoals(HWND page) {
    auto& d = OrgUnit();
    HWND selected = GetDlgItem(page, orgu::kSelected);
    const LRESULT count = SendMessageA(selected, LB_GETCOUNT, 0, 0);
    d.goals.clear();
    for (LRESULT i = 0; i < count; ++i)
        d.goals.push_back(static_cast<int32_t>(SendMessageA(selected, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
}

// Step 5 of the Goals page. A write failing part way takes back the links written and puts back the
// links the save deleted, so the unit keeps the links it had.
int32_t SaveUnitGoals() {
    auto& d = OrgUnit();
    const int32_t unit = UnitKey();
    // The first free key is asked for once and counted up locally for each further link.
    int32_t next = LibraryHost().RequestNextRepoKey(kGoalLinkTable);
    FoundHostRecords old = FindHostRecordsByKey(kGoalLinkTable, kGoalLinkedIndex, unit);
    std::vector<std::vector<uint8_t>> deleted;
    std::vector<int32_t> keptKeys;
    int32_t status = 0;
    for (size_t i = 0; old.status == 0 && i < old.count() && status == 0; ++i) {
        uint8_t* r = old.record(i);
        // Links of another kind under the same key are neither deleted nor replaced.
        if (r[link_rec::kind] != 0) continue;
        status = LibraryHost().RequestWriteRepoRecord(kUnitWriteDelete, kGoalLinkTable, r);
        if (status == 0) {
            // The whole record is copied, including bytes without a name here, so that undoing the
            // save can write it back as it was.
            deleted.emplace_back(r, r + old.recordSize);
            keptKeys.push_back(bytes::load_i32(r, link_rec::key));
        }
    }
    std::vector<std::vector<uint8_t>> written;
    for (size_t i = 0; status == 0 && i < d.goals.size(); ++i) {
        // Zero filling also sets the kind to 0, which is what makes LoadUnitGoalLinks find the
        // link again.
        std::vector<uint8_t> link(kGoalLinkSize, 0);
        int32_t key = 0;
        // Keys of the deleted links are used up first, from the back. With old keys 11 and 12, a
        // next key of 40 and four goals, the links get 12, 11, 40 and 41.
        if (!keptKeys.empty()) {
            key = keptKeys.back();
            keptKeys.pop_back();
        } else {
            key = next++;
        }
        bytes::store_i32(link.data(), link_rec::key, key);
        bytes::store_i32(link.data(), link_rec::goal, d.goals[i]);
        bytes::store_i32(link.data(), link_rec::linked, unit);
        status = LibraryHost().RequestWriteRepoRecord(kUnitWriteAdd, kGoalLinkTable, link.data());
        // Only links that were really written are remembered, so undoing does not try to delete
        // the one that failed.
        if (status == 0) written.push_back(std::move(link));
    }
    if (status == 0) return 0;
    // The new links go first, since they may use the keys of the deleted ones that are put back
    // next. The status shown afterwards is that of the write that failed, not of the undoing.
    for (auto& link : written) LibraryHost().RequestWriteRepoRecord(kUnitWriteDelete, kGoalLinkTable, link.data());
    for (auto& link : deleted) LibraryHost().RequestWriteRepoRecord(kUnitWriteAdd, kGoalLinkTable, link.data());
    LibraryHost().RequestShowCatalogError(OrgUnitSheetWindow(), 0, status);
    return 1;
}

// Handles the Goals page's messages. It has no delete case, because DeleteOrgUnit removes the
// unit's links together with the unit.
INT_PTR TabOrguGoalDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& d = OrgUnit();
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG:
        d.goalsAddFlag = 0;
        // The flag is set to 0 or 1 before each toggle request, at the same events as on the
        // General page: 0 for opening and refresh, 1 for a selection.
        LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.goalsAddFlag, 0);
        SendDlgItemMessageA(page, orgu::kSelected, LB_RESETCONTENT, 0, 0);
        LibraryHost().RequestLoadProcedureCombo(page, orgu::kAvailable, kGoalKind);
        return TRUE;
    case WM_PAINT: {
        static const int32_t kGoalFrames[] = {orgu::kGoalName, orgu::kAvailable, orgu::kSelected};
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(page, &ps);
        LibraryHost().RequestDrawDialogControlFrames(dc, page, kGoalFrames, 0, 2, 0);
        EndPaint(page, &ps);
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case orgu::kAdd: MoveListSelection(page, orgu::kAvailable, orgu::kSelected, kProcedureTable); return TRUE;
        case orgu::kRemove: MoveListSelection(page, orgu::kSelected, orgu::kAvailable, kProcedureTable); return TRUE;
        // These buttons are on both pages. The sheet does their work, so the page only passes the
        // id on.
        case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
            SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(LOWORD(wParam)), 0);
            return TRUE;
        default: return FALSE;
        }
    case spm::PageShown: ShowUnitGoals(page); return TRUE;
    case spm::PageValidate:
        // This page has nothing to refuse. Validating only takes the selection into the work list,
        // which SaveUnitGoals reads.
        TakeSelectedGoals(page);
        *result = 0;
        return TRUE;
    case spm::PageSave: *result = SaveUnitGoals(); return TRUE;
    case spm::PageRefresh:
        SendDlgItemMessageA(page, orgu::kSelected, LB_RESETCONTENT, 0, 0);
        d.goals.clear();
        d.goalsAddFlag = 0;
        LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.goalsAddFlag, 0);
        return TRUE;
    case spm::PageSelect:
        d.goalsAddFlag = 1;
        LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.goalsAddFlag, 0);
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

bool OrgUnitHasGoalsPage() { return OrgUnit().editingMode != 1 && OrgUnit().editingMode != 6; }

// H2.
void MakeOrgUnitPages(HWND sheet, LPARAM init) {
    auto& d = OrgUnit();
    // Set before any page is created, as the pages send their messages to this window and the
    // General page reads its caption while opening.
    d.sheet.sheet = sheet;
    // Has to agree with the number of pages created below; the sheet's definition states the full
    // three.
    if (!OrgUnitHasGoalsPage()) d.sheet.pageCount = 2;
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    // The lock fails when the allocation failed or when the block cannot be locked. In the second
    // case the block is freed here, and in both cases no page is created, since the pages rely on
    // the notes block.
    if (!bytes) {
        if (d.sheet.notes) GlobalFree(d.sheet.notes);
        d.sheet.notes = 0;
        return;
    }
    LibraryHost().RequestFreeObjectNotes(bytes);
    HostBlock(bytes, notes_block::size).set(notes_block::owner_kind, kOrgUnitSheetKind);
    GlobalUnlock(d.sheet.notes);
    CreatePropertySheetPage(d.sheet, 0, "TABORGU", TabOrguDlgProc, init);
    // Numbers the pages without a gap: the notes page is 2 behind the Goals page, or 1 when that
    // is left out. LabelOrgUnitTabs depends on the same numbering.
    int32_t next = 1;
    if (OrgUnitHasGoalsPage()) CreatePropertySheetPage(d.sheet, next++, "TABORGUGOAL", TabOrguGoalDlgProc, init);
    CreatePropertySheetPage(d.sheet, next, "TABORGUNOTES", PlainNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
}

// H3.
void LabelOrgUnitTabs(HWND sheet) {
    if (OrgUnitHasGoalsPage()) {
        SetPropertySheetTabText(sheet, 1, "Goals");
        SetPropertySheetTabText(sheet, 2, "Notes");
    } else {
        SetPropertySheetTabText(sheet, 1, "Notes");
    }
}

// Ties the general sheet procedure to this sheet's state, which a plain window procedure has no
// parameter for.
INT_PTR OrgUnitSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(OrgUnit().sheet, sheet, message, wParam, lParam);
}

const DialogItem kOrgUnitSheetButtons[] = {
    {.id = 824, .caption = "Or&g.Unit"}, {.id = 825, .caption = "&Role"}, {.id = 826, .caption = "Cale&ndar"},
    {.id = 610, .caption = "&Skills"},   {.id = 8241, .caption = "&Function"}, {.id = 821, .caption = "&m"},
    {.id = 826, .caption = "&s"},        {.id = 521, .caption = "&t"},
};

const PropertySheetDefinition kOrgUnitSheet = {
    .templateName = "ORGUSAMPLE",
    .caption = "Organization Units",
    .kind = kOrgUnitSheetKind,
    .pageCount = 3,
    .extraButtons = kOrgUnitSheetButtons,
    .extraButtonCount = std::size(kOrgUnitSheetButtons),
    .startCheck = OrgUnitStartCheck,
    .makePages = MakeOrgUnitPages,
    .labelTabs = LabelOrgUnitTabs,
    .finish = OrgUnitFinish,
    .recordName = [] { return TrimmedText(UnitName()); },
};

// Has no CBS_SORT, so strings stay in the order in which they are added. The line/staff combo
// depends on this.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
// One size for all push buttons, 50 by 14. The bottom row is placed in steps of 53, which leaves a
// gap of 3.
#define ORGU_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// The hidden combo and the location combo have the same place (190, 87), so the first has to be
// hidden when the page opens.
const DialogItem kOrgUnitGeneralItems[] = {
    {.id = orgu::kListLabel, .kind = "Static", .caption = "Organization Units lis&t", .x = 7, .y = 7, .cx = 110, .cy = 9},
    {.id = orgu::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 110, .cy = 170},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 125, .y = 9, .cx = 60, .cy = 9},
    {.id = orgu::kName, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 190, .y = 7, .cx = 127, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Color", .x = 125, .y = 25, .cx = 60, .cy = 9},
    {.id = orgu::kSample, .kind = "Static", .caption = "", .x = 190, .y = 23, .cx = 40, .cy = 12},
    {.id = orgu::kColour, .kind = "Button", .caption = " <", .style = BS_PUSHBUTTON, .x = 234, .y = 23, .cx = 20, .cy = 12},
    {.id = orgu::kLineStaffLabel, .kind = "Static", .caption = "Line/Staff", .x = 125, .y = 41, .cx = 60, .cy = 9},
    {.id = orgu::kLineStaff, .kind = "ComboBox", .style = kDropList, .x = 190, .y = 39, .cx = 127, .cy = 60},
    {.id = orgu::kHeadLabel, .kind = "Static", .caption = "Head Organization Unit", .x = 125, .y = 57, .cx = 60, .cy = 9},
    {.id = orgu::kHead, .kind = "ComboBox", .style = kDropList, .x = 190, .y = 55, .cx = 127, .cy = 100},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Manager ", .x = 125, .y = 73, .cx = 60, .cy = 9},
    {.id = orgu::kManager, .kind = "ComboBox", .style = kDropList, .x = 190, .y = 71, .cx = 127, .cy = 100},
    {.id = orgu::kHidden, .kind = "ComboBox", .style = kDropList, .x = 190, .y = 87, .cx = 127, .cy = 60},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Location ", .x = 125, .y = 89, .cx = 60, .cy = 9},
    {.id = orgu::kLocation, .kind = "ComboBox", .style = kDropList, .x = 190, .y = 87, .cx = 127, .cy = 100},
    {.id = orgu::kCalendarLabel, .kind = "Static", .caption = "Calendar", .x = 125, .y = 105, .cx = 60, .cy = 9},
    {.id = orgu::kCalendar, .kind = "ComboBox", .style = kDropList, .x = 190, .y = 103, .cx = 127, .cy = 100},
    ORGU_BUTTON(orgu::kEmployees, "E&mployees", 125, 124), ORGU_BUTTON(orgu::kLocations, "Loca&tions", 179, 124),
    ORGU_BUTTON(orgu::kCalendars, "Calendar&s", 233, 124), ORGU_BUTTON(orgu::kTree, "Org. &Tree", 125, 142),
    ORGU_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), ORGU_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    ORGU_BUTTON(sheet_ctl::kNew, "&New", 113, 196), ORGU_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    ORGU_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
// The five command buttons sit exactly where the General page has them, so they do not move when
// the user changes tabs.
const DialogItem kOrgUnitGoalItems[] = {
    {.id = orgu::kGoalName, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 200, .cy = 9},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Available Goals", .x = 7, .y = 20, .cx = 130, .cy = 9},
    {.id = orgu::kAvailable, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 31, .cx = 130, .cy = 155},
    {.id = orgu::kAdd, .kind = "Button", .caption = " >>", .style = BS_PUSHBUTTON, .x = 145, .y = 80, .cx = 30, .cy = 14},
    {.id = orgu::kRemove, .kind = "Button", .caption = " <<", .style = BS_PUSHBUTTON, .x = 145, .y = 100, .cx = 30, .cy = 14},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Selected Goals", .x = 183, .y = 20, .cx = 130, .cy = 9},
    {.id = orgu::kSelected, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 183, .y = 31, .cx = 134, .cy = 155},
    ORGU_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), ORGU_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    ORGU_BUTTON(sheet_ctl::kNew, "&New", 113, 196), ORGU_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    ORGU_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
#undef ORGU_BUTTON

}  // namespace

// Fills the list of the given page by walking the unit table in key order. IsUnitRecord keeps out
// records of other kinds, which share the table.
void FillOrgUnitList(HWND page) {
    ListDialogFrame units;
    units.dialog = page;
    units.table = kOrgUnitTable;
    // Not every caller keeps the units' key index open; the walk takes its own.
    const int32_t lock = LibraryHost().RequestLockRepoTable(kOrgUnitTable, kUnitKeyIndex);
    FillListDialog(units, kUnitKeyIndex, kUnitRecordSize, unit_rec::name, kListNameBytes, IsUnitRecord);
    if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kOrgUnitTable, kUnitKeyIndex);
}

void RunOrgUnitSheet(HWND owner, int32_t openingMode) {
    auto& d = OrgUnit();
    // Drops everything left from an earlier run, such as keys, goals and lock handles. It must
    // stay ahead of the assignments below, which it would otherwise undo.
    d = OrgUnitSheetData{};
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    RegisterSheetPageTemplate("TABORGU", kOrgUnitGeneralItems, std::size(kOrgUnitGeneralItems));
    RegisterSheetPageTemplate("TABORGUGOAL", kOrgUnitGoalItems, std::size(kOrgUnitGoalItems));
    RegisterNotesPageTemplates();
    // The mode goes into the high word, where OpenOrgUnitGeneral looks for it.
    const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(openingMode)));
    RunPropertySheet(d.sheet, kOrgUnitSheet, owner, OrgUnitSheetDlgProc, init);
}

// Answers 0 for a free colour and otherwise the number of the message to ask with. Only records of
// the same kind compete for a colour.
int32_t CheckOrgUnitColour(COLORREF colour, int32_t unitKey, int32_t kind) {
    if (colour == kNoColour) return 0;
    // Nothing keeps an index on the colours open; the search takes its own.
    const int32_t lock = LibraryHost().RequestLockRepoTable(kOrgUnitTable, kUnitColourIndex);
    const FoundHostRecords found = FindHostRecordsByKey(kOrgUnitTable, kUnitColourIndex, static_cast<int32_t>(colour));
    if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kOrgUnitTable, kUnitColourIndex);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        const uint8_t* r = found.record(i);
        // The unit asking is left out by its key: if unit 7 has red, unit 7 gets 0 for red and
        // unit 9 gets 169.
        if (bytes::load_i32(r, unit_rec::key) != unitKey && r[unit_rec::kind] == kind) return kColourTaken;
    }
    return 0;
}
