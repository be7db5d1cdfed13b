// The queue managers and nodes dialog (code 39 of _Call_fields; templates "QUEUE" and "NODE"): the
// messaging definitions of the queue-manager table. Kind 1 lists the queue managers with their own
// name, node and notes; any other kind edits the first node with its operating system and notes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog for the kind (1 queue managers, otherwise nodes of that kind). Returns 1.
int32_t RunQueueNodeDialog(HWND owner, int32_t id, int32_t kind);
