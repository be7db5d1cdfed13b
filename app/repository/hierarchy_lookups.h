// The host-service look-ups of the organisation hierarchy and the process list: whether a unit may
// be put under another, and opening a list of processes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// 1 when putting `lower` under `upper` would be refused, 0 when it is allowed or when no chart can
// be built from table 2.
int32_t ShowOrgUnitTree(int32_t upper, int32_t lower);
// For each id of the block (int32 process ids), in order: the process is opened for writing,
// without messages, and shown in its window and view; one that does not open (open already, or
// failing) gets the frame's window-list command 10000 + id, which brings an open process's window
// forward. `frame` receives the commands.
void OpenProcessList(HWND frame, HGLOBAL ids, int32_t count);
