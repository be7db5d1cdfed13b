// The outside library Report: form reports. Its window setter, which the main program calls once
// at start-up with its host-services window, and the form report window of one simulation report
// over a process's report file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace form_report {
// The description block: the 32-bit figure codes from byte 0, closed by -1 (at most 200), and the
// window title text from byte 1024.
constexpr int32_t kDescriptionBytes = 4800;
constexpr int32_t kMostFigures = 200;
constexpr int32_t kTitle = 1024;
constexpr int32_t kTitleBytes = 300;
// WM_COMMAND ids the report window obeys: close its parent, save under the name in lParam.
constexpr WORD kClose = 24338;
constexpr WORD kSaveAs = 24347;
// The window long holding the spreadsheet control.
constexpr int kControlLong = 4;
// Value kinds handed to the formatter.
constexpr int32_t kNumber = 2;
constexpr int32_t kDuration = 7;
constexpr int32_t kMoney = 8;
}  // namespace form_report

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndReport(HWND window);
// The window SetCommWndReport stored (0 before).
HWND ReportHostWindow();

// Formats one typed value (kind, value bytes) into `out` of `size` bytes.
typedef void (*ReportValueFormatter)(int32_t kind, const void* value, char* out, int32_t size);
// Makes the report window in `child`: a spreadsheet of the report file's figures as titled
// tables by figure code, in the given style, label, duration unit (0 weeks to 3 minutes, -1 the
// file's own) and decimals. The window's handle, or 0 when the file cannot be read as a report
// file or the window cannot be made.
HWND _Create_Form_Report(HWND child, const char* reportPath, const uint8_t* description, ReportValueFormatter format,
                         int32_t style, const char* label, int32_t durationUnit, int32_t decimals);
}  // extern "C"
