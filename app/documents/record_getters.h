// Single values of single records for dialogs, drawing and the libraries: the key of the chosen
// entry of a combo or list box, fields of decisions, choices, elements, tasks, resources,
// procedures and data fields, and fields of processes (from an open process's own copy, else from
// table 45). A missing record, a table that cannot be opened or a key of 0 give the missing result
// written beside each getter; nothing is shown, and every table opened for a read is released.
// Text outputs need room for the field and its terminator: 36 bytes for names, 236 for element,
// task and process names.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// ---- Selection routines ----

// Low 16 bits of the selected entry's item data; -1 for control id 0 or no selection.
int32_t GetComboSelKey(HWND dialog, int32_t controlId);
// The high 16 bits of the selected entry's item data (unsigned); -1 as GetComboSelKey.
int32_t GetComboSelHighKey(HWND dialog, int32_t controlId);
// The whole item data; -1 for control id 0, no selection or item data -1.
int32_t GetComboSelData(HWND dialog, int32_t controlId);
// The same as GetComboSelKey for a list box (no control-id test).
int32_t GetListSelKey(HWND dialog, int32_t controlId);
// The whole item data of the selected list entry; -1 when nothing is selected.
int32_t GetListSelData(HWND dialog, int32_t controlId);
// 1 when the combo's edit text and its selected entry's text are equal once both are trimmed of
// blanks; 0 when they differ, the edit text is empty or nothing is selected.
int32_t IsComboTextChanged(HWND dialog, int32_t controlId);
// With no entry selected: the key of the existing record named by the combo's typed text (kind 1 a
// task of task kind 0, 8 a decision of type `value`, 12 a choice of decision `value`); -1 for a
// new name, an empty or too long one, another kind or a selection. Nothing is added.
int32_t AddTypedComboEntry(HWND dialog, int32_t kind, int32_t controlId, int32_t value);

// ---- Decisions and choices (tables 39 and 47) ----

void GetDecisionName(int32_t key, char* name);             // empty when missing
int32_t GetDecisionClass(int32_t key);                     // class byte 48 (signed); -1
int32_t GetDecisionType(int32_t key);                      // type byte 49; 0
void GetChoiceName(int32_t key, char* name);               // empty when missing
// The name, and the percentage to `percent` (-1.0 when missing, untouched for key 0).
void GetChoiceNameAndPercent(int32_t key, char* name, float* percent);
int32_t GetChoiceDecisionKey(int32_t key);                 // decision key 40; 0
int32_t GetChoiceOutcome(int32_t key);                     // outcome byte 49; 0
void GetChoicePercent(int32_t key, float* percent);        // percentage 45; -1.0
int32_t GetChoiceNotesKey(int32_t key);                    // notes key 55; 0

// ---- Elements, phi uses and connector links of the current process (tables 15, 16, 17) ----

int32_t GetElementKind(int32_t key);                       // kind byte 350 (signed); 0
int32_t GetElementDefinitionKey(int32_t key);              // definition key 8; 0
// Type byte 48 of the decision the element stands for; 10 when either record is missing.
int32_t GetElementDecisionFlag(int32_t key);
// The name (236 bytes) into `name`; the definition key. 0 and `name` untouched when missing.
int32_t GetElementNameAndDefinitionKey(int32_t key, char* name);
void GetElementSecondText(int32_t key, char* text);        // number text 248 (4 bytes); empty
int32_t GetElementProcessKey(int32_t key);                 // process key 273; 0
// Text 565 (11 bytes) of the process the element refers to; empty when there is none.
void GetElementProcessText(int32_t key, char* text);
// The elapsed duration (for decisions and choices a percentage); 0.0 when missing.
void GetElementElapsedDuration(int32_t key, float* value);
// The elapsed duration 263 to `first` (0.0 when missing) and the working duration 360 to `second`
// (untouched when missing): a two-way decision's two percentages.
void GetElementDurations(int32_t key, float* first, float* second);
// The elapsed duration as a typed value: the float at 263, the unit byte at 267 and the calendar
// at 268, packed into 9 bytes (float at 0, byte at 4, calendar at 5); `group` untouched when
// missing. Returns 0.
int32_t GetElementElapsedDurationValue(int32_t key, uint8_t* group);
int32_t GetElementFollowFlag(int32_t key);                 // follow byte 353; 0
int32_t GetElementDecisionType(int32_t key);               // decision type byte 510 (signed); 0
int32_t GetElementAttachment(int32_t key);                 // attachment 631; 0
// Selector 0: the input field 379; any other: the output field 404; 0 when missing.
int32_t GetElementInputOrOutputField(int32_t key, int32_t selector);
int32_t GetElementApplication(int32_t key);                // application 412; 0
int32_t GetElementExpression(int32_t key);                 // expression 400; 0
int32_t GetPhiUsePhiKey(int32_t key);                      // phi key 4; 0
int32_t GetConnectorLinkField(int32_t key);                // 32-bit 64; 0

// ---- Tasks, resources, procedures, phis, data fields, table 94 ----

