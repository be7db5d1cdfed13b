// The workflow settings record (table 94, 70 bytes) of a process or process element: its option
// bytes, where 10 marks an option as inherited, and the record the object dialogs work on.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kWorkflowSettingsBytes = 70;
// The option area of a settings record begins at this byte; the routines below take its address.
constexpr int32_t kWorkflowOptionArea = 9;
constexpr uint8_t kInheritedOption = 10;

// Flag set: bytes 0 to 4 and 10 of the area become 10 (inherited); flag 0: byte 27 becomes 0 and
// bytes 9 and 15 become 12. Returns the area.
uint8_t* ResetProcessOptionFlags(uint8_t* area, int32_t flag);
// When the flag's low byte is set, the area's first byte becomes 10.
void SetInheritedMarker(uint8_t* area, int32_t flag);
// Flag set: bytes 16 to 22 of the area become 10; flag 0: bytes 16 to 19 and 21 become 1, bytes 20
// and 22 become 0. Returns the area.
uint8_t* ResetTaskOptionFlags(uint8_t* area, int32_t flag);

// Reads the settings record of the key into `record`; when the key is 0 or has no record, makes a
// new one in its place: zero-filled, the next key of table 94, the owner type (byte 8) given and
// every option inherited. 0, or 1 when no new key can be had.
int32_t ReadOrNewWorkflowSettings(int32_t key, uint8_t ownerType, uint8_t* record);

// ---- The workflow settings pages of a process ("TABPATPROCTIME", "TABPATACT") ----
// Both edit the host's working settings record (ObjectDialogWorkingData().settings); the process
// information page writes it to table 94.

// One entry of an option group: a control and whether it may take the group's default choice.
struct OptionGroupEntry {
    int32_t id = 0;
    int32_t mayDefault = 0;
};
// Enables the entries exactly when the group's Inherited box is unchecked; with a default index of
// 0 or more, a group that is not inherited and has no may-default entry checked gets that entry
// checked (when it may default). The entries' ids are cleared afterwards, the flags stay.
void EnableOptionGroup(HWND window, int32_t inheritedId, int32_t count, int32_t defaultIndex, OptionGroupEntry* entries);

// The seven activity options (record bytes 25 to 31) with their Inherited boxes: shown from, and
// read into, a whole settings record. Reading keeps byte 32; 0.
void ShowActivitySettings(HWND window, const uint8_t* record);
int32_t ReadActivitySettings(HWND window, uint8_t* record);
void EnableActivitySettingsGroups(HWND window);
// Shows or hides the Events button (4055).
void ShowEventsButton(HWND window, int showCommand);

// The process-wide options of "TABPATPROCTIME".
void FillDurationUnitLists(HWND window);
void ShowProcessSettings(HWND window, const uint8_t* record);
void EnableProcessSettingsGroups(HWND window, int32_t defaultIndex);
// Reads the page into the record group by group: 0, or 7 (amount missing, zero, negative, not a
// number or above 1,000,000), 8 (no unit) or 9 (fraction of seconds) at the first failing time
// setting, with the focus on the control at fault; the groups before it stay read.
int32_t ValidateProcessSettings(HWND window, uint8_t* record);

// The two event filter blocks (293 bytes each; DB audit first, Drenn second) of the activity page,
// 0 while none are allocated.
HGLOBAL EventFilterBlock(int32_t index);
// Allocates the blocks that are missing (zeroed; a failure leaves that block out); frees them with
// their texts; runs the event filter dialog over them with the page as owner ("not available" when
// the frame installed none).
void AllocEventFilters();
void FreeEventFilters();
void RunEventFilterDialog(HWND page);
// Loads the blocks from the record's filter keys (42 and 38); a block holding text is kept.
void LoadEventFilters(const uint8_t* record);
// Writes the blocks' texts to table 77 and their keys (-1 for inherited) into the record: 0, or the
// status of the first failing write.
int32_t StoreEventFilters(uint8_t* record);

// Hands the Settings page of the task and process element dialogs ("ACTSET", "PROCACTSET") the
// working element and settings records, the activity option routines above, the priority controls
// and the event filter blocks.
void InstallActivitySettingsPageServices();

INT_PTR ProcessSettingsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ActivitySettingsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterWorkflowSettingsTemplates(HINSTANCE instance);
