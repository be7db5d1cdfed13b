// CMStateModel: creation with given or generated names, lookups, renames and deletions of its
// elements, the sweep that keeps references to deleted elements out of the model, and its record in
// the model part. Reading relies on the order of the record: swimlanes before the nodes that lie in
// them, states before the object instances in them, activities and object instances before the
// flows between them, everything before the diagrams; transitions resolve once all nodes are read.
#include "libs/umlmodel/state_model.h"

#include "libs/umlmodel/activity_elements.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/state_nodes.h"
#include "libs/umlmodel/transitions.h"

using umlmodel_detail::DestroyElements;
using umlmodel_detail::ElementAt;
using umlmodel_detail::FindByName;
using umlmodel_detail::FindByOid;
using umlmodel_detail::TakeOut;

namespace {

// With a name: the list's element of that name, else a new one. Without: prefix and the first free
// number above `count`.
template <class T, class Make>
T* CreateNamed(std::vector<T*>& list, CString* name, const char* prefix, int count, const Make& make) {
    // An existing element is returned as it is. Make is not called then, so settings such as a
    // state's kind or a synchronization's orientation have no effect on it, and the caller gets no
    // sign that nothing was created.
    if (name) {
        if (T* existing = FindByName(list, *name)) return existing;
        T* element = make(*name);
        list.push_back(element);
        return element;
    }
    CString generated;
    do {
        // Starting above the number of elements usually finds a free name at once, and the loop
        // handles the rest. With two states named "State 1" and "State 3", the count is 2, "State
        // 3" is taken, and the new one becomes "State 4". An empty list starts at 1.
        generated.Format("%s%d", prefix, ++count);
    } while (FindByName(list, generated));
    T* element = make(generated);
    list.push_back(element);
    return element;
}

// The name is stored trimmed, so the trimmed name is the one checked.
template <class T>
int Rename(const std::vector<T*>& list, T* element, const CString& name) {
    CString newName = name;
    newName.Trim();
    // The element's own name counts as taken as well, so renaming it to the name it already has
    // returns 0.
    if (!element || FindByName(list, newName)) return 0;
    element->setName(name);
    return 1;
}

// Null gives false, so callers may pass an unresolved end directly. A valid flow needs this for
// both ends and two different class types, which leaves one activity and one object instance.
bool IsActivityOrObjectInst(const CMModelElement* element) {
    return element && (element->getClassType() == uml_type::Activity ||
                       element->getClassType() == uml_type::ObjectInstance);
}

}  // namespace

IMPLEMENT_SERIAL(CMStateModel, CMModelElement, 5)

CMStateModel::CMStateModel() : CMModelElement(" ") { setClassType(uml_type::StateModel); }

CMStateModel::CMStateModel(CMModel* model) : CMModelElement(" "), m_model(model) { setClassType(uml_type::StateModel); }

CMStateModel::CMStateModel(CMModel* model, CMModelElement* owner, CString name)
    : CMModelElement(name), m_owner(owner), m_model(model) {
    setClassType(uml_type::StateModel);
}

// The elements are destroyed list by list without the sweep that deleteElement performs; no
// references are cleared along the way.
CMStateModel::~CMStateModel() {
    DestroyElements(m_states);
    DestroyElements(m_activities);
    DestroyElements(m_decisions);
    DestroyElements(m_synchronizations);
    DestroyElements(m_swimLanes);
    DestroyElements(m_objectInsts);
    DestroyElements(m_objectFlows);
    DestroyElements(m_diagrams);
}

// ---- The record ----

