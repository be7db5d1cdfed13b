// The harness of the delimited text source of the data import: the input's first byte chooses the
// delimiter kind (bits 0-1), the qualifier (bits 2-3: double quote, single quote, none) and the
// header row (bit 4); the rest is the text file. The file is opened, walked row by row and every
// field read, and each value must have the width its field's type gives it. Seeds are small files
// of every kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file opened as a table, 1 when it was refused (with an error text pending).
int RunDelimitedTextInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> DelimitedTextSeeds();
