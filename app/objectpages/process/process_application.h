// The application part of the process dialog's "Fields" tabs (the process variables page and the
// input and output structures page): the application combo (239) with its "A&pplication" button
// (8252), enabled for an "Activity" export type, and the application's input and output
// structures put into the structure combos (737, 738).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Fills 239 with an empty entry and the applications (resources of kind 3; kind 9 in editing mode
// 2), each carrying its key; nothing when the page has no 239.
void FillProcessApplicationCombo(HWND page);
// Selects the entry of the key in 239 (the empty entry when none has it).
void SelectProcessApplication(HWND page, int32_t key);
// The key selected in 239; 0 when nothing is selected or 239 is hidden.
int32_t SelectedProcessApplication(HWND page);
// 239 enabled only while "Activity" (1033) is set, 8252 shown only while 239 is enabled, "SM
// Process" and "Krovi Process" (1034, 1035) enabled only in editing mode 6.
void UpdateProcessApplicationEnabling(HWND page);
// The selected application's input and output structures selected in 737 and 738 and handed back:
// 0 (also when no application is selected; the keys are then left as they are), or 1188 when the
// application lacks either structure (nothing changed).
int32_t ApplyProcessApplicationStructures(HWND page, int32_t* input = nullptr, int32_t* output = nullptr);
// The application key (byte 580) of the process record as the page's validation takes it while 239
// is visible: 0, or for the export type "Activity" (byte 628 = 2) the selected application (the
// stored one kept when nothing is selected).
void ReadProcessApplicationChoice(HWND page, uint8_t* processRecord);
// Runs the applications sheet over the page's host (or says it is not available), then fills 239
// again keeping the selection.
void OpenProcessApplicationSheet(HWND page);
