// The PEA page of the employee sheet (editing mode 6): the system the employee's work runs on, kept
// in the employee record, and his own program execution agent: a domain record of kind 3 named
// "PEA" that points to him, with its library and tasking modes and a notes text of two sections.
//
// An agent comes into being when the box is ticked and the sheet saves, and goes with its note text
// when the box is cleared and the sheet saves. Without an agent no note text is stored.
#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/employee_sheet_state.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Table 90 holds groups, systems and agents side by side, told apart by the kind byte, so the same
// table number serves the combos, the agent search and the agent writes. The two indexes pick the
// search field: 0 finds a record by its own key, 8 finds the records that point to an employee.
constexpr int32_t kPeaDomainTable = 90;
constexpr int32_t kPeaKeyIndex = 0, kPeaEmployeeIndex = 8;
constexpr int32_t kPeaWriteAdd = 1, kPeaWriteUpdate = 2, kPeaWriteDelete = 3;
// CheckEmployeePeaPage returns this when no system is selected, and the dialog procedure passes it
// on as the message number to show.
constexpr int32_t kPeaNoSystem = 20;
constexpr int32_t kPeaGroupKind = 1, kPeaSystemKind = 2;
constexpr uint8_t kPeaAgentKind = 3;
constexpr const char* kPeaAgentName = "PEA";
constexpr const char* kPeaNotesLabel = "Domain";
constexpr int kPeaSections = 8;

// The agent's fields: a domain record (table 90).
namespace pea_agent {
// Byte offsets into the 200-byte record. The two counts are 32-bit values at odd or unaligned
// places (47 and 52), directly behind their mode bytes, so they are read with bytes::load_i32 and
// not through a struct. The name field spans bytes 4 to 12.
constexpr size_t size = 200;
constexpr size_t key = 0, name = 4, name_bytes = 9, kind = 14, parent = 16, note = 28, employee = 32, library_mode = 46,
                 library_count = 47, tasking_mode = 51, tasking_count = 52;
}  // namespace pea_agent

namespace peac {
// The numbers of each mode group must stay consecutive in the order Inherited, No, Limited,
// Unlimited, count. LoadEmployeePea loops from kLibInherited to kTaskCount and reaches the buttons
// by adding 1, 2 or 3 to the Inherited id.
constexpr int kUserId = 1012, kLastName = 1005, kGroup = 1057, kSystem = 1058, kAgent = 1019, kNoteKind = 2006,
              kNote = 2005, kLibInherited = 2008, kLibNo = 2009, kLibLimited = 2010, kLibUnlimited = 2011,
              kLibCount = 2012, kTaskInherited = 2013, kTaskNo = 2014, kTaskLimited = 2015, kTaskUnlimited = 2016,
              kTaskCount = 2017, kList = 401;
}  // namespace peac

// Working state of the page between messages. PageValidate fills the agent image, the flag and the
// notes block from the controls, and PageSave writes from them without reading the controls again,
// so validation has to come first.
struct EmployeePeaData {
    std::vector<uint8_t> agent = std::vector<uint8_t>(pea_agent::size, 0);
    // Key of the agent record known to be in the table, 0 for none. It decides whether a save
    // adds, updates or deletes.
    int32_t storedAgent = 0;
    // Whether the employee is to have an agent, as of the last load or check. It does not follow
    // clicks on the box by itself.
    bool agentFlag = false;
    // Movable global memory with the notes block. It has to be locked for each use and belongs to
    // the page from OpenEmployeePea until CloseEmployeePea.
    HGLOBAL notes = 0;
    std::array<std::string, kPeaSections> sections;
    // The section whose text is in the edit box now. It can differ from the combo selection for a
    // moment, and StoreShownPeaSection depends on that.
    int shownSection = 0;
    int32_t addFlag = 0;
    // Lock handles for the key index and the employee index, in that order; -1 means no lock is
    // held.
    int32_t locks[2] = {-1, -1};
};
// One static instance serves the page, so two such pages open at once would share agent, notes and
// locks.
EmployeePeaData& Pea() {
    static EmployeePeaData data;
    return data;
}