// The name (236 bytes, empty when missing); 0 when found, else the repository status.
int32_t GetTaskName(int32_t key, char* name);
int32_t GetTaskAttachment(int32_t key);                    // attachment 280; 0
int32_t GetTaskNotesKey(int32_t key);                      // notes key 284; 0
// The name into `name` and the attachment 72 to `attachment`; returns the kind byte 40 (signed).
// Missing: 9, `name` empty, `attachment` untouched.
int32_t GetResourceNameAndKind(int32_t key, char* name, int32_t* attachment);
int32_t GetResourceKind(int32_t key);                      // kind byte 40; 9
int32_t GetProcedureNotesKey(int32_t key);                 // notes key 60; 0
int32_t GetProcedureType(int32_t key);                     // procedure type 56; 0
int32_t GetProcedureKind(int32_t key);                     // kind byte 40 (signed); 0
int32_t GetPhiNotesKey(int32_t key);                       // notes key 102; 0
int32_t ReadDataFieldType(int32_t key);                    // data type byte 40; 0
int32_t GetDataFieldSystemKind(int32_t key);               // system kind byte 121 (signed); 0
// The 70-byte record into `record`; 1 when found, 0 (record untouched) when not.
int32_t ReadTable94Record(int32_t key, uint8_t* record);

// ---- Processes ----

// The process name (236 bytes): empty for 0 or a missing process, "NONE" for -1.
void ReadProcessName(int32_t processId, char* buffer);
int32_t GetProcessKind(int32_t processId);     // kind byte 132; 0
int32_t GetProcessProcedure(int32_t processId);       // procedure 630; 0
int32_t GetProcessResource(int32_t processId);        // resource 460; 0
int32_t GetProcessAttachment(int32_t processId);      // attachment 576; 0
int32_t GetProcessListUnit(int32_t processId);        // list unit 634, the group value; 0
int32_t GetProcessMultiProcedure(int32_t processId);  // multi-procedure byte 629 (signed); 0
int32_t GetProcessDiagramKind(int32_t processId);     // diagram kind byte 628; 0
// Writes each 5-byte record {process id int32, value 8 bits} of the block into byte 564 (the lock
// state) of its process: the open copy, else the table-45 record, and writes table 45 back. 0. The
// caller frees the block.
int32_t SetProcessesByte564(HGLOBAL block, int32_t count);
// The organisation unit's name (table 2) trimmed to 35 characters (`text` of at least 36 bytes);
// empty when the unit is missing.
void GetOrgUnitName(char* text, int32_t unitKey);
// The unit's colour (byte 57); 0 when the unit is missing.
int32_t GetOrgUnitColour(int32_t unitKey);
// The process name (open copy, else table 45) trimmed to 235 characters (`text` of at least 236
// bytes). 0, or 1 when the process is neither open nor listed (the text is left as it was).
int32_t GetProcessNameTrimmed(char* text, int32_t processId);
// The process's data structures: selector 0 the first (448), 1 the second (452), 2 the global
// container (652); others 0.
int32_t GetProcessStructure(int32_t processId, int32_t selector);
int32_t GetProcessNotesKey(int32_t processId);  // notes key 542; 0
// Writes the procedure 630 (the open copy, else the stored record, written back); 0.
int32_t SetProcessProcedure(int32_t processId, int32_t value);

// ---- Scans of the records of one key ----

// 1 and the name (36 bytes) when the table-6 record of the key has the kind; else 0.
int32_t GetTable6NameByCode(int32_t kind, int32_t key, char* name);
// `percent` = 0.0, then the percentage of the decision's first choice of the outcome.
void FindChoiceByOutcome(int32_t decisionKey, int32_t outcome, float* percent);
// Of the first two choices of the decision: outcome 1 gives `trueKey`, outcome 0 `falseKey`;
// outputs not matched stay untouched.
void GetBinaryChoices(int32_t decisionKey, int32_t* trueKey, int32_t* falseKey);
// The notes key (55) of the decision's first choice of the outcome; 0 when none.
int32_t GetChoiceKeyByOutcome(int32_t decisionKey, int32_t outcome);
// The last attachment of the resource whose kind byte (260) equals the resource's value 76; 0.
int32_t FindTable44ByResource(int32_t resourceKey);
// Byte 84 of the resource (0 when missing, outputs untouched); when set, the data fields of type 4
// of its table-60 records of role 1 and 2 (skip byte 18 clear) go to `first` and `second`.
int32_t GetResourceTable60Entries(int32_t resourceKey, int32_t* first, int32_t* second);
// The key of the first element whose field 38, else field 39, equals the value; 0.
int32_t FindElementInTwoIndexes(int32_t value);
int32_t FindDefaultStructureKey();  // first data field of system kind 2; 0
// 1 when a structure key cannot serve as an input or output structure: 0, a data field that is not
// a structure (type byte 40 not 4, also a missing one), or one whose byte 121 is 1; else 0.
int32_t IsUnusableStructureRef(int32_t structureKey);
// 1 when a member of the structure has the data field as its member field; 0.
int32_t FindStructureMember(int32_t structureKey, int32_t dataFieldKey);
// The data field's value 113, or its member record's value 57 in the structure; -1 when neither.
int32_t GetDataFieldOrStructLink(int32_t structureKey, int32_t dataFieldKey);
int32_t FindMarkedTable90Record(int8_t value);  // table 90 field 2 = value, byte 140 set; 0
// 1 when a table-73 record of the resource has the value at 8; 0.
int32_t HasTable73Link(int32_t value, int32_t resourceKey);

// ---- Other checks ----

// 1 when the current process's header can be read and its kind byte 240 is 4.
int32_t IsCurrentProcessKind4();
// In the e-commerce editing mode, whether an element's shape carries the group marker; else 0.
int32_t CompareElementProcessGroup(int32_t elementKey);
// 1 when the repository object behind a diagram object (kinds 1, 3, 5 tasks, 12 choices, 4
// processes, 6 phi uses) has a notes text with content; 0 otherwise.
int32_t HasElementObjectNotes(int32_t objectKey, int32_t objectKind);
