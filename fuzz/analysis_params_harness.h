// The harness of the analysis program's parameter file: an input is written as the file and read
// by the program's reader. Whatever the bytes, the kind is a digit, the lines are free of quotes,
// leading blanks and trailing white space, and the whole text is kept. Its seeds are files as the
// main program's analysis dialogs write them, one per report kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file was read, 1 when it could not be.
int RunAnalysisParamsInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> AnalysisParamsSeeds();
