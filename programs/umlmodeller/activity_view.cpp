// The state and activity view: states, activities, decisions, synchronisation bars, object
// instances and swimlanes of one state or activity diagram, with transitions and object flows
// between them. The view keeps the swimlanes' borders so that each state, activity and decision
// knows its lane; moving a separator widens or narrows its lane and shifts everything right of it.
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"

#include <algorithm>

namespace {


bool IsStateKind(uint64_t k) { return k == view_kind::kStart || k == view_kind::kEnd || k == view_kind::kState; }

bool IsStateLike(uint64_t k) {
    return IsStateKind(k) || k == view_kind::kActivity || k == view_kind::kDecision || k == view_kind::kHorizontalBar || k == view_kind::kVerticalBar;
}

int CentreX(const CNode* node) { return (node->m_rect.left + node->m_rect.right) / 2; }

// A state, activity or decision of the diagram with the OID; null for any other element.
CMTransiantState* LanedElement(const CMStateActivityDiagram* diagram, LONG oid) {
    if (CMState* state = diagram->FindState(oid)) return state;
    if (CMActivity* activity = diagram->FindActivity(oid)) return activity;
    return diagram->FindDecision(oid);
}

}  // namespace

bool CDiagramView::IsStateView() const { return StateDiagram() != nullptr; }

CMStateActivityDiagram* CDiagramView::StateDiagram() const {
    const CDiagramDoc* document = Document();
    if (!document || document->Kind() != kStateActivityDocs) return nullptr;
    return static_cast<CMStateActivityDiagram*>(document->GetDiagram());
}

LONG CDiagramView::GridWidth() const {
    if (!m_bControlReady) return 0;
    LONG width = 0;
    const_cast<COleDispatchDriver&>(m_flow).InvokeHelper(flow_dispid::GetGridWidth, DISPATCH_METHOD, VT_I4, &width, VTS_NONE);
    return width;
}

int CDiagramView::GridScale() const { return LaneScale(GridWidth()); }

void CDiagramView::FillElementObject(CMModelElement* element, CNode* node) {
    if (!element || !node) return;
    node->m_name = element->getName();
    node->m_texts[0].text = element->getName();
    node->m_modelOid = element->getOID();
    UpdateNode(node);
}

CMSwimLane* CDiagramView::LaneOfX(int x) const {
    const SwimLaneData* record = m_swimLanes.LaneAt(ToLaneUnits(x, GridScale()));
    return record ? record->pLane : nullptr;
}

void CDiagramView::AssignObjectsToLane(CMSwimLane* lane, int start, int end) {
    CMStateActivityDiagram* diagram = StateDiagram();
    const int scale = GridScale();
    ForEachNode([&](CNode* node) {
        const int x = ToLaneUnits(CentreX(node), scale);
        if (node->IsLink() || x <= start || x >= end) return;
        if (CMTransiantState* element = LanedElement(diagram, node->m_modelOid)) element->SetSwimLane(lane);
    });
}

std::vector<std::pair<CMSwimLane*, CNode*>> CDiagramView::LaneSeparators() const {
    std::vector<std::pair<CMSwimLane*, CNode*>> lanes;
    const CMStateActivityDiagram* diagram = StateDiagram();
    for (int i = 0; diagram && i < diagram->GetSwimLanesCount(); ++i)
        if (CNode* separator = FindNodeByOid(diagram->GetSwimLaneAt(i)->getOID())) lanes.emplace_back(diagram->GetSwimLaneAt(i), separator);
    return lanes;
}

void CDiagramView::RebuildSwimLanes() {
    m_swimLanes.Clear();
    CMStateActivityDiagram* diagram = StateDiagram();
    if (!diagram) return;
    const int scale = GridScale();
    for (auto [lane, separator] : LaneSeparators()) {
        auto record = std::make_unique<SwimLaneData>();
        record->separator = separator;
        record->pLane = lane;
        record->end = ToLaneUnits(CentreX(separator), scale);
        SwimLaneData* added = m_swimLanes.Add(std::move(record));
        AssignObjectsToLane(lane, added->start, added->end);
    }
}

// ---- Events ------------------------------------------------------------------------------------------

