// The nodes of a state model: outgoing transitions and swimlane (CMTransiantState), actions and the
// sub-state machine (CMAbstractState), and the records of states, activities, decisions and
// synchronization bars. A node owns its transitions and actions; each transition leaves its node.
#include "libs/umlmodel/state_nodes.h"

#include "libs/umlmodel/activity_elements.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/state_model.h"
#include "libs/umlmodel/transitions.h"

using umlmodel_detail::DestroyElements;
using umlmodel_detail::ElementAt;
using umlmodel_detail::FindByOid;

namespace {

// Takes the last entry with the element's OID out and deletes it: its former index, -1 when there
// is none, 0 for no element.
template <class T>
int DeleteLastByOid(std::vector<T*>& list, const T* element) {
    // Callers cannot tell a null element from a removal at the front by the result alone, since
    // both give 0.
    if (!element) return 0;
    // The test reads i before lowering it, so the unsigned index never wraps: with three entries
    // the body sees 2, 1, 0, and with an empty list it does not run.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->getOID() != element->getOID()) continue;
        // The match is by OID, so the entry deleted is the listed object, which need not be the
        // one passed in. When they are the same, the caller's pointer dangles after this call. The
        // pointer is saved first because erase closes the gap over slot i.
        T* listed = list[i];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        delete listed;
        return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// ---- CMTransiantState ----

IMPLEMENT_SERIAL(CMTransiantState, CMModelElement, 5)

CMTransiantState::CMTransiantState() = default;

CMTransiantState::CMTransiantState(CMStateModel* stateModel, CString name)
    : CMModelElement(name), m_stateModel(stateModel) {}

// Only the transitions go with the node; the swimlane and the state model are references and stay
// untouched.
CMTransiantState::~CMTransiantState() { DestroyElements(m_transitions); }

void CMTransiantState::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        // The swimlane goes out as an OID because the state model owns it. The read branch must
        // take the fields in this same order.
        ar << umlmodel_detail::OidOrZero(m_swimLane);
        umlmodel_detail::WriteOwned(ar, m_transitions);
        return;
    }
    LONG swimLane = 0;
    ar >> swimLane;
    // The lookup happens during the read, so the state model must already hold its swimlanes when
    // its nodes are read. An OID of 0, or a node without a state model, leaves the node in no
    // lane.
    m_swimLane = swimLane && m_stateModel ? m_stateModel->FindSwimLane(swimLane) : nullptr;
    umlmodel_detail::ReadOwned(ar, m_transitions, [this] { return new CMTransition(m_stateModel); });
}

// Repeated calls with one target make separate transitions, as nothing checks for an existing one.
// The node keeps ownership of the transition returned.
CMTransition* CMTransiantState::AddTransition(CMModelElement* target) {
    if (!target) return nullptr;
    CMTransition* transition = new CMTransition(m_stateModel, this, target);
    m_transitions.push_back(transition);
    return transition;
}

CMTransition* CMTransiantState::GetTransitionAt(int index) const { return ElementAt(m_transitions, index); }

CMTransition* CMTransiantState::FindTransition(LONG oid) const { return FindByOid(m_transitions, oid); }

int CMTransiantState::DeleteTransition(CMTransition* transition) { return DeleteLastByOid(m_transitions, transition); }

// Drops the transitions that do not hold together once their references are updated. Survivors are
// gathered in a second list, so nothing is erased from the list being walked, and their order is
// kept: of three transitions where the second has no target, the first and third remain.
void CMTransiantState::UpdateRef() {
    std::vector<CMTransition*> kept;
    for (CMTransition* transition : m_transitions) {
        transition->UpdateRef();
        // The ends are tested only after the transition's own UpdateRef, so the test sees the
        // updated source and target.
        if (transition->GetSourceElement() == this && transition->GetTargetElement()) {
            kept.push_back(transition);
        } else {
            delete transition;
        }
    }
    m_transitions.swap(kept);
}

// ---- CMAbstractState ----

IMPLEMENT_SERIAL(CMAbstractState, CMModelElement, 5)

CMAbstractState::CMAbstractState() = default;

CMAbstractState::CMAbstractState(CMStateModel* stateModel, CString name) : CMTransiantState(stateModel, name) {}

CMAbstractState::~CMAbstractState() { DestroyElements(m_actions); }

