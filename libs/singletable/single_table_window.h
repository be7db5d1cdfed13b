// The table window of Unitab ("TARVIK_SHEET"): what it took from its caller's table record.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct UnitabTable {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<std::string> titles;  // each with a blank appended
    HFILE cellFile = HFILE_ERROR;     // the caller's: read here, never closed
    std::string cellPath;
    int32_t topRow = 0;               // the first row shown (scrolling)
};

// The table of a table window; null for another window.
const UnitabTable* UnitabTableOf(HWND window);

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
