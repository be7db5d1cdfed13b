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
    std::string processName;          // of the routing SQL script; empty until the caller names it
};

// The table of a table window; null for another window.
const UnitabTable* UnitabTableOf(HWND window);
