// The profile files (a private profile and WIN.INI, whose devices are the printers) under the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the input as both files through every profile call the program makes, checking each
// answer's bounds and terminators; a value written reads back. 0 (a broken property aborts).
int RunProfilesInput(const uint8_t* data, size_t size);
