// The processes the simulation and analysis report dialogs offer: the open processes of kind 3 or 4
// first, then those of the organisation's process list of kind 3 or 4 that are not open, sorted
// by name.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReportProcessEntry {
    int32_t id = 0;
    std::string name;
    bool open = false;
    std::string fileName;
    bool run = true;
};

// 1 for kinds 3 and 4, else 0.
int32_t IsReportProcessKind(int32_t kind);
std::vector<ReportProcessEntry> ListReportProcesses();
// Fills a list box (LB_*) or combo box (CB_*) with the names, each with its id as item data.
void FillReportProcessControl(HWND control, bool combo, const std::vector<ReportProcessEntry>& entries);
// The entry of a list item's data (the id); null when none.
const ReportProcessEntry* FindReportProcess(const std::vector<ReportProcessEntry>& entries, int32_t id);
