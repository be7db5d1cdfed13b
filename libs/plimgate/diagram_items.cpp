// The views of one diagram's items, placed where the modeller showed them and made once per
// element, and the look-ups every exporter shares: an element by name in a collection, the
// server element made for a model element, the view made for a server element in the diagram
// being exported, a model element's item view and the swimlanes' geometry.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"

#include <algorithm>
#include <climits>

namespace {


constexpr DISPID kCollectionSize = 1;
constexpr DISPID kCollectionAt = 0;
constexpr DISPID kModelElementById = 24;
constexpr DISPID kDiagramName = 52;
constexpr DISPID kRelationFirst = 83;
constexpr DISPID kRelationSecond = 84;

CString ItemOidText(const CMModelElement* element) {
    CString text;
    text.Format("%i", static_cast<int>(element->getOID()));
    return text;
}

CString LookupId(const std::map<CString, CString>& map, const CString& key) {
    auto it = map.find(key);
    return it == map.end() ? CString() : it->second;
}

}  // namespace

ToolObject CPlimExport::FindByName(ToolObject collection, CString name, bool caseSensitive) {
    const LONG count = GetToolLong(collection, kCollectionSize);
    for (LONG i = 1; i <= count; ++i) {
        IDispatch* result = nullptr;
        collection.InvokeHelper(kCollectionAt, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_I4, i);
        ToolObject member(result);
        const CString memberName = GetToolText(member, plim_dispid::BaseName);
        if (caseSensitive ? memberName == name : memberName.CompareNoCase(name) == 0) return member;
    }
    return ToolObject();
}

ToolObject CPlimExport::FindElementByOid(CMModelElement* element) {
    if (!m_pModel || !element) return ToolObject();
    const CString id = LookupId(m_oidMap, ItemOidText(element));
    if (id.IsEmpty()) return ToolObject();
    return CallTool(m_plimModel, kModelElementById, id);
}

ToolObject CPlimExport::FindElementView(ToolObject element) {
    if (IsNone(element)) return ToolObject();
    const CString viewId = LookupId(m_viewMap, PlimId(element));
    if (viewId.IsEmpty()) return ToolObject();
    return CallTool(m_plimModel, kModelElementById, viewId);
}

CItemView* CPlimExport::LookupItemView(LONG elementOid, int elementClassType, LONG diagramOid, int diagramClassType) {
    return FindItemView(elementOid, elementClassType, diagramOid, diagramClassType, m_pItemViews);
}

void CPlimExport::ComputeSwimlaneBand() {
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (INT_PTR i = 0; m_pItemViews && i < m_pItemViews->GetSize(); ++i) {
        const CItemView* view = m_pItemViews->GetAt(i);
        if (!view) continue;
        top = std::min(top, static_cast<int>(view->m_rect.top));
        bottom = std::max(bottom, static_cast<int>(view->m_rect.bottom));
    }
    if (top == INT_MAX) {
        m_nBandTop = 1;
        m_nBandBottom = 50;
        return;
    }
    m_nBandBottom = bottom + 50;
    m_nBandTop = top - 50;
    if (m_nBandTop <= 10) m_nBandTop = 1;
}

RECT CPlimExport::GetSwimlaneRect(CMStateActivityDiagram* diagram, CMSwimLane* lane) {
    RECT rect{};
    if (!diagram || !lane) return rect;
    const CItemView* own = LookupItemView(lane->getOID(), lane->getClassType(), diagram->getOID(), diagram->getClassType());
    if (!own) return rect;
    const CItemView* neighbour = nullptr;
    for (int i = 0; i < diagram->GetSwimLanesCount(); ++i) {
        CMSwimLane* other = diagram->GetSwimLaneAt(i);
        if (!other || other == lane) continue;
        const CItemView* view = LookupItemView(other->getOID(), other->getClassType(), diagram->getOID(), diagram->getClassType());
        if (!view || view->m_rect.left >= own->m_rect.left) continue;
        if (!neighbour || view->m_rect.left > neighbour->m_rect.left) neighbour = view;
    }
    rect.left = neighbour && neighbour->m_rect.left != 0 ? neighbour->m_rect.left : 1;
    rect.top = m_nBandTop;
    rect.right = own->m_rect.left;
    rect.bottom = m_nBandBottom;
    return rect;
}

