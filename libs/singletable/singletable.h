// Exports of the single-table library (Unitab): a window that shows one table whose cells its
// caller wrote into a cell file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// `rectangle` holds x, y, width and height; `record` is a movable 276-byte table record (column
// count, cell count, handle of a block of 37-byte column names, handle of the open cell file, the
// file's path) that belongs to the library from the call on. The table window, or 0 when it cannot
// be made (the record is then left as it was).
HWND _CreateUNITABTable(HWND parent, const int32_t* rectangle, HGLOBAL record);
}  // extern "C"
