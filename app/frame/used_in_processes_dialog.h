// The "Used in Processes" dialog (PATDSP): the processes of the organisation that use an object.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Lists the processes that use the object (kind 2 a task, 1 a phi, other kinds by name only); 0.
int32_t ShowUsedInProcessesDialog(HWND owner, int32_t kind, int32_t key);
