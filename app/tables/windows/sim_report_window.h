// The simulation report windows: a general-purpose child of kind 11 holding Report's form report
// over the process's report file, and the "CREATE_REPORT" dialog ("Weighted Average Reports").
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Report's window handle, or 0 (with a message when `show`): no process record, no report file,
// a report file whose cases represent 0 percent, or no report window. Without `show` the child is
// hidden (for exports); its user closes it with WM_COMMAND 24338.
HWND OpenSimReportWindow(int32_t code, int32_t processId, bool isOpen, int32_t durationUnit, bool show);
// The spreadsheet control of a report window (window long 4).
HWND SimReportControl(HWND reportWindow);
// The window a child of kind 11 hosts (it fills the child), and the end of such a child.
void SetReportChildContent(HWND child, HWND content);
void DestroyReportChild(HWND child);

namespace create_report_control {
constexpr int kProcessType = 101;
constexpr int kGroup = 102;
constexpr int kProcesses = 103;
constexpr int kReports = 104;
constexpr int kStamp = 105;
constexpr int kCalcAverages = 106;
constexpr int kOpenState = 107;
constexpr int kUnit = 108;
constexpr int kDecimals = 109;
constexpr int kUp = 110;
constexpr int kDown = 111;
}  // namespace create_report_control

// Shows "CREATE_REPORT" on the group and entry of the report code, the process selected.
INT_PTR ShowSimReportDialog(HWND owner, int32_t code, int32_t processId);

// Fills the 52-byte cost record from the current process's " Resource Times" and " Total Costs"
// reports (opened hidden in hours); -1 when there is no current process or no report window.
int32_t ReadSimulatedCostFromReports(uint8_t* figures);
