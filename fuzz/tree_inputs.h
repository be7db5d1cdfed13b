// The inputs of the tree a fuzz run starts from: the seeds and reproducers tools/fuzz.sh writes for
// a harness. A harness tells them from the inputs the fuzzer made, which alone may count as hangs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads every file of the folders `folders` names (separated by ':'; a missing one holds none).
void FuzzReadTreeInputs(const std::string& folders);
// Whether the input is one of them, byte for byte.
bool FuzzIsTreeInput(const uint8_t* data, size_t size);
