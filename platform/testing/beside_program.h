// The files that the build writes beside the programs (the generated system data and view files)
// are found beside the running test program, which lands in the same folder.
#pragma once

#include <string>

// The path of `name` in the folder of the running program.
std::string BesideTestProgram(const std::string& name);
