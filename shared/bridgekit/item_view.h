// One element's box in one diagram, as the modeller and the UML tool bridges hand it to each other.
// What the rectangle holds depends on who filled the list: the modeller gives its diagram object's
// rectangle unchanged (left, top, right and bottom edges in the control's pixels); an import from the
// modelling tool gives x, y, x + width, y + height in the tool's units; all 0 when nothing is known.
// The caller creates and owns the list and every item in it, including items an import appends.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

class CItemView : public CObject {
public:
    CItemView() = default;
    CItemView(LONG elementOid, LONG diagramOid, int elementType, int diagramType, RECT rect)
        : m_elementOid(elementOid), m_diagramOid(diagramOid), m_elementType(elementType),
          m_diagramType(diagramType), m_rect(rect) {}
    ~CItemView() override = default;

    LONG m_elementOid = 0;
    LONG m_diagramOid = 0;
    int m_elementType = 0;  // the element's class-type number (1 class, 4 package, ... 29 component element)
    int m_diagramType = 0;  // the diagram's (6 class, 7 sequence, 12 use case, 21 state/activity, 30 component)
    RECT m_rect{};
};

using CItemViewList = CTypedPtrArray<CPtrArray, CItemView*>;

// The first item whose element OID, element type, diagram OID and diagram type all equal the
// arguments; null when none does or the list is empty or missing.
CItemView* FindItemView(LONG elementOid, int elementType, LONG diagramOid, int diagramType, const CItemViewList* list);
