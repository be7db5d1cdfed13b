// The hand-off to the analysis reports: the 27 report workbooks of a process exported into a
// reports folder, the "REPWAIT" progress dialog, the "tempparm" parameter file written into a
// private temporary folder, and the checks the analysis dialogs make first.
#pragma once

#include "app/tables/windows/report_process_list.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The export steps in order: file name (".xls" names keep their base names with ".xlsx") and
// report code; the 27th step is the process information sheet "procinf.xlsx".
struct AnalysisExportStep {
    const char* file;
    int32_t code;
};
const std::vector<AnalysisExportStep>& AnalysisExportSteps();

// The text of "tempparm": CR LF lines of the kind (1 process cases, 2 summary, 3 comparison, 4
// redesign), the dialog's handle and the default currency's locale number in decimal, then the
// quoted paths (folders with a backslash before the closing quote); `viewed` adds one empty line.
struct AnalysisParams {
    int32_t kind = 1;
    HWND dialog = 0;
    int32_t locale = 0;
    std::string first;   // kinds 1-3 the reports folder, 4 the comparison workbook
    std::string output;
    std::string second;  // kind 3 the second reports folder, 4 the summary workbook
    std::string extra;   // kind 4: the program folder's "extra1.xlsx"
    bool viewed = false;
};
std::string AnalysisParamText(const AnalysisParams& params);
// Writes the text as "tempparm" into a new private folder under the user's temporary folder and
// returns its path in *path. 0, or -1 when nothing could be written.
int32_t WriteAnalysisParamFile(const std::string& text, std::string* path);

// The reports folder named in the edit is made the current folder, made first when missing (with
// its parents). 0; -1 after catalogue message 584 with the focus on the edit.
int32_t EnsureDirectory(HWND dialog, int32_t editId);
// True when the folder holds the workbooks of an export ("pcct.xlsx" among them), whichever run of
// the program wrote them.
bool ReportsExportedTo(const std::string& folder);
// 1 when the folder in the edit holds "pcct.xlsx"; else the message and 0.
int32_t CheckReportsExported(HWND dialog, int32_t editId);
// 1 when the program file exists in the program's folder (its absolute path); else
// "<name> does not exist" and 0.
int32_t CheckProgramFileExists(HWND owner, const char* name);

// "REPWAIT" ("Generating Reports"): opening disables the owner; Cancel re-enables it.
HWND OpenWaitDialog(HWND owner, int32_t steps, bool showCancel);
void UpdateWaitDialog(HWND wait, int32_t step, const char* text);
void CloseWaitDialog(HWND owner, HWND wait);
bool WaitDialogCancelled();

// Exports the process's 27 workbooks into the folder of the edit: 0; -4 the folder cannot be
// made; -2 the user keeps existing reports; -3 cancelled (the workbooks saved so far stay); -1 a
// report window cannot be made. `durationUnit` -1 is the file's own unit.
int32_t ExportAnalysisReports(HWND dialog, int32_t folderEditId, const ReportProcessEntry& process, int32_t durationUnit);
// Tests: called at the start of each export step with its number (from 1).
void SetExportStepHookForTests(void (*hook)(int32_t step, HWND wait));

// The "IMPROVEMENT" dialog: mode 0 "Export Reports", 1 "Process Cases Reports", 2 "Summary
// Reports".
namespace improvement_control {
constexpr int kProcess = 101;
constexpr int kFolder = 104;
constexpr int kStamp = 106;
constexpr int kDecimals = 109;
constexpr int kUp = 110;
constexpr int kDown = 111;
constexpr int kUnit = 112;
constexpr int kOutput = 113;
constexpr int kFileType = 132;
constexpr int kGenView = 200;
constexpr int kExport = 201;
constexpr int kView = 202;
constexpr int kCalcAverage = 300;
}  // namespace improvement_control
INT_PTR ShowExportReportsDialog(HWND owner, int32_t processId, int32_t mode);
// The report of the open "IMPROVEMENT" dialog: mode 0 exports, 1 starts the process cases report,
// 2 the summary (made first by the summary library), 20 shows the summary made before. The wait
// dialog of the process cases report, else 0.
HWND StartSummary(HWND dialog, int32_t mode);
