// The process slot table and the current-process switch.
//
// States of a slot: free (id 0, state 0) -> 'N' (AddProcessSlot) or 'O' (OpenProcess) -> 'O' (first
// save of an 'N') -> free (CloseProcess). Invariants while the slot table exists:
// - currentId is 0 or the id of an open slot; the directory's 'p' and 'd' entries and index places
//   are that process's, and its control block holds the same values as of its last swap-out;
// - every other open process's tables are held only by its control block, so nothing but
//   SwapInProcess ever puts them back into the directory;
// - a free slot has no control block.
#include "app/documents/process_slots.h"

#include "app/base/menu_state_hook.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_undo.h"
#include "app/documents/stored_names.h"
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "shared/records/org_model_records.h"

#include <cstring>

namespace {

// The object is built on the first call, so code that runs while static objects are still being
// initialised already finds it constructed.
ProcessSlotsState& ProcessSlotsInstance() {
    static ProcessSlotsState state;
    return state;
}

// Before the server's own reset, which frees the tables the directory still shows.
const win32::ResetRegistration kResetProcessSlots(ResetProcessSlotsForTests, static_cast<win32::ResetOrder>(40));

// False for -1, so the result of FindProcessSlot can be passed straight to ProcessBlock; also
// false for every index while no slot table is allocated.
bool ValidSlot(int32_t slot) {
    auto& s = ProcessSlotsInstance();
    return s.allocated && slot >= 0 && slot < static_cast<int32_t>(s.slots.size());
}

// Frees the records of a process that is not current (its control block holds the only view).
void FreeSavedTables(ProcessControlBlock& block) {
    // Must not run for the process the directory shows: after a swap-in its saved entries still
    // name the same record blocks as the directory, and freeing them here would leave the
    // directory with dead handles.
    for (RepoTableEntry& e : block.savedEntries) {
        if (e.records) GlobalFree(e.records);
        e.records = 0;
    }
    for (RepoIndexPlaces& places : block.savedIndexes)
        for (auto& place : places) place.reset();
}

// The caller owns the returned movable block. Returns 0 when it cannot be allocated or locked;
// both callers deal with an empty list before they come here.
HGLOBAL NewIntBlock(const std::vector<int32_t>& values) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, values.size() * sizeof(int32_t));
    if (!block) return 0;
    auto* p = static_cast<int32_t*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return 0;
    }
    std::memcpy(p, values.data(), values.size() * sizeof(int32_t));
    GlobalUnlock(block);
    return block;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// ProcessActionLog, and destroying the unique_ptr to it needs the complete type.
ProcessControlBlock::ProcessControlBlock() = default;
ProcessControlBlock::~ProcessControlBlock() = default;

ProcessSlotsState& ProcessSlots() { return ProcessSlotsInstance(); }

void CloseDirectoryProcessTables() {
    for (int32_t table : ProcessTableNumbers()) {
        CloseTable(table);
        DropAllIndexes(table);
    }
}

void ResetProcessSlotsForTests() {
    // Freeing comes first because the assignment alone would drop the control blocks without
    // releasing the record blocks they name. The assignment then also clears what
    // FreeProcessSlotTable leaves, such as currentDiagram and displayed.
    FreeProcessSlotTable();
    ProcessSlotsInstance() = ProcessSlotsState{};
}

// The position in this list, not the table number, indexes savedEntries and savedIndexes. With
// process tables 13, 14 and 20, for example, table 14 is kept at position 1.
std::vector<int32_t> ProcessTableNumbers() {
    std::vector<int32_t> out;
    const auto& tables = RepoServer().tables;
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].kind == 'p' || tables[i].kind == 'd') out.push_back(static_cast<int32_t>(i));
    return out;
}

bool AllocProcessSlotTable() {
    auto& s = ProcessSlotsInstance();
    // A table left from before is released first, since clearing the slots alone would lose the
    // record blocks of its open processes.
    FreeProcessSlotTable();
    s.slots.clear();
    s.slots.resize(kProcessSlotCount);
    s.allocated = true;
    s.currentId = 0;
    s.openCount = 0;
    s.processBeingOpened = -1;
    return true;
}