void CDiagramView::StateCreateNode(CNode* node) {
    CMStateActivityDiagram* diagram = StateDiagram();
    CKorApp* app = KorApp();
    const uint64_t k = node->m_kind;
    CMModelElement* element = nullptr;
    bool laned = false;
    if (IsStateKind(k)) {
        element = diagram->CreateInsertState(k == view_kind::kStart ? 1 : k == view_kind::kEnd ? 2 : 0);
        laned = true;
    } else if (k == view_kind::kActivity) {
        element = diagram->CreateInsertActivity();
        laned = true;
    } else if (k == view_kind::kObject) {
        element = diagram->CreateInsertObjectInst();
    } else if (k == view_kind::kDecision) {
        element = diagram->CreateInsertDecision();
        laned = true;
    } else if (k == view_kind::kHorizontalBar || k == view_kind::kVerticalBar) {
        element = diagram->CreateInsertSynchronization(k == view_kind::kHorizontalBar ? 1 : 0);
        laned = true;
    } else if (k == view_kind::kSwimlane) {
        auto* lane = diagram->CreateInsertSwimLane();
        if (!lane) {
            node->m_modelOid = -1;
            return;
        }
        FillElementObject(lane, node);
        auto record = std::make_unique<SwimLaneData>();
        record->separator = node;
        record->pLane = lane;
        record->end = ToLaneUnits(CentreX(node), GridScale());
        SwimLaneData* added = m_swimLanes.Add(std::move(record));
        AssignObjectsToLane(lane, added->start, added->end);
        return;
    } else if (k == view_kind::kTransition || k == view_kind::kObjectFlow) {
        CMStateModel* stateModel = diagram->GetStateModel();
        CMModelElement* link = nullptr;
        if (stateModel) link = k == view_kind::kTransition ? static_cast<CMModelElement*>(stateModel->FindTransition(m_pendingLinkOid))
                                                      : stateModel->FindObjectFlow(m_pendingLinkOid);
        if (link) {
            node->m_modelOid = m_pendingLinkOid;
            FillElementObject(link, node);
        }
        m_pendingLinkOid = 0;
        return;
    } else {
        return;  // free texts, notes and anchors have no element
    }
    if (!element) {
        node->m_modelOid = -1;
    } else {
        FillElementObject(element, node);
        if (laned) static_cast<CMTransiantState*>(element)->SetSwimLane(LaneOfX(CentreX(node)));
    }
    if (k != view_kind::kDecision && k != view_kind::kHorizontalBar && k != view_kind::kVerticalBar) app->RefreshModelViews();
}

void CDiagramView::StateConnect(CNode* source, CNode* target, uint64_t* linkKind, BOOL* reply) {
    CMStateActivityDiagram* diagram = StateDiagram();
    CMStateModel* stateModel = diagram->GetStateModel();
    *reply = FALSE;
    if (!stateModel) return;
    if (*linkKind == view_kind::kTransition) {
        if (!IsStateLike(source->m_kind) || !IsStateLike(target->m_kind)) return;
        auto* from = static_cast<CMTransiantState*>(stateModel->FindTransiantState(source->m_modelOid));
        CMModelElement* to = stateModel->FindTransiantState(target->m_modelOid);
        if (!from || !to) return;
        if (from == to)
            for (int i = 0; i < from->GetTransitionsCount(); ++i)
                if (from->GetTransitionAt(i)->GetTargetElement() == from) return;  // one self-transition at most
        CMTransition* transition = from->AddTransition(to);
        if (!transition) return;
        m_pendingLinkOid = transition->getOID();
        *reply = TRUE;
        return;
    }
    if (*linkKind == view_kind::kObjectFlow) {
        auto flowEnd = [](uint64_t k) { return k == view_kind::kActivity || k == view_kind::kObject; };
        if (!flowEnd(source->m_kind) || !flowEnd(target->m_kind)) return;
        CMModelElement* from = stateModel->FindActivity(source->m_modelOid);
        if (!from) from = stateModel->FindObjectInst(source->m_modelOid);
        CMModelElement* to = stateModel->FindObjectInst(target->m_modelOid);
        if (!to) to = stateModel->FindActivity(target->m_modelOid);
        if (!from || !to) return;
        CMObjectFlow* flow = diagram->CreateObjectFlow(from, to);
        if (!flow) return;
        m_pendingLinkOid = flow->getOID();
        *reply = TRUE;
    }
}

