// What the object property pages offer the repository around saving a process (recomputing its
// cost records before it is written, saving and unloading a process in one step) and around a
// sub-process element: the process made for it and the values the two share.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Rebuilds the role-usage records (table 86) of a process from its role assignments, adding those
// of its sub-processes, each of which is rebuilt the same way; cost items stay as they are. The
// current process is current again afterwards.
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
// 0 for id 0; 1 when the process is open or table 45 holds its record; else 0.
int32_t ProcessExists(int32_t processId);
// Sets the name (235 bytes, blank-padded) in the header of a process that is not open and saves its
// file again; nothing when the file cannot be opened. The current process stays current.
void RenameClosedProcess(int32_t processId, const uint8_t* name);
// After a process's name or values changed: its entry in the window list is renamed, its window
// retitled and its diagram view marked changed; with `propagate` the change (kind 11) reaches every
// open process.
void RefreshProcessPresentation(int32_t processId, int32_t propagate);

// What carries a process change into the open processes; installed by the repository.
using OpenProcessChangeFn = int32_t (*)(int32_t kind, int32_t key);
void SetOpenProcessChangePropagator(OpenProcessChangeFn propagate);
bool IsOpenProcessChangePropagatorInstalled();
// Carries a changed repository object (kind, key) into the open processes through that routine;
// 0 without one.
int32_t PropagateOpenProcessChange(int32_t kind, int32_t key);
// What renames an open process's window-list entry and retitles its window; installed by the
// repository (the windows are its). Without it only the view is marked changed.
using ProcessWindowRetitleFn = void (*)(int32_t processId);
// The previous one comes back.
ProcessWindowRetitleFn SetProcessWindowRetitler(ProcessWindowRetitleFn retitle);

// Repository access works on the current process's tables: a routine that makes another process
// current holds one of these, and the process current when it was made is current again at the end.
class CurrentProcessGuard {
public:
    CurrentProcessGuard();
    ~CurrentProcessGuard();
    CurrentProcessGuard(const CurrentProcessGuard&) = delete;
    CurrentProcessGuard& operator=(const CurrentProcessGuard&) = delete;
    int32_t previous() const { return previous_; }

private:
    int32_t previous_;
};