void FreeProcessSlotTable() {
    auto& s = ProcessSlotsInstance();
    if (!s.allocated) return;
    for (ProcessSlot& slot : s.slots) {
        if (!slot.block) continue;
        // The live record handles of the current process are in the directory, while its saved
        // entries are only as of its last swap-out, so its tables are closed through the
        // directory.
        if (slot.id == s.currentId && RepoServer().started)
            CloseDirectoryProcessTables();
        else
            FreeSavedTables(*slot.block);
        FreeUndoSnapshotBlock(slot.block->undo);
        slot.block.reset();
    }
    s.slots.clear();
    s.allocated = false;
    s.currentId = 0;
    s.openCount = 0;
    s.processBeingOpened = -1;
}

int32_t CurrentProcessId() { return ProcessSlotsInstance().currentId; }

int32_t FindProcessSlot(int32_t id) {
    auto& s = ProcessSlotsInstance();
    // Id 0 is turned away because it marks a free slot and the absence of a current process.
    if (!s.allocated || id == 0) return -1;
    for (size_t i = 0; i < s.slots.size(); ++i)
        if (s.slots[i].state != slot_state::Free && s.slots[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

// Takes the lowest free index, so a closed process's place is reused before later ones; -1 when
// all slots are taken or no table is allocated.
int32_t FindFreeProcessSlot() {
    auto& s = ProcessSlotsInstance();
    if (!s.allocated) return -1;
    for (size_t i = 0; i < s.slots.size(); ++i)
        if (s.slots[i].state == slot_state::Free) return static_cast<int32_t>(i);
    return -1;
}

ProcessControlBlock* ProcessBlock(int32_t slot) {
    if (!ValidSlot(slot)) return nullptr;
    return ProcessSlotsInstance().slots[static_cast<size_t>(slot)].block.get();
}

ProcessControlBlock* ProcessBlockOf(int32_t id) { return ProcessBlock(FindProcessSlot(id)); }

void CaptureCurrentDiagram() {
    // Without a directory entry for the diagram table the previous count stays.
    if (const RepoTableEntry* t = FindRepoTable(kDiagramTable))
        ProcessSlotsInstance().currentDiagram.elementCount = t->liveCount;
}

void AppendProcessChange(int32_t kind, int32_t key) {
    ProcessControlBlock* block = ProcessBlockOf(CurrentProcessId());
    if (block == nullptr) return;
    // Each change takes two consecutive entries, so the list is read in pairs. Kind 321 with key 7
    // is stored as 65, 7, since only the low byte of the kind is kept.
    block->changes.entries.push_back(static_cast<uint8_t>(kind));
    block->changes.entries.push_back(key);
}

// Copies only: the directory goes on showing this process until SwapInProcess overwrites it. Until
// then the same record handles stand in both places, so neither side may free them alone.
int32_t SwapOutProcess(int32_t id) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block) return 1;
    auto& server = RepoServer();
    std::vector<int32_t> tables = ProcessTableNumbers();
    block->savedEntries.resize(tables.size());
    block->savedIndexes.resize(tables.size());
    for (size_t k = 0; k < tables.size(); ++k) {
        const size_t t = static_cast<size_t>(tables[k]);
        block->savedEntries[k] = server.tables[t];
        block->savedIndexes[k] = server.indexes[t];
    }
    // The element count is refreshed before the copy, so the block gets the live count of the
    // tables just saved.
    CaptureCurrentDiagram();
    block->diagram = ProcessSlotsInstance().currentDiagram;
    return 0;
}

int32_t SwapInProcess(int32_t id) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block) return 1;
    auto& server = RepoServer();
    std::vector<int32_t> tables = ProcessTableNumbers();
    // Checked before the first write, so a refused switch leaves the directory wholly with the
    // process it showed.
    if (block->savedEntries.size() != tables.size() || block->savedIndexes.size() != tables.size()) return 1;
    for (size_t k = 0; k < tables.size(); ++k) {
        const size_t t = static_cast<size_t>(tables[k]);
        server.tables[t] = block->savedEntries[k];
        server.indexes[t] = block->savedIndexes[k];
    }
    // The record store reloads a closed process table from the process's own file.
    server.process.clear();
    // A process that has no file yet sets no path here.
    if (!block->processFile.empty()) server.process.path = OrgStoredPath(block->processFile, kProcessFileNameChars);
    auto& s = ProcessSlotsInstance();
    s.currentDiagram = block->diagram;
    namespace pr = records::process_record;
    // The displayed values are derived from the record on every switch and SwapOutProcess does not
    // save them, so a change made only to them is lost when the process is swapped in again.
    records::RecordView record(block->processRecord.data(), pr::size);
    s.displayed.flag = record.get(pr::editor_flag);
    s.displayed.createdStamp = record.get(pr::created);
    s.displayed.secondStamp = record.get(pr::second_stamp);
    return 0;
}

