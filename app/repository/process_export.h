// Export of processes into a new organisation: the chosen processes, the sub-processes they name
// (followed recursively) and placeholder processes for any that cannot be opened are copied with a
// copy of the organisation file whose process list holds only them.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The process named "~~" + `name` (cut to 35 characters), found in the process list or made as an
// empty plain process and saved; `name` is rewritten with that name. Its id, 0 when it could not be
// made. The process current on entry is current again afterwards.
int32_t FindOrCreatePlaceholderProcess(std::string& name);
// Whether the process cannot be opened (one already open, or opened and closed again here, can).
bool IsProcessUnopenable(int32_t id);
// For the elements of `kind` of the current process that name a process: one that cannot be opened
// is replaced by its placeholder (the element is rewritten), and each named process not yet in the
// list is appended. True when an element was rewritten.
bool CollectReferencedProcesses(uint8_t kind, std::vector<int32_t>& list);

// The preparation pass: every process of the list, and each appended on the way, is opened quietly
// and its sub-processes, processes and links collected; one that cannot be opened is replaced by a
// placeholder. A process opened here is saved when an element changed and closed. 0, or 9999 when
// a command reached the progress window (`progress`, may be null).
int32_t PrepareExportList(HWND progress, std::vector<int32_t>& list);
// Writes the new organisation: creates folder + the file name without extension as the target
// folder, copies each listed process file into it once (a repeated id becomes 0), then copies the
// organisation file there under `fileName` and keeps only the listed processes in its process list.
// 0; 1 (reported) when a listed process's file name is not a plain file name (nothing is made),
// when the folder already exists or cannot be made, or when a file could not be copied or the
// process list not rewritten (the files copied and the folder are removed again).
int32_t WriteExportedOrganization(std::vector<int32_t>& list, const std::string& folder, const std::string& fileName);