void CMAbstractState::Serialize(CArchive& ar) {
    CMTransiantState::Serialize(ar);
    if (ar.IsStoring()) {
        umlmodel_detail::WriteOwned(ar, m_actions);
        // The sub-state machine is held as a plain OID, so it is stored as it is and needs no
        // lookup on reading.
        ar << m_subStateModel;
        return;
    }
    umlmodel_detail::ReadOwned(ar, m_actions, [] { return new CMAction(); });
    ar >> m_subStateModel;
}

CMAction* CMAbstractState::addAction(CString name, int kind) {
    CMAction* action = new CMAction(name, kind);
    m_actions.push_back(action);
    return action;
}

CMAction* CMAbstractState::AddDoAction(CString name) { return addAction(name, uml_action_kind::Do); }
CMAction* CMAbstractState::AddEntryAction(CString name) { return addAction(name, uml_action_kind::Entry); }
CMAction* CMAbstractState::AddExitAction(CString name) { return addAction(name, uml_action_kind::Exit); }

CMAction* CMAbstractState::AddEventAction(CString name, CString event) {
    CMAction* action = addAction(name, uml_action_kind::OnEvent);
    action->CreateOnEvent(event);
    return action;
}

CMAction* CMAbstractState::FindAction(LONG oid) const { return FindByOid(m_actions, oid); }

CMAction* CMAbstractState::GetActionAt(int index) const { return ElementAt(m_actions, index); }

int CMAbstractState::DeleteAction(CMAction* action) { return DeleteLastByOid(m_actions, action); }

// The first machine set stays: 0 means none yet, and a later call with another state model changes
// nothing.
void CMAbstractState::AddSubStateMachine(CMStateModel* stateModel) {
    if (stateModel && m_subStateModel == 0) m_subStateModel = stateModel->getOID();
}

// ---- The concrete nodes ----

IMPLEMENT_SERIAL(CMState, CMModelElement, 5)

CMState::CMState() = default;

CMState::CMState(CMStateModel* stateModel) : CMAbstractState(stateModel, " ") { setClassType(uml_type::State); }

CMState::CMState(CMStateModel* stateModel, CString name, int kind) : CMAbstractState(stateModel, name), m_kind(kind) {
    setClassType(uml_type::State);
}

CMState::~CMState() = default;

// The state's own two values follow everything the base classes write, so a change to a base
// record also shifts where these are read.
void CMState::Serialize(CArchive& ar) {
    CMAbstractState::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kind << m_history;
    } else {
        ar >> m_kind >> m_history;
    }
}

IMPLEMENT_SERIAL(CMActivity, CMModelElement, 5)

CMActivity::CMActivity() { setClassType(uml_type::Activity); }

CMActivity::CMActivity(CMStateModel* stateModel) : CMAbstractState(stateModel, " ") {
    setClassType(uml_type::Activity);
}

CMActivity::CMActivity(CMStateModel* stateModel, CString name) : CMAbstractState(stateModel, name) {
    setClassType(uml_type::Activity);
}

CMActivity::~CMActivity() = default;

void CMActivity::Serialize(CArchive& ar) { CMAbstractState::Serialize(ar); }

IMPLEMENT_SERIAL(CMDecision, CMModelElement, 5)

CMDecision::CMDecision() = default;

CMDecision::CMDecision(CMStateModel* stateModel, CString name) : CMTransiantState(stateModel, name) {
    setClassType(uml_type::Decision);
}

CMDecision::~CMDecision() = default;

void CMDecision::Serialize(CArchive& ar) { CMTransiantState::Serialize(ar); }

IMPLEMENT_SERIAL(CMSynchronization, CMModelElement, 5)

CMSynchronization::CMSynchronization() = default;

// Any non-zero horizontal is stored as 1, so 5 becomes 1.
CMSynchronization::CMSynchronization(CMStateModel* stateModel, int horizontal, CString name)
    : CMTransiantState(stateModel, name), m_horizontal(horizontal ? 1 : 0) {
    setClassType(uml_type::Synchronization);
}

CMSynchronization::~CMSynchronization() = default;

void CMSynchronization::Serialize(CArchive& ar) {
    CMTransiantState::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_horizontal;
    } else {
        ar >> m_horizontal;
        // A value from the archive bypasses the constructor, so it is brought to 0 or 1 again
        // here.
        m_horizontal = m_horizontal ? 1 : 0;
    }
}