int32_t SelectCurrentProcess(int32_t id) {
    auto& s = ProcessSlotsInstance();
    if (id != 0 && id == s.currentId && FindProcessSlot(id) >= 0) return 0;
    const int32_t slot = FindProcessSlot(id);
    if (id == 0 || slot < 0) return 10;
    // The outgoing process is saved first, because the swap-in overwrites the directory's only
    // up-to-date view of its tables. Going from 5 to 9 saves 5, loads 9 and only then sets
    // currentId to 9; if loading fails, currentId and the directory both stay with 5.
    if (s.currentId != 0) SwapOutProcess(s.currentId);
    if (SwapInProcess(id) != 0) return 10;
    s.currentId = id;
    const ProcessSlot& entry = s.slots[static_cast<size_t>(slot)];
    s.currentWritable = entry.writable;
    s.currentKind = entry.block->processRecord[records::process_record::process_kind.offset];
    return 0;
}

int32_t AllocProcessControlBlock(int32_t slot) {
    if (!ValidSlot(slot)) return 13;
    auto block = std::make_unique<ProcessControlBlock>();
    const size_t tables = ProcessTableNumbers().size();
    // Sized to the table list even though nothing is saved yet; otherwise the size check in
    // SwapInProcess would refuse a process that has never been swapped out.
    block->savedEntries.resize(tables);
    block->savedIndexes.resize(tables);
    ProcessSlotsInstance().slots[static_cast<size_t>(slot)].block = std::move(block);
    return 0;
}

// Releases the undo snapshot and the block only. The record blocks named in savedEntries and the
// slot's id and state are untouched, so the caller has to deal with those itself.
void FreeProcessControlBlock(int32_t slot) {
    if (!ValidSlot(slot)) return;
    ProcessSlot& entry = ProcessSlotsInstance().slots[static_cast<size_t>(slot)];
    if (entry.block) FreeUndoSnapshotBlock(entry.block->undo);
    entry.block.reset();
}

// With a null `out` only the count is returned. Otherwise the caller owns the block, and a failed
// allocation gives 0 even when processes are open.
int32_t ListOpenProcessIds(HGLOBAL* out) {
    if (out) *out = 0;
    std::vector<int32_t> ids;
    for (const ProcessSlot& slot : ProcessSlotsInstance().slots)
        if (slot.state != slot_state::Free) ids.push_back(slot.id);
    if (ids.empty() || !out) return static_cast<int32_t>(ids.size());
    *out = NewIntBlock(ids);
    return *out ? static_cast<int32_t>(ids.size()) : 0;
}

// Gives windows in the same slot order as ListOpenProcessIds, with 0 for a process that has no
// window yet, so the two lists match position by position.
int32_t ListOpenProcessWindows(HGLOBAL* out) {
    if (out) *out = 0;
    std::vector<int32_t> windows;
    for (const ProcessSlot& slot : ProcessSlotsInstance().slots)
        if (slot.state != slot_state::Free) windows.push_back(static_cast<int32_t>(slot.window));
    if (windows.empty() || !out) return static_cast<int32_t>(windows.size());
    *out = NewIntBlock(windows);
    return *out ? static_cast<int32_t>(windows.size()) : 0;
}

HWND GetProcessWindow(int32_t id) {
    int32_t slot = FindProcessSlot(id);
    return slot < 0 ? 0 : ProcessSlotsInstance().slots[static_cast<size_t>(slot)].window;
}

