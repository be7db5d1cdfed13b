// How a phi use (table 16 record) is named in lists: its name, its reference number and copy.
#pragma once

#include <cstdint>
#include <string>

// The name without trailing blanks, then " " and the reference number and a blank when it is not
// "00", then "C" and the copy digit for a copy (copy character '1' to '9').
std::string FormatPhiUseName(const uint8_t* use);