void CMStateModel::Serialize(CArchive& ar) {
    using umlmodel_detail::ReadOwned;
    using umlmodel_detail::WriteOwned;
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        // A missing owner is written as OID 0. Only the OID is stored, and reading asks the model
        // for the owner again.
        ar << umlmodel_detail::OidOrZero(m_owner) << m_localStereotype;
        WriteOwned(ar, m_swimLanes);
        WriteOwned(ar, m_states);
        WriteOwned(ar, m_activities);
        WriteOwned(ar, m_decisions);
        WriteOwned(ar, m_synchronizations);
        WriteOwned(ar, m_objectInsts);
        WriteOwned(ar, m_objectFlows);
        WriteOwned(ar, m_diagrams);
        return;
    }
    LONG ownerOid = 0;
    ar >> ownerOid >> m_localStereotype;
    m_owner = m_model ? m_model->FindStateModelOwner(ownerOid) : nullptr;
    ReadOwned(ar, m_swimLanes, [this] { return new CMSwimLane(this, " "); });
    ReadOwned(ar, m_states, [this] { return new CMState(this); });
    ReadOwned(ar, m_activities, [this] { return new CMActivity(this); });
    ReadOwned(ar, m_decisions, [this] { return new CMDecision(this, " "); });
    ReadOwned(ar, m_synchronizations, [this] { return new CMSynchronization(this, 0, " "); });
    ReadOwned(ar, m_objectInsts, [this] { return new CMObjectInst(this, " "); });
    // A flow whose ends are not an activity and an object instance of this state model is dropped.
    const int flows = umlmodel_detail::ReadCount(ar);
    // Flows are read by hand so that their ends can be checked before they are listed. The whole
    // record has been read by the time of the check, so a dropped flow does not disturb the next
    // one.
    for (int i = 0; i < flows && !ar.HasFailed(); ++i) {
        CMObjectFlow* flow = new CMObjectFlow(this);
        flow->Serialize(ar);
        const CMModelElement* source = flow->GetSourceElement();
        const CMModelElement* target = flow->GetTargetElement();
        // A flow between two activities, for example, passes both type tests but is dropped
        // because the types are equal. CreateObjectFlow applies the same rule.
        if (ar.HasFailed() || !IsActivityOrObjectInst(source) || !IsActivityOrObjectInst(target) ||
            source->getClassType() == target->getClassType()) {
            delete flow;
            continue;
        }
        m_objectFlows.push_back(flow);
    }
    // The kind 0 given here is replaced by the one in the record. Passing this state model is
    // essential, as the diagram fails the archive without one.
    ReadOwned(ar, m_diagrams, [this] { return new CMStateActivityDiagram(this, 0); });
    // After a failed read some lists may be incomplete, so no references are resolved.
    if (ar.HasFailed()) return;
    // A transition can lead to a node further on in the record, such as from a state to a
    // decision, which is read two lists later. That is why this pass waits for all four node
    // lists.
    for (CMState* node : m_states) node->UpdateRef();
    for (CMActivity* node : m_activities) node->UpdateRef();
    for (CMDecision* node : m_decisions) node->UpdateRef();
    for (CMSynchronization* node : m_synchronizations) node->UpdateRef();
}

// ---- Creation ----

CMState* CMStateModel::CreateState(CString* name, int kind) {
    // The kind is used only when a new state is made; with the name of an existing state, that
    // state comes back with the kind it has.
    return CreateNamed(m_states, name, "State ", GetStatesCount(),
                       [&](const CString& n) { return new CMState(this, n, kind); });
}

CMActivity* CMStateModel::CreateActivity(CString* name) {
    return CreateNamed(m_activities, name, "Activity ", GetActivitiesCount(),
                       [&](const CString& n) { return new CMActivity(this, n); });
}

CMDecision* CMStateModel::CreateDecision(CString* name) {
    return CreateNamed(m_decisions, name, "Decision ", GetDecisionsCount(),
                       [&](const CString& n) { return new CMDecision(this, n); });
}

CMSynchronization* CMStateModel::CreateSynchronization(CString* name, int horizontal) {
    return CreateNamed(m_synchronizations, name, "Synchronization ", GetSynchronizationsCount(),
                       [&](const CString& n) { return new CMSynchronization(this, horizontal, n); });
}

CMSwimLane* CMStateModel::CreateSwimLane(CString* name) {
    return CreateNamed(m_swimLanes, name, "SwimLane ", GetSwimLanesCount(),
                       [&](const CString& n) { return new CMSwimLane(this, n); });
}

CMObjectInst* CMStateModel::CreateObjectInst(CString* name) {
    return CreateNamed(m_objectInsts, name, "ObjectInst ", GetObjectInstsCount(),
                       [&](const CString& n) { return new CMObjectInst(this, n); });
}

CMStateActivityDiagram* CMStateModel::CreateStateActivityDiagram(CString* name, int kind) {
    // The prefix depends on the kind, but the count covers diagrams of both kinds. With one state
    // diagram present, the first activity diagram is therefore named "Activity Diagram 2".
    return CreateNamed(m_diagrams, name, kind == 0 ? "State Diagram " : "Activity Diagram ",
                       GetStateActivityDiagramsCount(),
                       [&](const CString& n) { return new CMStateActivityDiagram(this, kind, n); });
}

