// The harness of the Paradox table source of the data import: the input is the ".db" file. It is
// opened, walked along its block chain and every field read; each value must have the width its
// field's type gives it. Seeds are small tables of every column type in an old and a new version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file opened as a table, 1 when it was refused (with an error text pending).
int RunParadoxTableInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> ParadoxTableSeeds();
