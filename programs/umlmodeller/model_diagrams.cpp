// Diagram documents drawn from the model alone: a model read from model XML, converted from an older
// file or opened from the model tree has diagrams that list their elements but say nothing of where
// they stand. Each such diagram gets a document whose control shows the elements in fixed columns,
// linked by their relations, then arranged by the control (or, for state and activity diagrams, by
// the view's own layout).
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"

#include <functional>

namespace {

constexpr int kFirstRow = 800;
constexpr int kRowStep = 800;

// An element drawn at the node of a column; the column's next row whether or not the control made it.
struct Column {
    int x;
    int row = kFirstRow;
    int Next() {
        const int y = row;
        row += kRowStep;
        return y;
    }
};

// The filter of OpenModelDiagrams: 0 every diagram, else the kind (1 class, 2 use case, 3 scenario,
// 4 state and activity) with the name.
bool Wanted(int filterKind, int diagramKind, const CString& filterName, const CMModelElement* diagram) {
    if (filterKind == 0) return true;
    return filterKind == diagramKind && diagram->getName() == filterName;
}

// The node bound to the OID that the map gives last: where several carry it, the last one wins.
CNode* LastBound(const CDiagramView* view, LONG oid) {
    CNode* found = nullptr;
    view->ForEachNode([&](CNode* node) {
        if (!node->IsLink() && node->m_modelOid == oid) found = node;
    });
    return found;
}

CNode* LinkElements(CDiagramView* view, const CMModelElement* from, const CMModelElement* to, ShapeKindFlags kind) {
    CNode* source = from ? LastBound(view, from->getOID()) : nullptr;
    CNode* target = to ? LastBound(view, to->getOID()) : nullptr;
    if (!source || !target) return nullptr;
    return view->ConnectTwoNodes(source, target, kind);
}

CNode* PlaceAt(CDiagramView* view, int x, int y, ShapeKindFlags kind) {
    const uint16_t id = view->CreateNewNode(x, y, kind);
    return id ? view->FindNodeById(id) : nullptr;
}

void DrawClassDiagram(CDiagramView* view, CMClassDiagram* diagram, bool useCaseDiagram) {
    Column classes{50}, useCases{150}, packages{250};
    for (int i = 0; i < diagram->getClassesCount(); ++i) {
        CMClass* cls = diagram->getClassAt(i);
        if (CNode* node = PlaceAt(view, classes.x, classes.Next(), useCaseDiagram ? view_kind::kActor : view_kind::kClass)) {
            view->FillClassObject(cls, node);
            view->UpdateNode(node);
        }
    }
    for (int i = 0; i < diagram->getUseCasesCount(); ++i) {
        CMUseCase* useCase = diagram->getUseCaseAt(i);
        if (CNode* node = PlaceAt(view, useCases.x, useCases.Next(), view_kind::kUseCase)) view->FillNamedObject(useCase, node, true);
    }
    for (int i = 0; i < diagram->getCategoriesCount(); ++i) {
        CMCategory* package = diagram->getCategoryAt(i);
        if (CNode* node = PlaceAt(view, packages.x, packages.Next(), view_kind::kPackage)) {
            node->m_modelOid = package->getOID();
            node->m_name = package->getName();
            node->m_texts[0].text = package->getName();
            view->UpdateNode(node);
        }
    }
    for (int i = 0; i < diagram->getGeneralizationsCount(); ++i) {
        CMGeneralization* generalization = diagram->getGeneralizationAt(i);
        if (CNode* link = LinkElements(view, generalization->getDrivedClass(), generalization->getSuperClass(), view_kind::kGeneralization)) {
            link->m_modelOid = generalization->getOID();
            link->m_name = generalization->getName();
            view->UpdateNode(link);
        }
    }
    for (int i = 0; i < diagram->getAssociationsCount(); ++i) {
        CMAssociation* association = diagram->getAssociationAt(i);
        const CMRole* a = association->getRoleA();
        const CMRole* b = association->getRoleB();
        if (CNode* link = LinkElements(view, a ? a->getClass() : nullptr, b ? b->getClass() : nullptr, view_kind::kAggregation)) {
            link->m_modelOid = association->getOID();
            view->FillAssociationObject(association, link);
            view->UpdateNode(link);
        }
    }
}

void DrawScenarioDiagram(CDiagramView* view, CMScenarioDiagram* diagram, bool sequence) {
    for (int i = 0; i < diagram->getScenarioObjectsCount(); ++i) {
        CMScenarioObject* object = diagram->getScenarioObjectAt(i);
        CNode* node = PlaceAt(view, 50 * (i + 1), 50, sequence ? view_kind::kSequenceObject : view_kind::kCollaborationObject);
        if (!node) continue;
        // The class name runs straight into the object's name.
        node->m_name = object->getClass() ? object->getClass()->getName() + object->getName() : object->getName();
        node->m_texts[0].text = object->getName();
        node->m_modelOid = object->getOID();
        node->m_textCount = 1;
        view->UpdateNode(node);
    }
    for (int i = 0; i < diagram->getMessagesCount(); ++i) {
        CMMessage* message = diagram->getMessageAt(i);
        const ShapeKindFlags kind = message->getSynchronization() == 1 ? view_kind::kAsynchronous : view_kind::kSynchronous;
        CNode* link = LinkElements(view, message->getSender(), message->getReceiver(), kind);
        if (!link) continue;
        link->m_modelOid = message->getOID();
        link->m_textCount = 3;
        link->m_name = message->getName();
        link->m_texts[0].text = " ";
        link->m_texts[1].text = message->getName();
        link->m_texts[2].text = " ";
        const CMScenarioObject* sender = message->getSender();
        const CMScenarioObject* receiver = message->getReceiver();
        if (sender && sender->getClass() && message->getSenderOperation())
            link->m_texts[0].text = message->getSenderOperation()->getName();
        if (receiver && receiver->getClass() && message->getReceiverOperation())
            link->m_texts[2].text = message->getReceiverOperation()->getName();
        view->UpdateNode(link);
    }
}

// Components in a column at x 10, sub-packages at x 100, each a row of 100 further down; with a
// position list, a listed one stands at a third of the centre the tool gave it.
void DrawComponentDiagram(CDiagramView* view, CMComDiagram* diagram, const CItemViewList* list) {
    auto place = [&](CMModelElement* element, int elementType, int x, int row, ShapeKindFlags kind) -> CNode* {
        if (const CItemView* item = list ? FindItemView(element->getOID(), elementType, diagram->getOID(), 30, list) : nullptr) {
            x = (item->m_rect.left + item->m_rect.right) / 2 / 3;
            row = (item->m_rect.top + item->m_rect.bottom) / 2 / 3;
            if (x <= 20) x = 50;
            if (row <= 20) row = 50;
        }
        CNode* node = PlaceAt(view, x, row, kind);
        if (!node) return nullptr;
        node->m_name = element->getName();
        node->m_texts[0].text = element->getName();
        node->m_modelOid = element->getOID();
        view->UpdateNode(node);
        return node;
    };
    for (int i = 0, row = 100; i < diagram->getComElementsCount(); ++i, row += 100) {
        CMComElement* element = diagram->getComElementAt(i);
        place(element, 29, 10, row, ComponentKindOfType(element->getType()));
    }
    for (int i = 0, row = 100; i < diagram->getComCatsCount(); ++i, row += 100)
        place(diagram->getComCatAt(i), 28, 100, row, view_kind::kPackage);
    for (int i = 0; i < diagram->getComDependenciesCount(); ++i) {
        CMComDependency* dependency = diagram->getComDependencyAt(i);
        CNode* source = LastBound(view, dependency->getSourceID());
        CNode* target = LastBound(view, dependency->getTargetID());
        if (!source || !target) continue;
        if (CNode* link = view->ConnectTwoNodes(source, target, view_kind::kDependency)) {
            link->m_modelOid = dependency->getOID();
            view->UpdateNode(link);
        }
    }
    if (!list) view->ArrangeDiagram();
}

}  // namespace

