// Exports of the single-table library (Unitab): a window that shows one table whose cells its
// caller wrote into a cell file.
#pragma once

#include "shared/records/simulation_records.h"

#include "platform/win32/types.h"

#include <cstdint>

// The table record that the caller fills (unitab_record) and the cells of its cell file
// (sheet_cell) are laid out in the shared simulation records.

extern "C" {
// `rectangle` holds x, y, width and height; `record` is a movable 276-byte table record (column
// count, cell count, handle of a block of 37-byte column names, handle of the open cell file, the
// file's path) that belongs to the library from the call on. The table window, or 0 when it cannot
// be made (the record and its names are freed all the same).
HWND _CreateUNITABTable(HWND parent, const int32_t* rectangle, HGLOBAL record);
}  // extern "C"
