// The process commands of the File and Repository menus that the frame calls: new, open and
// delete processes, Save Process As, the exchange of processes with another organisation, the
// test for a new process that was never saved, and the memory status box; and the opening of the
// process a diagram element refers to.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace process_request {
constexpr int32_t New = 0;
constexpr int32_t Open = 1;
constexpr int32_t Delete = 3;
}  // namespace process_request

// Runs request 0 (new process), 1 (open processes) or 3 (delete processes or their report and
// documentation files) while an organisation is open; the third value is not read. 1 when it ran,
// 0 when it did not (no organisation, another request, or the process list could not be indexed).
int32_t ProcessFileCommand(HWND owner, int32_t request, int32_t unused);
// Request 2: Save Process As for the current process: asks for the new name, saves the process
// under it into a new file and retitles its window. 1 when it was saved, 0 when it was not.
int32_t ProcessFileManagerCommand(int32_t request);
// Opens the process that the selected diagram element refers to (a sub-process, or in editing mode
// 4 also the kinds that stand for other processes), or brings its window forward when it is open.
void OpenSubProcessOfElement();
// Export processes to, and import processes from, another organisation. 0 when refused or
// cancelled, 1 when the exchange ran.
int32_t ExportProcessesCommand(HWND owner);
int32_t ImportProcessesCommand(HWND owner);
// 1 when a new process that was never saved has that id (after catalogue error 1069 over the
// frame), else 0.
int32_t IsNewProcessOpen(int32_t id);
// The memory status box of the diagnostic command; 0.
int32_t ShowMemoryStatus();
