// CMStateActivityDiagram: the elements of its state model that a state or activity diagram shows,
// with create-and-show, show, find, rename and remove per kind, and its record in the model part
// (its entries resolve on the state model as it is read; an entry that finds nothing is skipped).
#include "libs/umlmodel/state_model.h"

#include "libs/umlmodel/activity_elements.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/state_nodes.h"

#include <algorithm>

using umlmodel_detail::ElementAt;
using umlmodel_detail::EraseDoomed;
using umlmodel_detail::FindByName;
using umlmodel_detail::FindByOid;
using umlmodel_detail::IndexByOid;

namespace {

// A null element is ignored, so the create methods can pass on a failed creation unchecked. There
// is no test for an element that is already listed.
template <class T>
void Show(std::vector<T*>& list, T* element) {
    if (element) list.push_back(element);
}

// Takes the first entry with the element's OID out; false when there is none.
template <class T>
bool TakeOutByOid(std::vector<T*>& list, const T* element) {
    // Entries are matched by OID, not by address.
    const int index = IndexByOid(list, element);
    if (index < 0) return false;
    list.erase(list.begin() + index);
    return true;
}

}  // namespace

IMPLEMENT_SERIAL(CMStateActivityDiagram, CMModelElement, 5)

CMStateActivityDiagram::CMStateActivityDiagram() : CMModelElement(" ") { setClassType(uml_type::StateActivityDiagram); }

// Any kind other than 0 is stored as 1, so a kind of 5 becomes 1. The state model names diagrams
// of kind 0 as state diagrams and the others as activity diagrams.
CMStateActivityDiagram::CMStateActivityDiagram(CMStateModel* stateModel, int kind)
    : CMModelElement(" "), m_stateModel(stateModel), m_kind(kind ? 1 : 0), m_visible(1) {
    setClassType(uml_type::StateActivityDiagram);
}

CMStateActivityDiagram::CMStateActivityDiagram(CMStateModel* stateModel, int kind, CString name)
    : CMModelElement(name), m_stateModel(stateModel), m_kind(kind ? 1 : 0), m_visible(1) {
    setClassType(uml_type::StateActivityDiagram);
}

// The lists only refer to elements that the state model owns, so destroying a diagram leaves those
// elements in place.
CMStateActivityDiagram::~CMStateActivityDiagram() = default;

// Just the OIDs of the shown elements are stored; the elements themselves are in the state model's
// record. The seven lists carry no tag here, so writing and reading must keep the same order.
void CMStateActivityDiagram::Serialize(CArchive& ar) {
    using umlmodel_detail::ReadOids;
    using umlmodel_detail::WriteOids;
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kind << m_visible;
        WriteOids(ar, m_states);
        WriteOids(ar, m_activities);
        WriteOids(ar, m_decisions);
        WriteOids(ar, m_synchronizations);
        WriteOids(ar, m_swimLanes);
        WriteOids(ar, m_objectInsts);
        WriteOids(ar, m_objectFlows);
        return;
    }
    ar >> m_kind >> m_visible;
    // Brings a kind from the file to 0 or 1, as the constructors do.
    m_kind = m_kind ? 1 : 0;
    // A diagram is read for its state model, which resolves every entry.
    const CMStateModel* s = m_stateModel;
    // Without a state model the entries cannot be resolved. Returning quietly would leave seven
    // lists unread and put whatever follows out of step, so the archive is marked as failed.
    if (!s) {
        ar.Fail(CArchiveException::generic);
        return;
    }
    // These lookups work because the state model reads its diagrams last, when its elements are
    // already in its lists.
    ReadOids(ar, m_states, [s](LONG oid) { return s->FindState(oid); });
    ReadOids(ar, m_activities, [s](LONG oid) { return s->FindActivity(oid); });
    ReadOids(ar, m_decisions, [s](LONG oid) { return s->FindDecision(oid); });
    ReadOids(ar, m_synchronizations, [s](LONG oid) { return s->FindSynchronization(oid); });
    ReadOids(ar, m_swimLanes, [s](LONG oid) { return s->FindSwimLane(oid); });
    ReadOids(ar, m_objectInsts, [s](LONG oid) { return s->FindObjectInst(oid); });
    ReadOids(ar, m_objectFlows, [s](LONG oid) { return s->FindObjectFlow(oid); });
}

// Takes out entries whose address is in the set, without touching the elements. The set may mix
// kinds of elements, so all seven lists are swept; CMStateModel::deleteElement has this done
// before it destroys an element.
void CMStateActivityDiagram::forget(const std::unordered_set<const void*>& doomed) {
    EraseDoomed(m_states, doomed);
    EraseDoomed(m_activities, doomed);
    EraseDoomed(m_decisions, doomed);
    EraseDoomed(m_synchronizations, doomed);
    EraseDoomed(m_swimLanes, doomed);
    EraseDoomed(m_objectInsts, doomed);
    EraseDoomed(m_objectFlows, doomed);
}

