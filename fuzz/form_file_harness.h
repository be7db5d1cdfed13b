// The harness of the form designer's form file reader (".pnq"): an input is opened by the designer's
// application beside a form of its own. Properties: opening never writes the input; a refused file
// opens nothing and leaves the open forms as they were; a file that opens and may be written, saved
// and read back, gives the same bytes again. Seeds are forms the designer writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a form, else 1. `folder` ends with a separator.
int RunFormFileInput(const std::string& folder, const uint8_t* data, size_t size);
// Forms the designer writes: an empty form, one object of each kind, a holder with its path.
std::vector<std::pair<std::string, std::string>> FormFileSeeds(const std::string& folder);
