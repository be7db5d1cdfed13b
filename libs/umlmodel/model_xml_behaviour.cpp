// The model XML of sequence diagrams and of the state/activity model. A missing trigger action or
// event of a transition, and a missing on-event or send event of an action, is written as its
// placeholder (an element whose only attribute is "ClassType" "null"), so that a "Transition" and an
// "Action" always have their two children.
#include "libs/umlmodel/model_xml.h"

#include "libs/umlmodel/activity_elements.h"
#include "libs/umlmodel/category.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/scenario.h"
#include "libs/umlmodel/state_model.h"
#include "libs/umlmodel/state_nodes.h"
#include "libs/umlmodel/transitions.h"

using namespace umlmodel_xml;

namespace {

// A real element carries its own type name in "ClassType", so the value "null" is what tells a
// placeholder from an element that exists.
void AppendPlaceholder(IXMLDOMElement& parent, const char* name) {
    IXMLDOMElement placeholder = AppendElement(parent, name);
    SetText(placeholder, "ClassType", "null");
}

}  // namespace

// ---- Sequence diagrams ----

IXMLDOMElementPtr CMScenarioDiagram::toXML(IXMLDOMElementPtr parent) {
    // CMDiagram::toXML returns the element it made, not the parent, so that the derived writer can
    // add to it. This method is the last in the chain and returns the parent.
    IXMLDOMElement e = CMDiagram::toXML(parent);
    SetReference(e, "category", m_package);
    SetSmall(e, "Type", m_type);
    IXMLDOMElement messages = AppendContainer(e, "Messages");
    for (CMMessage* message : m_messages) message->toXML(messages);
    IXMLDOMElement objects = AppendContainer(e, "ScenarioObjects");
    for (CMScenarioObject* object : m_objects) object->toXML(objects);
    return parent;
}

IXMLDOMElementPtr CMMessage::toXML(IXMLDOMElementPtr parent) {
    // With number 0 the tag argument is ignored and the element is named after its class type. It
    // is already appended to the parent on return, so everything set on it from here on lands in
    // the document.
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    // Goes through the unsigned 16-bit form, so a stored 65535 reads "65535" and not "-1".
    SetShort(e, "Frequency", m_frequency);
    SetText(e, "Grade", m_grade);
    SetText(e, "OptionName", m_optionName);
    SetNumber(e, "OptionNo", m_optionNumber);
    SetReference(e, "Diagram", m_diagram);
    SetReference(e, "Receiver", m_receiver);
    // Reads "0" once ForgetElements has taken a doomed operation out of the message; the same
    // holds for "SenderOperation".
    SetReference(e, "ReceiverOperation", m_receiverOperation);
    SetReference(e, "Sender", m_sender);
    SetReference(e, "SenderOperation", m_senderOperation);
    SetShort(e, "synchronization", m_synchronization);
    return parent;
}

IXMLDOMElementPtr CMScenarioObject::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "category", m_package);
    SetReference(e, "class", m_class);
    SetReference(e, "Diagram", m_diagram);
    SetNumber(e, "Persistance", m_persistence);
    SetSmall(e, "Type", m_kind);
    // Only OIDs are listed here; the messages themselves are written in full in the diagram's
    // "Messages" section. Each entry's OID is read through its pointer, so the lists must hold no
    // destroyed message.
    AppendReferences(e, "RcvMessages", "RcvMessage", m_received);
    AppendReferences(e, "SndMessages", "SndMessage", m_sent);
    return parent;
}

// ---- State models ----

IXMLDOMElementPtr CMStateModel::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetText(e, "LocalStereotype", m_localStereotype);
    // Without a model the attribute is left out, whereas a package writes "0" in the same case.
    if (m_model) SetText(e, "model", m_model->getFileName());
    // Left out for a state model without an owner, for example after clearOwner; SetReference
    // alone would write "0".
    if (m_owner) SetReference(e, "Owner", m_owner);
    // Every section is made even when its list is empty, so the element always has the same eight
    // children in the same order.
    IXMLDOMElement activities = AppendContainer(e, "Activities");
    for (CMActivity* activity : m_activities) activity->toXML(activities);
    IXMLDOMElement decisions = AppendContainer(e, "Decisions");
    for (CMDecision* decision : m_decisions) decision->toXML(decisions);
    IXMLDOMElement flows = AppendContainer(e, "ObjectFlows");
    for (CMObjectFlow* flow : m_objectFlows) flow->toXML(flows);
    IXMLDOMElement objectInsts = AppendContainer(e, "ObjectInsts");
    for (CMObjectInst* objectInst : m_objectInsts) objectInst->toXML(objectInsts);
    IXMLDOMElement diagrams = AppendContainer(e, "StateActivityDiagrams");
    for (CMStateActivityDiagram* diagram : m_diagrams) diagram->toXML(diagrams);
    IXMLDOMElement states = AppendContainer(e, "States");
    for (CMState* state : m_states) state->toXML(states);
    IXMLDOMElement swimLanes = AppendContainer(e, "SwimLanes");
    for (CMSwimLane* swimLane : m_swimLanes) swimLane->toXML(swimLanes);
    IXMLDOMElement synchronizations = AppendContainer(e, "Synchronizations");
    for (CMSynchronization* synchronization : m_synchronizations) synchronization->toXML(synchronizations);
    return parent;
}

// The common part of activities, states, decisions and synchronizations. It returns its own
// element, not the parent, because the derived writers go on adding to it.
IXMLDOMElementPtr CMTransiantState::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "statemodel", m_stateModel);
    SetReference(e, "swimlane", m_swimLane);
    // A transition is written in full inside the node whose list holds it, and names both of its
    // ends by OID.
    IXMLDOMElement transitions = AppendContainer(e, "Transitions");
    for (CMTransition* transition : m_transitions) transition->toXML(transitions);
    return e;
}

