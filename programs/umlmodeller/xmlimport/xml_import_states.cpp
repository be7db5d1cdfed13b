// The readers of the state and activity models. Pass 3 reads each state model's lists in an order
// that has every element in place before anything refers to it (swimlanes, states, activities,
// decisions, object instances, synchronization bars, then object flows, then the diagrams); pass 4
// reads the transitions once every node of every state model exists.
//
// A swimlane's or an object instance's class and an object instance's state are references (OIDs) in
// the files the model library writes; a file that names them instead is read by name.
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "programs/umlmodeller/xmlimport/xml_import_nodes.h"
#include "programs/umlmodeller/xmlimport/xml_import_read_order.h"

#include "libs/umlmodel/umlmodel.h"

#include <cctype>

using namespace xml_import_detail;

namespace {

namespace state_model_list = ModelXmlReadOrder::StateModel;
namespace node_list = ModelXmlReadOrder::Node;
namespace state_diagram_list = ModelXmlReadOrder::StateDiagram;
namespace action_list = ModelXmlReadOrder::Action;
namespace transition_list = ModelXmlReadOrder::Transition;

// A placeholder child ("ClassType" "null") stands for no action or event.
bool IsPlaceholder(const IXMLDOMNode& node) { return AttributeText(node, "ClassType") == "null"; }

// Asks for what ReadAction reads from the action itself; it serves both the actions of a state and
// the trigger action of a transition. A null node fails the test, so callers may pass the result
// of ChildElement directly.
bool ActionReadable(const IXMLDOMNode& node) { return Readable(node, true, {"ClassType", "Arguments", "Target"}); }

// The counterpart for ReadEvent. "ClassType" is included because the callers hand it to the
// library when they create the event.
bool EventReadable(const IXMLDOMNode& node) { return Readable(node, true, {"ClassType", "Arguments", "Condition"}); }

// A number as the writer writes a reference.
bool IsReference(const CString& text) {
    const std::string& s = text.str();
    // A minus sign is skipped only when something follows it: "-12" is checked from index 1, while
    // a lone "-" is checked from index 0 and fails as a non-digit.
    size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
    // True just for the empty text, which would otherwise pass the loop below without a single
    // check.
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

}  // namespace

void CXMLImport::ReadStateModel(const IXMLDOMNode& node) {
    // All eight lists must be present, even if empty, because they are found by position. One
    // missing list would shift those after it and have them read as the wrong kind.
    if (!Readable(node, true, {"LocalStereotype", "Owner"}, state_model_list::Count)) return;
    // The owner's own state model, made by the library when the owner has none yet; an owner that
    // does not resolve leaves nothing to read into.
    const LONG owner = Translate(AttributeText(node, "Owner"));
    CMCategory* root = m_model->getRootCategory();
    CMStateModel* stateModel = nullptr;
    // The owner is looked for as a class, then as a use case, then as a package, and the first
    // match supplies the state model.
    if (CMClass* cls = root->findClassAll(owner)) {
        stateModel = cls->GetStateModel();
    } else if (CMUseCase* useCase = root->findUseCaseAll(owner)) {
        stateModel = useCase->GetStateModel();
    } else if (CMCategory* package = root->findCategory(owner)) {
        stateModel = package->GetStateModel();
    }
    if (!stateModel) return;
    ReadElementBasics(node, stateModel);
    stateModel->SetLocalStereotype(AttributeText(node, "LocalStereotype"));

    namespace list = state_model_list;
    // Swimlanes come first because ReadNodeSwimLane looks up the lane of a state, activity,
    // decision or bar while that node is being read.
    for (const IXMLDOMNode& entry : ListEntries(node, list::SwimLanes)) ReadSwimLane(entry, stateModel);
    for (const IXMLDOMNode& entry : ListEntries(node, list::States)) ReadState(entry, stateModel);
    for (const IXMLDOMNode& entry : ListEntries(node, list::Activities)) ReadActivity(entry, stateModel);
    for (const IXMLDOMNode& entry : ListEntries(node, list::Decisions)) ReadDecision(entry, stateModel);
    // This has to follow the states, since an instance's "state" is resolved against those already
    // in the model.
    for (const IXMLDOMNode& entry : ListEntries(node, list::ObjectInsts)) ReadObjectInstance(entry, stateModel);
    for (const IXMLDOMNode& entry : ListEntries(node, list::Synchronizations)) ReadSynchronization(entry, stateModel);
    // Both ends of a flow are looked up in the state model, so the activities and the object
    // instances must have been created by now.
    for (const IXMLDOMNode& entry : ListEntries(node, list::ObjectFlows)) ReadObjectFlow(entry, stateModel);
    // Diagrams create no model elements of their own lists; they show what the finders return, so
    // an element read after this point would be left out of them.
    for (const IXMLDOMNode& entry : ListEntries(node, list::Diagrams)) ReadStateActivityDiagram(entry, stateModel);
}

// ---- Nodes ----

void CXMLImport::ReadSwimLane(const IXMLDOMNode& node, CMStateModel* stateModel) {
    if (!Readable(node, true, {"class"})) return;
    // A lane that the model already holds under the translated OID is left untouched: neither its
    // basics nor its class are read again.
    if (stateModel->FindSwimLaneAll(Translate(AttributeText(node, "OID")))) return;
    CString name = AttributeText(node, "Name");
    CMSwimLane* lane = stateModel->CreateSwimLane(&name);
    if (!lane) return;
    ReadElementBasics(node, lane);
    lane->SetClass(ResolveClass(AttributeText(node, "class")));
}

void CXMLImport::ReadState(const IXMLDOMNode& node, CMStateModel* stateModel) {
    // Two child lists are required, transitions and actions, although the transitions are not read
    // until pass 4. Without the transitions list, the actions would stand at position 0 instead of
    // 1.
    if (!Readable(node, true, {"Type", "swimlane", "SubStateModel"}, node_list::Actions + 1)) return;
    // As with swimlanes, a state found under its translated OID is skipped together with its
    // details and actions.
    if (stateModel->FindStateAll(Translate(AttributeText(node, "OID")))) return;
    CString name = AttributeText(node, "Name");
    if (CMState* state = stateModel->CreateState(&name, NumberOf(AttributeText(node, "Type")))) {
        ReadStateDetails(node, state);
    }
}

// Works like ReadState from the details on, as both kinds share ReadStateDetails; an activity
// needs no "Type", because CreateActivity takes the name alone.
void CXMLImport::ReadActivity(const IXMLDOMNode& node, CMStateModel* stateModel) {
    if (!Readable(node, true, {"swimlane", "SubStateModel"}, node_list::Actions + 1)) return;
    CString name = AttributeText(node, "Name");
    if (CMActivity* activity = stateModel->CreateActivity(&name)) ReadStateDetails(node, activity);
}

void CXMLImport::ReadDecision(const IXMLDOMNode& node, CMStateModel* stateModel) {
    if (!Readable(node, true, {"swimlane"})) return;
    CString name = AttributeText(node, "Name");
    // A decision has no sub-state model or action list to read, so it goes straight to
    // ReadNodeSwimLane, which also reads its basics.
    if (CMDecision* decision = stateModel->CreateDecision(&name)) ReadNodeSwimLane(node, decision);
}

void CXMLImport::ReadSynchronization(const IXMLDOMNode& node, CMStateModel* stateModel) {
    if (!Readable(node, true, {"horizontal", "swimlane"})) return;
    if (stateModel->FindSynchronizationAll(Translate(AttributeText(node, "OID")))) return;
    CString name = AttributeText(node, "Name");
    // The orientation is stored as a number and passed on as such, whereas "MultipleInstances" of
    // an object instance is the word "True" or another text.
    CMSynchronization* bar = stateModel->CreateSynchronization(&name, NumberOf(AttributeText(node, "horizontal")));
    if (bar) ReadNodeSwimLane(node, bar);
}

void CXMLImport::ReadObjectInstance(const IXMLDOMNode& node, CMStateModel* stateModel) {
    if (!Readable(node, true, {"MultipleInstances", "Persistence", "class", "state"})) return;
    // An instance that already exists is reused, not skipped: the attributes below are written to
    // it again, and a new one is created only when the lookup finds none.
    CMObjectInst* instance = stateModel->FindObjectInst(Translate(AttributeText(node, "OID")));
    if (!instance) {
        CString name = AttributeText(node, "Name");
        instance = stateModel->CreateObjectInst(&name);
        if (!instance) return;
    }
    ReadElementBasics(node, instance);
    // Only the exact word "True" gives 1; "true", "1" and an empty text all give 0.
    instance->SetMultipleInstances(WordFlag(AttributeText(node, "MultipleInstances")) ? 1 : 0);
    instance->SetPersistence(NumberOf(AttributeText(node, "Persistence")));
    instance->SetClass(ResolveClass(AttributeText(node, "class")));
    // States are read before object instances.
    const CString state = AttributeText(node, "state");
    CString mapped;
    // The text is tried as a key of the OID map first. If "57" maps to "1203", the state with OID
    // 1203 is looked up in this state model.
    if (m_map->Lookup(state, mapped)) {
        instance->SetState(stateModel->FindState(static_cast<LONG>(NumberOf(mapped))));
    } else {
        // An unmapped number is a reference to something that was not imported and clears the
        // state. Other text is taken as a state name, so "Open" finds the state called Open.
        instance->SetState(IsReference(state) ? nullptr : stateModel->FindState(state));
    }
}

void CXMLImport::ReadObjectFlow(const IXMLDOMNode& node, CMStateModel* stateModel) {
    if (!Readable(node, true, {"Client", "Suplier"})) return;
    // Each end is an activity or an object instance of this state model.
    CMModelElement* client = stateModel->FindObjectFlowElement(Translate(AttributeText(node, "Client")));
    // The attribute name is matched literally, so the spelling here, in the Readable test above
    // and in the XML must agree.
    CMModelElement* supplier = stateModel->FindObjectFlowElement(Translate(AttributeText(node, "Suplier")));
    // A flow with an unresolved end is dropped before anything is created for it.
    if (!client || !supplier) return;
    // Refused unless one end is an activity and the other an object instance.
    CMObjectFlow* flow = stateModel->CreateObjectFlow(supplier, client);
    if (flow) ReadElementBasics(node, flow);
}

// The part common to the four kinds of transition node: decisions and synchronization bars call it
// directly, states and activities through ReadStateDetails.
void CXMLImport::ReadNodeSwimLane(const IXMLDOMNode& node, CMTransiantState* state) {
    ReadElementBasics(node, state);
    const CString lane = AttributeText(node, "swimlane");
    // "0" means that the node lies in no swimlane, so the lane is left as the library created it.
    if (lane == "0" || !state->GetStateModel()) return;
    state->SetSwimLane(state->GetStateModel()->FindSwimLane(Translate(lane)));
}

// Completes a newly created state or activity: basics and swimlane, then the sub-state model, then
// the actions.
void CXMLImport::ReadStateDetails(const IXMLDOMNode& node, CMAbstractState* state) {
    ReadNodeSwimLane(node, state);
    // The sub-state model is sought in the whole model, not just in the current state model. It
    // must exist at this moment; when it is not found, the state or activity is kept without it.
    if (CMStateModel* subStates = m_model->FindStateModel(Translate(AttributeText(node, "SubStateModel")))) {
        state->AddSubStateMachine(subStates);
    }
    for (const IXMLDOMNode& entry : ListEntries(node, node_list::Actions)) ReadStateAction(entry, state);
}

void CXMLImport::ReadStateAction(const IXMLDOMNode& node, CMAbstractState* state) {
    // "Type" is tested separately because ActionReadable also judges trigger actions, whose kind
    // is not read from such an attribute.
    if (!ActionReadable(node) || !HasAttribute(node, "Type")) return;
    const CString name = AttributeText(node, "Name");
    CMAction* action = nullptr;
    // The kind decides which Add function creates the action, so it has to be known before
    // anything is made.
    switch (NumberOf(AttributeText(node, "Type"))) {
    case uml_action_kind::Do: action = state->AddDoAction(name); break;
    case uml_action_kind::Entry: action = state->AddEntryAction(name); break;
    case uml_action_kind::Exit: action = state->AddExitAction(name); break;
    case uml_action_kind::OnEvent: {
        // An event action is triggered by its on-event, named here and read in full below.
        const IXMLDOMNode onEvent = ChildElement(node, action_list::OnEvent);
        // A missing or placeholder on-event gives an empty event name, and the event action is
        // still added.
        const CString event = onEvent && !IsPlaceholder(onEvent) ? AttributeText(onEvent, "Name") : CString();
        action = state->AddEventAction(name, event);
        break;
    }
    // An unknown kind adds nothing, and the children of the action are not read either.
    default: return;
    }
    if (action) ReadAction(node, action);
}

// Fills an action that the caller has created and whose node has passed ActionReadable.
// ReadStateAction and ReadTransition both end up here, so a change affects state actions and
// transition triggers alike.
void CXMLImport::ReadAction(const IXMLDOMNode& node, CMAction* action) {
    ReadElementBasics(node, action);
    action->SetArgument(AttributeText(node, "Arguments"));
    action->SetTarget(AttributeText(node, "Target"));
    const IXMLDOMNode onEvent = ChildElement(node, action_list::OnEvent);
    // EventReadable goes first: it rejects a null node, so IsPlaceholder reads "ClassType" from an
    // element known to carry it.
    if (EventReadable(onEvent) && !IsPlaceholder(onEvent)) {
        // The library creates the event from its class type and may return null, in which case the
        // event's attributes are not read.
        if (CMEvent* event = action->CreateOnEvent(AttributeText(onEvent, "ClassType"))) ReadEvent(onEvent, event);
    }
    // The send event is found at position 1, so an action without an on-event needs the
    // placeholder at position 0. Without it, the send event would move up and be read as the
    // on-event.
    const IXMLDOMNode sendEvent = ChildElement(node, action_list::SendEvent);
    if (EventReadable(sendEvent) && !IsPlaceholder(sendEvent)) {
        if (CMEvent* event = action->CreateSendEvent(AttributeText(sendEvent, "ClassType"))) ReadEvent(sendEvent, event);
    }
}

// Expects a node that has passed EventReadable; it serves on-events, send events and the trigger
// events of transitions.
void CXMLImport::ReadEvent(const IXMLDOMNode& node, CMEvent* event) {
    ReadElementBasics(node, event);
    event->SetArgument(AttributeText(node, "Arguments"));
    event->setCondition(AttributeText(node, "Condition"));
}

// ---- Diagrams ----

void CXMLImport::ReadStateActivityDiagram(const IXMLDOMNode& node, CMStateModel* stateModel) {
    // Seven lists are required although six are shown below. The object flows at position 2 must
    // be there to keep the later positions right.
    if (!Readable(node, true, {"diagram_type", "Visible"}, state_diagram_list::Count)) return;
    CString name = AttributeText(node, "Name");
    CMStateActivityDiagram* diagram =
        stateModel->CreateStateActivityDiagram(&name, NumberOf(AttributeText(node, "diagram_type")));
    if (!diagram) return;
    ReadElementBasics(node, diagram);
    diagram->SetVisible(WordFlag(AttributeText(node, "Visible")) ? 1 : 0);

    // Each element of the state model once, however often the file lists it.
    namespace list = state_diagram_list;
    // One routine for six element kinds: `find` is the state model's finder, `shown` the
    // diagram's, and `insert` adds the element to the diagram. They are member pointers, hence the
    // ->* calls.
    auto show = [&](int position, auto find, auto shown, auto insert) {
        for (const CString& id : ReferenceIds(node, position)) {
            const LONG oid = Translate(id);
            // Null when the translated OID is no element of that kind in this state model; such an
            // entry is passed over.
            auto* element = (stateModel->*find)(oid);
            if (element && !(diagram->*shown)(oid)) (diagram->*insert)(element);
        }
    };
    using Model = CMStateModel;
    using Diagram = CMStateActivityDiagram;
    // The casts pick the const overload that takes a LONG. FindState, for one, also accepts a
    // text, as ReadObjectInstance shows, and a bare member address would not tell the template
    // parameter which one is meant.
    show(list::Activities, static_cast<CMActivity* (Model::*)(LONG) const>(&Model::FindActivity),
         static_cast<CMActivity* (Diagram::*)(LONG) const>(&Diagram::FindActivity), &Diagram::InsertActivity);
    show(list::Decisions, static_cast<CMDecision* (Model::*)(LONG) const>(&Model::FindDecision),
         static_cast<CMDecision* (Diagram::*)(LONG) const>(&Diagram::FindDecision), &Diagram::InsertDecision);
    show(list::ObjectInsts, static_cast<CMObjectInst* (Model::*)(LONG) const>(&Model::FindObjectInst),
         static_cast<CMObjectInst* (Diagram::*)(LONG) const>(&Diagram::FindObjectInst), &Diagram::InsertObjectInst);
    // States are list 4 of a diagram but list 5 of a state model, so `list` must mean the
    // diagram's constants here.
    show(list::States, static_cast<CMState* (Model::*)(LONG) const>(&Model::FindState),
         static_cast<CMState* (Diagram::*)(LONG) const>(&Diagram::FindState), &Diagram::InsertState);
    show(list::SwimLanes, static_cast<CMSwimLane* (Model::*)(LONG) const>(&Model::FindSwimLane),
         static_cast<CMSwimLane* (Diagram::*)(LONG) const>(&Diagram::FindSwimLane), &Diagram::InsertSwimLane);
    show(list::Synchronizations, static_cast<CMSynchronization* (Model::*)(LONG) const>(&Model::FindSynchronization),
         static_cast<CMSynchronization* (Diagram::*)(LONG) const>(&Diagram::FindSynchronization),
         &Diagram::InsertSynchronization);
}

// ---- Transitions (pass 4) ----

void CXMLImport::ReadStateModelTransitions(const IXMLDOMNode& node) {
    namespace list = state_model_list;
    // The node lists and the finder of a source in each.
    struct NodeList {
        // Position of the list within the state model element, not within a diagram.
        int position;
        // Returns the common base type, so that one loop can handle all four kinds. The lambdas in
        // the table capture nothing, which is what lets them convert to this plain function
        // pointer.
        CMTransiantState* (*find)(CMStateModel*, LONG);
    };
    // Just these four kinds are searched for transitions; swimlanes, object instances and object
    // flows are not visited as sources.
    static const NodeList kNodeLists[] = {
        {list::States, [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindState(oid); }},
        {list::Activities, [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindActivity(oid); }},
        {list::Decisions, [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindDecision(oid); }},
        {list::Synchronizations,
         [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindSynchronization(oid); }},
    };
    for (const NodeList& nodes : kNodeLists) {
        for (const IXMLDOMNode& element : ListEntries(node, nodes.position)) {
            for (const IXMLDOMNode& transition : ListEntries(element, node_list::Transitions)) {
                // Only what is needed to find the source is tested here; ReadTransition makes its
                // own test for the basics and the target's attributes.
                if (!Readable(transition, false, {"statemodel", "Suplier"})) continue;
                // A source that was never imported leaves its transitions out, without a word.
                CMStateModel* stateModel = m_model->FindStateModel(Translate(AttributeText(transition, "statemodel")));
                if (!stateModel) continue;
                // "Suplier" is the source of the transition and "Client" its target. The source is
                // sought in the state model named by the transition, with the finder of the list
                // in which the transition stands.
                CMTransiantState* source = nodes.find(stateModel, Translate(AttributeText(transition, "Suplier")));
                if (source) ReadTransition(transition, source);
            }
        }
    }
}

// The target is looked up in the source's own state model, so a transition cannot lead into
// another one.
CMModelElement* CXMLImport::ResolveTransitionTarget(const IXMLDOMNode& node, CMTransiantState* source) {
    CMStateModel* stateModel = source->GetStateModel();
    if (!stateModel) return nullptr;
    const LONG client = Translate(AttributeText(node, "Client"));
    // The kind selects the finder and must match exactly. Any other word gives null, on which
    // ReadTransition drops the transition.
    const CString kind = AttributeText(node, "ClientType");
    if (kind == "Activity") return stateModel->FindActivity(client);
    if (kind == "Decision") return stateModel->FindDecision(client);
    if (kind == "State") return stateModel->FindState(client);
    if (kind == "Synchronization") return stateModel->FindSynchronization(client);
    return nullptr;
}

void CXMLImport::ReadTransition(const IXMLDOMNode& node, CMTransiantState* source) {
    if (!Readable(node, true, {"Client", "ClientType"})) return;
    CMModelElement* target = ResolveTransitionTarget(node, source);
    // The target is resolved before AddTransition, so an unresolved one leaves no half-made
    // transition at the source.
    if (!target) return;
    CMTransition* transition = source->AddTransition(target);
    if (!transition) return;
    const IXMLDOMNode action = ChildElement(node, transition_list::TriggerAction);
    // A transition without a usable trigger action is still kept; the same holds for the trigger
    // event below.
    if (ActionReadable(action) && !IsPlaceholder(action)) {
        if (CMAction* trigger = transition->CreateTriggerAction(AttributeText(action, "ClassType"))) {
            ReadAction(action, trigger);
        }
    }
    const IXMLDOMNode event = ChildElement(node, transition_list::TriggerEvent);
    if (EventReadable(event) && !IsPlaceholder(event)) {
        if (CMEvent* trigger = transition->CreateTriggerEvent(AttributeText(event, "ClassType"))) ReadEvent(event, trigger);
    }
    ReadElementBasics(node, transition);
}

// ---- References to classes ----

CMClass* CXMLImport::ResolveClass(const CString& text) const {
    CString mapped;
    // Tried before the form of the text is considered, so any text that is a key of the map counts
    // as a reference. A mapped OID may also lead to a use case.
    if (m_map->Lookup(text, mapped)) return FindClassOrUseCase(NumberOf(mapped));
    // An unmapped number such as "17" gives null at once and is not tried as the name of a class.
    if (IsReference(text)) return nullptr;
    return m_model->getRootCategory()->findClassAll(text);
}
