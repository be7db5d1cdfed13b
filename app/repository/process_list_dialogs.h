// The two process list dialogs of the File menu: PATOPEN (open one or more processes) and PATDEL
// (delete a process, or its report or documentation files). Both list the organisation's
// processes of one kind in list 4001, chosen with kind radio buttons; the shared steps are here.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

constexpr const char* kOpenProcessTemplate = "PATOPEN";
constexpr const char* kDeleteFilesTemplate = "PATDEL";

namespace process_list_control {
constexpr int List = 4001;
constexpr int ListLabel = 286;
constexpr int Process = 1038;           // kind 3
constexpr int GeneratedCase = 1037;     // kind 2
constexpr int LineOfVisibility = 1034;  // kind 4, shown in editing mode 3
constexpr int LineOfVisibilityProcess = 1031;  // kind 4, PATOPEN in editing mode 4
constexpr int DialogProcesses = 6666;   // PATOPEN in editing mode 4: list the dialog processes
constexpr int Reports = 1036;           // PATDEL
constexpr int Documentation = 1035;     // PATDEL
constexpr int FirstRadio = 1031;
constexpr int LastRadio = 1038;
}  // namespace process_list_control

// Process kinds the list filters by.
namespace listed_kind {
constexpr int32_t GeneratedCase = 2;
constexpr int32_t Standard = 3;
constexpr int32_t LineOfVisibility = 4;
constexpr int32_t Dialog = 10;
}  // namespace listed_kind

// The command's state while one of the dialogs is up: the request (0 new, 1 open, 3 delete), the
// kind filter (3 at the start of every command) and the ids chosen in PATOPEN.
struct ProcessListDialogState {
    int32_t request = 0;
    int32_t filter = listed_kind::Standard;
    std::vector<int32_t> selection;
};
ProcessListDialogState& ProcessListDialog();

// PATOPEN: IDOK with the chosen ids in `ids`, or IDCANCEL.
INT_PTR RunOpenProcessDialog(HWND owner, std::vector<int32_t>& ids);
// PATDEL: deletes until the user closes it; IDCANCEL.
INT_PTR RunDeleteFilesDialog(HWND owner);

// The catalogue message both dialogs show when OK is pressed with no process chosen.
constexpr int32_t kNothingSelectedMessage = 30;

// ---- Steps shared by the two dialog procedures ----

// Radio buttons, list texts and title by the editing mode and the request, the list filled, the
// help bar's text.
void InitProcessListDialog(HWND dialog);
// List 4001 with the processes of the filter's kind, or the dialog processes when box 6666 is shown
// and ticked.
void RefillProcessList(HWND dialog);
// The kind radio button `control` was clicked: its filter, the list refilled, help-bar text 5.
void SelectKindFilter(HWND dialog, int control);
// Frames around the list and its horizontal extent.
void PaintProcessListDialog(HWND dialog);
// The help bar's own text again, as the dialogs leave it.
void ClearProcessListHelp();

// Makes sure table 45 has its id index, which the list walks, while a dialog is up; the index is
// left as it was found when the lock ends.
class ProcessIdIndexLock {
public:
    ProcessIdIndexLock();
    ~ProcessIdIndexLock();
    ProcessIdIndexLock(const ProcessIdIndexLock&) = delete;
    ProcessIdIndexLock& operator=(const ProcessIdIndexLock&) = delete;

private:
    int32_t code_;
};
