// The process dialogs of the host services: "Used in Processes" (PATDSP), the processes of the
// organisation that use an object, and "Select Processes" (PATSELECT), a choice of processes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Lists the processes that use the object (kind 2 a task, 1 a phi, other kinds by name only); 0.
int32_t ShowUsedInProcessesDialog(HWND owner, int32_t kind, int32_t key);
// Lets the user choose processes of the organisation (kinds 2 to 5). 1 with a movable block of the
// chosen process ids (32 bits each, the caller frees it) and their count; 0 on Cancel or when the
// process table cannot be read (no dialog then).
int32_t SelectProcessesDialog(HWND owner, HGLOBAL* list, int32_t* count);
