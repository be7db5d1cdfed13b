// What the host services and the decision dialogs use of the object property pages' record
// helpers: the paired procedure record of a process (table 80), the decisions (table 39) and their
// choices (table 47), and the decision links (table 41) that carry each branch's percentage.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Among the table-80 records whose process (index field 5) is the key, the id of the last one
// found whose id differs from `id`; 0 when none, for key 0, or when the table cannot be locked.
int32_t FindPairedRecordId(int32_t key, int32_t id);
// Adds the choices "Yes" (outcome 1, the Yes percentage) and "No" (outcome 0) of the decision
// under the next free keys; the status of the first failing write, else of the second.
int32_t AddYesNoChoices(int32_t decisionKey, float yesPercentage, float noPercentage);

// The working data that the decision and choice dialogs prepare and their element stores read:
// the decision record (56 bytes) and choice record (78 bytes) being prepared with their modes (0
// none, 1 add, 2 rename the earlier one), and the edited True and False expressions (a choice
// uses the first). Reset when a dialog opens.
struct DecisionWorkingData {
    uint8_t decision[56] = {};
    uint8_t choice[78] = {};
    int32_t decisionMode = 0;
    int32_t choiceMode = 0;
    HGLOBAL rows[2] = {0, 0};
    int32_t rowCounts[2] = {0, 0};
    bool edited[2] = {false, false};
    int32_t diagramIndex = -1;  // the shape being edited; -1 when none
};
DecisionWorkingData& DecisionWorking();
// Frees the row blocks and clears the working data.
void ResetDecisionWorking();

// The diagram index of the shape of a decision or choice element (kind 8 or 12): the edited shape
// for the element being edited, else the last shape of the key; -1 when none (also for keys the
// 16-bit object id of a shape cannot carry).
int32_t FindDecisionShape(int32_t elementKey, int32_t kind);
// Mode 1 adds the prepared decision record; mode 2 renames the decision of the element's decision
// key to the element's name and carries it into the open processes. Table 39 is then written back;
// a new binary decision gets its Yes and No choices (the element's True and False percentages, 50
// each when 0) and table 47 is written back. 0 or the first failed status.
int32_t StoreDecisionRecord(const uint8_t* element, int32_t mode);
// Each link of the element whose choice has the outcome takes the value; 0 or the failed status.
int32_t SetLinkPercentByOutcome(int32_t elementKey, float value, int32_t outcome);
// A decision element's True percentage into its links of outcome 1, the False one into outcome 0.
int32_t SetDecisionLinkPercents(const uint8_t* element);
// Every other choice element of the same choice under the same decision element takes the
// element's percentage (stored with StoreChoiceElement mode 2); 0 or the first failed status.
int32_t CopyChoicePercentToTwins(const uint8_t* element);
// Every choice element under the decision element takes its choice's percentage and is stored
// again; the first failure stops the run.
int32_t RefreshChoiceElementsOfDecision(int32_t decisionElementKey);
// The element's occurrence number text (byte 248, three bytes) into `buffer`; 1, or 0 when the
// element is not found.
int32_t ReadElementNumberText(int32_t elementKey, char* buffer);
// The tasks and processes upstream of the shape as a new zero-filled movable block of 8-byte pairs
// {element key, its field at byte 404}, which the caller frees; 0 and a count of 0 when none.
HGLOBAL ListUpstreamTasks(int32_t diagramIndex, int32_t* count);
// The same for the shape of an object.
HGLOBAL GetUpstreamTasksById(int32_t objectId, int32_t kind, int32_t* count);
// The decision element reached by following Follow links from the element until one follows
// nothing; 0 when an element on the way cannot be read (or the links run in a circle).
int32_t ResolveFollowedDecision(int32_t elementKey);
