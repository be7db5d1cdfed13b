// The goal sheet: its constants and hooks on the property sheet template, the General page (the
// record of the sheet's kind with its second field, version, description, checks, save and delete)
// and the Associations page (the organisation units or processes the record is linked with).
//
// The association and rule blocks hold the record's links as their tables store them: read when a
// record is selected, replaced by a page's selection when that page validates, written by the page's
// save. They grow as needed, so a record keeps every link however many it has.
#include "libs/objectfields/goal_sheet.h"

#include "libs/objectfields/business_rules_pages.h"

#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/property_sheet.h"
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
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// RunGoalSheet starts from fresh state, registers the page templates and hands kGoalSheet to the
// shared property sheet code, which works through its hooks and messages to the pages. The pages
// share one GoalSheetData: selecting a record loads it there with its note and links, validating
// moves the controls into it, and saving writes it. The General page must save before the others,
// since a new record gets its key there and the links are stored under that key. The kind, fixed
// for the run, decides which fields are shown, checked and stored.
constexpr int32_t kGoalSheetKind = 22;
constexpr int32_t kGoalProcedureTable = 78;
constexpr int32_t kGoalSheetRuleTable = 79;
constexpr int32_t kGoalAssocTable = 84;
constexpr int32_t kGoalMeasureTable = 75;
constexpr int32_t kGoalUnitTable = 2, kGoalProcessTable = 45;
constexpr size_t kGoalRecordSize = 102;
constexpr int32_t kGoalWriteAdd = 1, kGoalWriteUpdate = 2, kGoalWriteDelete = 3;
constexpr int32_t kGoalPolicyKind = 0, kGoalGoalKind = 4, kGoalIssueKind = 6;
constexpr int32_t kGoalTypeListKind = 13;
// Stands for no importance chosen. LoadGoal turns it into an empty selection and
// CheckGoalGeneralPage writes it when nothing is selected.
constexpr uint16_t kGoalNoImportance = 65535;
constexpr int kGoalDescriptionChars = 1998;
constexpr int32_t kGoalKeyIndex = 0, kGoalNameIndex = 1, kGoalLinkOwnerIndex = 1;

namespace goal_rec {
// Offsets into the 102-byte record. The name has 36 bytes, 4 to 39, with the kind byte right after
// it; the number has 15, from 41 to 55, and is followed by the type at 56. A wider field would run
// into its neighbour.
constexpr size_t key = 0, name = 4, kind = 40, number = 41, type = 56, note = 60, measure = 64, importance = 68,
                 version = 80;
}
namespace goal_link {
// Offsets into a link of table 84. The owner is the goal, policy or issue, and the linked key
// belongs to the table that GoalLinkedTable gives for the kind.
constexpr size_t key = 0, owner = 4, linked = 8, kind = 16;
}

namespace goalc {
constexpr int kName = 450, kSecondLabel = 219, kChoice = 97, kSecond = 451, kNumberLabel = 229, kNumber = 222,
              kVersionLabel = 265, kVersion = 455, kDescription = 260, kMeasureLabel = 264, kMeasure = 704,
              kList = 401, kListLabel = 85, kDocType = 1030;
constexpr int kShownName = 1005, kAssociateLabel = 286, kAssociate = 94, kAvailableLabel = 229,
              kSelectedLabel = 230, kAvailable = 401, kSelected = 410, kAdd = 555, kRemove = 666, kRule = 8998;
}  // namespace goalc

// The state of the one sheet that can be open. RunGoalSheet replaces it as a whole, and its
// defaults are the values a run starts with.
struct GoalSheetData {
    PropertySheetState sheet;
    uint8_t kind = 0;
    // The record to show at opening; with 0 or less the sheet opens for a new one.
    int32_t openKey = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(kGoalRecordSize, 0);
    int32_t associationsAddFlag = 0;
    // What the Associations page is showing: 0 for organisation units, 1 for processes. The list
    // boxes hold one kind at a time, while links below holds both.
    int32_t linkKind = 0;
    std::vector<GoalLinkRecord> links;
    std::string objectName;
    // One lock code for each entry of kGoalLocks, in the same order, with -1 for not held. The
    // length must follow that table when an entry is added.
    int32_t locks[7] = {-1, -1, -1, -1, -1, -1, -1};
};
GoalSheetData& Goals() {
    static GoalSheetData data;
    return data;
}

int32_t GoalKey() { return bytes::load_i32(Goals().record.data(), goal_rec::key); }
std::string GoalName() { return bytes::load_text(Goals().record.data(), goal_rec::name, 36); }
HWND GoalSheet() { return Goals().sheet.sheet; }

const struct {
    int32_t table;
    int32_t field;
} kGoalLocks[] = {{kGoalProcedureTable, 0}, {kGoalProcedureTable, 1}, {kGoalAssocTable, 0}, {kGoalAssocTable, 1},
                  {kGoalSheetRuleTable, 0}, {kGoalSheetRuleTable, 1}, {kGoalMeasureTable, 0}};

// Gives back the locks that are held and marks them as -1, so a second call, or a call after a
// half-finished start, does not release the same lock twice.
void ReleaseGoalLocks() {
    auto& d = Goals();
    for (size_t i = 0; i < std::size(kGoalLocks); ++i) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kGoalLocks[i].table, kGoalLocks[i].field);
        d.locks[i] = -1;
    }
}

