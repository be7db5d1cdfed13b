// The task page set of the object dialog host: the general page (which task definition the element
// stands for, its general fields, activity name and identifier, stored with the element) and the
// execution page (start, wait-for and end execution, the end condition and the expiration).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The templates "TASK" and "AUTOMATE" (RegisterTaskPages both).
void RegisterTaskPages(HINSTANCE instance);
void RegisterTaskGeneralTemplate(HINSTANCE instance);
// "TASKNorvik3_1", "TASKNorvik3_1_Jy" and "TASKNorvik3_1_Krovi", served by TaskDlgProc.
void RegisterTaskFlavouredTemplates(HINSTANCE instance);
INT_PTR TaskDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AutomateDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterTaskExecutionTemplate(HINSTANCE instance);

// Reads and checks the general page into the working element: 0, 2000 (accepted, the application
// unchanged since the last save) or the catalogue number with the focus on its control (400 the
// rename question was cancelled, 25885 a box already said why).
int32_t ValidateTaskGeneralPage(HWND page);
// Writes what the last validation prepared: new units, functions and roles, the end condition the
// execution page left pending, the element, its workflow settings and its task definition. 0 or the
// first failing status.
int32_t SaveTaskGeneralPage(HWND page);
// 1 when the name may name a task of the workflow export; else 0 after an error box saying why.
int32_t CheckDrennTaskName(HWND owner, const char* name);

// The role that the last validation prepared from a typed name and the save has not added yet: its
// key and trimmed name. False when there is none.
bool CreatedTaskRole(int32_t* key, std::string* name);
// The role that the last validation prepared keeps its key while no record takes it; when a record
// added since (from a sheet, say) took it, the role moves to a fresh key, and the working element,
// the definition and the requirement rows that named it follow.
void KeepCreatedTaskRoleKeyFree();

// Selects the application in combo 737 and, for a non-zero key, shows the collaboration and verb
// the integration server knows for it in 1031 and 1029.
void ShowCollaborationAndVerb(HWND page, int32_t application);
// The application's input and output containers (table 60) replace the working element's (bytes 379
// and 404); 1188 when it lacks either (the element keeps its own). 0 for application 0.
int32_t ApplyApplicationContainers(int32_t application);
// The key of an existing record that the combo's typed text names while nothing is selected (type
// 1: a task definition of the working element's kind; 8: a decision of the style `value`; 12: a
// choice of the decision `value`), else -1. Adds nothing; other types answer -1.
int32_t FindTypedComboEntry(HWND window, int32_t type, int32_t combo, int32_t value);
// The element's field mappings (table 63 by owner) as 28-byte images in the task set's first
// working block, grown above nine entries; the count loaded (0 when none or the block is missing).
// The general page loads them when the set opens; the block is 0 outside a task set.
int32_t LoadTaskFieldMappings(HGLOBAL list);
HGLOBAL TaskFieldMappingList();
int32_t TaskFieldMappingCount();
// Gives every kind-2 element owned by the task element (table 15, field 0) the organisation unit;
// 0 or the first failing status.
int32_t PropagateUnitToSubTasks(int32_t taskElementKey, int32_t unit);
// Carries a changed repository object (item code 2 a task definition, and its key) into the open
// processes and their views; installed once at start-up by the layer that owns the open processes.
using DefinitionChangeHook = void (*)(int32_t itemCode, int32_t key);
void SetDefinitionChangeHook(DefinitionChangeHook hook);
bool IsDefinitionChangeHookInstalled();
// Runs the installed hook (nothing until it is installed): item code 8 a decision, 9 a choice.
void NotifyDefinitionChanged(int32_t itemCode, int32_t key);

// The execution page's choices into the working element (bytes 416, 417, 567); 0.
int32_t ReadExecutionSettings(HWND page);
// The expiration (bytes 635-644) from the page: 0, 20 no data field, 6 a zero duration, or the
// duration reader's code.
int32_t ReadExpiration(HWND page);

// The end condition that the execution page's editor handed back and that no save stored yet.
struct PendingEndCondition {
    HGLOBAL rows = 0;
    int32_t count = 0;
    bool pending = false;
};
PendingEndCondition& TaskPendingCondition();
void DropPendingCondition();