ShapeKindFlags StateKindBit(int stateKind) {
    switch (stateKind) {
    case 1: return view_kind::kStart;
    case 2: return view_kind::kEnd;
    default: return view_kind::kState;  // any other kind is drawn as a normal state
    }
}

namespace {

void DrawStateActivityDiagram(CDiagramView* view, CMStateActivityDiagram* diagram) {
    auto column = [&](int x, ShapeKindFlags kind, int count, const std::function<CMModelElement*(int)>& at) {
        Column rows{x};
        for (int i = 0; i < count; ++i) {
            CMModelElement* element = at(i);
            if (CNode* node = PlaceAt(view, rows.x, rows.Next(), kind)) view->FillElementObject(element, node);
        }
    };
    column(50, view_kind::kActivity, diagram->GetActivitiesCount(), [&](int i) { return diagram->GetActivityAt(i); });
    column(150, view_kind::kDecision, diagram->GetDecisionsCount(), [&](int i) { return diagram->GetDecisionAt(i); });
    {
        Column rows{250};
        for (int i = 0; i < diagram->GetStatesCount(); ++i) {
            CMState* state = diagram->GetStateAt(i);
            if (CNode* node = PlaceAt(view, rows.x, rows.Next(), StateKindBit(state->GetStateKind())))
                view->FillElementObject(state, node);
        }
    }
    column(350, view_kind::kObject, diagram->GetObjectInstsCount(), [&](int i) { return diagram->GetObjectInstAt(i); });
    // Lanes stand side by side along one row.
    for (int i = 0; i < diagram->GetSwimLanesCount(); ++i)
        if (CNode* node = PlaceAt(view, 450 * (i + 1), kFirstRow, view_kind::kSwimlane)) view->FillElementObject(diagram->GetSwimLaneAt(i), node);
    {
        Column rows{550};
        for (int i = 0; i < diagram->GetSynchronizationsCount(); ++i) {
            CMSynchronization* bar = diagram->GetSynchronizationAt(i);
            if (CNode* node = PlaceAt(view, rows.x, rows.Next(), bar->IsHorizontal() ? view_kind::kHorizontalBar : view_kind::kVerticalBar))
                view->FillElementObject(bar, node);
        }
    }
    DrawStateDiagramLinks(view, diagram);
}

}  // namespace

