// The undo log of a diagram as the editor hands it out: a log of the last 100 editing actions of 36
// bytes, owned by whoever created it until DestroyActionLog. Actions with codes above 100 take a
// snapshot of the current process's tables first, so that undoing them puts the tables back whole.
#include "app/diagram/diagram_services.h"

#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "platform/win32/bytes.h"

#include <array>

ProcessActionLog* CreateActionLog(int32_t slot, HWND) {
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated || slot < 0 || slot >= static_cast<int32_t>(s.slots.size())) return nullptr;
    return new ProcessActionLog(0);
}

void DestroyActionLog(ProcessActionLog* log) { delete log; }

void RecordAction(ProcessActionLog* log, const void* action) {
    if (!log || !action) return;
    const auto* bytes = static_cast<const uint8_t*>(action);
    const bool snapshot = bytes::load_i32(bytes, 0) > kSnapshotActionCode;
    const int32_t slot = FindProcessSlot(CurrentProcessId());
    if (snapshot && slot >= 0) SnapshotProcessTables(slot);
    log->record(bytes, snapshot && slot >= 0);
}

int32_t ActionLogSpan(const ProcessActionLog* log) { return log ? log->count() : 0; }

void ResetActionLog(ProcessActionLog* log) {
    if (log) log->reset();
}

void UndoLastAction(ProcessActionLog* log, int32_t argument) {
    if (!log) return;
    std::array<uint8_t, kActionBytes> action{};
    bool tookSnapshot = false;
    if (!log->takeLast(action, tookSnapshot)) return;
    const int32_t id = CurrentProcessId();
    if (ActionReplayFn replay = SetActionReplay(nullptr)) {
        SetActionReplay(replay);
        replay(id, action.data(), argument);
    }
    if (tookSnapshot) {
        const int32_t slot = FindProcessSlot(id);
        if (slot >= 0) RestoreProcessTables(slot);
    }
}
