// Deleting what a process element leaves behind when it goes: one use of a phi.
#pragma once

#include <cstdint>

// Drops one use of the phi-use record with the key in the current process: a count of 2 or more
// goes down by one; the last use deletes the record with its notes text and field records and
// records the phi in the process's change list. 0 (also when there is no such record) or the
// failed request's status.
int32_t ReleaseTable16Record(int32_t phiUseKey);