void SetProcessWindow(HWND window) {
    auto& s = ProcessSlotsInstance();
    // Does nothing when processBeingOpened is -1, that is, when no slot is being filled.
    if (ValidSlot(s.processBeingOpened)) s.slots[static_cast<size_t>(s.processBeingOpened)].window = window;
}

HWND GetProcessViewWindow(int32_t id) {
    auto& s = ProcessSlotsInstance();
    // For the current process the live value counts; the copy in its control block may date from
    // the last swap-out or StoreProcessWindows.
    if (id != 0 && id == s.currentId) return s.currentDiagram.viewWindow;
    const ProcessControlBlock* block = ProcessBlockOf(id);
    return block ? block->diagram.viewWindow : 0;
}

// Brings the block's diagram values up to date without a switch; the saved table entries are not
// refreshed.
void StoreProcessWindows() {
    auto& s = ProcessSlotsInstance();
    if (ProcessControlBlock* block = ProcessBlockOf(s.currentId)) {
        CaptureCurrentDiagram();
        block->diagram = s.currentDiagram;
    }
}

// Reads the block's own viewWindow, a different field from the diagram.viewWindow that
// GetProcessViewWindow returns.
HWND GetProcessObjectRef(int32_t id) {
    const ProcessControlBlock* block = ProcessBlockOf(id);
    return block ? block->viewWindow : 0;
}

void ClearProcessObjectRef(HWND window) {
    for (ProcessSlot& slot : ProcessSlotsInstance().slots) {
        if (slot.block && slot.block->viewWindow == window) {
            slot.block->viewWindow = 0;
            return;
        }
    }
}

HWND GetProcessDialogRef(int32_t id) {
    const ProcessControlBlock* block = ProcessBlockOf(id);
    return block ? block->dialog : 0;
}

void SetProcessDialogRef(int32_t id, HWND dialog) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block) return;
    // A dialog of 0 is stored too, and the menu state is requested either way.
    block->dialog = dialog;
    RequestMenuState(menu_state::ProcessCommandsChanged);
}

void ClearProcessDialogRef(HWND dialog) {
    for (ProcessSlot& slot : ProcessSlotsInstance().slots) {
        if (slot.block && slot.block->dialog == dialog) {
            slot.block->dialog = 0;
            return;
        }
    }
}

int32_t AnyProcessDialogOpen() {
    auto& s = ProcessSlotsInstance();
    // Without a slot table the answer is 1, the same as for an open dialog.
    if (!s.allocated) return 1;
    for (const ProcessSlot& slot : s.slots)
        if (slot.state != slot_state::Free && slot.block && slot.block->dialog) return 1;
    return 0;
}

char GetProcessSlotState(int32_t id) {
    int32_t slot = FindProcessSlot(id);
    // A process that is not open gives a blank, not the zero of slot_state::Free.
    return slot < 0 ? ' ' : ProcessSlotsInstance().slots[static_cast<size_t>(slot)].state;
}

uint8_t IsProcessWritable(int32_t id) {
    int32_t slot = FindProcessSlot(id);
    return slot < 0 ? 0 : ProcessSlotsInstance().slots[static_cast<size_t>(slot)].writable;
}

int32_t CheckProcessSlots() {
    auto& s = ProcessSlotsInstance();
    // A result of 1 means either one open process or no slot table. The count comes from the slot
    // states, not from openCount.
    if (!s.allocated) return 1;
    int32_t used = 0;
    for (const ProcessSlot& slot : s.slots)
        if (slot.state != slot_state::Free) ++used;
    return used;
}

int32_t FindOpenProcessByName(const char* name, int32_t id) {
    if (!name) return 0;
    for (const ProcessSlot& slot : ProcessSlotsInstance().slots) {
        if (slot.state == slot_state::Free || slot.id == id || !slot.block) continue;
        constexpr auto name_field = records::process_record::name;
        // Compares the full field width, so `name` must point to at least 236 readable bytes
        // padded like the record's: the same text padded with NULs instead of spaces does not
        // match, nor does a difference in case.
        if (std::memcmp(slot.block->processRecord.data() + name_field.offset, name, name_field.width) == 0) return slot.id;
    }
    return 0;
}
