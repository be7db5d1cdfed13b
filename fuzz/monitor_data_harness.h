// The harness of the workflow monitor's data file (".wfd") that Monteve reads: the input is the
// file. It is loaded or refused as a whole; a loaded file answers for every process it names and
// never gives a negative duration. Seeds are files of the documented form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the file was loaded, 1 when it was refused; a broken property aborts. `folder` ends with a
// separator.
int RunMonitorDataInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> MonitorDataSeeds();
