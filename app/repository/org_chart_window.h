// The organisation chart and process tree windows: general-purpose children of kinds 20 and 21
// showing the "Organization chart" and "Process tree" displays.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

// The view kind of the chart window.
constexpr uint8_t kOrgChartViewKind = 20;
constexpr uint8_t kProcessTreeViewKind = 21;

// Builds the chart list and shows it in the chart window (made in the MDI client when none is
// open, else rebuilt in the open one). Catalogue message 605 when table 2 cannot be read or holds
// no organisation unit. Returns 0.
int32_t OpenOrgChartWindow(HWND mdiClient);

// The process tree's links: for every process of table 45 in key order {process, 0, lock state}
// (so that each shows with its lock state), then {process, sub-process, lock state} for each of its
// sub-process elements; closed processes are opened for the look and closed again, the current
// process stays current. The status of reading table 45.
int32_t BuildProcessTreeLinks(std::vector<uint8_t>& links);
// Builds the "Process tree" display in the process tree window (made in the MDI client when none
// is open, else rebuilt in the open one). Returns 0.
int32_t OpenProcessTreeWindow(HWND mdiClient);
// The process tree's "Launch" opens the chosen processes through the repository windows (start-up
// installs this).
void InstallTreeProcessOpener();