// ---- Create and show ----

CMState* CMStateActivityDiagram::CreateInsertState(int kind) {
    // The null name makes the state model generate a free one, so this gives a new element and not
    // an existing one of the same name. The state model owns it. Without a state model the result
    // is null and nothing is shown.
    CMState* e = m_stateModel ? m_stateModel->CreateState(nullptr, kind) : nullptr;
    Show(m_states, e);
    return e;
}

CMActivity* CMStateActivityDiagram::CreateInsertActivity() {
    CMActivity* e = m_stateModel ? m_stateModel->CreateActivity(nullptr) : nullptr;
    Show(m_activities, e);
    return e;
}

CMDecision* CMStateActivityDiagram::CreateInsertDecision() {
    CMDecision* e = m_stateModel ? m_stateModel->CreateDecision(nullptr) : nullptr;
    Show(m_decisions, e);
    return e;
}

CMSynchronization* CMStateActivityDiagram::CreateInsertSynchronization(int horizontal) {
    // The orientation goes straight to the new element; the diagram keeps no copy of it.
    CMSynchronization* e = m_stateModel ? m_stateModel->CreateSynchronization(nullptr, horizontal) : nullptr;
    Show(m_synchronizations, e);
    return e;
}

CMSwimLane* CMStateActivityDiagram::CreateInsertSwimLane() {
    CMSwimLane* e = m_stateModel ? m_stateModel->CreateSwimLane(nullptr) : nullptr;
    Show(m_swimLanes, e);
    return e;
}

CMObjectInst* CMStateActivityDiagram::CreateInsertObjectInst() {
    CMObjectInst* e = m_stateModel ? m_stateModel->CreateObjectInst(nullptr) : nullptr;
    Show(m_objectInsts, e);
    return e;
}

// One end must be an activity and the other an object instance, in either order. For other pairs
// the state model returns null, and the diagram stays as it was.
CMObjectFlow* CMStateActivityDiagram::CreateObjectFlow(CMModelElement* a, CMModelElement* b) {
    CMObjectFlow* e = m_stateModel ? m_stateModel->CreateObjectFlow(a, b) : nullptr;
    Show(m_objectFlows, e);
    return e;
}

// ---- Show ----

void CMStateActivityDiagram::InsertState(CMState* e) { Show(m_states, e); }
// The insert methods show an element that exists already and leave its ownership alone. It should
// belong to this diagram's state model, because a saved entry is looked up only there when it is
// read.
void CMStateActivityDiagram::InsertActivity(CMActivity* e) { Show(m_activities, e); }
void CMStateActivityDiagram::InsertDecision(CMDecision* e) { Show(m_decisions, e); }
void CMStateActivityDiagram::InsertSynchronization(CMSynchronization* e) { Show(m_synchronizations, e); }
void CMStateActivityDiagram::InsertSwimLane(CMSwimLane* e) { Show(m_swimLanes, e); }
void CMStateActivityDiagram::InsertObjectInst(CMObjectInst* e) { Show(m_objectInsts, e); }

// ---- Find ----

CMState* CMStateActivityDiagram::FindState(LONG oid) const { return FindByOid(m_states, oid); }
// The find methods search what this diagram shows. An element that is in the state model but not
// shown here is not found.
CMState* CMStateActivityDiagram::FindState(CString name) const { return FindByName(m_states, name); }
CMActivity* CMStateActivityDiagram::FindActivity(LONG oid) const { return FindByOid(m_activities, oid); }
CMActivity* CMStateActivityDiagram::FindActivity(CString name) const { return FindByName(m_activities, name); }
CMDecision* CMStateActivityDiagram::FindDecision(LONG oid) const { return FindByOid(m_decisions, oid); }
CMDecision* CMStateActivityDiagram::FindDecision(CString name) const { return FindByName(m_decisions, name); }
CMSynchronization* CMStateActivityDiagram::FindSynchronization(LONG oid) const {
    return FindByOid(m_synchronizations, oid);
}
CMSynchronization* CMStateActivityDiagram::FindSynchronization(CString name) const {
    return FindByName(m_synchronizations, name);
}
CMSwimLane* CMStateActivityDiagram::FindSwimLane(LONG oid) const { return FindByOid(m_swimLanes, oid); }
CMSwimLane* CMStateActivityDiagram::FindSwimLane(CString name) const { return FindByName(m_swimLanes, name); }
CMObjectInst* CMStateActivityDiagram::FindObjectInst(LONG oid) const { return FindByOid(m_objectInsts, oid); }
CMObjectInst* CMStateActivityDiagram::FindObjectInst(CString name) const { return FindByName(m_objectInsts, name); }
// Flows can be looked up by OID only, as they are created without a name.
CMObjectFlow* CMStateActivityDiagram::FindObjectFlow(LONG oid) const { return FindByOid(m_objectFlows, oid); }

