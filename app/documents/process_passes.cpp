#include "app/documents/process_passes.h"

#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"

#include <vector>

namespace {

int32_t g_runningPasses = 0;

// Counts the pass for as long as it runs, whichever way it ends.
struct RunningPass {
    RunningPass() { ++g_runningPasses; }
    ~RunningPass() { --g_runningPasses; }
    RunningPass(const RunningPass&) = delete;
    RunningPass& operator=(const RunningPass&) = delete;
};

}  // namespace

bool IsProcessPassRunning() { return g_runningPasses > 0; }

void ForEachClosedProcess(const std::function<void()>& work) {
    const RunningPass running;
    std::vector<ProcessRecordImage> processes;
    if (!ReadAllProcessRecords(processes)) return;
    const int32_t current = CurrentProcessId();
    for (const ProcessRecordImage& record : processes) {
        const int32_t id = bytes::load_i32(record.data(), 0);
        const int32_t opened = OpenProcess(id, nullptr, true, false);
        if (opened == 10) SelectCurrentProcess(id);
        if (opened != 0) continue;
        SelectCurrentProcess(id);
        work();
        // One more open process around the save and the close, so that closing this one never
        // counts as closing the last and leaves the menus alone.
        ++ProcessSlots().openCount;
        SaveProcess(id, true);
        CloseProcess(id);
        --ProcessSlots().openCount;
    }
    if (current != 0) SelectCurrentProcess(current);
}
