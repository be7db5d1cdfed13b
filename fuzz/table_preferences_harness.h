// The harness of the simulation tables' preferences file "pref32.val": any input is read over the
// defaults. Every unit read is a time unit, the record written from what was read reads back the
// same, and a flag beyond the input keeps its default. Seeds are the defaults' file, one cut short
// and one with every unit in minutes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 always; a broken property aborts.
int RunTablePreferencesInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> TablePreferencesSeeds();