CMState* CMStateActivityDiagram::GetStateAt(int i) const { return ElementAt(m_states, i); }
// The index counts within this diagram's list, in the order the elements were shown, and is
// unrelated to the position in the state model.
CMActivity* CMStateActivityDiagram::GetActivityAt(int i) const { return ElementAt(m_activities, i); }
CMDecision* CMStateActivityDiagram::GetDecisionAt(int i) const { return ElementAt(m_decisions, i); }
CMSynchronization* CMStateActivityDiagram::GetSynchronizationAt(int i) const {
    return ElementAt(m_synchronizations, i);
}
CMSwimLane* CMStateActivityDiagram::GetSwimLaneAt(int i) const { return ElementAt(m_swimLanes, i); }
CMObjectInst* CMStateActivityDiagram::GetObjectInstAt(int i) const { return ElementAt(m_objectInsts, i); }
CMObjectFlow* CMStateActivityDiagram::GetObjectFlowAt(int i) const { return ElementAt(m_objectFlows, i); }

// ---- Rename ----

int CMStateActivityDiagram::ChangeStateName(CMState* e, CString name) {
    // The state model does the renaming, so the new name is compared with all its states and not
    // just those shown here. The result is 1 when renamed, and 0 when refused or when there is no
    // state model. Whether this diagram shows the element is not checked.
    return m_stateModel ? m_stateModel->ChangeStateName(e, name) : 0;
}
int CMStateActivityDiagram::ChangeActivityName(CMActivity* e, CString name) {
    return m_stateModel ? m_stateModel->ChangeActivityName(e, name) : 0;
}
int CMStateActivityDiagram::ChangeDecisionName(CMDecision* e, CString name) {
    return m_stateModel ? m_stateModel->ChangeDecisionName(e, name) : 0;
}
int CMStateActivityDiagram::ChangeSynchronizationName(CMSynchronization* e, CString name) {
    return m_stateModel ? m_stateModel->ChangeSynchronizationName(e, name) : 0;
}
int CMStateActivityDiagram::ChangeSwimLaneName(CMSwimLane* e, CString name) {
    return m_stateModel ? m_stateModel->ChangeSwimLaneName(e, name) : 0;
}
int CMStateActivityDiagram::ChangeObjectInstName(CMObjectInst* e, CString name) {
    return m_stateModel ? m_stateModel->ChangeObjectInstName(e, name) : 0;
}

// ---- Remove ----

void CMStateActivityDiagram::RemoveState(CMState* e, int deleteToo) {
    // The deletion depends on the entry having been found, so a state this diagram does not show
    // stays in the model even with deleteToo set. With deleteToo 0 the state merely disappears
    // from this diagram. When it is deleted, the state model takes it out of the other diagrams
    // too.
    if (TakeOutByOid(m_states, e) && deleteToo && m_stateModel) m_stateModel->DeleteState(e);
}
void CMStateActivityDiagram::RemoveActivity(CMActivity* e, int deleteToo) {
    // Deleting an activity also deletes the object flows at it, and the state model's sweep takes
    // those out of this diagram's flows.
    if (TakeOutByOid(m_activities, e) && deleteToo && m_stateModel) m_stateModel->DeleteActivity(e);
}
void CMStateActivityDiagram::RemoveDecision(CMDecision* e, int deleteToo) {
    if (TakeOutByOid(m_decisions, e) && deleteToo && m_stateModel) m_stateModel->DeleteDecision(e);
}
void CMStateActivityDiagram::RemoveSynchronization(CMSynchronization* e, int deleteToo) {
    if (TakeOutByOid(m_synchronizations, e) && deleteToo && m_stateModel) m_stateModel->DeleteSynchronization(e);
}
void CMStateActivityDiagram::RemoveSwimLane(CMSwimLane* e, int deleteToo) {
    // The nodes that lay in a deleted swimlane remain and are left without a lane.
    if (TakeOutByOid(m_swimLanes, e) && deleteToo && m_stateModel) m_stateModel->DeleteSwimLane(e);
}
void CMStateActivityDiagram::RemoveObjectInst(CMObjectInst* e, int deleteToo) {
    // As with an activity, the object flows at a deleted object instance go with it.
    if (TakeOutByOid(m_objectInsts, e) && deleteToo && m_stateModel) m_stateModel->DeleteObjectInst(e);
}

// Unlike the other remove methods, this one ignores whether the flow was shown here: with
// deleteToo set, the state model deletes it in either case.
void CMStateActivityDiagram::RemoveObjectFlow(CMObjectFlow* flow, int deleteToo) {
    if (!flow) return;
    TakeOutByOid(m_objectFlows, flow);
    if (deleteToo && m_stateModel) m_stateModel->DeleteObjectFlow(flow);
}
