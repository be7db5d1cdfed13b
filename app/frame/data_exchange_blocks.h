// The two settings blocks that the frame hands to the data exchange libraries: the 21-byte block of
// the data export and the 26-byte block of the data import. Both are movable and zero-initialised;
// the library that receives one frees it.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace data_export_block {
constexpr size_t kBytes = 21;
constexpr size_t kPatternBrush = 0;   // the shared grey pattern brush
constexpr size_t kSolidBrush = 4;     // the shared grey solid brush
constexpr size_t kLightGrey = 8;      // RGB(192, 192, 192)
constexpr size_t kReserved = 12;      // 0
constexpr size_t kTableWindow = 16;   // the active table window
constexpr size_t kMarker = 20;        // 1
}  // namespace data_export_block

namespace data_import_block {
constexpr size_t kBytes = 26;
constexpr size_t kPatternBrush = 0;
constexpr size_t kSolidBrush = 4;
constexpr size_t kLightGrey = 8;
constexpr size_t kReserved = 12;        // 0
constexpr size_t kCalendar = 16;        // the organisation's default calendar key
constexpr size_t kCurrency = 20;        // the value at offset 11 of the organisation settings
constexpr size_t kDurationUnit = 24;    // 0 weeks ... 4 seconds
constexpr size_t kMarker = 25;          // 1
}  // namespace data_import_block

// A new export block for the table window; 0 when no memory.
HGLOBAL BuildDataExportBlock(HWND tableWindow);
// A new import block from the organisation's preferences as they were loaded; 0 when no memory.
HGLOBAL BuildDataImportBlock();
