// How the simulation's elements and phis draw themselves into a cell of a kit grid: the shape in the
// fill and pen their kind's display settings choose, up to two labels (the texts each kind offers by
// label choice), and while a simulation is shown the activity overlay of a Task (queue bars, the
// count of jobs in service, the resource marks).
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "shared/diagramkit/kit_labels.h"

#include <cstdint>
#include <string>
#include <vector>

class CKitGrid;
class CKitLabelLayer;
class CSimElement;
class CSimPhi;
class CSimulationView;
struct SimKindDisplay;

// Label rectangles, in cell fractions.
struct SimCellBox {
    float left, top, right, bottom;
};

// The display settings of the element's kind (Task 0, Phi 2, Process 4, External Process and
// External Entity 5, Decision 6, Choice 7, Go To 8); null for a kind without any.
const SimKindDisplay* SimKindDisplayOf(CSimElement* element);

// The text of a label choice (1 to 7) of the element's kind; empty for a choice the kind does not
// offer.
std::string SimLabelText(CSimElement* element, int32_t choice);
std::string SimPhiLabelText(CSimPhi* phi, int32_t choice);
// A Task's two duration lines: "E: %3.3f h" and so on for the elapsed duration, then a line break
// and "W:%3.3f h" for the working one; a part whose value is 0 reads "00".
std::string SimTaskTimeText(CSimElement* element);

// The labels an element or a phi shows in the cell at (row, column): boxes and texts by its kind's
// display settings (none for a Stop).
std::vector<KitLabel> SimElementLabels(CSimElement* element, CKitGrid* grid, float row, float column);
std::vector<KitLabel> SimPhiLabels(CSimPhi* phi, CKitGrid* grid, float row, float column);
// The room a Task's activity takes beside its shape while a simulation is shown.
void AddSimMarkAreas(CSimElement* element, CKitGrid* grid, float row, float column, CKitLabelLayer& layer);

void DrawSimElement(CSimElement* element, HDC dc, CKitGrid* grid, float row, float column);
void DrawSimPhi(CSimPhi* phi, HDC dc, CKitGrid* grid, float row, float column);
// The queue tray, one bar per ready job (first bar colour) and per job waiting for resources
// (second colour), at most 7 painted, the count under them, and the resource marks.
void DrawQueueBars(CSimElement* element, HDC dc, const RECT& area);