bool PeaChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void PeaEnable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
void PeaCheck(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Returns the record key stored as item data of the selected entry, or 0 when nothing is selected.
// Callers treat 0 as "no record".
int32_t PeaComboKey(HWND page, int combo) {
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

// The system list depends on the selected group, so this must run after each change of the group
// combo, whether made by the user or by code.
void FillPeaSystems(HWND page) {
    FillComboFromTable90ByParent(page, peac::kSystem, kPeaSystemKind, PeaComboKey(page, peac::kGroup));
}

int PeaSelectedSection(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, peac::kNoteKind, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    // The item data is the section number, not the position in the list. The clamp to 0..7 keeps
    // the result a valid index into sections, even if the combo answers with CB_ERR (-1), which
    // becomes 0.
    return std::clamp(static_cast<int>(SendDlgItemMessageA(page, peac::kNoteKind, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)), 0,
                      kPeaSections - 1);
}

// Makes the section selected in the combo the shown one and replaces the edit text. Text typed
// before is lost unless StoreShownPeaSection has run first.
void ShowPeaSection(HWND page) {
    auto& p = Pea();
    p.shownSection = PeaSelectedSection(page);
    SetDlgItemTextA(page, peac::kNote, p.sections[static_cast<size_t>(p.shownSection)].c_str());
}

// Writes the edit text back to the section it was shown for, not to the one selected in the combo.
// If section 0 is shown and the user picks the entry for section 7, the text goes to sections[0];
// ShowPeaSection then moves shownSection to 7.
void StoreShownPeaSection(HWND page) {
    auto& p = Pea();
    const int length = GetWindowTextLengthA(GetDlgItem(page, peac::kNote));
    // One extra byte for the terminating zero that GetDlgItemTextA writes. The resize then cuts
    // the string to the characters really copied, which can be fewer than the reported length.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(GetDlgItemTextA(page, peac::kNote, text.data(), length + 1));
    text = TrimmedText(text);
    // The trimmed text also goes back to the box, so that the box and the stored section agree.
    SetDlgItemTextA(page, peac::kNote, text.c_str());
    p.sections[static_cast<size_t>(p.shownSection)] = text;
}

// Takes the whole note text from the block apart into its sections and shows the selected one. All
// eight are extracted although the combo offers only 0 and 7, because CheckEmployeePeaPage joins
// all eight again when it stores the text.
void SplitPeaNotes(HWND page) {
    auto& p = Pea();
    auto* block = static_cast<uint8_t*>(GlobalLock(p.notes));
    const std::string whole = NotesBlockText(block);
    if (block) GlobalUnlock(p.notes);
    for (int i = 0; i < kPeaSections; ++i) p.sections[static_cast<size_t>(i)] = ExtractNoteSection(whole, i);
    ShowPeaSection(page);
}

// The notes block names the agent's note text; its text is loaded when it holds none.
void ResetPeaNotes(int32_t textId) {
    auto& p = Pea();
    auto* block = static_cast<uint8_t*>(GlobalLock(p.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // The text held so far is released before the block gets another text id. Callers pass 0 when
    // there is no agent, and the agent's note field otherwise.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::name, "");
    b.set(notes_block::kind_label, kPeaNotesLabel);
    b.set(notes_block::text_id, textId);
    if (b.get(notes_block::text) == 0) LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(p.notes);
}

// E3.
void ApplyPeaEnabling(HWND page) {
    // Brings the controls in line with the agent box and the mode buttons. It only reads and sets
    // control states, so it can be called after any click or load.
    const bool agent = PeaChecked(page, peac::kAgent);
    PeaEnable(page, peac::kNoteKind, agent);
    PeaEnable(page, peac::kNote, agent);
    const struct {
        int inherited, no, limited, unlimited, count;
    } groups[] = {{peac::kLibInherited, peac::kLibNo, peac::kLibLimited, peac::kLibUnlimited, peac::kLibCount},
                  {peac::kTaskInherited, peac::kTaskNo, peac::kTaskLimited, peac::kTaskUnlimited, peac::kTaskCount}};
    for (const auto& g : groups) {
        for (int id : {g.no, g.limited, g.unlimited, g.count, g.inherited}) PeaEnable(page, id, agent);
        // A group with an agent needs a choice, so "No" is ticked when none of the three radio
        // buttons is. This also happens under a ticked Inherited, so a valid choice is already
        // there when Inherited is cleared.
        const bool noneChosen = !PeaChecked(page, g.no) && !PeaChecked(page, g.limited) && !PeaChecked(page, g.unlimited);
        if (agent && noneChosen) PeaCheck(page, g.no, true);
        if (agent) {
            const bool inherited = PeaChecked(page, g.inherited);
            // Inherited is a separate check box outside the radio group. While it is ticked, the
            // other controls of its group are disabled but keep their ticks.
            for (int id : {g.no, g.limited, g.unlimited, g.count}) PeaEnable(page, id, !inherited);
            if (!inherited && !PeaChecked(page, g.no) && !PeaChecked(page, g.limited) && !PeaChecked(page, g.unlimited))
                PeaCheck(page, g.no, true);
        }
        // The count applies to "Limited" alone. This line comes last because the loops above have
        // enabled the count box without looking at the radio buttons.
        PeaEnable(page, g.count,
                  agent && !PeaChecked(page, g.no) && !PeaChecked(page, g.unlimited) && !PeaChecked(page, g.inherited));
    }
}

// The flag is kept in Pea() because the host call takes its address and EmployeePeaCommand later
// sends it along with PageChanged. It is 0 for an empty page and 1 for a loaded employee.
void PeaMode(HWND page, int32_t flag) {
    Pea().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &Pea().addFlag, 0);
}

// CB_SETCURSEL sends no CBN_SELCHANGE to the page, so the system list has to be refilled here by
// hand.
void SelectFirstPeaGroup(HWND page) {
    SendDlgItemMessageA(page, peac::kGroup, CB_SETCURSEL, 0, 0);
    FillPeaSystems(page);
}

// E1.
INT_PTR OpenEmployeePea(HWND page) {
    auto& p = Pea();
    // Both indexes used for searches are locked while the page is open. CloseEmployeePea releases
    // them by the same positions, so the order here and in its fields array must match.
    p.locks[0] = LibraryHost().RequestLockRepoTable(kPeaDomainTable, kPeaKeyIndex);
    p.locks[1] = LibraryHost().RequestLockRepoTable(kPeaDomainTable, kPeaEmployeeIndex);
    // The memory starts zeroed, so the first ResetPeaNotes finds an empty block to free.
    p.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    p.storedAgent = 0;
    PeaMode(page, 0);
    FillComboFromTable90(page, peac::kGroup, kPeaGroupKind);
    SelectFirstPeaGroup(page);
    PeaCheck(page, peac::kLibNo, true);
    PeaCheck(page, peac::kTaskNo, true);
    SendDlgItemMessageA(page, peac::kNoteKind, CB_RESETCONTENT, 0, 0);
    // String numbers of the two section titles with the section each stands for. The second entry
    // has list position 1 but section 7, which is why the section is stored as item data.
    const struct {
        int32_t string;
        int section;
    } kinds[] = {{1140, 0}, {1150, 7}};
    for (const auto& k : kinds) {
        char text[300] = {};
        LibraryHost().RequestLoadShortString(k.string, text);
        const LRESULT at = SendDlgItemMessageA(page, peac::kNoteKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendDlgItemMessageA(page, peac::kNoteKind, CB_SETITEMDATA, static_cast<WPARAM>(at), k.section);
    }
    SendDlgItemMessageA(page, peac::kNoteKind, CB_SETCURSEL, 0, 0);
    // This follows the allocation of the notes block, since ResetPeaNotes does nothing without
    // one.
    ResetPeaNotes(0);
    ApplyPeaEnabling(page);
    return TRUE;
}

void ShowPeaNames(HWND page) {
    SetDlgItemTextA(page, peac::kUserId, ShownEmployeeUserId().c_str());
    SetDlgItemTextA(page, peac::kLastName, ShownEmployeeLastName().c_str());
}

// E4.
int32_t CheckEmployeePeaPage(HWND page) {
    auto& p = Pea();
    // This is the sheet's shared employee record, not a copy. The system chosen here is put into
    // it, and this page writes only the agent record itself.
    uint8_t* employee = EmployeeSheet().record.data();
    p.agentFlag = false;
    // Cleared first, so that a failed check leaves no earlier system in the record.
    bytes::store_i32(employee, employee_rec::system, 0);
    const int32_t system = PeaComboKey(page, peac::kSystem);
    if (system == 0) {
        SetFocus(GetDlgItem(page, peac::kSystem));
        return kPeaNoSystem;
    }
    bytes::store_i32(employee, employee_rec::system, system);
    // Without the tick the flag stays false, and SaveEmployeePeaRecord then deletes an agent that
    // is stored. A system is required in either case.
    if (!PeaChecked(page, peac::kAgent)) return 0;
    p.agentFlag = true;
    // Reads the mode buttons and counts into the agent image. A nonzero result ends the check
    // before the notes are touched.
    if (const int32_t n = ReadAgentModeGroups(page, p.agent.data())) return n;
    // The edit box may hold text not yet in sections, so it is fetched before the sections are
    // joined into the block.
    StoreShownPeaSection(page);
    if (auto* block = static_cast<uint8_t*>(GlobalLock(p.notes))) {
        StoreNoteSections(block, std::vector<std::string>(p.sections.begin(), p.sections.end()));
        GlobalUnlock(p.notes);
    }
    return 0;
}

// E5's delete: the stored agent and its note text. A failing read deletes nothing.
int32_t DeleteEmployeePeaAgent() {
    auto& p = Pea();
    // The record is read afresh by its key, because the delete call and the note id below both use
    // the stored record and not the page's image. The size test keeps the read of the note field
    // inside the record.
    const FoundHostRecords found = FindHostRecordsByKey(kPeaDomainTable, kPeaKeyIndex, p.storedAgent);
    if (found.status != 0 || found.count() == 0 || found.recordSize < pea_agent::size) return 0;
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kPeaWriteDelete, kPeaDomainTable, found.record(0));
    // The record goes first. If its delete fails, the note text is left alone and the agent still
    // has it.
    if (status != 0) return status;
    p.storedAgent = 0;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(p.notes))) {
        HostBlock b(block, notes_block::size);
        // The block is pointed at the text named by the deleted record and marked for deletion;
        // the save request then carries that out.
        b.set(notes_block::text_id, bytes::load_i32(found.record(0), pea_agent::note));
        b.set(notes_block::state, notes_state::delete_text);
        LibraryHost().RequestSaveObjectNotes(block);
        GlobalUnlock(p.notes);
    }
    return 0;
}

// E5.
int32_t SaveEmployeePeaRecord(bool deleting) {
    auto& p = Pea();
    // Sorts out the cases: deleting the employee or a cleared box removes a stored agent, and with
    // no stored agent there is nothing to do. Past the next line an agent is wanted and is either
    // added or updated.
    if (deleting || (!p.agentFlag && p.storedAgent != 0)) return p.storedAgent != 0 ? DeleteEmployeePeaAgent() : 0;
    if (!p.agentFlag) return 0;
    uint8_t* a = p.agent.data();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(p.notes))) {
        HostBlock b(block, notes_block::size);
        // The notes are saved before the agent record is written, so that the record takes the
        // text id the block holds after the save. A block with nothing loaded is not saved.
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        bytes::store_i32(a, pea_agent::note, b.get(notes_block::text_id));
        GlobalUnlock(p.notes);
    }
    // The employee key is taken at save time, not at load time, so a record just added by the
    // sheet is the one the agent points to.
    bytes::store_i32(a, pea_agent::employee, ShownEmployeeKey());
    // All nine name bytes are cleared first, leaving "PEA" followed by six zero bytes and no
    // remains of an older name.
    std::memset(a + pea_agent::name, 0, pea_agent::name_bytes);
    std::memcpy(a + pea_agent::name, kPeaAgentName, std::strlen(kPeaAgentName));
    a[pea_agent::kind] = kPeaAgentKind;
    // The parent is the marked record of the system kind, found anew at each save. It is not the
    // system selected on the page, which goes into the employee record.
    bytes::store_i32(a, pea_agent::parent, LibraryHost().RequestFindMarkedTable90Record(kPeaSystemKind));
    // An update relies on the key already in the image, put there by LoadEmployeePea or by an
    // earlier add.
    if (p.storedAgent != 0) return LibraryHost().RequestWriteRepoRecord(kPeaWriteUpdate, kPeaDomainTable, a);
    const int32_t key = LibraryHost().RequestNextRepoKey(kPeaDomainTable);
    bytes::store_i32(a, pea_agent::key, key);
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kPeaWriteAdd, kPeaDomainTable, a);
    // Remembered only after a successful add, so that the next save updates this record and does
    // not add a second agent. After a failed add the next save draws a new key.
    if (status == 0) p.storedAgent = key;
    return status;
}