int CPlimExport::ExportShapeItem(ToolObject* diagram, ToolObject* element, CMModelElement* modelDiagram,
                                 CMModelElement* modelElement, ToolObject parentView) {
    if (!diagram || !element || IsNone(*diagram) || IsNone(*element) || !modelDiagram || !modelElement) return 1;
    const CString elementId = PlimId(*element);
    if (m_viewMap.count(elementId) != 0) {
        Warning("Warning : Diagram '%s' contains duplicate item '%s', only one item will be exported.\n",
                static_cast<const char*>(GetToolText(*diagram, kDiagramName)),
                static_cast<const char*>(GetToolText(*element, plim_dispid::BaseName)));
        return 1;
    }
    const CItemView* item = LookupItemView(modelElement->getOID(), modelElement->getClassType(), modelDiagram->getOID(),
                                           modelDiagram->getClassType());
    if (!item) return 1;
    // The modeller hands its object's rectangle as it is, edges and not sums of edges, so the size
    // is the distance between them.
    int x = item->m_rect.left;
    int y = item->m_rect.top;
    int width = item->m_rect.right - item->m_rect.left;
    int height = item->m_rect.bottom - item->m_rect.top;
    if (PlimKind(*element) == plim_kind::Partition) {
        const RECT lane = GetSwimlaneRect(dynamic_cast<CMStateActivityDiagram*>(modelDiagram),
                                          dynamic_cast<CMSwimLane*>(modelElement));
        x = lane.left;
        y = lane.top;
        width = lane.right - lane.left;
        height = lane.bottom - lane.top;
    }
    ToolObject view = m_pStyles->CreateShapeView(*diagram, *element, x, y, width, height, parentView);
    if (IsNone(view)) return 1;
    const CString viewId = PlimId(PlimTypedFace(view, "QvsElement"));
    if (!elementId.IsEmpty() && !viewId.IsEmpty()) m_viewMap[elementId] = viewId;
    return 0;
}

int CPlimExport::ExportConnectorItem(ToolObject* diagram, ToolObject* relationship, CMModelElement* modelDiagram,
                                     CMModelElement* modelRelationship) {
    if (!diagram || !relationship || IsNone(*diagram) || IsNone(*relationship) || !modelDiagram || !modelRelationship) {
        return 1;
    }
    const CString relationshipId = PlimId(*relationship);
    if (m_viewMap.count(relationshipId) != 0) {
        Warning("Warning : Diagram '%s' contains duplicate connector item '%s', only one item will be exported.\n",
                static_cast<const char*>(GetToolText(*diagram, kDiagramName)),
                static_cast<const char*>(GetToolText(*relationship, plim_dispid::BaseName)));
        return 1;
    }
    ToolObject firstElement;
    ToolObject secondElement;
    RECT messageRect{};
    switch (PlimKind(*relationship)) {
    case plim_kind::Association: {
        PlimFace(*relationship, "UMLAssociation");
        auto* association = dynamic_cast<CMAssociation*>(modelRelationship);
        if (!association) return 1;
        firstElement = FindElementByOid(association->getRoleA() ? association->getRoleA()->getClass() : nullptr);
        secondElement = FindElementByOid(association->getRoleB() ? association->getRoleB()->getClass() : nullptr);
        break;
    }
    case plim_kind::Dependency:
    case plim_kind::Generalization: {
        ToolObject typed =
            PlimFace(*relationship, PlimKind(*relationship) == plim_kind::Dependency ? "UMLDependency" : "UMLGeneralization");
        ToolObject first = GetToolObject(typed, kRelationFirst);
        ToolObject second = GetToolObject(typed, kRelationSecond);
        firstElement = PlimFace(first, "QvsElement");
        secondElement = PlimFace(second, "QvsElement");
        break;
    }
    case plim_kind::Stimulus: {
        PlimFace(*relationship, "UMLStimulus");
        auto* message = dynamic_cast<CMMessage*>(modelRelationship);
        if (!message) return 1;
        auto lifeline = [&](CMScenarioObject* object) {
            ToolObject element = FindElementByOid(object);
            if (IsNone(element)) return ToolObject();
            const CString id = LookupId(m_lifelineMap, PlimId(element));
            return id.IsEmpty() ? ToolObject() : CallTool(m_plimModel, kModelElementById, id);
        };
        firstElement = lifeline(message->getSender());
        secondElement = lifeline(message->getReceiver());
        if (const CItemView* item = LookupItemView(message->getOID(), message->getClassType(), modelDiagram->getOID(),
                                                   modelDiagram->getClassType())) {
            messageRect = item->m_rect;
        }
        break;
    }
    case plim_kind::Transition: {
        // A transition or an object flow: both join their source and target elements.
        PlimFace(*relationship, "UMLTransition");
        if (auto* transition = dynamic_cast<CMTransition*>(modelRelationship)) {
            firstElement = FindElementByOid(transition->GetSourceElement());
            secondElement = FindElementByOid(transition->GetTargetElement());
        } else if (auto* flow = dynamic_cast<CMObjectFlow*>(modelRelationship)) {
            firstElement = FindElementByOid(flow->GetSourceElement());
            secondElement = FindElementByOid(flow->GetTargetElement());
        } else {
            return 1;
        }
        break;
    }
    default:
        return 1;
    }
    if (IsNone(firstElement) || IsNone(secondElement)) return 1;
    ToolObject firstView = FindElementView(firstElement);
    ToolObject secondView = FindElementView(secondElement);
    if (IsNone(firstView) || IsNone(secondView)) return 1;
    ToolObject first = PlimFace(firstView, "UMLView");
    ToolObject second = PlimFace(secondView, "UMLView");
    ToolObject connector = m_pStyles->CreateConnectorView(*diagram, *relationship, first, second, messageRect);
    if (IsNone(connector)) return 1;
    const CString connectorId = PlimId(PlimTypedFace(connector, "QvsElement"));
    if (!relationshipId.IsEmpty() && !connectorId.IsEmpty()) m_viewMap[relationshipId] = connectorId;
    return 0;
}
