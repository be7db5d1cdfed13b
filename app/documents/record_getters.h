// Single values of single records for dialogs, drawing and the libraries: the key of the chosen
// entry of a combo or list box, fields of decisions, elements, tasks, resources and data fields,
// and fields of processes (from an open process's own copy, else from table 45). A missing record,
// a table that cannot be opened or a key of 0 give the missing result; nothing is shown.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Low 16 bits of the selected entry's item data; -1 for control id 0 or no selection.
int32_t GetComboSelKey(HWND dialog, int32_t controlId);
// The same for a list box (no control-id test).
int32_t GetListSelKey(HWND dialog, int32_t controlId);

int32_t GetDecisionFlag48(int32_t key);        // table 39 type byte (signed); -1 when missing
int32_t GetElementDefinitionKey(int32_t key);  // table 15 (current process) 32-bit at 8; 0
int32_t GetTaskNotesKey(int32_t key);          // table 10 notes key at 284; 0
int32_t GetResourceKind(int32_t key);          // table 3 kind byte at 40; 9 when missing
int32_t FindDataFieldKey7();                   // first data field of system kind 2; 0
int32_t FindMarkedTable90Record(int8_t value);  // table 90 field 2 = value, byte 140 set; 0

// The process name (236-byte buffer): empty for 0 or a missing process, "NONE" for -1.
void ReadProcessName(int32_t processId, char* buffer);
int32_t GetProcessKind(int32_t processId);     // kind byte 132; 0
int32_t GetProcessByte629(int32_t processId);  // flag_629, signed; 0
int32_t GetProcessByte628(int32_t processId);  // diagram_kind; 0
// The organisation unit's name (table 2) trimmed to 35 characters (`text` of at least 36 bytes);
// empty when the unit is missing.
void GetOrgUnitName(char* text, int32_t unitKey);
// The 32-bit value at byte 57 of the unit's record; 0 when the unit is missing.
int32_t GetOrgUnitField57(int32_t unitKey);
// The process name (open copy, else table 45) trimmed to 235 characters (`text` of at least 236
// bytes). 0, or 1 when the process is neither open nor listed (the text is left as it was).
int32_t GetProcessNameTrimmed(char* text, int32_t processId);
// Selector 0: first_structure (448); 1: second_structure (452); 2: global_container (652); others 0.
int32_t GetProcessField448Or452(int32_t processId, int32_t selector);
// Writes the procedure field (630) (the open copy, else the stored record, written back); 0.
int32_t SetProcessField630(int32_t processId, int32_t value);
