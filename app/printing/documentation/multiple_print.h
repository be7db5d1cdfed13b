// Multiple print: the diagrams of several processes of the organisation printed in one go on the
// default printer, chosen in the dialog "Print Batch" (144), with the progress dialog showing the
// process being printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace print_batch {
constexpr int kTemplate = 144;
constexpr int kProcessList = 101;
}  // namespace print_batch

// One chosen process: its key and its name as listed.
struct BatchEntry {
    int32_t key = 0;
    std::string name;
};
// The batch list of the running batch (empty before and after a batch).
const std::vector<BatchEntry>& PrintBatchList();

// How the batch reaches the process windows (installed by the frame): show an open process in a
// new process window with its diagram view (false when the window cannot be made; the process is
// closed again then), and close the current process as the frame's Close Process does.
struct BatchProcessWindows {
    bool (*show)(int32_t processId, const char* title) = nullptr;
    void (*closeCurrent)() = nullptr;
};
void SetBatchProcessWindows(const BatchProcessWindows& windows);
bool IsBatchProcessWindowsInstalled();

// The Multiple Print command: 0 after a batch or a cancelled dialog, -1 when no process was chosen.
int32_t PrintMultipleProcesses();
