// Deleting a process element with what hangs on it, and dropping one use of a phi.
#pragma once

#include <cstdint>

// Drops one use of the phi-use record with the key in the current process: a count of 2 or more
// goes down by one; the last use deletes the record with its notes text and field records and
// records the phi in the process's change list. 0 (also when there is no such record) or the
// failed request's status.
int32_t ReleaseTable16Record(int32_t phiUseKey);

// Deletes the element (table 15) of the current process with its dependent records, refusing (1)
// while a condition uses it (message 311 unless quiet), while it is the start of another element
// (kind 16, message 735 unless quiet), or when the shape in the diagram slot (0 for none) is of
// kind 13 and the element is not. 0 (also when there is no such element) or the failed status,
// which is shown.
int32_t DeleteProcessElementRecord(int32_t elementId, int32_t quiet, int32_t diagramSlot);
// Deletes the expressions (400, 478), data mappings, staff assignments, table-83 records and
// events (tables 105, 106) of the element record and records its two data fields (379, 404) in
// the change list. 0 or the first failed status.
int32_t DeleteElementCompanionRecords(const uint8_t* element);
// Mode 1 deletes the element's task values (table 18) with their role assignments (21) and its
// financial transactions (23) with their entries (24); 0 or the first failed status. Mode 0
// deletes nothing and answers 1 when the element has a task-values record or a transaction.
int32_t DeleteTaskDependents(int32_t elementKey, int32_t mode);