// H1. A lock refused half way, or no notes block, gives back what was taken.
int32_t GoalStartCheck() {
    auto& d = Goals();
    for (size_t i = 0; i < std::size(kGoalLocks); ++i) {
        d.locks[i] = LibraryHost().RequestLockRepoTable(kGoalLocks[i].table, kGoalLocks[i].field);
        if (d.locks[i] == -1) {
            ReleaseGoalLocks();
            return 1;
        }
    }
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    if (!d.sheet.notes) {
        ReleaseGoalLocks();
        return 1;
    }
    return 0;
}

// H4. The template frees the notes block after this.
int32_t GoalFinish() {
    ReleaseGoalLocks();
    return 0;
}

// Reads up to chars characters. The string is made one longer for the terminator that the call
// writes, then cut to the length it returns.
std::string GoalItemText(HWND page, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    const UINT n = GetDlgItemTextA(page, id, text.data(), chars + 1);
    text.resize(n);
    return text;
}

void ShowGoalItems(HWND page, std::initializer_list<int> ids, int show) {
    for (int id : ids) ShowWindow(GetDlgItem(page, id), show);
}

// ---- The notes block ----

// T7: the block describes the shown record and holds its note.
void ResetGoalNotes() {
    auto& d = Goals();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    b.set(notes_block::name, std::string());
    b.set(notes_block::kind_label, std::string("POLICY"));
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), goal_rec::note));
    if (!b.get(notes_block::text)) LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

void FreeGoalNotes() {
    auto& d = Goals();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
}

// The general note of the block's text (the stored note is a notes document).
std::string GoalDescription() {
    auto& d = Goals();
    std::string stored;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        stored = BlockText(HostBlock(block, notes_block::size).get(notes_block::text));
        GlobalUnlock(d.sheet.notes);
    }
    return ExtractNoteSection(stored, 0);
}

// T4 step 7: the trimmed description becomes the block's text, kept as the general note of a notes
// document; an empty one leaves the block without text.
void TakeGoalDescription(HWND page) {
    auto& d = Goals();
    const std::string text = TrimmedText(GoalItemText(page, goalc::kDescription, kGoalDescriptionChars));
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // The trimmed text is shown again, so the control matches what is stored; an empty control is
    // left alone.
    if (GetWindowTextLengthA(GetDlgItem(page, goalc::kDescription)) > 0) SetDlgItemTextA(page, goalc::kDescription, text.c_str());
    if (text.empty()) {
        b.set(notes_block::length, 0);
        GlobalUnlock(d.sheet.notes);
        return;
    }
    HGLOBAL held = b.get(notes_block::text);
    // The terminator is counted, so "abc" takes four bytes. It has to be copied as well, since the
    // text is later read as a C string.
    const size_t size = text.size() + 1;
    HGLOBAL grown = held ? GlobalReAlloc(held, size, GMEM_MOVEABLE | GMEM_ZEROINIT) : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    // When memory cannot be had the block keeps its former text and length: GlobalReAlloc leaves
    // the old handle valid on failure.
    if (grown) {
        if (auto* to = static_cast<char*>(GlobalLock(grown))) {
            std::memcpy(to, text.c_str(), size);
            GlobalUnlock(grown);
        }
        // The call gets the address of the handle and may exchange it, so the handle goes into the
        // block only afterwards. The length is measured after this step too, because the wrapped
        // document is not the text that was copied in.
        LibraryHost().RequestWrapNoteText(&grown, kGeneralNoteSection);
        b.set(notes_block::text, grown);
        b.set(notes_block::length, static_cast<int32_t>(BlockText(grown).size()));
    }
    GlobalUnlock(d.sheet.notes);
}

// ---- The General page ----

