// The process commands of the File and Repository menus that the frame calls: new, open and
// delete processes, Save Process As, the exchange of processes with another organisation, the
// test for a new process that was never saved, and the memory status box.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace process_request {
constexpr int32_t New = 0;
constexpr int32_t Open = 1;
constexpr int32_t Delete = 3;
}  // namespace process_request

// Runs request 0 (new process), 1 (open processes) or 3 (delete process files); the third value is
// not read. 1 when it ran, 0 when it did not.
int32_t ProcessFileCommand(HWND owner, int32_t request, int32_t unused);
// Request 2: Save Process As for the current process. 1 when it ran, 0 when it did not.
int32_t ProcessFileManagerCommand(int32_t request);
// Export processes to, and import processes from, another organisation. 0 when refused or
// cancelled, 1 when the exchange ran.
int32_t ExportProcessesCommand(HWND owner);
int32_t ImportProcessesCommand(HWND owner);
// 1 when a new process that was never saved has that id (after catalogue error 1069 over the
// frame), else 0.
int32_t IsNewProcessOpen(int32_t id);
// The memory status box of the diagnostic command; 0.
int32_t ShowMemoryStatus();