// Forgets the agent in memory only; nothing is deleted from the table. The notes block is
// separate, so callers follow this with ResetPeaNotes.
void ClearPeaAgent() {
    auto& p = Pea();
    p.storedAgent = 0;
    p.agentFlag = false;
    std::fill(p.agent.begin(), p.agent.end(), uint8_t{0});
    for (std::string& section : p.sections) section.clear();
}

// E6.
void RefreshEmployeePea(HWND page) {
    ClearPeaAgent();
    SetDlgItemTextA(page, peac::kUserId, "");
    SetDlgItemTextA(page, peac::kLastName, "");
    ResetPeaNotes(0);
    SelectFirstPeaGroup(page);
    // The box is cleared before ApplyPeaEnabling, which then disables the notes and both mode
    // groups.
    PeaCheck(page, peac::kAgent, false);
    SetDlgItemTextA(page, peac::kNote, "");
    ApplyPeaEnabling(page);
    PeaMode(page, 0);
}

// Looks up the name of a table 90 record and selects the entry by it. With key 0 or an empty name
// the selection stays as it was, so callers set a default first where they need one.
void SelectPeaComboByName(HWND page, int combo, int32_t key) {
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(kPeaDomainTable, key, name, 0);
    if (name[0] != 0)
        SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// E7.
void LoadEmployeePea(HWND page) {
    auto& p = Pea();
    PeaMode(page, 1);
    ShowPeaNames(page);
    SendDlgItemMessageA(page, peac::kSystem, CB_SETCURSEL, 0, 0);
    const int32_t system = bytes::load_i32(EmployeeSheet().record.data(), employee_rec::system);
    if (system != 0) {
        // The employee record holds only the system, so its group is found through the system's
        // parent. The group must be selected before the system list is filled, or the list could
        // lack this system.
        SelectPeaComboByName(page, peac::kGroup, GetTable90RecordParent(system));
        FillPeaSystems(page);
        // First entry as the default, kept if the name lookup below finds nothing.
        SendDlgItemMessageA(page, peac::kSystem, CB_SETCURSEL, 0, 0);
        SelectPeaComboByName(page, peac::kSystem, system);
    }
    PeaCheck(page, peac::kAgent, false);
    // Old agent data goes before the search, so an employee without an agent does not inherit the
    // key of the one shown before and have that record changed on saving.
    ClearPeaAgent();
    ResetPeaNotes(0);
    const FoundHostRecords found = FindHostRecordsByKey(kPeaDomainTable, kPeaEmployeeIndex, ShownEmployeeKey());
    const uint8_t* agent = nullptr;
    // The employee index can return records of several kinds. The loop takes the first of kind 3
    // and reads nothing if the search failed or the records are shorter than the agent layout.
    for (size_t i = 0; found.status == 0 && found.recordSize >= pea_agent::size && i < found.count() && !agent; ++i)
        if (found.record(i)[pea_agent::kind] == kPeaAgentKind) agent = found.record(i);
    if (!agent) {
        SplitPeaNotes(page);
        ApplyPeaEnabling(page);
        return;
    }
    PeaCheck(page, peac::kAgent, true);
    // The whole record is copied, so fields this page does not edit go back unchanged on an
    // update.
    std::memcpy(p.agent.data(), agent, pea_agent::size);
    p.agentFlag = true;
    p.storedAgent = bytes::load_i32(agent, pea_agent::key);
    ResetPeaNotes(bytes::load_i32(agent, pea_agent::note));
    SplitPeaNotes(page);
    // CheckDlgButton does not clear the other radio buttons of a group, so all mode buttons are
    // cleared before the stored choice is ticked. The two count boxes lie in the same id range and
    // are skipped.
    for (int id = peac::kLibInherited; id <= peac::kTaskCount; ++id) {
        if (id != peac::kLibCount && id != peac::kTaskCount) PeaCheck(page, id, false);
    }
    // Turns a mode byte into a button id: 10 is Inherited, 1 Limited, 2 Unlimited, and other
    // values No. A library mode of 1 gives 2008 + 2 = 2010, kLibLimited; a tasking mode of 2 gives
    // 2013 + 3 = 2016, kTaskUnlimited.
    const auto choice = [](uint8_t mode, int inherited) {
        return mode == 10 ? inherited : mode == 1 ? inherited + 2 : mode == 2 ? inherited + 3 : inherited + 1;
    };
    PeaCheck(page, choice(agent[pea_agent::library_mode], peac::kLibInherited), true);
    PeaCheck(page, choice(agent[pea_agent::tasking_mode], peac::kTaskInherited), true);
    for (const auto& [id, at] : {std::pair<int, size_t>{peac::kLibCount, pea_agent::library_count},
                                 std::pair<int, size_t>{peac::kTaskCount, pea_agent::tasking_count}}) {
        int32_t count = bytes::load_i32(agent, at);
        char text[128] = {};
        LibraryHost().RequestFormatTypedValue(1, &count, text, 0);
        SetDlgItemTextA(page, id, text);
    }
    // Runs after the buttons are set, since the count boxes are enabled according to them.
    ApplyPeaEnabling(page);
}

// Gives back what OpenEmployeePea took. The note text is freed through the host before the block
// that refers to it, and the table is written out while its locks are still held.
void CloseEmployeePea() {
    auto& p = Pea();
    for (std::string& section : p.sections) section.clear();
    LibraryHost().RequestSaveOrgTextsTable();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(p.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(p.notes);
    }
    if (p.notes) GlobalFree(p.notes);
    // With the handle at 0 and the locks at -1, a second close finds no block to free and no lock
    // to release.
    p.notes = 0;
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kPeaDomainTable))
            LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), 0, status);
    }
    const int32_t fields[] = {kPeaKeyIndex, kPeaEmployeeIndex};
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (p.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(p.locks[i], kPeaDomainTable, fields[i]);
        p.locks[i] = -1;
    }
}

