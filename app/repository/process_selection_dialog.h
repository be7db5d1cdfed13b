// "Select Processes" (PATSELECT): the template the process choices share, and the choice of the
// processes to export (every process of the organisation offered, an empty choice allowed).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

constexpr const char* kPatSelectTemplate = "PATSELECT";

namespace pat_select {
constexpr int Heading = 286;
constexpr int ImportAll = 1038;
constexpr int List = 401;
constexpr int SelectAll = 123;
constexpr int DeselectAll = 124;
}  // namespace pat_select

// Registers the template once.
void RegisterPatSelectTemplate();

// The ids of the selected lines (the low 16 bits of each process id, as the lines carry them) into
// `list`; `importAll` (may be null) receives the import-all box. 30 when no line is selected (the
// list is left as it was), else 0.
int32_t ReadProcessSelection(HWND dialog, std::vector<int32_t>& list, bool* importAll);

// The export's choice: 1 on OK with the chosen ids in `list` (empty when none was chosen), 0 on
// Cancel.
int32_t ChooseProcessesToExport(HWND owner, std::vector<int32_t>& list);
