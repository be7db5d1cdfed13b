// The data mappings between the tasks of a process that phis join: what the diagram editor runs
// when connections change, so that a mapping goes once no phi leads from its source to its target.
#pragma once

#include <cstdint>

// Deletes the mappings between the tasks and processes before the element (and the process itself,
// id 0) and those after it (and the process) that no phi joins any more, the given connector (an
// element index, 0 none) left out of the phi paths. A mapping from the process to the process is
// kept. 0, or the status of the first failed deletion, which ends the work.
int32_t DropStaleMappingsOfShape(int32_t element, int32_t connector);
// After a change of the connector (an element index; 0 does nothing) between two shapes (indexes,
// -1 for an absent end): the stale mappings of each end that is a phi, or, when neither is, of each
// end that is a Decision. 0 or the first failed status.
int32_t DropStaleMappingsOfConnector(int32_t first, int32_t second, int32_t connector);
