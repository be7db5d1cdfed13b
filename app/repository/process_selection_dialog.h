// "Select Processes" (PATSELECT): the template the process choices share, the choice of the
// processes to export (every process of the organisation offered, an empty choice allowed), the
// choice of the source processes of an import, and the list of the processes an import kept.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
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

// The short prefix of a process kind in process lists: "P" (3), "GC" (2), "DP" (4), "SP" (5); empty
// for any other kind.
std::string ProcessKindPrefix(uint8_t kind);

// The import's choice among the source's process records (table 45 images, 734 bytes each; only
// kinds 3, 2, 4 and 5 are offered): 1 on OK with the chosen ids in `list` and the "Import All
// Repository " box in `importAll`, 0 on Cancel. OK with no line chosen is refused (message 30)
// unless the box is checked.
int32_t ChooseSourceProcesses(HWND owner, const std::vector<std::vector<uint8_t>>& sourceRecords,
                              std::vector<int32_t>& list, bool& importAll);
// "Uncopied Processes": the source processes for which an existing process of the same name was
// kept, one line each; nothing is shown for an empty list.
void ShowUncopiedProcessList(HWND owner, const std::vector<std::vector<uint8_t>>& records);
