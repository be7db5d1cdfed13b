// The validation report: an MDI child of kind 11 whose window of class "DupWClass" holds one
// spreadsheet grid with a section per check that found something, saved as a spreadsheet file and
// printed on WM_COMMAND 24333 (save), 24334 (save under a name asked for: the frame's Export),
// 24347 (save under the path in lParam) and 24335 (print).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

struct ValidationResults;

namespace validation_report {
constexpr WPARAM kSave = 24333;
constexpr WPARAM kSaveAsAsked = 24334;
constexpr WPARAM kPrint = 24335;
constexpr WPARAM kSaveAs = 24347;
constexpr int kExtraBytes = 12;
}  // namespace validation_report

// Creates the report over the results in the frame's MDI client and fills it.
void OpenValidationReport(const ValidationResults& results);
LRESULT CALLBACK ValidationReportWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Saves the grid of the most recent report: asks for a name when `fileName` is empty or
// "(Untitled)" (23 when cancelled), remembers it, and writes file type 1 as 5 (text) and 2 as 4
// (workbook). 0 or the grid's error code.
int32_t SaveValidationReport(HWND window, int32_t fileType, const char* fileName);
// The grid of the most recent report (0 when none) and its remembered file name.
HWND ValidationReportGrid();
const char* ValidationReportFileName();
// Forgets the report state (tests).
void ResetValidationReportForTests();
