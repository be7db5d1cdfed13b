// The harness of the Report library's reader of simulation report files: an input is written as
// the report file and laid out in every report style. Whatever the bytes, a file is either refused
// with an empty sheet or gives the title row and rows no wider than their table asks; the number of
// case rows never exceeds the records the file holds. Its seeds are report files as Calculate
// Averages writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file was read as a report file, 1 when it was refused.
int RunReportFileInput(const std::string& folder, const uint8_t* data, size_t size);
// The harness's entry: the input as the report file in the harness's work folder, after the set-up.
int RunReportFileFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> ReportFileSeeds();
