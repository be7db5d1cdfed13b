// What the object property pages offer the repository around saving a process (recomputing its
// cost records before it is written, saving and unloading a process in one step) and around a
// sub-process element: the process made for it and the values the two share.
#pragma once

#include <cstdint>

// Recomputes the cost records (table 86) of a process and its sub-processes before it is saved.
// The save relies on nothing it does.
void ComputeProcessTotals(int32_t processId);
// Saves the process without dialogs and on success closes it; in every case makes the process that
// was current before current again. The save's status.
int32_t SaveAndCloseProcess(int32_t processId);

// The values a sub-process element (667-byte record) and its process record (734 bytes) share: the
// name, the two container structures and, unless the current process is of kind 4, the staff
// choices.
void CopyElementToProcessRecord(uint8_t* processRecord, const uint8_t* element);
// The other way, all of them; an element of another kind than 4 takes the group unit at 555 and 251.
void CopyProcessRecordToElement(const uint8_t* processRecord, uint8_t* element);
// The sub-process's values (from its open copy or its table-45 record) into the element, unless the
// process holding the element is an open process of kind 4; nothing when the sub-process is gone.
void CopySubProcessHeaderToElement(uint8_t* element, int32_t containerId);
// A new, unsaved process for the element (kind 4 in editing mode 3, else 3) with the element's
// values; its id, 0 when no slot could be taken. The current process stays current.
int32_t CreateSubProcessForElement(const uint8_t* element);
// Carries the element's values into the process it stands for (byte 273): into its open copy and
// header, or into its table-45 record and its file's header. With `notify` the change then reaches
// the open processes (kind 11). 0, or 1 when the process is neither open nor stored.
int32_t StoreProcessHeader(const uint8_t* element, int32_t notify);
// What carries a process change into the open processes; installed by the repository.
using OpenProcessChangeFn = int32_t (*)(int32_t kind, int32_t key);
void SetOpenProcessChangePropagator(OpenProcessChangeFn propagate);
