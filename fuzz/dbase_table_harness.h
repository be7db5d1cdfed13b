// The harness of the dBase table source of the data import: the input is the ".dbf" file. It is
// opened, walked row by row and every field read; each value must have the width its field's type
// gives it. Seeds are small tables of every column type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file opened as a table, 1 when it was refused (with an error text pending).
int RunDbaseTableInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> DbaseTableSeeds();
