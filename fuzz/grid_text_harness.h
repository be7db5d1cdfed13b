// The harness of the grid's tab-delimited text files (a report saved as text and read back): the
// input stands in for the file. A text that ends inside a quoted cell is refused; an accepted one
// written again cell by cell reads back as the same rows. Seeds are a report's rows with a title
// that holds a line break and a cell with a tab and quotes, and plain lines ending in LF alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the reader took the input, 1 when it refused it; a broken property aborts.
int RunGridTextInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> GridTextSeeds();