void DrawStateDiagramLinks(CDiagramView* view, CMStateActivityDiagram* diagram) {
    if (!view || !diagram) return;
    auto transitionsOf = [&](CMTransiantState* element) {
        for (int t = 0; element && t < element->GetTransitionsCount(); ++t) {
            CMTransition* transition = element->GetTransitionAt(t);
            if (CNode* link = LinkElements(view, transition->GetSourceElement(), transition->GetTargetElement(), view_kind::kTransition)) {
                link->m_modelOid = transition->getOID();
                link->m_name = transition->getName();
                link->m_texts[0].text = transition->getName();
                view->UpdateNode(link);
            }
        }
    };
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i) transitionsOf(diagram->GetActivityAt(i));
    for (int i = 0; i < diagram->GetDecisionsCount(); ++i) transitionsOf(diagram->GetDecisionAt(i));
    for (int i = 0; i < diagram->GetStatesCount(); ++i) transitionsOf(diagram->GetStateAt(i));
    for (int i = 0; i < diagram->GetSynchronizationsCount(); ++i) transitionsOf(diagram->GetSynchronizationAt(i));
    if (CMStateModel* stateModel = diagram->GetStateModel())
        for (int i = 0; i < stateModel->GetObjectFlowsCount(); ++i) {
            CMObjectFlow* flow = stateModel->GetObjectFlowAt(i);
            if (CNode* link = LinkElements(view, flow->GetSourceElement(), flow->GetTargetElement(), view_kind::kObjectFlow)) {
                link->m_modelOid = flow->getOID();
                link->m_name = flow->getName();
                view->UpdateNode(link);
            }
        }
}

// ---- The view's calls for drawing from the model ----------------------------------------------------

CNode* CDiagramView::ConnectTwoNodes(const CNode* from, const CNode* to, ShapeKindFlags kind) {
    if (!m_bControlReady || !from || !to) return nullptr;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(Control(), flow_dispid::ConnectTwoNode, DISPATCH_METHOD, &result, VTS_I2 VTS_I2 VTS_PI2,
                 static_cast<int>(from->m_id), static_cast<int>(to->m_id), &kind);
    return result.iVal > 0 ? FindNodeById(static_cast<uint16_t>(result.iVal)) : nullptr;
}

void CDiagramView::ArrangeDiagram() {
    if (IsStateView()) return LayoutActivityDiagram(1);
    if (m_bControlReady) m_flow.InvokeHelper(flow_dispid::Layout, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2 VTS_I4, 1, 0);
}

