// The workflow server sheet (sheet kind 38): one server record of table 91, either the default
// settings a domain, system group or system hands down for a server kind, or a server of a system.
// Pages: General (name, initial instances, external control, version, notes) and, by server kind,
// Times, Program Execution Server or Message Queuing. The domain sheet opens it nested in its own
// modal loop; the sheet keeps its own state.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the sheet over `owner` on a copy of the 280-byte `record`. `id` is the owning domain record's
// key for a level's default settings (the caller stores the record), or -1 for a server of a system
// (the sheet adds or updates it in table 91 itself). Returns 1 and copies the changed record back
// after OK, else 0 with `record` untouched.
int32_t RunServerSheet(HWND owner, int32_t id, uint8_t* record);

// A queue or queue manager name: at most 48 characters, no double quote at either end, and only
// ASCII letters, digits, '%', '.', '/' and '_'.
bool IsValidQueueName(const char* text);
// A workload-manager context: 1 to 32 characters, not starting with "sys" in any case, capital
// letters, digits, '#', '$' and '@' only.
bool IsValidWlmContext(const char* text);
