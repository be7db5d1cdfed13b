// The inputs the fuzzing starts from and those it must never forget. Seeds are inputs the readers
// accept, made by the program's own code (the generated system data and view files, the sample
// organisation and its process files, texts and profiles written here). Reproducers are the faults
// found so far: each one field changed in a file the program wrote, with the result its reader must
// give now. Both need FuzzSetUp() first.
#pragma once

#include "fuzz/fuzz_inputs.h"

#include <optional>
#include <string>
#include <vector>

struct FuzzSample {
    FuzzTarget target;
    std::string name;              // the file name in the target's corpus folder
    std::string bytes;
    std::optional<int> expected;   // a reproducer's result; seeds have none
};

std::vector<FuzzSample> FuzzSeeds();
std::vector<FuzzSample> FuzzReproducers();
