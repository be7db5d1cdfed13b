// Exports of the repository administration library (Stewardy).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Mode 0 runs the delete dialog and mode 2 the consolidate dialog modally over the owner; mode 1
// opens the modeless search window (created once and kept); mode 10 destroys it when it exists;
// other modes do nothing. Records the host window for the library's requests.
void CallStewardyDialog(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
// The search window while it exists, else 0.
HWND StewardySearchWindow();
// The routine that writes an open process to its file without dialogs (0 when written). The main
// program installs it at start-up; with it a consolidation moves the uses in the processes' own
// tables too and writes each process it changed, without it those uses keep their source.
typedef int32_t (*StewardyProcessSaver)(int32_t processId);
void SetStewardyProcessSaver(StewardyProcessSaver saver);
}  // extern "C"

namespace stewardy_mode {
constexpr int32_t DeleteObjects = 0;
constexpr int32_t OpenSearch = 1;
constexpr int32_t Consolidate = 2;
constexpr int32_t CloseSearch = 10;
}  // namespace stewardy_mode
