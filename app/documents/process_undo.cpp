// Action logs and table snapshots of the open processes. A snapshot holds its own copies of the
// records, so freeing or growing a table after the snapshot never touches what an undo puts back.
#include "app/documents/process_undo.h"

#include "app/base/menu_state_hook.h"
#include "app/store/index_places.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Keeps undo and redo for an open process by pairing an action log with whole copies of its
// tables. Recording an action whose code is above 100 first copies the tables into the block's
// undo snapshot. An undo copies the tables, takes the newest action out of the log, lets the
// installed replay or the snapshot reverse it, copies the tables again and keeps both copies as a
// redo step. A redo goes ahead when the tables still equal the second copy; it logs itself as a
// snapshot action and puts the first copy back. The process must be current while its tables are
// copied or replaced.
constexpr UINT kProcessTablesRestored = 1241;

ActionReplayFn& Replay() {
    static ActionReplayFn replay = nullptr;
    return replay;
}
void ResetReplay() { Replay() = nullptr; }
const win32::ResetRegistration kResetProcessUndo(ResetReplay);

ProcessSlot* SlotOf(int32_t id) {
    int32_t slot = FindProcessSlot(id);
    return slot < 0 ? nullptr : &ProcessSlots().slots[static_cast<size_t>(slot)];
}

// The tables a snapshot covers: the kind-'p' tables and the diagram's table 14.
bool SnapshotCovers(int32_t table) {
    const RepoTableEntry* t = FindRepoTable(table);
    return t && (t->kind == 'p' || table == kDiagramTable);
}

std::vector<uint8_t> CopyBlock(HGLOBAL block) {
    std::vector<uint8_t> out;
    if (!block) return out;
    const size_t size = GlobalSize(block);
    auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (!p) return out;
    out.assign(p, p + size);
    GlobalUnlock(block);
    return out;
}

HGLOBAL NewBlockFrom(const std::vector<uint8_t>& bytes) {
    // A movable block of size 0 would come back as a discarded handle that cannot be locked, so an
    // empty copy still gets one zeroed byte. The caller owns the block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.empty() ? 1 : bytes.size());
    if (!block) return 0;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

// A copy of the current process's tables and diagram (the process must be current).
UndoSnapshot CopyCurrentTables(ProcessControlBlock& block, int32_t id) {
    SwapOutProcess(id);
    UndoSnapshot snapshot;
    snapshot.allocated = true;
    for (int32_t table : ProcessTableNumbers()) {
        if (!SnapshotCovers(table)) continue;
        const RepoTableEntry& entry = *FindRepoTable(table);
        // The saved entry still carries the handle of the live block. PutTablesBack uses it merely
        // to tell a loaded table from an unloaded one; the records come from the copied bytes.
        snapshot.tables.push_back(UndoSnapshot::Table{table, entry, CopyBlock(entry.records)});
    }
    snapshot.diagram = block.diagram;
    return snapshot;
}

// Whether two copies hold the same records.
bool SameTables(const UndoSnapshot& a, const UndoSnapshot& b) {
    // Compares table numbers and record bytes in list order; the diagram and the other entry
    // fields play no part.
    if (a.tables.size() != b.tables.size()) return false;
    for (size_t k = 0; k < a.tables.size(); ++k)
        if (a.tables[k].table != b.tables[k].table || a.tables[k].records != b.tables[k].records) return false;
    return true;
}

// Puts a copy back into the tables of the current process `id` and tells its diagram window.
void PutTablesBack(ProcessControlBlock& block, int32_t id, const UndoSnapshot& snapshot) {
    for (const UndoSnapshot::Table& saved : snapshot.tables) {
        RepoTableEntry* t = FindRepoTable(saved.table);
        if (!t) continue;
        // The live block must go before the entry is overwritten, or its handle would be lost.
        if (t->records) GlobalFree(t->records);
        *t = saved.entry;
        // The saved handle may have been freed since the copy, so a new block is filled. The
        // snapshot keeps its bytes and can be put back again.
        t->records = saved.entry.records ? NewBlockFrom(saved.records) : 0;
        // No records means the table was unloaded when copied or the new block could not be
        // allocated; old indexes would then describe records that are gone.
        if (t->records)
            RebuildAllIndexes(saved.table);
        else
            DropAllIndexes(saved.table);
    }
    ProcessSlots().currentDiagram = snapshot.diagram;
    block.diagram = snapshot.diagram;
    SwapOutProcess(id);
    if (block.viewWindow && IsWindow(block.viewWindow)) SendMessageA(block.viewWindow, kProcessTablesRestored, 0, 0);
}

}  // namespace

