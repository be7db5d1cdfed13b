// The calculation commands of the current process: times and costs, the critical path, and the
// process data edit dialog, with the calculation state they share.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace calculation_kind {
constexpr int32_t TimesOnly = 0;
constexpr int32_t CostsKeepingTimes = 1;
constexpr int32_t Everything = 2;
}  // namespace calculation_kind

// What the critical path, the process calculation, the process pages and the charts share: the
// duration mode of a run (0 elapsed durations, 1 working durations), the finish of the last run
// (empty when it computed none) and the current process's start, each a 15-byte stamp.
struct CalculationState {
    uint8_t durationMode = 0;
    char projectFinish[15] = {};
    char currentProcessStart[15] = {};
};
CalculationState& CalculationValues();
void ResetCalculationValues();

// Calculates the current process (kind 0 times only, 1 costs and counts keeping the stored times,
// 2 everything) and stores the figures in its process record; 1 when no process is current, else 0.
int32_t CalculateProcess(int32_t kind);
// The critical path of the current process from the start stamp. With `mark` 0 only the forward
// pass and the finish (CalculationValues().projectFinish); with 1 the element times, levels and
// critical flags, the link flags and the process record's start, finish and mode are stored and
// the chain is highlighted in the diagram. 0; 1 when the graph cannot be built (no elements, a
// table that cannot be read, a link to a missing element): the finish is then cleared and nothing
// is stored.
int32_t TraceCriticalPath(const char* startStamp, int32_t mark);
// The finish of the current process's critical path from the start stamp (mark 0) in each duration
// mode, elapsed then working; an empty stamp for a mode whose run yields no finish. The calculation
// state is that of the working run afterwards.
void TraceFinishInBothModes(const char* startStamp, char elapsedFinish[15], char workingFinish[15]);
// A 9-byte typed duration: the value, its unit and its calendar.
void MakeDuration(uint8_t* duration, float value, uint8_t unit, int32_t calendar);
// A resource's (table 3) rate as a 13-byte cost (standard cost, currency, its unit, calendar) and its
// cost per use; false when the resource is missing.
bool ReadResourceRate(int32_t resource, uint8_t* rate, float* useCost);
// The cost of a role assignment (table 21) into an 8-byte amount in the rate's currency: (its working
// time, on the calendar given, x the rate + the cost per use) x its share.
void RoleAssignmentCost(const uint8_t* assignment, const uint8_t* rate, float useCost, int32_t calendar, uint8_t* cost);
// The lead time from the current start to the finish of a run in the current duration mode, into
// the process record buffer (734 bytes) at the elapsed (mode 0) or working (mode 1) lead time;
// the buffer is left as it was when the run yields no finish. Returns the buffer.
uint8_t* ComputeLeadTime(uint8_t* processRecord);
// The elapsed lead time a summary shows, in the process record buffer: the stored one, or, where
// none is stored (only a generated case stores its times; saving a standard or design-flow process
// keeps them), one worked out from the process's start into the buffer alone. The calculation
// state is left as it was. 0 when the buffer holds a lead time, 1 when none could be worked out,
// 2 when the process has no start date to work one out from.
// `mode` 0 the elapsed lead time (bytes 381 and 385, from the elements' elapsed durations), 1 the
// working lead time (bytes 386 and 390, from their working durations).
int32_t LeadTimeToShow(uint8_t* processRecord, uint8_t mode = 0);
// The modal process data dialog (durations, roles, classifications and decision percentages of
// every element of the current process); IDOK after the pages stored, IDCANCEL, or 0 when it
// could not open.
int32_t ShowProcessEditDialog(HWND owner);
// The role writers the task durations page stores through, which the element records' owner
// installs: a task element's new main role in its role assignments, and the working duration of
// every role assignment of an element. Without them a row's save fails with status 1.
struct ProcessDataRoleWriters {
    int32_t (*setElementRole)(const uint8_t* element, int32_t role) = nullptr;
    int32_t (*updateRoleAssignments)(int32_t elementKey, float working, uint8_t unit) = nullptr;
};
void SetProcessDataRoleWriters(const ProcessDataRoleWriters& writers);
bool IsProcessDataRoleWritersInstalled();
// The unit (0 Weeks to 4 Seconds) whose name begins with the text, case ignored; -1 for none (an
// empty text is Weeks).
int32_t UnitFromName(const char* text);
// The short form of a classification name ("RVA", "BVA", "NVA", "Q", "N", "PW", "NW", "CW") by the
// standard name it begins with; any other name as it is.
std::string AbbreviateClassificationName(const std::string& name);
// The first shape after the connectors of the current diagram that shows the element key; 0 when
// none (keys above 65535 have none: shapes keep 16 bits of it).
int32_t FindDiagramShapeIndex(int32_t key);