// Flows have no names, so they do not go through CreateNamed, and a second flow between the same
// two elements is not refused. The order of a and b is passed on unchanged.
CMObjectFlow* CMStateModel::CreateObjectFlow(CMModelElement* a, CMModelElement* b) {
    if (!IsActivityOrObjectInst(a) || !IsActivityOrObjectInst(b) || a->getClassType() == b->getClassType())
        return nullptr;
    CMObjectFlow* flow = new CMObjectFlow(this, a, b);
    m_objectFlows.push_back(flow);
    return flow;
}

// ---- Lookups ----

CMState* CMStateModel::FindState(LONG oid) const { return FindByOid(m_states, oid); }
CMState* CMStateModel::FindState(CString name) const { return FindByName(m_states, name); }
CMActivity* CMStateModel::FindActivity(LONG oid) const { return FindByOid(m_activities, oid); }
CMActivity* CMStateModel::FindActivity(CString name) const { return FindByName(m_activities, name); }
CMDecision* CMStateModel::FindDecision(LONG oid) const { return FindByOid(m_decisions, oid); }
CMDecision* CMStateModel::FindDecision(CString name) const { return FindByName(m_decisions, name); }
CMSynchronization* CMStateModel::FindSynchronization(LONG oid) const { return FindByOid(m_synchronizations, oid); }
CMSynchronization* CMStateModel::FindSynchronization(CString name) const {
    return FindByName(m_synchronizations, name);
}
CMSwimLane* CMStateModel::FindSwimLane(LONG oid) const { return FindByOid(m_swimLanes, oid); }
CMSwimLane* CMStateModel::FindSwimLane(CString name) const { return FindByName(m_swimLanes, name); }
CMObjectInst* CMStateModel::FindObjectInst(LONG oid) const { return FindByOid(m_objectInsts, oid); }
CMObjectInst* CMStateModel::FindObjectInst(CString name) const { return FindByName(m_objectInsts, name); }
CMObjectFlow* CMStateModel::FindObjectFlow(LONG oid) const { return FindByOid(m_objectFlows, oid); }
CMStateActivityDiagram* CMStateModel::FindStateActivityDiagram(LONG oid) const { return FindByOid(m_diagrams, oid); }
CMStateActivityDiagram* CMStateModel::FindStateActivityDiagram(CString name) const {
    return FindByName(m_diagrams, name);
}

// Covers the four kinds of nodes that carry transitions; swimlanes and object instances are left
// out.
CMModelElement* CMStateModel::FindTransiantState(LONG oid) const {
    if (CMModelElement* node = FindState(oid)) return node;
    if (CMModelElement* node = FindActivity(oid)) return node;
    if (CMModelElement* node = FindDecision(oid)) return node;
    return FindSynchronization(oid);
}

// Covers just the two kinds of elements that an object flow may join.
CMModelElement* CMStateModel::FindObjectFlowElement(LONG oid) const {
    if (CMModelElement* element = FindActivity(oid)) return element;
    return FindObjectInst(oid);
}

// The state model has no list of transitions: they are held by the nodes, so each node is asked in
// turn until one knows the OID. The lambda is generic because the four lists hold different types
// with a common base.
CMTransition* CMStateModel::FindTransition(LONG oid) const {
    auto in = [oid](const auto& nodes) -> CMTransition* {
        for (const CMTransiantState* node : nodes) {
            if (CMTransition* transition = node->FindTransition(oid)) return transition;
        }
        return nullptr;
    };
    if (CMTransition* t = in(m_states)) return t;
    if (CMTransition* t = in(m_activities)) return t;
    if (CMTransition* t = in(m_decisions)) return t;
    return in(m_synchronizations);
}

// Appends the flows that start or end at the element, compared by OID. The array is not emptied
// first, and it is separate from m_objectFlows, so a caller may delete the flows while walking
// through it.
void CMStateModel::GetRelatedFlowsToElement(const CMModelElement* element,
                                            CTypedPtrArray<CPtrArray, CMObjectFlow*>* out) const {
    if (!element || !out) return;
    for (CMObjectFlow* flow : m_objectFlows) {
        const LONG oid = element->getOID();
        // OidOrZero allows for a flow that has lost one of its ends.
        if (umlmodel_detail::OidOrZero(flow->GetSourceElement()) == oid ||
            umlmodel_detail::OidOrZero(flow->GetTargetElement()) == oid)
            out->Add(flow);
    }
}

