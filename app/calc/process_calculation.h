// The calculation commands of the current process: times and costs, the critical path, and the
// process data edit dialog. Each reports its own failures.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace calculation_kind {
constexpr int32_t TimesOnly = 0;
constexpr int32_t CostsKeepingTimes = 1;
constexpr int32_t Everything = 2;
}  // namespace calculation_kind

// Calculates the current process and stores the result.
void CalculateProcess(int32_t kind);
// Computes the critical path of the process and, with `mark` 1, marks it in the diagram.
void TraceCriticalPath(int32_t processId, int32_t mark);
// The modal process data edit dialog; its result.
int32_t ShowProcessEditDialog(HWND owner);
