// The work performer sheet (dialog code 36): the organisation's work performer classes (table 88)
// with their derived class, adaptor, bitmap file, log vector and script name, automatic recovery,
// the applications that are their operations, their parameters and notes, on the property sheet
// template. The General page loads a class and its operation and parameter buffers, which the
// Operations and Fields pages edit.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs the sheet modally; opening mode 1 (from the application sheet) hides the Operations button.
void RunWorkPerformerSheet(HWND owner, int32_t openingMode);

// For the sheet's pages: the sheet window, the shown class's key and trimmed name, and the parameter
// buffer (67-byte record images of table 89).
HWND WorkPerformerSheetWindow();
int32_t WorkPerformerClassKey();
std::string WorkPerformerClassName();
std::vector<std::vector<uint8_t>>& WorkPerformerParameters();

// The Fields page (template "TABWORKPERFFLD"): its grid storage is made before the page (false when
// it cannot be allocated) and freed when the page or the sheet closes.
bool PrepareParameterGrid();
void FreeParameterGrid();
INT_PTR TabWorkPerfFldDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterWorkPerformerParameterTemplate();
