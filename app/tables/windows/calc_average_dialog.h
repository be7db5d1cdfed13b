// The "CALC_AVERAGE" dialog: choose processes, the cumulative percentage and the start time, then
// Calculate Averages for each chosen process.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace calc_average_control {
constexpr int kLoops = 102;
constexpr int kProcesses = 103;
constexpr int kPercent = 105;
constexpr int kStart = 106;
constexpr int kUp = 107;
constexpr int kDown = 108;
}  // namespace calc_average_control

// IDOK after a run, 0 on Cancel; the two processes (-1 for none) are selected in the list.
INT_PTR RunCalcAverageDialog(HWND owner, int32_t firstProcess, int32_t secondProcess);
