#pragma once
// The libraries with thread-local storage that were loaded after the program started.
//
// LeakSanitizer's check at exit reads every thread's thread-local blocks. A library loaded at start
// keeps its block in the thread's static area, which the check reads right. A library loaded later
// (a toolkit plugin and what it needs) gets a block from the allocator, and gcc 12's runtime guesses
// that block's range from the bytes before it: where the allocator put the block 16 bytes past a
// page, the check scans a made-up range and the program dies at exit ("Tracer caught signal 11"),
// depending on nothing but memory layout. Every test program therefore fails at its end when such a
// library was loaded, naming it, so that it is linked at start (PROCYRA_TEST_START_LIBRARIES).
#include <string>
#include <vector>

// Paths of the loaded libraries that hold thread-local storage and were not loaded when the test
// program started.
std::vector<std::string> ThreadLocalLibrariesLoadedLater();
