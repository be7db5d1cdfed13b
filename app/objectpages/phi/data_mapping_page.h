// The data mapping page: which fields of a source structure flow into which fields of a target
// structure, row by row, with an optional initial value. One procedure serves the task page
// ("MAPTSKNorvik"), the process element page ("MAPPRCNorvik") and the phi page ("MAPPHNorvik"),
// whose kind travels in the high 16 bits of the creation parameter (1, 4, 6).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Makes the page's grid (200 rows, columns "X", "Source", "Target", "Initial Value") with every row
// empty; 0, or 1 when memory runs out.
int32_t PrepareDataMappingGrid(HWND host);
INT_PTR DataMappingPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Registers the three templates.
void RegisterDataMappingTemplates(HINSTANCE instance);
// Fills combos 737 and 738 with a blank entry and the container structures (data fields of type 4
// and kind 0 or 2, item data the key), then selects the given keys by name when they are above 0.
void LoadStructureCombos(HWND dialog, int32_t inputKey, int32_t outputKey);
