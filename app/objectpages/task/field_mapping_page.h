// The task's field mapping page ("MAPFIELD"): each parameter of the task's operation is mapped to a
// data field carried by the phis connected to the task; the mappings (table 63) are stored on save.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kFieldMappingBytes = 28;

// Loads the task element's field mappings into the set's list block and makes the grid (200 rows,
// five columns); 0, or 1 when memory runs out.
int32_t PrepareFieldMappingGrid(HWND host);
INT_PTR FieldMappingDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterFieldMappingTemplate(HINSTANCE instance);
// The mappings the page's list holds.
int32_t FieldMappingCount();

// A null pointer: the accept answer of grid commit callbacks with nothing to check.
void* StubReturnNull();
// The int32 at byte 12 of a minus that of b (positions of field lists, directions of parameters).
int CompareByOrder(const void* a, const void* b);
