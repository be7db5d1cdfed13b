// What the waves draw: the places of elements and phis in the expanded-process diagram of their
// process element (wave 23) and in the view's case diagram (wave 113), and the grid links between
// them. A place is taken free by going down the column from the row given until no cell is there.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

class CKitCell;
class CKitElement;
class CKitGrid;
class CKitLink;
class CSimElement;
class CSimLink;
class CSimPhi;

// The first row at or below `row` in the column that holds no cell, and a new cell there.
CKitCell* AddCellAtFreeRow(CKitGrid* grid, int32_t row, int32_t column, CKitElement* element);
// The bend of a drawn connector: its vertical segment just before its target.
constexpr float kSimBendBeforeTarget = 100.0f;
// The existing link between the two cells, or a new one for the connector, bent before its target.
CKitLink* LinkCells(CKitGrid* grid, CSimLink* link, CKitCell* from, CKitCell* to);
// The colour of the pen, or `otherwise` without one.
COLORREF SimPenColour(HPEN pen, COLORREF otherwise);

CKitCell* PlaceInExpansion(CSimElement* sender, CSimElement* element);
void LinkInExpansion(CSimLink* link, CSimElement* sender, CSimElement* element, CSimPhi* dataPhi);
CKitCell* MarkLinkInExpansion(CSimLink* link, CSimElement* element, CSimPhi* phi);

CKitCell* PlaceInCaseDiagram(CSimElement* element);
void LinkInCaseDiagram(CSimLink* link, CSimElement* sender, CSimElement* element, CSimPhi* dataPhi);
// Draws the case links over back links that waited for the element to act.
void CompleteDeferredCaseLinks(CSimElement* element);

// The records of a generated case process (wave 114): the element with its activity and demands,
// and the connector from the sender, added to the repository of the current process.
void WriteCaseElement(CSimElement* element);
void WriteCaseLink(CSimLink* link, CSimElement* source, CSimElement* target, CSimPhi* dataPhi);
