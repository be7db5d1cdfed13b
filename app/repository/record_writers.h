// The writers of the current process's own copies of repository objects: the element record of a
// new diagram element, the refresh of element and phi-use records from the objects they show, the
// carrying of one changed object into the records that copy it, and the role assignments of task
// elements. Objects are named by kind and key (RepoObjectKind).
#pragma once

#include "app/objectpages/host/element_keys.h"  // ElementKindToItemCode, GetElementObjectKey
#include "platform/win32/types.h"

#include <cstdint>

namespace repo_object_kind {
constexpr int32_t Phi = 1;
constexpr int32_t Task = 2;
constexpr int32_t Role = 4;
constexpr int32_t Decision = 8;
constexpr int32_t Choice = 9;
constexpr int32_t Unit = 10;
constexpr int32_t Process = 11;
constexpr int32_t TaskWithValues = 13;
constexpr int32_t DataField = 21;
constexpr int32_t ActivityGroup = 27;
}  // namespace repo_object_kind

// 70: the record to change does not exist.
constexpr int32_t kWriterMissingRecord = 70;
// 171: a task's working duration does not fit in its elapsed duration.
constexpr int32_t kDurationsDoNotFit = 171;


// Creates the record of a new diagram element of the kind for the object (a phi use for kind 6)
// with its task values and role assignment for a task; the new record's key, 0 on failure and for
// kinds that have no writer.
int32_t AddElementForRepoObject(int32_t elementKind, int32_t objectKey);

// Carries a changed object into the current process's records that copy it, written at once. 0,
// or the status of the last write; 1 when a table cannot be read. Kind 30 relinks the Process
// elements whose process is gone: to the stored process of their name, else to a new process made
// and saved for them when the organisation is writable (0 when neither).
int32_t PropagateRepoObjectChange(int32_t kind, int32_t key);
// The same, then repaints the shapes of the current diagram that show the object: the phi shapes
// of a phi's uses, the elements of a unit, process, role, task, decision or choice.
void ApplyRepoObjectChange(int32_t kind, int32_t key);
// Tells the object window of a process (its property dialog) that an object it may show changed:
// a decision (1825 with the key and the name), a choice (1826 with its name, then 1829 with the
// address of its percentage, -1.0 when missing), a task (1827) or a process (1828), each only when
// the process uses that object. wParam is the key, lParam the name's address.
void NotifyProcessDialogOfChange(HWND window, int32_t kind, int32_t key);
// Refreshes in place (the next save stores them) the element records (kinds 0, 2, 8 and 9) and the
// phi-use records (kinds 0 and 1) of the current process from the objects they show.
void RefreshElementsFromRepository(int32_t kind);

// Gives a task element (its 667-byte record image) a new main role in its role assignments; the
// caller stores the role into the element itself. 0, 1 when a table cannot be read, or the status
// of a failed write.
int32_t SetElementRole(const uint8_t* element, int32_t newRole);
// Every role assignment of the element gets the working duration; 0 or the first failed status.
int32_t UpdateElementRoleAssignments(int32_t elementKey, float value, uint8_t unit);

// The value updaters of find and replace and the design-flow rules. A value set is a record image
// whose key names the record to change; a field holding -1 (-1.0 for the lag) keeps its value.
// Each returns 0, 70 when the record does not exist, 1 when its table cannot be read, or the
// status of the write.
// An element (667 bytes): the elapsed (263, 267) and working (360, 364) durations, the unit 251,
// the role 255, 259, 492, the application 412 and the calendar 268, with what each change carries
// along (decision links of a choice, role assignments, the sub-process of a Process element, the
// name of an external entity). 171 changes nothing.
int32_t UpdateElementRecordValues(const uint8_t* valueSet);
// The first task-values record of the element takes the values at 16, 20, 24, 28 and 32.
int32_t UpdateTable18Record(int32_t elementKey, const int32_t values[5]);
// A connector link (137 bytes): the lag (35 and its unit 39), 43 and 56.
int32_t UpdateConnectorLinkRecord(const uint8_t* valueSet);
// A phi use (126 bytes): the value at 70.
int32_t UpdatePhiUseRecord(const uint8_t* valueSet);
// 168 when a process record (table 45) holds the key on index field 40, else 0.
int32_t IsProcessReferenced(int32_t processKey);