void CDiagramView::StateDeleteNode(CNode* node) {
    CMStateActivityDiagram* diagram = StateDiagram();
    CMStateModel* stateModel = diagram->GetStateModel();
    const uint64_t k = node->m_kind;
    const LONG oid = node->m_modelOid;
    bool treeChanged = false;
    if (IsStateKind(k)) {
        if (CMState* state = diagram->FindState(oid)) diagram->RemoveState(state, 1), treeChanged = true;
    } else if (k == view_kind::kHorizontalBar || k == view_kind::kVerticalBar) {
        if (CMSynchronization* bar = diagram->FindSynchronization(oid)) diagram->RemoveSynchronization(bar, 1);
    } else if (k == view_kind::kActivity) {
        if (CMActivity* activity = diagram->FindActivity(oid)) diagram->RemoveActivity(activity, 1), treeChanged = true;
    } else if (k == view_kind::kObject) {
        if (CMObjectInst* object = diagram->FindObjectInst(oid)) diagram->RemoveObjectInst(object, 1), treeChanged = true;
    } else if (k == view_kind::kDecision) {
        if (CMDecision* decision = diagram->FindDecision(oid)) diagram->RemoveDecision(decision, 1);
    } else if (k == view_kind::kObjectFlow) {
        if (stateModel)
            if (CMObjectFlow* flow = stateModel->FindObjectFlow(oid)) diagram->RemoveObjectFlow(flow, 1);
    } else if (k == view_kind::kTransition || k == view_kind::kToSelf) {
        if (stateModel && stateModel->FindTransition(oid)) stateModel->DeleteTransition(oid);
    } else if (k == view_kind::kSwimlane) {
        CMSwimLane* lane = diagram->FindSwimLane(oid);
        if (!lane) return;
        if (SwimLaneData* record = m_swimLanes.FindByLane(lane)) {
            const SwimLaneData* left = m_swimLanes.LeftNeighbour(record);
            if (SwimLaneData* right = m_swimLanes.RightNeighbour(record)) right->start = left ? left->end : 0;
        }
        // What lies in the lane goes with it.
        for (CMTransiantState* element : ElementsInLane(diagram, lane)) {
            const LONG elementOid = element->getOID();
            // Recorded: the control joins it to the lane's own deletion, so one undo brings all back.
            if (CNode* object = FindNodeByOid(elementOid)) DeleteNode(object->m_id, TRUE, TRUE);
            if (CMActivity* activity = diagram->FindActivity(elementOid)) diagram->RemoveActivity(activity, 1);
            else if (CMDecision* decision = diagram->FindDecision(elementOid)) diagram->RemoveDecision(decision, 1);
            else if (CMState* state = diagram->FindState(elementOid)) diagram->RemoveState(state, 1);
            treeChanged = true;
        }
        if (SwimLaneData* record = m_swimLanes.FindByLane(lane)) m_swimLanes.Remove(record);
        diagram->RemoveSwimLane(lane, 1);
    }
    if (treeChanged) KorApp()->RefreshModelViews();
}

CMModelElement* CDiagramView::StateElementOf(const CNode* node) const {
    CMStateActivityDiagram* diagram = StateDiagram();
    CMStateModel* stateModel = diagram ? diagram->GetStateModel() : nullptr;
    if (!diagram || !node) return nullptr;
    const LONG oid = node->m_modelOid;
    const uint64_t k = node->m_kind;
    if (IsStateKind(k)) return diagram->FindState(oid);
    if (k == view_kind::kActivity) return diagram->FindActivity(oid);
    if (k == view_kind::kObject) return diagram->FindObjectInst(oid);
    if (k == view_kind::kDecision) return diagram->FindDecision(oid);
    if (k == view_kind::kHorizontalBar || k == view_kind::kVerticalBar) return diagram->FindSynchronization(oid);
    if (k == view_kind::kSwimlane) return diagram->FindSwimLane(oid);
    if (k == view_kind::kTransition && stateModel) return stateModel->FindTransition(oid);
    if (k == view_kind::kObjectFlow && stateModel) return stateModel->FindObjectFlow(oid);
    return nullptr;
}

// An object an undo made again is bound to a new element, named as the model names new ones; the
// element takes the name the object brought back, and the model tree shows it, or, when the model
// refuses it (another element took it meanwhile), the object shows the element's own. Transitions
// and object flows have no naming rule: theirs is taken as it is.
void CDiagramView::StateUpdateNodeData(CNode* node) {
    CMModelElement* element = StateElementOf(node);
    if (!element) return;
    CString name = node->m_texts[0].text;
    if (node->IsLink()) {
        if (name != element->getName()) element->setName(name);
        FillElementObject(element, node);
        return;
    }
    if (name == element->getName()) return;
    BOOL accepted = TRUE;
    StateTextBeingChange(node, 0, &name, &accepted);
    if (!accepted) FillElementObject(element, node);
    // The tree was made while the element still had the model's default name.
    else KorApp()->RefreshModelViews();
}

