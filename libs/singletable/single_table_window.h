// The table window of Unitab ("TARVIK_SHEET"): what its grid shows of its caller's table.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct UnitabTable {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<std::string> titles;  // each with a blank appended
    HFILE cellFile = HFILE_ERROR;     // the caller's: read and written by the grid, never closed
    std::string cellPath;
    std::string processName;          // of the routing SQL script; empty until the caller names it
    HWND gridBody = 0;                // the grid's body window (scrolling, clicks)
    int32_t selectedRow = 0;
    int32_t rowPitch = 0;             // pixels
    std::vector<int32_t> widths;      // of the columns, in characters
};

// A view of the table of a table window as it is now; null for another window.
const UnitabTable* UnitabTableOf(HWND window);
