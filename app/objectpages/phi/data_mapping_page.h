// The data mapping page: which fields of a source structure flow into which fields of a target
// structure, row by row, with an optional initial value. One procedure serves the task page
// ("MAPTSKNorvik"), the process element page ("MAPPRCNorvik") and the phi page ("MAPPHNorvik"),
// whose kind travels in the high 16 bits of the creation parameter (1, 4, 6).
#pragma once

#include "app/objectpages/phi/data_mapping_rows.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

// Makes the page's grid (200 rows, columns "X", "Source", "Target", "Initial Value") with every row
// empty; 0, or 1 when memory runs out.
int32_t PrepareDataMappingGrid(HWND host);
INT_PTR DataMappingPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Registers the three templates.
void RegisterDataMappingTemplates(HINSTANCE instance);
// Fills combos 737 and 738 with a blank entry and the container structures (data fields of type 4
// and kind 0 or 2, item data the key), then selects the given keys by name when they are above 0.
void LoadStructureCombos(HWND dialog, int32_t inputKey, int32_t outputKey);
// The path the field tree hands back (a block of two handles: the (data field key, index) pairs and
// the 245-byte names), `count` elements at most; an index of 0 or more is added to a name that has
// none. The block and both handles are freed.
std::vector<MappingPathElement> TakeFieldTreePath(int32_t count, HGLOBAL block);