// Handles the page's own controls and passes the shared buttons on to the sheet, which drives all
// its pages through the page messages.
INT_PTR EmployeePeaCommand(HWND page, int id, int code) {
    auto& d = EmployeeSheet();
    // Tested before the id, so that typing in either count box or in the notes reports a change to
    // the sheet.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(Pea().addFlag), 0);
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case peac::kGroup:
        if (code == CBN_SELCHANGE) FillPeaSystems(page);
        return TRUE;
    case peac::kNoteKind:
        if (code == CBN_SELCHANGE) {
            // The order matters: the text is saved under the old section first, because
            // ShowPeaSection changes shownSection and overwrites the box.
            StoreShownPeaSection(page);
            ShowPeaSection(page);
        }
        return TRUE;
    default:
        // Clicks on the agent box and the mode buttons arrive here, and each one has the enabling
        // worked out again.
        if (code == BN_CLICKED) ApplyPeaEnabling(page);
        return code == BN_CLICKED ? TRUE : FALSE;
    }
}

void PaintEmployeePea(HWND page) {
    static const int32_t kPeaFrames[] = {peac::kUserId, peac::kLastName, 1014};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The last argument of the range is an index, not a count, hence the size minus one.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kPeaFrames, 0, static_cast<int32_t>(std::size(kPeaFrames)) - 1, 0);
    EndPaint(page, &ps);
}

