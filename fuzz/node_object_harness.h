// The harness of the flow diagram control's clipboard block "Node Object": an input is read as the
// block a paste takes from the clipboard. A block read well keeps every count within its array and,
// written again and read back, gives the same objects; a refused one yields no object at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input was read as a block, 1 when it was refused.
int RunNodeObject(const uint8_t* data, size_t size);
// Blocks the control writes: one class, two classes, a link, an object with every array full.
std::vector<std::pair<std::string, std::string>> NodeObjectSeeds();
// Damaged blocks: a record with nine texts, a count larger than the block, a block cut short.
std::vector<std::pair<std::string, std::string>> NodeObjectReproducers();
