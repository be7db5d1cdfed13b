// Loading a simulated process from the repository: the elements, phis and connectors of every
// process the simulated process calls, each wrapped between its Initial Task and Final Task, and
// the whole loading of a simulation view (currency, resources, the process list, the shown
// diagram).
#pragma once

#include <cstdint>

class CSimulationView;
class CSimDecision;
class CSimProcess;

// The called process's elements (table 15), phis (table 16) and connectors (table 17) become the
// process element's children, phis and connectors; the Initial Task leads into every element
// without a predecessor and every element without a successor leads into the Final Task. A
// process element found among the elements joins the view's process list. 0, or 1 when the called
// process cannot be opened.
int32_t LoadProcessExpansion(CSimProcess* process);

// The loading that follows the making of a simulation view: base currency, resources, the main
// process and every process it calls, the recursion message, unused resources dropped. With no
// sub-process the expanded diagram is shown at once. 0.
int32_t LoadAndExpandProcess(CSimulationView* view);

// The expanded diagram laid out from the main process's Initial Task (the marking wave, then the
// placing wave), untangled and its links routed.
void LayOutExpandedDiagram(CSimulationView* view);
// The placing alone, neither untangled nor routed; false when there is nothing to place from.
bool PlaceExpandedDiagram(CSimulationView* view);

// A decision's phi markers: equal phis leaving it share an out-marker number; a phi leaving it that
// also comes in takes the in-marker of the incoming one, so that it goes on only when that input did.
void MarkDecisionPhis(CSimDecision* decision);
