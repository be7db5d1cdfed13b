// Transitions, events and actions with their records. A transition read from an archive keeps the
// OIDs of its ends until its state model has read every node (UpdateRef); an event or action is
// stored behind its OID, 0 standing for none.
#include "libs/umlmodel/transitions.h"

#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/state_model.h"

namespace {

// An owned event or action behind its OID in a record: 0 for none, else the OID and its record.
template <class T, class Make>
void SerializeOptional(CArchive& ar, T*& element, const Make& make) {
    if (ar.IsStoring()) {
        ar << umlmodel_detail::OidOrZero(element);
        if (element) element->Serialize(ar);
        return;
    }
    LONG oid = 0;
    ar >> oid;
    delete element;
    element = nullptr;
    if (oid == 0 || ar.HasFailed()) return;
    element = make();
    element->Serialize(ar);
    // Its own OID stands for it when written: one of OID 0 would be written as none, before its record.
    if (element->getOID() == 0) ar.Fail(CArchiveException::generic);
}

// Renames the element in the slot, or makes one of that name there; gives it.
template <class T, class Make>
T* RenameOrMake(T*& slot, const CString& name, const Make& make) {
    if (slot) {
        slot->setName(name);
    } else {
        slot = make();
    }
    return slot;
}

}  // namespace

// ---- CMTransition ----

IMPLEMENT_SERIAL(CMTransition, CMModelElement, 5)

CMTransition::CMTransition() = default;

CMTransition::CMTransition(CMStateModel* stateModel) : CMModelElement(" "), m_stateModel(stateModel) {
    setClassType(uml_type::Transition);
}

CMTransition::CMTransition(CMStateModel* stateModel, CMModelElement* source, CMModelElement* target)
    : CMModelElement(" "), m_stateModel(stateModel), m_source(source), m_target(target),
      m_sourceOid(umlmodel_detail::OidOrZero(source)), m_targetOid(umlmodel_detail::OidOrZero(target)) {
    setClassType(uml_type::Transition);
}

CMTransition::~CMTransition() {
    delete m_triggerEvent;
    delete m_triggerAction;
}

void CMTransition::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << umlmodel_detail::OidOrZero(m_source) << umlmodel_detail::OidOrZero(m_target);
    } else {
        ar >> m_sourceOid >> m_targetOid;
        m_source = nullptr;
        m_target = nullptr;
    }
    SerializeOptional(ar, m_triggerEvent, [] { return new CMEvent(); });
    SerializeOptional(ar, m_triggerAction, [] { return new CMAction(); });
}

CMEvent* CMTransition::CreateTriggerEvent(CString name) {
    return RenameOrMake(m_triggerEvent, name, [&] { return new CMEvent(name); });
}

CMAction* CMTransition::CreateTriggerAction(CString name) {
    return RenameOrMake(m_triggerAction, name, [&] { return new CMAction(name, uml_action_kind::Plain); });
}

void CMTransition::UpdateRef() {
    m_source = m_stateModel ? m_stateModel->FindTransiantState(m_sourceOid) : nullptr;
    m_target = m_stateModel ? m_stateModel->FindTransiantState(m_targetOid) : nullptr;
}

// ---- CMEvent ----

IMPLEMENT_SERIAL(CMEvent, CMModelElement, 5)

CMEvent::CMEvent() = default;

CMEvent::CMEvent(CString name) : CMModelElement(name) { setClassType(uml_type::Event); }

CMEvent::~CMEvent() = default;

void CMEvent::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_arguments << m_condition;
    } else {
        ar >> m_arguments >> m_condition;
    }
}

// ---- CMAction ----

IMPLEMENT_SERIAL(CMAction, CMModelElement, 5)

CMAction::CMAction() : CMModelElement(" ") { setClassType(uml_type::Action); }

CMAction::CMAction(CString name, int kind) : CMModelElement(name), m_kind(kind) { setClassType(uml_type::Action); }

CMAction::~CMAction() {
    delete m_onEvent;
    delete m_sendEvent;
}

void CMAction::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kind << m_arguments << m_target;
    } else {
        ar >> m_kind >> m_arguments >> m_target;
    }
    SerializeOptional(ar, m_onEvent, [] { return new CMEvent(); });
    SerializeOptional(ar, m_sendEvent, [] { return new CMEvent(); });
}

void CMAction::SetActionType(int kind) {
    if (m_onEvent && (kind == uml_action_kind::Do || kind == uml_action_kind::Entry || kind == uml_action_kind::Exit)) {
        delete m_onEvent;
        m_onEvent = nullptr;
    }
    m_kind = kind;
}

CMEvent* CMAction::CreateOnEvent(CString name) {
    return RenameOrMake(m_onEvent, name, [&] { return new CMEvent(name); });
}

CMEvent* CMAction::CreateSendEvent(CString name) {
    return RenameOrMake(m_sendEvent, name, [&] { return new CMEvent(name); });
}

void CMAction::DeleteSendEvent() {
    delete m_sendEvent;
    m_sendEvent = nullptr;
}
