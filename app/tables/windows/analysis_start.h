// The start of the analysis program for an analysis dialog and the messages it sends back: the
// program runs from the program folder by its absolute path with the parameter file's path as its
// one argument, and the dialog takes posts only from the program it started.
#pragma once

#include "app/tables/windows/report_process_list.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace analysis_msg {
constexpr UINT Finished = 1194;    // wParam: the program's frame window, or -2 (not started)
constexpr UINT ComparoDone = 1202; // wParam: the summary or comparison run's return code
constexpr UINT StepDone = 1203;    // wParam: the step, from 1; lParam: a block with its title, or 0
constexpr UINT StepCount = 1204;   // wParam: the number of steps
constexpr UINT Failed = 1205;      // the report failed
}  // namespace analysis_msg

// The analysis program's file name in the program folder.
constexpr char kAnalysisProgram[] = "gaugeon";

// The locale number of the default currency, 0 without one.
int32_t DefaultCurrencyLocale();

// Writes the parameter text as "tempparm" into a private folder of this run and starts the
// analysis program with its path, for the dialog: a result above 31 when it runs; 0 when the file
// could not be written; else the start's error (2: the program is missing). The private folders
// are removed when this program ends.
UINT StartAnalysisProgram(HWND dialog, const std::string& paramText);
// Posts WM_CLOSE to the frame window (from message 1194) of the program the dialog started;
// nothing when the dialog started none.
void CloseAnalysisProgram(HWND dialog, HWND frame);
// The dialog ends: it no longer takes the program's posts.
void ForgetAnalysisProgram(HWND dialog);

// The title of a finished step (message 1203): the text that came with the message (its block is
// freed), else the clipboard's text, "Analysis" when the clipboard cannot be opened.
std::string TakeStepTitle(HWND owner, LPARAM lParam);

// A finished step shown in the wait dialog: the label, or when null the step's title (above);
// pending messages are taken, and a Cancel pressed closes the wait dialog: -3; else 0. The title's
// block is freed even without a wait dialog.
int32_t ShowClipboardProgress(HWND owner, HWND wait, int32_t step, LPARAM lParam, const char* label = nullptr);

// 1 when the file named in the edit exists (its attributes first set to normal); else the path
// and " does not exist", the focus on the edit, and 0.
int32_t CheckFileExists(HWND dialog, int32_t editId);

// Whether a path may name an output file or a reports folder: at most 250 characters, a folder and
// a name, as a drive path ("C:\org\out.xlsx") or a rooted one ("\org\out.xlsx", "/org/out.xlsx").
bool IsValidAnalysisPath(const std::string& path);
// A default path of an analysis dialog: the organisation folder and the name, shown as the user
// knows paths on this machine (the folder may have come from a file dialog in Windows form).
std::string AnalysisOrgPath(const std::string& name);

// The process combos of an analysis dialog: filled with the entries, the process (low 16 bits)
// selected.
void FillAnalysisProcessCombo(HWND dialog, int32_t comboId, const std::vector<ReportProcessEntry>& entries, int32_t processId);
// The entry selected in the combo; null when none.
const ReportProcessEntry* SelectedAnalysisProcess(HWND dialog, int32_t comboId, const std::vector<ReportProcessEntry>& entries);
// The report file's stamp of the combo's process in the static, or "No Report File.".
void ShowAnalysisReportStamp(HWND dialog, int32_t comboId, int32_t staticId, const std::vector<ReportProcessEntry>& entries);
// The decimals edit (109) with its ">" (110) and "<" (111) stepping within 0 to 10, the duration
// unit combo (112) and the file type combo (132) of an analysis dialog, set up on opening.
void InitAnalysisCommonControls(HWND dialog);
void StepAnalysisDecimals(HWND dialog, bool up);
// The process's 27 workbooks exported into the folder of the edit with the dialog's decimals and
// duration unit: ExportAnalysisReports's result.
int32_t ExportForAnalysisDialog(HWND dialog, int32_t folderEditId, const ReportProcessEntry& process);
// The text of a dialog item (at most 299 bytes).
std::string AnalysisDialogText(HWND dialog, int32_t id);

// Tests: the start is replaced (the argument list; the process id to take posts from, 0 for a
// failed start).
using AnalysisProgramStarter = DWORD (*)(const std::vector<std::string>& argv);
void SetAnalysisProgramStarterForTests(AnalysisProgramStarter starter);
