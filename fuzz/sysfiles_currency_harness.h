// The harness of the conversion's rename of the first currency in the system data file
// ("sysfiles.dat"): the input is the file, renamed in a work folder as the conversion of an old
// organisation renames it. A rename refused leaves the file byte for byte as it was; one that writes
// changes only the first currency record's name and locale and its header entry's record size, and a
// second rename leaves the file unchanged. Seeds are the generated system data file and a small file
// with the currency table after two other entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file was renamed, 1 when refused; a broken property aborts. `folder` ends with a
// separator.
int RunSysFilesCurrencyInput(const std::string& folder, const uint8_t* data, size_t size);
// Named inputs: files the rename accepts.
std::vector<std::pair<std::string, std::string>> SysFilesCurrencySeeds();
// A small system data file: the 140-byte header with the currency table (5) as its third entry of
// `capacity` records at `offset`, and two currency records of 69 bytes at 140.
std::string SmallSysFilesWithCurrencies(int32_t capacity, int32_t offset);
