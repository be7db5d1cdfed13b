// The harness of the employee file of the employee import: the input is the tab-separated file.
// It is read whole; a refused file has no lines, a read one only lines with their fields trimmed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file was read, 1 when it was refused.
int RunStaffFileInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> StaffFileSeeds();