void CDiagramView::StateGetNodeProperty(CNode* node) {
    CMModelElement* element = StateElementOf(node);
    if (!element) return;
    const uint16_t id = node->m_id;
    KorApp()->ShowStateElementProperties(element);
    if (CNode* still = FindNodeById(id)) FillElementObject(element, still);
}

void CDiagramView::StateTextBeingChange(CNode* node, int, CString* text, BOOL* reply) {
    CMStateActivityDiagram* diagram = StateDiagram();
    const LONG oid = node->m_modelOid;
    const uint64_t k = node->m_kind;
    int accepted = 1;
    if (IsStateKind(k)) {
        if (CMState* e = diagram->FindState(oid)) accepted = diagram->ChangeStateName(e, *text);
    } else if (k == view_kind::kActivity) {
        if (CMActivity* e = diagram->FindActivity(oid)) accepted = diagram->ChangeActivityName(e, *text);
    } else if (k == view_kind::kObject) {
        if (CMObjectInst* e = diagram->FindObjectInst(oid)) accepted = diagram->ChangeObjectInstName(e, *text);
    } else if (k == view_kind::kDecision) {
        if (CMDecision* e = diagram->FindDecision(oid)) accepted = diagram->ChangeDecisionName(e, *text);
    } else if (k == view_kind::kHorizontalBar || k == view_kind::kVerticalBar) {
        if (CMSynchronization* e = diagram->FindSynchronization(oid)) accepted = diagram->ChangeSynchronizationName(e, *text);
    } else if (k == view_kind::kSwimlane) {
        if (CMSwimLane* e = diagram->FindSwimLane(oid)) accepted = diagram->ChangeSwimLaneName(e, *text);
    }
    *reply = accepted ? TRUE : FALSE;
}

void CDiagramView::StateMoveNode(CNode* node, LONG* oldX, LONG* oldY, LONG* newX, LONG*) {
    CMStateActivityDiagram* diagram = StateDiagram();
    const int s = GridScale();
    const int b = static_cast<int>(*oldX) * 100 / s;
    const int c = static_cast<int>(*oldY) * 100 / s;
    int d = static_cast<int>(*newX) * 100 / s;
    if (node->m_kind == view_kind::kSwimlane) {
        SwimLaneData* record = m_swimLanes.FindByLane(diagram->FindSwimLane(node->m_modelOid));
        if (!record) return;
        // The border cannot pass the right edge of its left neighbour or of anything in its lane.
        const SwimLaneData* left = m_swimLanes.LeftNeighbour(record);
        int least = left && left->separator ? left->separator->m_rect.right * 100 / s : 0;
        for (const CMTransiantState* element : ElementsInLane(diagram, record->pLane)) {
            const CNode* object = FindNodeByOid(element->getOID());
            if (!object) continue;
            const RECT& r = object->m_rect;
            least = std::max(least, ((r.right - r.left) / 2) * 100 / s + ((r.left + r.right) / 2) * 100 / s);
        }
        if (d < least) {
            *newX = s * least / 100;
            d = least;
        }
        const int shift = d - b;
        if (m_bControlReady)
            m_flow.InvokeHelper(flow_dispid::InsertColumn, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4 VTS_I4 VTS_I2,
                                s * b / 100, s * c / 100, shift * s / 100, static_cast<int>(node->m_id));
        m_swimLanes.ShiftFrom(record, shift);
        return;
    }
    if (IsStateKind(node->m_kind) || node->m_kind == view_kind::kActivity || node->m_kind == view_kind::kDecision) {
        CMTransiantState* element = LanedElement(diagram, node->m_modelOid);
        if (!element) return;
        const SwimLaneData* lane = m_swimLanes.LaneAt(d);
        element->SetSwimLane(lane ? lane->pLane : nullptr);
    }
}

void CDiagramView::StateAskToPaste(CNode* node, BOOL* reply) {
    // Only free texts and notes: they carry no element, so nothing in the model needs a copy.
    *reply = node->m_kind == view_kind::kTextField || node->m_kind == view_kind::kNote ? TRUE : FALSE;
}