void FillGoalMeasures(HWND page) {
    HWND combo = GetDlgItem(page, goalc::kMeasure);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // The 40 bytes asked for are the key (4) and the name (36). The key becomes the item data,
    // from which GoalComboKey reads it back.
    WalkHostTable(kGoalMeasureTable, 0, 40, [&](const uint8_t* r) {
        const std::string name = bytes::load_text(r, 4, 36);
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r, 0));
    });
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void FillGoalTypes(HWND page) {
    SendDlgItemMessageA(page, goalc::kChoice, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadTable6ComboByKey(page, kGoalTypeListKind, goalc::kChoice, 0);
}

// Selects the entry by the name the host has for the key. Key 0, or a key for which the host gives
// no name, clears the selection instead.
void SelectGoalComboByName(HWND page, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key == 0 || name[0] == 0) {
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// The item data of the selected entry, or 0 without a selection, which the record also uses for no
// link.
int32_t GoalComboKey(HWND page, int combo) {
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The host gets the address of addFlag and can change it. Callers pass 0 after ClearGoal and 1
// after LoadGoal, whereas the check and the save take an addFlag of 0 as an update of a stored
// record. Read the field after this call and do not rely on the value passed in.
void ToggleGoalMode(HWND page, int32_t flag) {
    auto& d = Goals();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

void FillGoalList(HWND page) {
    SendDlgItemMessageA(page, goalc::kList, LB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadProcedureCombo(page, goalc::kList, Goals().kind);
}

// T6. The blocks start empty.
void ClearGoal(HWND page) {
    auto& d = Goals();
    for (int id : {goalc::kName, goalc::kSecond, goalc::kNumber, goalc::kDescription, goalc::kVersion})
        SetDlgItemTextA(page, id, "");
    // This clears the key, so the next save is for a record without one, and also the kind byte,
    // which SaveGoalRecord sets again before writing.
    std::fill(d.record.begin(), d.record.end(), uint8_t{0});
    // The old note is freed before ResetGoalNotes further down, which would otherwise find text in
    // the block and load nothing. The record is zeroed before both, so the block takes text id 0.
    FreeGoalNotes();
    SendDlgItemMessageA(page, goalc::kMeasure, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(page, goalc::kChoice, CB_SETCURSEL, 0, 0);
    d.links.clear();
    // The rule links live outside GoalSheetData, so clearing the record has to reset them
    // separately.
    ResetRuleLinks(GoalRuleLinks());
    ResetGoalNotes();
    SetFocus(GetDlgItem(page, goalc::kName));
}

// Replaces the target with the links owned by the record in Goals(), so the record has to be read
// first. A link that is shorter in the table leaves the rest of its entry zero, and a longer one
// is cut to the entry's size. A failed search gives an empty list.
void ReadGoalLinks(int32_t table, std::vector<GoalLinkRecord>& into) {
    into.clear();
    const FoundHostRecords found = FindHostRecordsByKey(table, kGoalLinkOwnerIndex, GoalKey());
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        const uint8_t* r = found.record(i);
        GoalLinkRecord link{};
        std::memcpy(link.data(), r, std::min(found.recordSize, link.size()));
        into.push_back(link);
    }
}

// T3. The shown record changes only when its record was read.
void LoadGoal(HWND page, int32_t key) {
    auto& d = Goals();
    FreeGoalNotes();
    const FoundHostRecords found = FindHostRecordsByKey(kGoalProcedureTable, kGoalKeyIndex, key);
    if (found.status != 0 || found.count() == 0 || found.recordSize < kGoalRecordSize) return;
    std::memcpy(d.record.data(), found.record(0), kGoalRecordSize);
    const uint8_t* r = d.record.data();
    SetDlgItemTextA(page, goalc::kName, TrimmedText(GoalName()).c_str());
    if (d.kind == kGoalGoalKind) {
        // Values 0 to 2 are positions in the list that OpenGoalGeneral filled from strings 791 to
        // 793. The value 65535 becomes -1, which clears the selection.
        const uint16_t importance = bytes::load_u16(r, goal_rec::importance);
        SendDlgItemMessageA(page, goalc::kChoice, CB_SETCURSEL,
                            importance == kGoalNoImportance ? static_cast<WPARAM>(-1) : importance, 0);
        SelectGoalComboByName(page, goalc::kMeasure, kGoalMeasureTable, bytes::load_i32(r, goal_rec::measure));
    } else if (d.kind == kGoalPolicyKind) {
        if (const int32_t type = bytes::load_i32(r, goal_rec::type); type != 0)
            SelectGoalComboByName(page, goalc::kChoice, 6, type);
        SetDlgItemTextA(page, goalc::kNumber, bytes::load_text(r, goal_rec::number, 15).c_str());
        SetDlgItemTextA(page, goalc::kVersion, bytes::load_text(r, goal_rec::version, 6).c_str());
    } else {
        // An issue keeps its abbreviation in the same bytes as a policy keeps its number; only the
        // edit control differs.
        SetDlgItemTextA(page, goalc::kSecond, bytes::load_text(r, goal_rec::number, 15).c_str());
    }
    // Needs the new record in place, since it takes the text id from there, and has to come before
    // GoalDescription, which reads the loaded text.
    ResetGoalNotes();
    SetDlgItemTextA(page, goalc::kDescription, GoalDescription().c_str());
    ReadGoalLinks(kGoalAssocTable, d.links);
    // Goals and issues have no rules page, so their rule links are not loaded.
    if (d.kind == kGoalPolicyKind) LoadRuleLinks(GoalRuleLinks(), GoalKey(), GoalName());
}

// Shows the message over the sheet and returns 1, so that a check can refuse in one statement. A
// focus of 0 leaves the focus alone, and then the page is not used, which is why DeleteGoal can
// pass 0 for it.
int32_t RefuseGoal(int32_t message, HWND page, int focus) {
    LibraryHost().RequestShowCatalogError(GoalSheet(), message, 0);
    if (focus) SetFocus(GetDlgItem(page, focus));
    return 1;
}

// T4 step 5: a number or abbreviation of at most 14 characters, blank-padded.
int32_t TakeGoalCode(HWND page, int edit) {
    const std::string text = TrimmedText(GoalItemText(page, edit, 69));
    // Fourteen characters and the terminator fill the 15 bytes up to the type field. More are read
    // from the control, up to 69, so that a text which is too long is refused instead of being cut
    // unnoticed.
    if (text.size() > 14) return RefuseGoal(1131, page, edit);
    bytes::store_padded(Goals().record.data(), goal_rec::number, 15, text);
    return 0;
}

// T4.
int32_t CheckGoalGeneralPage(HWND page) {
    auto& d = Goals();
    uint8_t* r = d.record.data();
    // Outside add mode a record must be selected; key 0 means there is none to update.
    if (d.sheet.addFlag == 0 && GoalKey() == 0) return RefuseGoal(20, page, 0);
    char padded[kListNameBytes] = {};
    if (ReadListName(page, 2, padded) != 0) return RefuseGoal(2, page, goalc::kName);
    const FoundHostRecords same = FindHostRecords(kGoalProcedureTable, kGoalNameIndex, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        // A name has to be unique within its kind: a policy and a goal may share one. The record's
        // own key is passed over so that it can be saved under its present name.
        if (same.record(i)[goal_rec::kind] == d.kind && bytes::load_i32(same.record(i), goal_rec::key) != GoalKey())
            return RefuseGoal(4, page, goalc::kName);
    }
    bytes::store_text(r, goal_rec::name, 36, padded);
    if (d.kind == kGoalGoalKind) {
        if (SendDlgItemMessageA(page, goalc::kMeasure, CB_GETCURSEL, 0, 0) >= 0)
            bytes::store_i32(r, goal_rec::measure, GoalComboKey(page, goalc::kMeasure));
        const LRESULT importance = SendDlgItemMessageA(page, goalc::kChoice, CB_GETCURSEL, 0, 0);
        // Four bytes are stored but LoadGoal reads the first two. No selection is written as FF FF
        // 00 00 and comes back as 65535; position 2 is written as 02 00 00 00 and comes back as 2.
        bytes::store_i32(r, goal_rec::importance, importance < 0 ? kGoalNoImportance : static_cast<int32_t>(importance & 0xFFFF));
    } else if (d.kind == kGoalPolicyKind) {
        // The type list is hidden: without any type to choose the policy keeps none.
        const LRESULT types = SendDlgItemMessageA(page, goalc::kChoice, CB_GETCOUNT, 0, 0);
        if (types > 0) {
            if (SendDlgItemMessageA(page, goalc::kChoice, CB_GETCURSEL, 0, 0) < 0) return RefuseGoal(20, page, 0);
            bytes::store_i32(r, goal_rec::type, GoalComboKey(page, goalc::kChoice));
        }
        if (TakeGoalCode(page, goalc::kNumber) != 0) return 1;
    } else {
        if (TakeGoalCode(page, goalc::kSecond) != 0) return 1;
    }
    if (IsWindowVisible(GetDlgItem(page, goalc::kVersion))) {
        const std::string version = TrimmedText(GoalItemText(page, goalc::kVersion, 69));
        if (version.size() > 5) return RefuseGoal(198, page, goalc::kVersion);
        bytes::store_padded(r, goal_rec::version, 6, version);
    }
    TakeGoalDescription(page);
    return 0;
}

// T5.
int32_t SaveGoalRecord() {
    auto& d = Goals();
    // The note goes before the record because saving it can change the text id in the block, and
    // the record has to be written with that id.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        // A block into which no note was loaded is not saved; its text id is still copied to the
        // record.
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        bytes::store_i32(d.record.data(), goal_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    // Needed for a new record, since ClearGoal has zeroed this byte. The list and the name check
    // tell records apart by it.
    d.record[goal_rec::kind] = d.kind;
    int32_t status = 0;
    if (d.sheet.addFlag == 0) {
        status = LibraryHost().RequestWriteRepoRecord(kGoalWriteUpdate, kGoalProcedureTable, d.record.data());
    } else {
        // The key is asked for right before the write. If the write fails it goes back to 0, so
        // the record again counts as unsaved and a retry asks for a new key.
        bytes::store_i32(d.record.data(), goal_rec::key, LibraryHost().RequestNextRepoKey(kGoalProcedureTable));
        status = LibraryHost().RequestWriteRepoRecord(kGoalWriteAdd, kGoalProcedureTable, d.record.data());
        if (status != 0) bytes::store_i32(d.record.data(), goal_rec::key, 0);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(GoalSheet(), 0, status);
        return 1;
    }
    // The rules page saves after this page: its links belong to the record as stored.
    GoalRuleLinks().ownerKey = GoalKey();
    return 0;
}

// T8.
int32_t DeleteGoal() {
    auto& d = Goals();
    const HWND sheet = GoalSheet();
    const int32_t key = GoalKey();
    if (key == 0) return RefuseGoal(20, 0, 0);
    if (LibraryHost().RequestAskCatalogOkCancel(sheet, 173, 0) == IDCANCEL) return 1;
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (block && HostBlock(block, notes_block::size).get(notes_block::state) != notes_state::nothing_loaded)
        LibraryHost().RequestSaveObjectNotes(block);
    int32_t status = 0;
    FoundHostRecords links = FindHostRecordsByKey(kGoalAssocTable, kGoalLinkOwnerIndex, key);
    for (size_t i = 0; links.status == 0 && i < links.count(); ++i)
        status = LibraryHost().RequestWriteRepoRecord(kGoalWriteDelete, kGoalAssocTable, links.record(i));
    // The policy's rule links go too, as when the policies dialog deletes it: the next record of
    // the table takes the freed key and would come with them.
    FoundHostRecords rules = FindHostRecordsByKey(kGoalSheetRuleTable, kGoalLinkOwnerIndex, key);
    for (size_t i = 0; status == 0 && rules.status == 0 && i < rules.count(); ++i)
        status = LibraryHost().RequestWriteRepoRecord(kGoalWriteDelete, kGoalSheetRuleTable, rules.record(i));
    if (status == 0) {
        // The stored record is read again and handed to the delete, not the copy in memory, which
        // may hold unsaved edits. If it is no longer found, status 23 is reported.
        FoundHostRecords stored = FindHostRecordsByKey(kGoalProcedureTable, kGoalKeyIndex, key);
        status = stored.status;
        if (status == 0 && stored.count() == 0) status = 23;
        if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kGoalWriteDelete, kGoalProcedureTable, stored.record(0));
    }
    if (status == 0 && block) {
        // The state tells the notes call to remove the text. It is set only after the record has
        // gone, so a failed delete keeps its note.
        HostBlock(block, notes_block::size).set(notes_block::state, notes_state::delete_text);
        LibraryHost().RequestSaveObjectNotes(block);
    }
    if (block) GlobalUnlock(d.sheet.notes);
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    return 0;
}

// T9.
void CloseGoalGeneral() {
    auto& d = Goals();
    LibraryHost().RequestSaveOrgTextsTable();
    FreeGoalNotes();
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        // The measure table is not among them because the sheet only reads it. A failed write is
        // shown and the loop goes on, so one table does not keep the others from being written.
        for (int32_t table : {kGoalSheetRuleTable, kGoalProcedureTable, kGoalAssocTable}) {
            const int32_t status = LibraryHost().RequestWriteRepoTable(table);
            if (status != 0) LibraryHost().RequestShowCatalogError(GoalSheet(), 0, status);
        }
    }
    d.links.clear();
    ResetRuleLinks(GoalRuleLinks());
}

// T1.
INT_PTR OpenGoalGeneral(HWND page) {
    auto& d = Goals();
    ShowGoalItems(page, {goalc::kVersion, goalc::kVersionLabel, goalc::kDocType}, SW_HIDE);
    char label[64] = {};
    if (d.kind == kGoalGoalKind) {
        // Three entries, whose positions 0 to 2 are stored as the goal's importance. The order of
        // the strings is therefore part of the stored data.
        for (int32_t id = 791; id <= 793; ++id) {
            char text[64] = {};
            LibraryHost().RequestLoadShortString(id, text);
            SendDlgItemMessageA(page, goalc::kChoice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        LibraryHost().RequestLoadShortString(1455, label);
        FillGoalMeasures(page);
        ShowGoalItems(page, {goalc::kSecond, goalc::kNumberLabel, goalc::kNumber}, SW_HIDE);
    } else if (d.kind == kGoalIssueKind) {
        ShowGoalItems(page, {goalc::kChoice}, SW_HIDE);
        LibraryHost().RequestLoadShortString(1457, label);
        ShowGoalItems(page, {goalc::kMeasureLabel, goalc::kMeasure, goalc::kNumberLabel, goalc::kNumber}, SW_HIDE);
    } else {
        LibraryHost().RequestLoadShortString(1456, label);
        FillGoalTypes(page);
        SendDlgItemMessageA(page, goalc::kChoice, CB_SETCURSEL, 0, 0);
        ShowGoalItems(page, {goalc::kChoice, goalc::kSecondLabel, goalc::kSecond, goalc::kMeasureLabel, goalc::kMeasure},
                      SW_HIDE);
        ShowGoalItems(page, {goalc::kVersion, goalc::kVersionLabel}, SW_SHOW);
    }
    SetDlgItemTextA(page, goalc::kSecondLabel, label);
    ClearGoal(page);
    FillGoalList(page);
    char objectName[64] = {};
    // The kind picks the name: 1400 for a policy, 1404 for a goal and 1406 for an issue.
    LibraryHost().RequestLoadShortString(1400 + d.kind, objectName);
    d.objectName = objectName;
    ToggleGoalMode(page, 0);
    // The sheet window takes its caption through this call. The flag is a local one, so the call
    // cannot disturb the addFlag set for the page just before.
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, objectName, 0);
    SetDlgItemTextA(page, goalc::kListLabel, (d.objectName + " Lis&t").c_str());
    if (d.openKey > 0) {
        LoadGoal(page, d.openKey);
        // LB_SELECTSTRING raises no LBN_SELCHANGE, so it only marks the entry; the record itself
        // has to be loaded by the call above.
        SendDlgItemMessageA(page, goalc::kList, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(GoalName().c_str()));
        ToggleGoalMode(page, 1);
    }
    SetFocus(GetDlgItem(page, goalc::kName));
    // The measure is hidden for goals as well, but the combo still works: LoadGoal selects the
    // stored measure in it and CheckGoalGeneralPage takes it back from there.
    ShowGoalItems(page, {goalc::kMeasure, goalc::kMeasureLabel}, SW_HIDE);
    return TRUE;
}

void PaintGoalGeneral(HWND page) {
    static const int32_t kFrames[] = {goalc::kList,  goalc::kName,   goalc::kShownName, goalc::kMeasure,
                                      goalc::kDescription, goalc::kChoice, goalc::kSecond, goalc::kNumber};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The number before the last argument is the last index and not the count: eight controls give
    // 7.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kFrames, 0, static_cast<int32_t>(std::size(kFrames)) - 1, 0);
    EndPaint(page, &ps);
}

INT_PTR GoalGeneralCommand(HWND page, int id, int code) {
    auto& d = Goals();
    if (code == EN_CHANGE) {
        // Goes to the sheet and not straight to the page, with the current mode, and returns as
        // PageChanged to be shown by the page procedures.
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == goalc::kList && code == LBN_SELCHANGE) {
        // The selection is sent through the sheet because both pages react to PageSelect: this one
        // loads the record, the Associations page changes its mode. Loading it here directly would
        // leave the other page behind.
        SendMessageA(d.sheet.sheet, spm::PageSelect,
                     static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, goalc::kList)), 0);
        SetFocus(GetDlgItem(page, goalc::kList));
        return TRUE;
    }
    switch (id) {
    // The buttons sit on the page but belong to the sheet, which coordinates the pages, so their
    // ids are passed on unchanged.
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    default: return FALSE;
    }
}

// T10: the type list filled again, its selection kept by name.
void RefreshGoalCombos(HWND page) {
    // Both keys are read before the refill, because emptying a combo drops its selection together
    // with the item data. The names are then looked up again, so an entry renamed elsewhere is
    // still found by its key.
    const int32_t type = GoalComboKey(page, goalc::kChoice);
    const int32_t measure = GoalComboKey(page, goalc::kMeasure);
    FillGoalMeasures(page);
    SelectGoalComboByName(page, goalc::kMeasure, kGoalMeasureTable, measure);
    if (Goals().kind != kGoalPolicyKind) return;
    FillGoalTypes(page);
    SelectGoalComboByName(page, goalc::kChoice, 6, type);
}

INT_PTR TabGoalDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Holds a result pointer for those messages that answer through one. For others, such as
    // WM_INITDIALOG or WM_PAINT, lParam is something else and must not be dereferenced.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenGoalGeneral(page);
    case WM_PAINT: PaintGoalGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return GoalGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = CheckGoalGeneralPage(page); return TRUE;
    case spm::PageSave: *result = SaveGoalRecord(); return TRUE;
    case spm::PageDelete: *result = DeleteGoal(); return TRUE;
    case spm::PageClose: CloseGoalGeneral(); *result = 0; return TRUE;
    case spm::PageSelect:
        LoadGoal(page, static_cast<int32_t>(wParam));
        ToggleGoalMode(page, 1);
        return TRUE;
    case spm::PageRefresh:
        // Clearing comes first so that the mode and the refilled list belong to an empty record.
        // The lambda uses its own page argument and captures nothing.
        RefreshSheetListPage(page, goalc::kList, Goals().sheet.addFlag, [](HWND p) {
            ClearGoal(p);
            ToggleGoalMode(p, 0);
            FillGoalList(p);
        });
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: RefreshGoalCombos(page); *result = 0; return TRUE;
    default: return FALSE;
    }
}

// ---- The Associations page ----

int32_t GoalLinkedTable(int32_t linkKind) { return linkKind == 1 ? kGoalProcessTable : kGoalUnitTable; }

// A2.
void ShowGoalLinks(HWND page) {
    auto& d = Goals();
    HWND available = GetDlgItem(page, goalc::kAvailable), selected = GetDlgItem(page, goalc::kSelected);
    SendMessageA(selected, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(page, goalc::kShownName, TrimmedText(GoalName()).c_str());
    if (d.linkKind == 1) {
        SendMessageA(available, LB_RESETCONTENT, 0, 0);
        LibraryHost().RequestLoadProcessCombo(page, 3, 0, goalc::kAvailable, 1, 0);
        LibraryHost().RequestLoadProcessCombo(page, 4, 1, goalc::kAvailable, 1, 0);
    } else {
        FillOrgUnitList(page);
    }
    char label[64] = {};
    LibraryHost().RequestLoadShortString(1490 + d.linkKind, label);
    SetDlgItemTextA(page, goalc::kAvailableLabel, label);
    SetDlgItemTextA(page, goalc::kSelectedLabel, label);
    for (const GoalLinkRecord& link : d.links) {
        if (link[goal_link::kind] != d.linkKind) continue;
        const int32_t key = bytes::load_i32(link.data(), goal_link::linked);
        char name[240] = {};
        LibraryHost().RequestGetRepoItemName(GoalLinkedTable(d.linkKind), key, name, 0);
        const LRESULT at = SendMessageA(selected, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The list returns the position at which it placed the name, and the key is attached there
        // so that CollectGoalLinks can read it back.
        if (at >= 0) SendMessageA(selected, LB_SETITEMDATA, static_cast<WPARAM>(at), key);
        const LRESULT found = SendMessageA(available, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        if (found != LB_ERR) SendMessageA(available, LB_DELETESTRING, static_cast<WPARAM>(found), 0);
    }
}

// A4.
void CollectGoalLinks(HWND page) {
    auto& d = Goals();
    d.links.erase(std::remove_if(d.links.begin(), d.links.end(),
                                 [&](const GoalLinkRecord& l) { return l[goal_link::kind] == d.linkKind; }),
                  d.links.end());
    HWND selected = GetDlgItem(page, goalc::kSelected);
    const LRESULT count = SendMessageA(selected, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        GoalLinkRecord link{};
        const auto data = SendMessageA(selected, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        bytes::store_i32(link.data(), goal_link::linked, static_cast<int32_t>(data));
        link[goal_link::kind] = static_cast<uint8_t>(d.linkKind);
        // For a new record this is still 0, because checking comes before saving. SaveGoalLinks
        // therefore writes the owner afresh and does not use this value.
        bytes::store_i32(link.data(), goal_link::owner, GoalKey());
        d.links.push_back(link);
    }
}

// A5. A write failing part way takes back the links written and puts back the links the save
// deleted, so the record keeps the links it had.
int32_t SaveGoalLinks() {
    auto& d = Goals();
    const int32_t owner = GoalKey();
    int32_t next = LibraryHost().RequestNextRepoKey(kGoalAssocTable);
    FoundHostRecords old = FindHostRecordsByKey(kGoalAssocTable, kGoalLinkOwnerIndex, owner);
    std::vector<std::vector<uint8_t>> deleted;
    std::vector<int32_t> freed;
    int32_t status = 0;
    for (size_t i = 0; old.status == 0 && i < old.count() && status == 0; ++i) {
        uint8_t* r = old.record(i);
        status = LibraryHost().RequestWriteRepoRecord(kGoalWriteDelete, kGoalAssocTable, r);
        if (status == 0) {
            // The full stored bytes are kept, not just the four known fields, so a link that has
            // to be put back returns exactly as it was.
            deleted.emplace_back(r, r + old.recordSize);
            freed.push_back(bytes::load_i32(r, goal_link::key));
        }
    }
    std::vector<GoalLinkRecord> written;
    for (size_t i = 0; status == 0 && i < d.links.size(); ++i) {
        // Starts from zeros and takes only the linked key and the kind from the list. Key and
        // owner are set here, because the owner may have received its key only a moment ago, in
        // the General page's save.
        GoalLinkRecord link{};
        int32_t key = 0;
        if (!freed.empty()) {
            key = freed.back();
            freed.pop_back();
        } else {
            key = next++;
        }
        bytes::store_i32(link.data(), goal_link::key, key);
        bytes::store_i32(link.data(), goal_link::owner, owner);
        bytes::store_i32(link.data(), goal_link::linked, bytes::load_i32(d.links[i].data(), goal_link::linked));
        link[goal_link::kind] = d.links[i][goal_link::kind];
        status = LibraryHost().RequestWriteRepoRecord(kGoalWriteAdd, kGoalAssocTable, link.data());
        if (status == 0) written.push_back(link);
    }
    if (status == 0) return 0;
    // The written links must go first, because they may hold keys of the deleted ones that the
    // next line adds again. The status reported below is the one that stopped the save.
    for (auto& link : written) LibraryHost().RequestWriteRepoRecord(kGoalWriteDelete, kGoalAssocTable, link.data());
    for (auto& link : deleted) LibraryHost().RequestWriteRepoRecord(kGoalWriteAdd, kGoalAssocTable, link.data());
    LibraryHost().RequestShowCatalogError(GoalSheet(), 0, status);
    return 1;
}

// A1.
INT_PTR OpenGoalLinks(HWND page) {
    auto& d = Goals();
    ShowGoalItems(page, {goalc::kRule}, SW_HIDE);
    d.linkKind = 0;
    HWND combo = GetDlgItem(page, goalc::kAssociate);
    // The item data is the link kind, 0 or 1, with the texts 1490 and 1491. ShowGoalLinks uses the
    // same sum for the headings of its lists.
    for (int32_t i = 0; i < 2; ++i) {
        char text[64] = {};
        LibraryHost().RequestLoadShortString(1490 + i, text);
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    d.associationsAddFlag = 0;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.associationsAddFlag, 0);
    SendDlgItemMessageA(page, goalc::kSelected, LB_RESETCONTENT, 0, 0);
    FillOrgUnitList(page);
    // Only goals can be linked with both kinds. Policies and issues get processes alone, so the
    // choice is hidden and the kind fixed at 1.
    if (d.kind != kGoalGoalKind) {
        ShowGoalItems(page, {goalc::kAssociateLabel, goalc::kAssociate}, SW_HIDE);
        d.linkKind = 1;
    }
    return TRUE;
}

INT_PTR GoalLinksCommand(HWND page, int id, int code) {
    auto& d = Goals();
    if (id == goalc::kAssociate && code == CBN_SELCHANGE) {
        // Has to run before linkKind changes: it marks the entries of the selected list with the
        // current kind, and after the change units would be recorded as processes or the reverse.
        CollectGoalLinks(page);
        const LRESULT at = SendDlgItemMessageA(page, goalc::kAssociate, CB_GETCURSEL, 0, 0);
        if (at >= 0)
            d.linkKind = static_cast<int32_t>(SendDlgItemMessageA(page, goalc::kAssociate, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        ShowGoalLinks(page);
        return TRUE;
    }
    switch (id) {
    // The table passed along must match the kind of the entries in the lists, so it is derived
    // from linkKind at each move.
    case goalc::kAdd: MoveListSelection(page, goalc::kAvailable, goalc::kSelected, GoalLinkedTable(d.linkKind)); return TRUE;
    case goalc::kRemove: MoveListSelection(page, goalc::kSelected, goalc::kAvailable, GoalLinkedTable(d.linkKind)); return TRUE;
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR TabGoalOrguDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& d = Goals();
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenGoalLinks(page);
    case WM_PAINT: {
        static const int32_t kLinkFrames[] = {goalc::kShownName, goalc::kAssociate, goalc::kAvailable, goalc::kSelected};
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(page, &ps);
        LibraryHost().RequestDrawDialogControlFrames(dc, page, kLinkFrames, 0, 3, 0);
        EndPaint(page, &ps);
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return GoalLinksCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageShown: ShowGoalLinks(page); return TRUE;
    case spm::PageValidate:
        // The lists are taken into memory and the page accepts in every case; an empty selection
        // is valid and means no links of this kind.
        CollectGoalLinks(page);
        *result = 0;
        return TRUE;
    case spm::PageSave: *result = SaveGoalLinks(); return TRUE;
    case spm::PageClose: *result = 0; return TRUE;
    case spm::PageRefresh:
        SendDlgItemMessageA(page, goalc::kSelected, LB_RESETCONTENT, 0, 0);
        d.associationsAddFlag = 0;
        LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.associationsAddFlag, 0);
        return TRUE;
    case spm::PageSelect:
        d.associationsAddFlag = 1;
        LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.associationsAddFlag, 0);
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

// H2.
void MakeGoalPages(HWND sheet, LPARAM init) {
    auto& d = Goals();
    d.sheet.sheet = sheet;
    // Frees what the notes block may hold before the pages are made, as the General page loads its
    // note while it opens.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    // The definition below says two pages; a policy has a third for its rules, and the count is
    // raised before the pages are created.
    if (d.kind == kGoalPolicyKind) d.sheet.pageCount = 3;
    CreatePropertySheetPage(d.sheet, 0, "TABGOAL", TabGoalDlgProc, init);
    CreatePropertySheetPage(d.sheet, 1, "TABGOALORGU", TabGoalOrguDlgProc, init);
    if (d.kind == kGoalPolicyKind) {
        GoalRuleLinks().sheet = sheet;
        // Uses the Associations template a second time with another page procedure, which hides or
        // disables the controls it has no use for.
        CreatePropertySheetPage(d.sheet, 2, "TABGOALORGU", GoalRulesPageProc, init);
    }
}

// H3.
void LabelGoalTabs(HWND sheet) {
    SetPropertySheetTabText(sheet, 1, "Associations");
    if (Goals().kind == kGoalPolicyKind) SetPropertySheetTabText(sheet, 2, "Business Rules");
}

// Links the plain window procedure to this sheet's state; messages are handled by the shared code,
// which gets back here through the hooks in kGoalSheet.
INT_PTR GoalSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Goals().sheet, sheet, message, wParam, lParam);
}

// The hooks are run by the shared sheet code. The locks and the notes block that startCheck takes
// are needed by the pages, so finish is the place where the locks are given back.
const PropertySheetDefinition kGoalSheet = {
    .templateName = "GOALSAMPLE",
    .caption = "Goal",
    .kind = kGoalSheetKind,
    .pageCount = 2,
    .startCheck = GoalStartCheck,
    .makePages = MakeGoalPages,
    .labelTabs = LabelGoalTabs,
    .finish = GoalFinish,
};

constexpr DWORD kGoalDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr DWORD kGoalEdit = ES_AUTOHSCROLL;
#define GOAL_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// Several controls share a place on purpose: the choice, second and number fields at y 23, and the
// version, measure and document type at y 39. OpenGoalGeneral hides those that the kind does not
// use, so a new field here needs its entry there too.
const DialogItem kGoalGeneralItems[] = {
    {.id = goalc::kListLabel, .kind = "Static", .caption = "Lis&t", .x = 7, .y = 7, .cx = 110, .cy = 9},
    {.id = goalc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 110, .cy = 170},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 125, .y = 9, .cx = 60, .cy = 9},
    {.id = goalc::kName, .kind = "Edit", .style = kGoalEdit, .x = 190, .y = 7, .cx = 127, .cy = 12},
    {.id = goalc::kSecondLabel, .kind = "Static", .caption = "", .x = 125, .y = 25, .cx = 60, .cy = 9},
    {.id = goalc::kChoice, .kind = "ComboBox", .style = kGoalDropList, .x = 190, .y = 23, .cx = 127, .cy = 60},
    {.id = goalc::kSecond, .kind = "Edit", .style = kGoalEdit, .x = 190, .y = 23, .cx = 127, .cy = 12},
    {.id = goalc::kNumberLabel, .kind = "Static", .caption = "Number", .x = 125, .y = 25, .cx = 60, .cy = 9},
    {.id = goalc::kNumber, .kind = "Edit", .style = kGoalEdit, .x = 190, .y = 23, .cx = 127, .cy = 12},
    {.id = goalc::kVersionLabel, .kind = "Static", .caption = "Version", .x = 125, .y = 41, .cx = 60, .cy = 9},
    {.id = goalc::kVersion, .kind = "Edit", .style = kGoalEdit, .x = 190, .y = 39, .cx = 60, .cy = 12},
    {.id = goalc::kMeasureLabel, .kind = "Static", .caption = "Measure", .x = 125, .y = 41, .cx = 60, .cy = 9},
    {.id = goalc::kMeasure, .kind = "ComboBox", .style = kGoalDropList, .x = 190, .y = 39, .cx = 127, .cy = 80},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Description", .x = 125, .y = 57, .cx = 60, .cy = 9},
    {.id = goalc::kDescription, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, .x = 125, .y = 68, .cx = 192, .cy = 110},
    {.id = goalc::kDocType, .kind = "Button", .caption = "Doc.T&ype", .style = BS_PUSHBUTTON, .x = 267, .y = 39, .cx = 50, .cy = 14},
    GOAL_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), GOAL_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    GOAL_BUTTON(sheet_ctl::kNew, "&New", 113, 196), GOAL_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    GOAL_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
};
#undef GOAL_BUTTON

}  // namespace


void RunGoalSheet(HWND owner, int32_t key, int32_t kind) {
    auto& d = Goals();
    // A full reset, which also sets the lock codes to -1 so that a release before the first lock
    // does nothing. The key and kind have to be set after it and before the sheet runs, since the
    // pages read them while they open.
    d = GoalSheetData{};
    d.openKey = key;
    d.kind = static_cast<uint8_t>(kind);
    d.record[goal_rec::kind] = d.kind;
    // Both page templates must be known before the sheet starts, because MakeGoalPages creates the
    // pages from them by name.
    RegisterSheetPageTemplate("TABGOAL", kGoalGeneralItems, std::size(kGoalGeneralItems));
    RegisterBusinessRulesPageTemplate();  // "TABGOALORGU": the associations and the rules page share it
    RunPropertySheet(d.sheet, kGoalSheet, owner, GoalSheetDlgProc, 0);
}
