// The documentation command: the dialog "Documentation Report" ("CALCDOC"), where the user picks
// processes of the organisation, creates their documentation files and opens them through the
// documents library as a spreadsheet window or as "Notes.rtf".
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace calc_doc {
constexpr const char* kTemplate = "CALCDOC";
constexpr int kProcessType = 101;
constexpr int kProcessList = 103;
constexpr int kCreate = 104;
constexpr int kOpen = 105;
constexpr int kNotesOnly = 107;
}  // namespace calc_doc

// Runs the dialog for the process (its entry selected; -1 none) and the kind selector (2 selects
// "Process Case"; below 0 it follows the given process's kind). 1 after OK, 0 after Cancel.
int32_t ShowCalculationDocDialog(HWND owner, int32_t processId, int32_t kindSelector);
