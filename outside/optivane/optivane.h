// The outside library Optivane: the simulation options dialog over the simulation's settings
// block and the simulation output dialog with the per-job averages of a run.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The twelve values of the output dialog, eight bytes each: ten averages and sums, then two pairs
// of integers (jobs to generate or 0, jobs completed; working hours per day, per week).
struct SimOutputValues {
    double values[10] = {};
    int32_t jobs[2] = {0, 0};
    int32_t hours[2] = {0, 0};
};
static_assert(sizeof(SimOutputValues) == 96, "twelve values of eight bytes");

namespace optivane {
// Fields of the options dialog.
constexpr int kJobs = 101;
constexpr int kInterval = 102;
constexpr int kExponential = 103;
constexpr int kWorkingHoursOnly = 104;
constexpr int kKeepJobs = 105;
constexpr int kStream = 106;
constexpr int kAnimation = 107;
// The resource-group page of the options dialog: the list of groups, their elements and each
// element's resource entries, and the fields of the chosen line.
constexpr int kResourceList = 110;
constexpr int kCapacity = 111;
constexpr int kUnits = 112;
constexpr int kDuration = 113;
constexpr int kDurationUnit = 114;   // Weeks, Days, Hours, Minutes, Seconds (units 0 to 4)
constexpr int kDistribution = 115;   // Fixed, Normal, Lognormal (kinds 0 to 2)
constexpr int kDeviation = 116;
constexpr int kConcurrencyLimit = 117;
// The output dialog shows value n (1 to 12) in control 200 + n.
constexpr int kFirstValue = 201;
}  // namespace optivane

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndOptivane(HWND window);
// The window SetCommWndOptivane stored (0 before).
HWND OptivaneHostWindow();
// The options dialog "SIMOPTIONS" over the 114-byte settings block (page 0 the options, 1 the
// second page, which shows the same fields), with the block's resource-group table: each group,
// its elements and their resource entries, one line each; a resource line edits the entry's
// capacity, units, duration, duration unit, distribution and deviation and its element's
// concurrency limit, an element line the limit. OK writes the fields and the table back and sets
// the block's first int32 to 1; Cancel leaves the block and the table as they were. The dialog's
// answer (IDOK or IDCANCEL).
int32_t _Call_simopt(HWND window, HGLOBAL settings, int32_t page);
// The output dialog "SIMOUTPUT" with the twelve values; nothing is read back.
void _Call_simout(HWND window, SimOutputValues values, int32_t flag);
}  // extern "C"
