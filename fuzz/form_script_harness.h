// The harness of the form-design kit's script reader: the input is a script text, read and, when
// it reads, run on a form with one edit field, one view holder, a message box that answers OK, input
// boxes answered in turn and a fixed clock; then its Button1_Click, when it has one, is called.
// Properties: reading the same text twice gives the same answer; a refused text names a line of
// the text and keeps no procedure; a run and an event call end (a call chain, a loop, or a run past
// 20,000 statements is stopped) with 0 or the run error, and a run error names a line of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the text was read, 1 when it was refused; a broken property aborts.
int RunFormScriptInput(const uint8_t* data, size_t size);
// Named scripts that read: one of each construct, and ones whose runs fail or are stopped.
std::vector<std::pair<std::string, std::string>> FormScriptSeeds();
