// The look-up of an element's box in a diagram.
#include "shared/bridgekit/item_view.h"

CItemView* FindItemView(LONG elementOid, int elementType, LONG diagramOid, int diagramType, const CItemViewList* list) {
    if (!list) return nullptr;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) {
        CItemView* view = list->GetAt(i);
        if (view && view->m_elementOid == elementOid && view->m_elementType == elementType &&
            view->m_diagramOid == diagramOid && view->m_diagramType == diagramType) {
            return view;
        }
    }
    return nullptr;
}