CMState* CMStateModel::GetStateAt(int index) const { return ElementAt(m_states, index); }
CMActivity* CMStateModel::GetActivityAt(int index) const { return ElementAt(m_activities, index); }
CMDecision* CMStateModel::GetDecisionAt(int index) const { return ElementAt(m_decisions, index); }
CMSynchronization* CMStateModel::GetSynchronizationAt(int index) const { return ElementAt(m_synchronizations, index); }
CMSwimLane* CMStateModel::GetSwimLaneAt(int index) const { return ElementAt(m_swimLanes, index); }
CMObjectInst* CMStateModel::GetObjectInstAt(int index) const { return ElementAt(m_objectInsts, index); }
CMObjectFlow* CMStateModel::GetObjectFlowAt(int index) const { return ElementAt(m_objectFlows, index); }
CMStateActivityDiagram* CMStateModel::GetStateActivityDiagramAt(int index) const {
    return ElementAt(m_diagrams, index);
}

// ---- Renames ----

int CMStateModel::ChangeStateName(CMState* e, CString name) { return Rename(m_states, e, name); }
// The rename methods check the new name within one list, so an activity and a state may share a
// name.
int CMStateModel::ChangeActivityName(CMActivity* e, CString name) { return Rename(m_activities, e, name); }
int CMStateModel::ChangeDecisionName(CMDecision* e, CString name) { return Rename(m_decisions, e, name); }
int CMStateModel::ChangeSynchronizationName(CMSynchronization* e, CString name) {
    return Rename(m_synchronizations, e, name);
}
int CMStateModel::ChangeSwimLaneName(CMSwimLane* e, CString name) { return Rename(m_swimLanes, e, name); }
int CMStateModel::ChangeObjectInstName(CMObjectInst* e, CString name) { return Rename(m_objectInsts, e, name); }

// ---- Deletion ----

template <class T>
void CMStateModel::deleteElement(std::vector<T*>& list, T* element) {
    // The argument serves to give the OID, and what gets deleted is the listed element with that
    // OID. The argument must therefore still be alive. An element unknown to this state model is
    // ignored.
    T* listed = element ? FindByOid(list, element->getOID()) : nullptr;
    if (!listed) return;
    // The order matters. Once out of the list, the element is not visited by the sweep itself. The
    // sweep then clears the references to it while it still exists, and it is destroyed last, so
    // that no diagram, transition or flow in the swept state models is left pointing at it.
    TakeOut(list, listed);
    forgetEverywhere({listed});
    delete listed;
}

void CMStateModel::DeleteState(CMState* state) { deleteElement(m_states, state); }
void CMStateModel::DeleteDecision(CMDecision* decision) { deleteElement(m_decisions, decision); }
void CMStateModel::DeleteSynchronization(CMSynchronization* synchronization) {
    deleteElement(m_synchronizations, synchronization);
}
void CMStateModel::DeleteSwimLane(CMSwimLane* swimLane) { deleteElement(m_swimLanes, swimLane); }
void CMStateModel::DeleteObjectFlow(CMObjectFlow* objectFlow) { deleteElement(m_objectFlows, objectFlow); }

// Ends without effect for an activity of another state model, before any flow is touched.
void CMStateModel::DeleteActivity(CMActivity* activity) {
    // The flows at it go through DeleteObjectFlow first; the sweep then finds none left.
    if (!activity || !FindActivity(activity->getOID())) return;
    CTypedPtrArray<CPtrArray, CMObjectFlow*> flows;
    GetRelatedFlowsToElement(activity, &flows);
    // The array was filled beforehand because each deletion changes m_objectFlows.
    // DeleteObjectFlow sweeps the diagrams as well, so a deleted flow vanishes from them too.
    for (INT_PTR i = 0; i < flows.GetSize(); ++i) DeleteObjectFlow(flows.GetAt(i));
    deleteElement(m_activities, activity);
}

// Follows the same steps as DeleteActivity: the flows at the object instance go first, then the
// instance.
void CMStateModel::DeleteObjectInst(CMObjectInst* objectInst) {
    if (!objectInst || !FindObjectInst(objectInst->getOID())) return;
    CTypedPtrArray<CPtrArray, CMObjectFlow*> flows;
    GetRelatedFlowsToElement(objectInst, &flows);
    for (INT_PTR i = 0; i < flows.GetSize(); ++i) DeleteObjectFlow(flows.GetAt(i));
    deleteElement(m_objectInsts, objectInst);
}

// Deletes the diagram alone. The elements it showed belong to the state model and stay there.
void CMStateModel::DeleteStateActivityDiagram(CMStateActivityDiagram* diagram) {
    CMStateActivityDiagram* listed = diagram ? FindByOid(m_diagrams, diagram->getOID()) : nullptr;
    if (listed && TakeOut(m_diagrams, listed)) delete listed;
}

