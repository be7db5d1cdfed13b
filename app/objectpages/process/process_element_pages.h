// The property dialog of a sub-process element: its launcher, the general page ("PROCESS": which
// process the element stands for, its number, lock, workflow name, repetition and staff) and the
// execution page ("PROCESSEXP": start and end execution, wait for inputs, the end expression).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Loads the element of `*elementKey` (a new one for 0) with the record of its process, runs the
// process element page set and hands the element key (new when the dialog stored a new element)
// back through the pointer. 0.
int32_t OpenProcessElementDialog(HWND owner, int32_t* elementKey);
void RegisterProcessElementPages(HINSTANCE instance);
INT_PTR ProcessDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ProcessExpDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Enables the priority controls (733, 1004, 1060) by the "From Predefined Members" (1036) and
// "From Input Container" (1004) buttons.
void UpdatePriorityControls(HWND page);
// The working element's staff-assignment priority in the controls: the data fields in 1060, then
// "From Predefined Members" (source 2), "From Input Container" with its field (source 1) or the
// number in 733; the controls enabled by the choice.
void ShowPriorityChoice(HWND page);

// The integration controls of a task or process element page, on the working element: the
// members (642 employees / 6421 data fields, combo 96), the server (643 "Server" / 6431 "Input
// container", combo 611; in editing mode 6 the servers of the system chosen in 612), the agent
// (5566) and "Synchronous" / "Asynchronous" (6444 / 6445).
void ShowIntegrationControls(HWND page);
// Refills 611 and 96 by the radio buttons, each keeping its key when it is listed again.
void ReloadIntegrationCombos(HWND page);
// Reads them back (bytes 443, 444, 448, 449, 624, 625): 0; 20 a required choice is missing (for
// flavour 1 an application), 823 / 824 integration-server settings incomplete, 25885 a box said why.
int32_t ReadIntegrationControls(HWND page);

// The working process record by its id: from the open process, else from table 45; zeroed with
// kind 3 for id 0.
void LoadElementProcessRecord();
// Reads and checks the general page into the working element: 0 or the catalogue number (400 a
// question was cancelled or already answered with a message, 720 and 25885 already reported).
int32_t ValidateProcessElementPage(HWND page);
// Writes the element, its workflow settings, its process's lock and notes and carries its values
// into the process (or saves and closes the process the dialog created): 0 or the status.
int32_t StoreProcessElementPage(HWND page);

// What names a new process "Untitled n" (the repository's), installed by the repository; it
// returns 0 when it stored a name into the 421-byte header that no process uses.
using UntitledProcessNamer = int32_t (*)(uint8_t* header, int32_t number);
void SetUntitledProcessNamer(UntitledProcessNamer namer);
bool IsUntitledProcessNamerInstalled();

// The repository's filler of a process combo by kind, leaving out the processes of other groups
// (process record byte 634); installed by the repository. In editing mode 4 with "All" unchecked
// the general page lists only the processes of the group shown, through it.
using ProcessComboByKindFiller = void (*)(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                                          int32_t extras, int32_t group);
void SetProcessComboByKindFiller(ProcessComboByKindFiller filler);
bool IsProcessComboByKindFillerInstalled();
