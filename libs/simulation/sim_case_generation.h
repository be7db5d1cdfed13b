// A process generated from one case: its records written into a new "(Generated) ..." process of
// the host, and the case block the reports ask for (message 1358).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

class CSimulationView;
struct SimCaseRecord;

// Asks the host for a new process (with its naming dialog unless noDialog), writes the elements,
// activities, demands, phi uses and connectors on the path of the case shown into it, and lists
// the case's choices in its table 50 (sequence from 1, decision key, branch key). The new
// process is current afterwards. Its id; 0 when none was made, or when a choice row or a kept row
// of the loaded processes (tables 64, 22, 23, 24) could not be added to it: the host then closes
// the half-written process unsaved and the process current before is current again.
int32_t GenerateCaseProcess(CSimulationView* view, bool noDialog);

// The 16-byte case block: +0 the generated process id, +4 the probability, +8 the decisions on
// the path, +12 a block of 72 bytes per such decision (its name, the name of the branch taken,
// 36 bytes each). 0 when it cannot be made.
HGLOBAL MakeCaseBlock(CSimulationView* view, int32_t processId, const SimCaseRecord& caseRecord);
