// The harness of the layout exchange file's readers: the kit's read-back (ReadLayoutFile) builds a
// new grid of four nodes and three links from the input, which stands in for the file that the
// auto-arrange program rewrote, and the auto-arrange program reads and lays out the input as it
// would the file the kit wrote. Its seeds are files the kit writes, as written and as laid out,
// and a graph with a rework loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 always; a broken property aborts. `folder` ends with a separator.
int RunLayoutFileInput(const std::string& folder, const uint8_t* data, size_t size);
// Named layout files: the grid as the kit writes it, and as the program would rewrite it.
std::vector<std::pair<std::string, std::string>> LayoutFileSeeds(const std::string& folder);