void CDiagramView::ClearActionStack() {
    if (m_bControlReady) m_flow.InvokeHelper(flow_dispid::ClearActionStack, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

// ---- OpenModelDiagrams ---------------------------------------------------------------------------------

void CKorApp::OpenModelDiagrams(int arrange, int kind, CString name) {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    // The documents' objects are written here, not made from the model by the views' events.
    const int previousMode = m_nUpdateMode;
    m_nUpdateMode = 1;
    auto finish = [&](CDiagramDoc* document, int clears) {
        CDiagramView* view = document->FirstView();
        if (!view) return;
        if (arrange) view->ArrangeDiagram();
        for (int i = 0; i < clears; ++i) view->ClearActionStack();
    };
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    m_pModel->getRootCategory()->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CMCategory* package = packages[p];
        for (int pass = 0; pass < 2; ++pass) {
            const bool useCases = pass == 1;
            const int count = useCases ? package->getUseCaseDiagramsCount() : package->getClassDiagramsCount();
            for (int d = 0; d < count; ++d) {
                CMClassDiagram* diagram =
                    useCases ? static_cast<CMClassDiagram*>(package->getUseCaseDiagramAt(d)) : package->getClassDiagramAt(d);
                if (!diagram || !Wanted(kind, useCases ? 2 : 1, name, diagram)) continue;
                CDiagramDoc* document = OpenDiagramDocument(useCases ? kUseCaseDocs : kClassDocs, diagram->getName(), FALSE);
                if (!document) continue;
                document->AttachDiagram(diagram);
                if (CDiagramView* view = document->FirstView()) DrawClassDiagram(view, diagram, useCases);
                finish(document, 1);
            }
        }
        for (int d = 0; d < package->getScenarioDiagramsCount(); ++d) {
            CMScenarioDiagram* diagram = package->getScenarioDiagramAt(d);
            if (!diagram || !Wanted(kind, 3, name, diagram)) continue;
            const bool sequence = diagram->getType() != 0 && diagram->getType() != 1;
            CDiagramDoc* document = OpenDiagramDocument(sequence ? kSequenceDocs : kCollaborationDocs, diagram->getName(), FALSE);
            if (!document) continue;
            document->AttachDiagram(diagram);
            if (CDiagramView* view = document->FirstView()) DrawScenarioDiagram(view, diagram, sequence);
            finish(document, sequence ? 1 : 2);
        }
    }
    packages.RemoveAll();
    RefreshModelViews();
    for (int s = 0; s < m_pModel->GetStateModelsCount(); ++s) {
        CMStateModel* stateModel = m_pModel->GetStateModelAt(s);
        for (int d = 0; d < stateModel->GetStateActivityDiagramsCount(); ++d) {
            CMStateActivityDiagram* diagram = stateModel->GetStateActivityDiagramAt(d);
            if (!Wanted(kind, 4, name, diagram)) continue;
            CDiagramDoc* document = OpenDiagramDocument(kStateActivityDocs, diagram->getName(), TRUE);
            if (!document) continue;
            document->AttachDiagram(diagram);
            document->InitDiagramType(diagram->IsStateDiagram() ? 7 : 8);
            if (CDiagramView* view = document->FirstView()) {
                DrawStateActivityDiagram(view, diagram);
                // The layout keeps each element in the lane the model gives it and lists the lanes
                // itself; taking the lanes from the drawn columns would move every element into the
                // lane its column happens to fall in.
                if (!arrange) view->RebuildSwimLanes();
            }
            finish(document, 1);
        }
    }
    m_nUpdateMode = previousMode;
}

void CKorApp::OpenComponentDiagramDocuments(CMComCat* package, const CItemViewList* list, BOOL all, const CString& name) {
    if (!package) return;
    // The documents' objects are written here, not made from the model by the views' events.
    const int previousMode = m_nUpdateMode;
    m_nUpdateMode = 1;
    for (int d = 0; d < package->getComDiagramsCount(); ++d) {
        CMComDiagram* diagram = package->getComDiagramAt(d);
        if (!all && diagram->getName() != name) continue;
        CDiagramDoc* document = OpenDiagramDocument(kComponentDocs, diagram->getName(), FALSE);
        if (!document) continue;
        document->AttachDiagram(diagram);
        if (CDiagramView* view = document->FirstView()) DrawComponentDiagram(view, diagram, list);
    }
    for (int c = 0; c < package->getComCatsCount(); ++c) OpenComponentDiagramDocuments(package->getComCatAt(c), list, all, name);
    m_nUpdateMode = previousMode;
}
