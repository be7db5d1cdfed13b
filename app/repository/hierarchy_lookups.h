// The host-service look-ups of the organisation hierarchy and the process list: whether a unit may
// be put under another, and opening a list of processes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// 1 when putting `lower` under `upper` would be refused, 0 when it is allowed or when no chart can
// be built from table 2.
int32_t ShowOrgUnitTree(int32_t upper, int32_t lower);
// For each id of the block (int32 process ids): a process that is open already is brought forward
// through the frame's window-list command 10000 + id; the others are passed over while the
// process windows are not part of this build. `frame` receives the commands.
void OpenProcessList(HWND frame, HGLOBAL ids, int32_t count);