ActionReplayFn SetActionReplay(ActionReplayFn replay) {
    ActionReplayFn previous = Replay();
    Replay() = replay;
    return previous;
}

void ProcessActionLog::record(const uint8_t* action) {
    auto down = [](int32_t slot) { return slot == 0 ? kActionLogEntries - 1 : slot - 1; };
    std::memcpy(slots_.data() + static_cast<size_t>(head_) * kActionBytes, action, kActionBytes);
    head_ = down(head_);
    // Head equal to tail means empty, so a log that has just used its last free slot gives up its
    // oldest action. From head 0 and tail 99, a write moves head to 99 and tail to 98.
    if (head_ == tail_) tail_ = down(tail_);
    if (bytes::load_i32(action, 0) > kSnapshotActionCode) {
        // The mark is the slot just below the last snapshot action. With a snapshot action in 99,
        // a plain one in 98 and a new snapshot action in 97, tail becomes 98 and two entries stay.
        if (snapshotMark_ != -1) tail_ = snapshotMark_;
        snapshotMark_ = head_;
    }
}

bool ProcessActionLog::takeLast(std::array<uint8_t, kActionBytes>& action, bool& tookSnapshot) {
    if (head_ == tail_) return false;
    head_ = head_ == kActionLogEntries - 1 ? 0 : head_ + 1;
    if (head_ >= snapshotMark_) snapshotMark_ = -1;
    std::memcpy(action.data(), slots_.data() + static_cast<size_t>(head_) * kActionBytes, kActionBytes);
    tookSnapshot = bytes::load_i32(action.data(), 0) > kSnapshotActionCode;
    return true;
}

void CreateProcessActionLog(int32_t kind, int32_t id) {
    int32_t slot = FindProcessSlot(id);
    ProcessControlBlock* block = ProcessBlock(slot);
    if (!block) return;
    AllocUndoSnapshot(slot);
    block->actionLog = std::make_unique<ProcessActionLog>(kind);
}

void RecordProcessAction(int32_t id, const void* action) {
    ProcessSlot* slot = SlotOf(id);
    // The busy flag is set while an undo replays, which keeps the edits made by the replay out of
    // the log.
    if (!slot || !slot->block || !slot->block->actionLog || !action || slot->busy) return;
    const auto* bytes = static_cast<const uint8_t*>(action);
    const bool wasEmpty = slot->block->actionLog->count() == 0;
    const bool snapshot = bytes::load_i32(bytes, 0) > kSnapshotActionCode;
    // The snapshot shows the tables as they are at this call, so an action above 100 has to be
    // recorded before its edit touches them.
    if (snapshot) SnapshotProcessTables(FindProcessSlot(id));
    slot->block->actionLog->record(bytes);
    // A new edit: what was undone before it is no longer there to be redone.
    slot->block->redo.clear();
    if (wasEmpty) RequestMenuState(menu_state::ProcessCommandsChanged);
}

void UndoProcessAction(int32_t id, int32_t argument) {
    ProcessSlot* slot = SlotOf(id);
    if (!slot || !slot->block || !slot->block->actionLog) return;
    if (SelectCurrentProcess(id) != 0) return;
    std::array<uint8_t, kActionBytes> action{};
    bool tookSnapshot = false;
    if (slot->block->actionLog->count() == 0) return;
    RedoStep step;
    // Taken before anything is reversed; this is the state a redo brings back.
    step.before = CopyCurrentTables(*slot->block, id);
    slot->busy = 1;
    if (slot->block->actionLog->takeLast(action, tookSnapshot)) {
        // Without a replay, an action with code 100 or less is still taken out of the log, yet no
        // table is put back.
        if (ActionReplayFn replay = Replay())
            replay(id, action.data(), argument);
        else if (tookSnapshot)
            RestoreProcessTables(FindProcessSlot(id));
    }
    slot->busy = 0;
    // The replay may have made another process current.
    if (SelectCurrentProcess(id) == 0) {
        step.after = CopyCurrentTables(*slot->block, id);
        std::vector<RedoStep>& redo = slot->block->redo;
        if (redo.size() >= kRedoLimit) redo.erase(redo.begin());
        redo.push_back(std::move(step));
    }
    if (slot->block->actionLog->count() == 0) RequestMenuState(menu_state::ProcessCommandsChanged);
}

