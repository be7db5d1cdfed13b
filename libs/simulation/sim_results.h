// The hand-over of a finished run to the simulation tables (Tabulon): the 16-byte data block with
// a 302-byte row per task and a 320-byte row per used resource entry, and the 364-byte job rows
// sent one by one (message 4024), each followed by 1424 with the job's serial and 1 (completed) or
// 2 (not completed), and 1726 at the end.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

class CSimulationView;
class CSimRun;

namespace sim_results_msg {
constexpr UINT CurrencySign = 1174;
constexpr UINT CalendarHours = 1728;
constexpr UINT JobRow = 4024;
constexpr UINT JobDone = 1424;
constexpr UINT AllRowsSent = 1726;
}  // namespace sim_results_msg

// The data block: task rows (every sub-process element, then the tasks and external processes of
// each loaded process) and resource rows (each used entry, its totals closed at the clock first).
// The caller owns the block and its two row blocks.
HGLOBAL MakeSimulationDataBlock(CSimulationView* view, CSimRun& run);
// The job rows to the tables window: with job records kept, every top job and then its children
// depth first (a job still open is closed first and shown as not completed); without, one row of
// the completed jobs' averages. Ends with 1726 when rows were kept.
void SendJobRows(CSimulationView* view, CSimRun& run, HWND tables);
