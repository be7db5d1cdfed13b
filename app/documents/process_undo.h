// The undo of an open process: its action log (the last 100 editing actions of 36 bytes each, the
// first 32-bit value of an action being its code) and the snapshot of its tables that actions with
// codes above 100 take first, so that undoing them puts the process tables back whole.
#pragma once

#include "app/documents/process_slots.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>

constexpr int32_t kActionBytes = 36;
constexpr int32_t kActionLogEntries = 100;
// Actions with codes above this one take a snapshot of the process tables before they are recorded.
constexpr int32_t kSnapshotActionCode = 100;
// The action a redo records, so that an undo takes the redo back through its snapshot.
constexpr int32_t kRedoActionCode = 199;
// Undos a process can redo at most; older ones are forgotten.
constexpr size_t kRedoLimit = 20;

// Replays one action backwards on the diagram, putting back the table snapshot of an action above
// 100 itself; installed by the diagram editor (none: nothing but the snapshot is put back).
using ActionReplayFn = void (*)(int32_t processId, const uint8_t* action, int32_t argument);
ActionReplayFn SetActionReplay(ActionReplayFn replay);

// A ring of 100 slots of 36 bytes filled downwards: the newest action is at head + 1, older ones
// up to tail. One slot stays empty, so the log holds at most 99 actions; a full log drops its
// oldest. Only one table snapshot exists per process, so a new snapshot action drops the previous
// one and everything older.
class ProcessActionLog {
public:
    explicit ProcessActionLog(int32_t kind, HWND view = 0) : kind_(kind), view_(view) {}
    int32_t kind() const { return kind_; }
    // The diagram window that replays go to.
    HWND view() const { return view_; }
    int32_t count() const { return (tail_ - head_ + kActionLogEntries) % kActionLogEntries; }
    void record(const uint8_t* action);
    void reset() {
        head_ = tail_ = kActionLogEntries - 1;
        snapshotMark_ = -1;
    }
    // Takes the newest action out; false when the log is empty. tookSnapshot: its code is above 100.
    bool takeLast(std::array<uint8_t, kActionBytes>& action, bool& tookSnapshot);

private:
    int32_t kind_;
    HWND view_;
    int32_t head_ = kActionLogEntries - 1;
    int32_t tail_ = kActionLogEntries - 1;
    int32_t snapshotMark_ = -1;
    std::array<uint8_t, kActionBytes * kActionLogEntries> slots_{};
};

// Gives the process its snapshot room and a new, empty log (an existing log is replaced).
void CreateProcessActionLog(int32_t kind, int32_t id);
// Records a 36-byte action unless the process is replaying an undo.
void RecordProcessAction(int32_t id, const void* action);
// Replays the newest action backwards and puts back the snapshot it took; the state before the
// undo is kept for a redo.
void UndoProcessAction(int32_t id, int32_t argument);
// Puts back the state the last undo took away (recorded as an action that an undo takes back);
// false when there is nothing to redo. The process becomes current.
bool RedoProcessAction(int32_t id);
// Undos that can be redone; -1 when the process has no log.
int32_t CountProcessRedos(int32_t id);
int32_t CountProcessActions(int32_t id);
int32_t ResetProcessActionLog(int32_t id);
// Destroys the process's log (when the process is closed).
void DestroyProcessActionLog(int32_t id);

void SnapshotProcessTables(int32_t slot);
void AllocUndoSnapshot(int32_t slot);
void FreeUndoSnapshot(int32_t slot);
void FreeUndoSnapshotBlock(UndoSnapshot& snapshot);
// Puts the snapshot of the slot's process back into the tables (the process must be current).
void RestoreProcessTables(int32_t slot);
