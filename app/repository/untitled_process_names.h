// The name a new process starts with: "Untitled", or "Untitled" followed by a blank and a number,
// whichever no open process and no process of the organisation carries.
#pragma once

#include <cstdint>

// Tries the name of `number` (0 "Untitled", n "Untitled n"). When it is free it is stored in the
// 421-byte process header with the identifier made from it, and the result is 0; otherwise the
// result is the next number to try. The organisation's process names (table 45, field 5) are
// searched through their index, which the caller builds.
int32_t MakeUntitledProcessName(uint8_t* header, int32_t number);
// Calls MakeUntitledProcessName from 0 until a name is stored; false when every number is taken.
bool NameUntitledProcess(uint8_t* header);