void CMStateModel::DeleteTransition(LONG oid) {
    CMTransition* transition = FindTransition(oid);
    if (!transition) return;
    // The cast relies on the source being one of the nodes that FindTransition searched, all of
    // which derive from CMTransiantState. The source node holds the transition, so it carries out
    // the deletion.
    auto* source = static_cast<CMTransiantState*>(transition->GetSourceElement());
    if (source) source->DeleteTransition(transition);
}

// ---- References to what goes ----

void CMStateModel::forget(const std::unordered_set<const void*>& doomed) {
    // A null reference does not count as gone, so fields that are already empty are left alone.
    auto gone = [&](const void* element) { return element && doomed.count(element) != 0; };
    for (CMStateActivityDiagram* diagram : m_diagrams) diagram->forget(doomed);
    auto forgetAt = [&](auto& nodes) {
        for (CMTransiantState* node : nodes) {
            // A node that is itself going needs no tidying, so its lane and transitions are left
            // as they are.
            if (gone(node)) continue;
            if (gone(node->GetSwimLane())) node->SetSwimLane(nullptr);
            // Runs from the back, so that an entry leaving the list shifts only those already
            // checked. If the third of four transitions goes, the fourth moves into its place and
            // has been looked at before. An empty list ends the loop at once, as the unsigned
            // index is tested before it is lowered.
            for (size_t i = node->m_transitions.size(); i-- > 0;) {
                CMTransition* transition = node->m_transitions[i];
                // A transition without its target has no meaning and is deleted, whereas a missing
                // lane, class or state is merely set to null.
                if (gone(transition->GetTargetElement())) node->DeleteTransition(transition);
            }
        }
    };
    forgetAt(m_states);
    forgetAt(m_activities);
    forgetAt(m_decisions);
    forgetAt(m_synchronizations);
    for (CMSwimLane* lane : m_swimLanes) {
        // The set may also hold classes, which are not elements of a state model. The lane stays
        // and simply has no class any more.
        if (gone(lane->GetClass())) lane->SetClass(nullptr);
    }
    for (CMObjectInst* objectInst : m_objectInsts) {
        if (gone(objectInst->GetClass())) objectInst->SetClass(nullptr);
        if (gone(objectInst->GetState())) objectInst->SetState(nullptr);
    }
    // The flows to delete are gathered first, because taking them out of m_objectFlows inside the
    // loop over it would invalidate the iteration.
    std::vector<CMObjectFlow*> flows;
    for (CMObjectFlow* flow : m_objectFlows) {
        // Flows that are in the set themselves are skipped, since whoever put them there deletes
        // them; deleting them here as well would free them twice.
        if (!gone(flow) && (gone(flow->GetSourceElement()) || gone(flow->GetTargetElement()))) flows.push_back(flow);
    }
    for (CMObjectFlow* flow : flows) {
        TakeOut(m_objectFlows, flow);
        // These flows were not in the set when the diagrams were swept above, so each needs its
        // own sweep before it is deleted.
        for (CMStateActivityDiagram* diagram : m_diagrams) diagram->forget({flow});
        delete flow;
    }
}

// Sweeps every state model of the model, not just this one, so that references held elsewhere are
// cleared too.
void CMStateModel::forgetEverywhere(const std::unordered_set<const void*>& doomed) {
    // While the model is closing, the sweep is skipped altogether.
    if (m_model && m_model->isClosing()) return;
    bool own = false;
    for (int i = 0; m_model && i < m_model->GetStateModelsCount(); ++i) {
        CMStateModel* stateModel = m_model->GetStateModelAt(i);
        // Notes whether this state model is among those of the model. If it is not listed, or has
        // no model, it is swept separately below, so it gets its sweep in either case and not
        // twice.
        own = own || stateModel == this;
        stateModel->forget(doomed);
    }
    if (!own) forget(doomed);
}

// Adds the addresses of this state model's elements to the set, in the form that forget takes, and
// keeps what the set already holds. The diagrams are not included, nor are the transitions, which
// the nodes hold.
void CMStateModel::collect(std::unordered_set<const void*>* items) const {
    items->insert(m_states.begin(), m_states.end());
    items->insert(m_activities.begin(), m_activities.end());
    items->insert(m_decisions.begin(), m_decisions.end());
    items->insert(m_synchronizations.begin(), m_synchronizations.end());
    items->insert(m_swimLanes.begin(), m_swimLanes.end());
    items->insert(m_objectInsts.begin(), m_objectInsts.end());
    items->insert(m_objectFlows.begin(), m_objectFlows.end());
}
