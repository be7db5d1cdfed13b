// The comparison ("COMPARE") and redesign ("REDESIGN") report dialogs: each exports or checks the
// workbooks, has the comparison made by the summary library where needed, starts the analysis
// program and follows its messages.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace compare_control {
constexpr int kFirstProcess = 101;
constexpr int kSecondProcess = 102;
constexpr int kFirstFolder = 105;
constexpr int kSecondFolder = 106;
constexpr int kFirstStamp = 107;
constexpr int kSecondStamp = 108;
constexpr int kOutput = 113;
constexpr int kGenView = 200;
constexpr int kExport = 201;
constexpr int kView = 202;
constexpr int kCalcAverage = 300;
}  // namespace compare_control

namespace redesign_control {
constexpr int kAsIs = 101;
constexpr int kToBe = 102;
constexpr int kComparison = 105;
constexpr int kSummary = 106;
constexpr int kAsIsStamp = 107;
constexpr int kToBeStamp = 108;
constexpr int kOutput = 113;
constexpr int kGenView = 200;
constexpr int kView = 202;
constexpr int kCalcAverage = 300;
}  // namespace redesign_control

// "Comparison Report" for two processes (both preselected on the process).
INT_PTR ShowCompareReportDialog(HWND owner, int32_t processId, int32_t mode);
// Kind 3 (OK, Gen/View) or 30 (View Output): the comparison made and the program started to show
// it. Never a wait dialog: 0.
HWND StartComparison(HWND dialog, int32_t kind);

// "Redesign Report" for an as-is and a to-be process.
INT_PTR ShowRedesignReportDialog(HWND owner, int32_t processId, int32_t mode);
// Kind 4: the program started hidden on the redesign report, with the wait dialog returned; 40:
// the report file opened by the desktop. 0 when nothing runs.
HWND StartRedesign(HWND dialog, int32_t kind);

// The builder of the redesign sheet "extra1.xlsx" in the program folder (as-is process, its open
// flag, to-be process, its open flag, the dialog's decimals): 0 or -1. Installed at start-up with
// the report windows; without one the sheet is not made and the report takes the one there is.
using RedesignSheetBuilder = int32_t (*)(int32_t asIs, bool asIsOpen, int32_t toBe, bool toBeOpen, int32_t decimals);
void SetRedesignSheetBuilder(RedesignSheetBuilder builder);
bool IsRedesignSheetBuilderInstalled();
