// The two workbooks the main program builds itself for the analysis programs: the process
// information sheet (the saved Resources report moved aside, the availability columns, and the
// process's cost rows by kind) and the redesign sheet (organisation, as-is and to-be figures,
// notes, issues, goals and policies, and the phis at the ends of the flow).
#pragma once

#include "app/tables/windows/report_process_list.h"

#include <cstdint>
#include <string>

// Builds "procinf" over the Resources workbook saved at `path` and saves it there. 0, or -1 when
// no sheet can be made or it cannot be saved.
int32_t BuildProcessInfoSheet(const ReportProcessEntry& process, const std::string& path);

// Builds "extra1.xlsx" in the program folder (from the template "extra.xlsx" there, else from
// headings of its own) for an as-is and a to-be process; amounts with `decimals` decimals. Each
// process is opened for the moment when it is not open; the process current before is current
// again afterwards. 0, or -1 when no sheet can be made or it cannot be saved.
int32_t BuildRedesignSheet(int32_t asIs, bool asIsOpen, int32_t toBe, bool toBeOpen, int32_t decimals);
// The word of a period unit (" weeks" ... "Fortnight"); "" for another value.
const char* RedesignUnitWord(uint8_t unit);
