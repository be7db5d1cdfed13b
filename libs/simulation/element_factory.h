// The element factory of the simulation (an element for each kind of a table-15 element record)
// and a text routine the element classes share.
#pragma once

#include "libs/simulation/sim_element.h"

#include "platform/win32/gdi_types.h"
#include "shared/diagramkit/kit_text.h"
#include "platform/win32/types.h"

#include <cstdint>

// A new element for the record's kind, owned by the caller; none for kinds the simulation does
// not take, and none (with the view's recursion record set) for a process element that calls a
// process it lies in.
CSimElement* MakeSimElement(CSimulationView* view, CSimProcess* owningProcess, const ElementRecord& record);

// Ends the text within the width and clears every byte after it, trailing blanks included.
void FixTextField(char* text, int32_t width);