bool RedoProcessAction(int32_t id) {
    ProcessSlot* slot = SlotOf(id);
    if (!slot || !slot->block || !slot->block->actionLog || slot->block->redo.empty()) return false;
    if (SelectCurrentProcess(id) != 0) return false;
    ProcessControlBlock& block = *slot->block;
    // After two undos from S2 over S1 to S0, the last step holds S1 and S0: tables equal to S0
    // allow the redo to S1, and the step below it then matches S1.
    if (!SameTables(CopyCurrentTables(block, id), block.redo.back().after)) {
        // Changed since the undo by an edit the log does not hold: a redo would take that edit away.
        block.redo.clear();
        return false;
    }
    RedoStep step = std::move(block.redo.back());
    block.redo.pop_back();
    std::vector<RedoStep> later = std::move(block.redo);
    uint8_t action[kActionBytes] = {};
    bytes::store_i32(action, 0, kRedoActionCode);
    // Like every snapshot entry it names the window whose undo repaints it.
    const HWND view = block.actionLog->view() ? block.actionLog->view() : block.viewWindow;
    bytes::store_i32(action, 4, static_cast<int32_t>(view));
    const bool wasEmpty = block.actionLog->count() == 0;
    // Has to come before PutTablesBack: undoing the redo returns to the tables as they stand now.
    SnapshotProcessTables(FindProcessSlot(id));
    block.actionLog->record(action);
    PutTablesBack(block, id, step.before);
    block.redo = std::move(later);
    if (wasEmpty) RequestMenuState(menu_state::ProcessCommandsChanged);
    return true;
}

int32_t CountProcessRedos(int32_t id) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    return block && block->actionLog ? static_cast<int32_t>(block->redo.size()) : -1;
}

int32_t CountProcessActions(int32_t id) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    return block && block->actionLog ? block->actionLog->count() : -1;
}

int32_t ResetProcessActionLog(int32_t id) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block || !block->actionLog) return -1;
    block->actionLog->reset();
    block->redo.clear();
    return 1;
}

void DestroyProcessActionLog(int32_t id) {
    if (ProcessControlBlock* block = ProcessBlockOf(id)) {
        // Destroys the log object, whereas the log's own reset in ResetProcessActionLog merely
        // empties it.
        block->actionLog.reset();
        block->redo.clear();
    }
}

void AllocUndoSnapshot(int32_t slot) {
    ProcessControlBlock* block = ProcessBlock(slot);
    // A snapshot already there is kept, so creating the log anew does not lose its tables.
    if (!block || block->undo.allocated) return;
    block->undo.allocated = true;
    block->undo.tables.clear();
}

void FreeUndoSnapshotBlock(UndoSnapshot& snapshot) { snapshot = UndoSnapshot{}; }

void FreeUndoSnapshot(int32_t slot) {
    if (ProcessControlBlock* block = ProcessBlock(slot)) FreeUndoSnapshotBlock(block->undo);
}

void SnapshotProcessTables(int32_t slot) {
    ProcessControlBlock* block = ProcessBlock(slot);
    if (!block) return;
    auto& s = ProcessSlots();
    const int32_t id = s.slots[static_cast<size_t>(slot)].id;
    const int32_t previous = s.currentId;
    if (SelectCurrentProcess(id) != 0) return;
    block->undo = CopyCurrentTables(*block, id);
    block->undoDiagram = block->diagram;
    // Copying needed this process to be current; the one that was current before is selected
    // again.
    if (previous != 0 && previous != id) SelectCurrentProcess(previous);
}

void RestoreProcessTables(int32_t slot) {
    ProcessControlBlock* block = ProcessBlock(slot);
    if (!block || !block->undo.allocated) return;
    const int32_t id = ProcessSlots().slots[static_cast<size_t>(slot)].id;
    // Does nothing for a process that is not current, since PutTablesBack writes to the current
    // tables.
    if (CurrentProcessId() != id) return;
    PutTablesBack(*block, id, block->undo);
}
