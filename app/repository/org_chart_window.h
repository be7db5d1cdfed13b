// The organisation chart window of the Process menu: a general-purpose child of kind 20 showing the
// "Organization chart" display built from the units of table 2.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The view kind of the chart window.
constexpr uint8_t kOrgChartViewKind = 20;

// Builds the chart list and shows it in the chart window (made in the MDI client when none is
// open, else rebuilt in the open one). Catalogue message 605 when table 2 cannot be read or holds
// no organisation unit. Returns 0.
int32_t OpenOrgChartWindow(HWND mdiClient);