// Appends "Actions" behind the "Transitions" section that the base has already made, and hands the
// element on for CMState to extend.
IXMLDOMElementPtr CMAbstractState::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMTransiantState::toXML(parent);
    // The member is a plain number and is written as stored, not looked up through a pointer as
    // references are.
    SetNumber(e, "SubStateModel", m_subStateModel);
    IXMLDOMElement actions = AppendContainer(e, "Actions");
    for (CMAction* action : m_actions) action->toXML(actions);
    return e;
}

IXMLDOMElementPtr CMState::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMAbstractState::toXML(parent);
    // Any value other than 0 counts as set: a stored 2 gives "True".
    SetFlag(e, "history", m_history != 0);
    SetNumber(e, "Type", m_kind);
    return parent;
}

// Adds nothing to the abstract state. The element returned by the base is dropped and the parent
// returned, as the other complete writers do.
IXMLDOMElementPtr CMActivity::toXML(IXMLDOMElementPtr parent) {
    CMAbstractState::toXML(parent);
    return parent;
}

// Builds on CMTransiantState directly, so a decision has "Transitions" but no "Actions" section.
IXMLDOMElementPtr CMDecision::toXML(IXMLDOMElementPtr parent) {
    CMTransiantState::toXML(parent);
    return parent;
}

IXMLDOMElementPtr CMSynchronization::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMTransiantState::toXML(parent);
    // Written as the stored number, not in the "True"/"False" form that "history" uses.
    SetNumber(e, "horizontal", m_horizontal);
    return parent;
}

IXMLDOMElementPtr CMTransition::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    // "Client" is the target and "Suplier" the source. The spelling of the names is part of the
    // format, so correcting it would change the document.
    SetReference(e, "Client", m_target);
    // Present only with a target: a transition to a state with OID 12 has "Client" "12" and that
    // state's type name, one without a target has "Client" "0" and no "ClientType".
    if (m_target) SetText(e, "ClientType", m_target->getClassTypeByName());
    SetReference(e, "statemodel", m_stateModel);
    SetReference(e, "Suplier", m_source);
    if (m_triggerAction) {
        m_triggerAction->toXML(e);
    } else {
        AppendPlaceholder(e, "Action");
    }
    if (m_triggerEvent) {
        m_triggerEvent->toXML(e, 0, "");
    } else {
        AppendPlaceholder(e, "Event");
    }
    return parent;
}

IXMLDOMElementPtr CMAction::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetText(e, "Arguments", m_arguments);
    SetText(e, "Target", m_target);
    SetNumber(e, "Type", m_kind);
    if (m_onEvent) {
        // Number 1 makes the given tag the element's name. Both children are events and would
        // otherwise share one tag, so this is what tells the on-event from the send event;
        // "ClassType" still holds the real type.
        m_onEvent->toXML(e, 1, "OnEvent");
    } else {
        AppendPlaceholder(e, "OnEvent");
    }
    if (m_sendEvent) {
        m_sendEvent->toXML(e, 1, "SendEvent");
    } else {
        AppendPlaceholder(e, "SendEvent");
    }
    return parent;
}

// Number and tag are passed through to the base, so one writer serves a transition's trigger event
// (0, named by its type) and the two events of an action (1, named by the tag).
IXMLDOMElementPtr CMEvent::toXML(IXMLDOMElementPtr parent, int number, CString tag) {
    IXMLDOMElement e = CMModelElement::toXML(parent, number, tag);
    SetText(e, "Arguments", m_arguments);
    SetText(e, "Condition", m_condition);
    return parent;
}

IXMLDOMElementPtr CMSwimLane::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "statemodel", m_stateModel);
    SetReference(e, "class", m_class);
    return parent;
}

IXMLDOMElementPtr CMObjectInst::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetFlag(e, "MultipleInstances", m_multipleInstances != 0);
    SetReference(e, "class", m_class);
    SetNumber(e, "Persistence", m_persistence);
    SetReference(e, "state", m_state);
    SetReference(e, "statemodel", m_stateModel);
    return parent;
}

// Uses the same end names as a transition, target as "Client" and source as "Suplier", but writes
// no "ClientType".
IXMLDOMElementPtr CMObjectFlow::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "Client", m_target);
    SetReference(e, "statemodel", m_stateModel);
    SetReference(e, "Suplier", m_source);
    return parent;
}

IXMLDOMElementPtr CMStateActivityDiagram::toXML(IXMLDOMElementPtr parent) {
    // Builds on CMModelElement and not on CMDiagram, so this diagram has no "ObjectType",
    // "UseCaseName" or "ViewType", and its "Visible" reads "True" or "False" where the other
    // diagrams write "1" or "0".
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetNumber(e, "diagram_type", IsActivityDiagram());
    SetReference(e, "statemodel", m_stateModel);
    SetFlag(e, "Visible", m_visible != 0);
    // The diagram lists only the OIDs of what it shows; the elements themselves are written in the
    // sections of the state model.
    AppendReferences(e, "ActivityRefs", "ActivityRef", m_activities);
    AppendReferences(e, "DecisionRefs", "DecisionRef", m_decisions);
    AppendReferences(e, "ObjectFlowRefs", "ObjectFlowRef", m_objectFlows);
    AppendReferences(e, "ObjectInstRefs", "ObjectInstRef", m_objectInsts);
    AppendReferences(e, "StateRefs", "StateRef", m_states);
    AppendReferences(e, "SwimLaneRefs", "SwimLaneRef", m_swimLanes);
    AppendReferences(e, "SynchronizationRefs", "SynchronizationRef", m_synchronizations);
    return parent;
}