// WS_GROUP on the first button starts a new radio group. Without it on both "No" buttons, choosing
// a tasking mode would clear the library mode.
#define PEA_RADIO(id_, text_, x_, y_, first_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTORADIOBUTTON | ((first_) ? WS_GROUP : 0u), .x = x_, .y = y_, .cx = 60, .cy = 11}
#define PEA_BUTTON(id_, text_, x_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = 196, .cx = 50, .cy = 14}
const DialogItem kEmployeePeaItems[] = {
    {.id = peac::kUserId, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = peac::kLastName, .kind = "Static", .caption = "", .x = 110, .y = 7, .cx = 200, .cy = 9},
    {.id = 110, .kind = "Static", .caption = "System Group", .x = 7, .y = 24, .cx = 55, .cy = 9},
    {.id = peac::kGroup, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 65, .y = 22, .cx = 90, .cy = 80},
    {.id = 111, .kind = "Static", .caption = "System", .x = 165, .y = 24, .cx = 35, .cy = 9},
    {.id = peac::kSystem, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 202, .y = 22, .cx = 115, .cy = 80},
    {.id = peac::kAgent, .kind = "Button", .caption = "Program Execution Agent", .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 7, .y = 40, .cx = 150, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Dll Load Mode", .x = 7, .y = 58, .cx = 80, .cy = 9},
    {.id = peac::kLibInherited, .kind = "Button", .caption = "Inherited", .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 7, .y = 69, .cx = 60, .cy = 11},
    PEA_RADIO(peac::kLibNo, "No", 7, 81, true), PEA_RADIO(peac::kLibLimited, "Limited", 7, 93, false),
    PEA_RADIO(peac::kLibUnlimited, "Unlimited", 7, 105, false),
    {.id = IDC_STATIC, .kind = "Static", .caption = "Max Dlls Loaded", .x = 70, .y = 95, .cx = 80, .cy = 9},
    {.id = peac::kLibCount, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 70, .y = 105, .cx = 40, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Tasking Mode", .x = 7, .y = 122, .cx = 80, .cy = 9},
    {.id = peac::kTaskInherited, .kind = "Button", .caption = "Inherited", .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 7, .y = 133, .cx = 60, .cy = 11},
    PEA_RADIO(peac::kTaskNo, "No", 7, 145, true), PEA_RADIO(peac::kTaskLimited, "Limited", 7, 157, false),
    PEA_RADIO(peac::kTaskUnlimited, "Unlimited", 7, 169, false),
    {.id = IDC_STATIC, .kind = "Static", .caption = "Max Started Tasks", .x = 70, .y = 159, .cx = 80, .cy = 9},
    {.id = peac::kTaskCount, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 70, .y = 169, .cx = 40, .cy = 12},
    {.id = peac::kNoteKind, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 165, .y = 40, .cx = 152, .cy = 60},
    {.id = peac::kNote, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN, .x = 165, .y = 56, .cx = 152, .cy = 125},
    PEA_BUTTON(sheet_ctl::kOk, "&OK", 7), PEA_BUTTON(sheet_ctl::kClose, "&Cancel", 60),
    PEA_BUTTON(sheet_ctl::kNew, "&New", 113), PEA_BUTTON(sheet_ctl::kApply, "Ne&xt", 166),
    PEA_BUTTON(sheet_ctl::kDelete, "&Delete", 219),
};
#undef PEA_RADIO
#undef PEA_BUTTON

}  // namespace

void RegisterEmployeePeaTemplate() { RegisterSheetPageTemplate("TABEMPLPEA3-1", kEmployeePeaItems, std::size(kEmployeePeaItems)); }

// Puts the state back to its defaults without freeing the notes memory or releasing locks, so an
// open page has to go through CloseEmployeePea first.
void ResetEmployeePeaPage() { Pea() = EmployeePeaData{}; }

INT_PTR TabEmplPeaDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // For the validate, save and delete messages lParam points to an int that receives 1 on
    // failure and 0 on success, and it must not be null. Only PageClose accepts a null pointer.
    // Other messages leave it unused.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenEmployeePea(page);
    case WM_PAINT: PaintEmployeePea(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return EmployeePeaCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(page, wParam) ? TRUE : FALSE;
    case spm::PageValidate: {
        const int32_t n = CheckEmployeePeaPage(page);
        // A check that has already shown its own message returns kAlreadyReported; it still counts
        // as a failure but is not reported twice.
        if (n != 0 && n != kAlreadyReported) LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), n, 0);
        *result = n != 0 ? 1 : 0;
        return TRUE;
    }
    case spm::PageSave:
    case spm::PageDelete: {
        // Save and delete share one path and differ only in this flag. Host statuses go in the
        // last argument of the error call, while the page's own message numbers go in the one
        // before it.
        const int32_t status = SaveEmployeePeaRecord(message == spm::PageDelete);
        if (status != 0) LibraryHost().RequestShowCatalogError(EmployeeSheetWindow(), 0, status);
        *result = status != 0 ? 1 : 0;
        return TRUE;
    }
    case spm::PageClose: CloseEmployeePea(); if (result) *result = 0; return TRUE;
    case spm::PageShown:
        ShowPeaNames(page);
        ApplyPeaEnabling(page);
        // The sections are taken again from the notes block each time the page is shown, and the
        // selected one is put in the box.
        SplitPeaNotes(page);
        return TRUE;
    case spm::PageRefresh: RefreshEmployeePea(page); return TRUE;
    case spm::PageSelect: LoadEmployeePea(page); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: return TRUE;
    default: return FALSE;
    }
}
