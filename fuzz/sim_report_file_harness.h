// The harness of the checks the report dialogs make on a process's simulation report file before
// they show it (whether it is a report file, its stamp, a summary of more than 0 percent): an input
// is written as the report file and checked. The checks answer what the file's bytes say, and a
// file they pass is one the report window reads. Seeds are report files as Calculate Averages
// writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the checks pass the file for a report window, 1 when they refuse it.
int RunSimReportFileInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> SimReportFileSeeds();
