// Exports of the single-table library (Unitab): a window that shows one table whose cells its
// caller wrote into a cell file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The table record that the caller fills (276 bytes) and the cells of its cell file (272 bytes
// each, row by row; the text ends with a blank).
namespace unitab_record {
constexpr uint32_t size = 276;
constexpr uint32_t columns = 0;
constexpr uint32_t cells = 4;
constexpr uint32_t names = 8;
constexpr uint32_t file = 12;
constexpr uint32_t path = 16;
constexpr uint32_t path_bytes = 260;
constexpr uint32_t name_bytes = 37;
}  // namespace unitab_record

namespace sheet_cell {
constexpr uint32_t size = 272;
constexpr uint32_t text = 0;
constexpr uint32_t text_bytes = 264;
constexpr uint32_t text_colour = 264;
constexpr uint32_t background = 268;
}  // namespace sheet_cell

extern "C" {
// `rectangle` holds x, y, width and height; `record` is a movable 276-byte table record (column
// count, cell count, handle of a block of 37-byte column names, handle of the open cell file, the
// file's path) that belongs to the library from the call on. The table window, or 0 when it cannot
// be made (the record is then left as it was).
HWND _CreateUNITABTable(HWND parent, const int32_t* rectangle, HGLOBAL record);
}  // extern "C"
