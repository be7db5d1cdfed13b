// What the object property pages keep around a process element that other parts rely on when an
// element goes: the tables its pages read, its staff assignments, data mappings, field mappings,
// phi fields, and the deletion of decision and choice elements. The decision links themselves are
// app/diagram/model/decision_links.h.
#pragma once

#include "app/objectpages/host/table_sets.h"
#include "platform/win32/types.h"

#include <cstdint>

// True when another element names the element as its start element (table 15, byte 501); false
// for key 0 and when the elements cannot be read.
bool IsElementReferenced(int32_t elementKey);
// Deletes every staff assignment (table 66) of the element; 0 or the first failed status.
int32_t DeleteStaffAssignments(int32_t elementKey);
// Deletes data mappings (table 70) with their path records (71) and the value texts those name
// (108). Mode 0: every mapping from or to the object; mode 4: those from the object to the
// partner. The first failure stops it and is returned; else 0.
int32_t DeleteDataMappings(int32_t objectId, int32_t mode, int32_t partnerId);
// Deletes the field mappings (table 63) of the element whose keys are not in the list (all of them
// for an empty list), each recorded as a data-field use in the process's change list. 0 or the
// failed status.
int32_t DeleteRemovedFieldMappings(int32_t elementKey, const int32_t* keep, int32_t count);
// Makes the element's stored field mappings (28-byte images) equal the first `count` entries of the
// list: the others go, those with a stored key are overwritten (a changed data field enters the
// change list), the rest are added under new keys, which the list takes; each entry gets the owner
// (the caller sets the application at 16). 0 or the failed status.
int32_t StoreFieldMappings(int32_t elementKey, uint8_t* list, int32_t count);
// The same for the field records (table 62) of a phi use, with their condition texts (table 77).
int32_t DeleteRemovedPhiFields(int32_t phiUseKey, const int32_t* keep, int32_t count);
// A decision element (667-byte record) that no longer follows another: its Follow flag and followed
// element are cleared, its True and False percentages taken from its decision's choices with
// outcome 1 and 0, and it is stored again (StoreDecisionElement mode 0). 0 or the failed status.
int32_t RefreshDecisionElement(const uint8_t* element, HWND owner);
// True when an element of the current process other than this one carries the Exit Condition flag;
// false also when the elements cannot be read.
bool HasOtherExitCondition(int32_t elementKey);

namespace element_store_mode {
constexpr int32_t Delete = 3;
}  // namespace element_store_mode
// Stores a decision element (667-byte record, its key written back when new): mode 3 deletes it
// with its expressions and links (its followers released after question 142, declined: 1); else it
// is added or updated, the decision record prepared by the dialog first added (mode 1) or renamed
// (mode 2), the links rebuilt by its style and the connectors of its shape told. 400 when question
// 142 was declined on an update, 1 when the stored element cannot be read; else 0 or a status.
int32_t StoreDecisionElement(HWND owner, uint8_t* element, int32_t mode);
// Stores a choice element: 3 deletes; 0 adds or updates and gives the percentage to its twins under
// the same decision element; 2 updates without that.
int32_t StoreChoiceElement(uint8_t* element, int32_t mode);
