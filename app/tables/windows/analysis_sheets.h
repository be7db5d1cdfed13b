// The two workbooks the main program builds itself for the analysis programs: the process
// information sheet (the saved Resources report moved aside, the availability columns, and the
// process's cost rows by kind) and the redesign sheet (organisation, as-is and to-be figures,
// notes, issues, goals and policies, and the phis at the ends of the flow).
#pragma once

#include "app/tables/windows/report_process_list.h"

#include <cstdint>
#include <string>

// Each sheet is built in its report window ("ProcInfoWClass", "ExtWClass", titled "Report -
// (Untitled)") in a child of kind 11 titled "Report - " and the workbook's path: with `show` the
// child is shown over the whole MDI client and stays, else it is hidden and ended once the sheet
// is saved. The window saves with WM_COMMAND 24347 (lParam the path; none or "(Untitled)": the
// control's save dialog) and closes its child with 24338. A sheet that fails takes its window.

// Builds "procinf" over the Resources workbook saved at `path` (its limits set to 35 columns and
// 16,000 rows, saved once it is moved aside) and saves it there. 0, or -1 when no sheet can be made
// (no MDI client) or it cannot be saved.
int32_t BuildProcessInfoSheet(const ReportProcessEntry& process, const std::string& path, bool show);

// Builds "extra1.xlsx" in the program folder (from the template "extra.xlsx" there, else from
// headings of its own) for an as-is and a to-be process; amounts with `decimals` decimals. Each
// process is opened for the moment when it is not open; the process current before is current
// again afterwards. 0, or -1 when no sheet can be made or it cannot be saved.
int32_t BuildRedesignSheet(int32_t asIs, bool asIsOpen, int32_t toBe, bool toBeOpen, int32_t decimals, bool show);
// The word of a period unit (" weeks" ... "Fortnight"); "" for another value.
const char* RedesignUnitWord(uint8_t unit);
