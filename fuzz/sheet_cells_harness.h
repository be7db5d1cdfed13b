// The harness of a result table's cell file (272-byte cells, row by row), which the single-table
// window takes from its caller: the first byte of the input gives the column count (1 to 8), the
// rest is the file. Every cell reads back within its field, as a number or as none, and the routing
// script written from the table ends with its end mark. Seeds are a table of two rows of four
// cells and one cut inside its second cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 always; a broken property aborts.
int RunSheetCellsInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> SheetCellsSeeds();
