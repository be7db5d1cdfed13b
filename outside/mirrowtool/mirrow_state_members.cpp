// The members of the tool's state machines: a category's state-machine owner, a class's and a use
// case's state machine, and what a state machine holds (activities, decisions, states, bars,
// swimlanes, object instances with their object flows, actions, transitions, and state and
// activity diagrams with their views). Kinds of the value objects: a state's kind.
#include "outside/mirrowtool/member_forms.h"
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"

#include <algorithm>

namespace mirrowtool {

namespace {

using namespace forms;

// Both sizes are above zero, so AddView gives these views a place in the grid instead of treating
// them as lines.
constexpr int16_t kShapeWidth = 150;
constexpr int16_t kShapeHeight = 80;
// A lane shares the width of the other shapes and differs in height only.
constexpr int16_t kSwimLaneHeight = 1000;

// The state machine of a class or use case (created when asked to, kept when there is one).
MemberCall CreateStateMachine() {
    return [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT*) {
        // A second call leaves the first machine and its contents alone. Nothing is answered, so a
        // caller reads the StateMachine property afterwards to reach the machine.
        if (t.Object(self, "stateMachine") == 0) t.Set(self, "stateMachine", Value::OfObject(NewStateMachine(t)));
        return S_OK;
    };
}

// A category's owner of state machines, made on first use.
HRESULT OwnerOfStateMachines(ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
    ElementId owner = t.Object(self, "stateMachineOwner");
    // Reading this property can change the model: the first read creates the owner and stores it,
    // so that later reads answer the same element.
    if (owner == 0) {
        owner = t.Create(kind::StateMachineOwner);
        t.Set(self, "stateMachineOwner", Value::OfObject(owner));
    }
    return t.AnswerObject(r, owner);
}

HRESULT AddState(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId state = NewNamed(t, kind::State, a.Text(0));
    // The kind is an element of its own, not a number on the state: a client first reads StateKind
    // (423) and then its Value (202). This is why a state needs more than AddNamed.
    const ElementId stateKind = t.Create(kind::StateKind);
    t.Set(stateKind, "value", Value::OfShort(0));
    t.Set(state, "kind", Value::OfObject(stateKind));
    // Joins the list that GetStates answers and MachineVertices walks, and through the latter the
    // state's transitions are found.
    t.List(self, "states").push_back(state);
    return t.AnswerObject(r, state);
}

HRESULT AddMachineObjectInstance(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId instance = NewNamed(t, kind::ObjectInstance, a.Text(0));
    // Both values are written at once, so that a new instance carries them before a client has set
    // anything.
    t.Set(instance, "persistence", Value::OfShort(0));
    t.Set(instance, "multiple", Value::OfBool(false));
    t.List(self, "instances").push_back(instance);
    return t.AnswerObject(r, instance);
}

// State and activity diagrams are one element kind in one list; the flag alone tells them apart.
// It is captured when the table is built, so the two members can share this code.
MemberCall AddDiagram(bool activityDiagram) {
    return [activityDiagram](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId diagram = NewNamed(t, kind::StateDiagram, a.Text(0));
        t.Set(diagram, "activityDiagram", Value::OfBool(activityDiagram));
        // The list already holds the diagram that NewStateMachine made, so an added one comes
        // after it.
        t.List(self, "diagrams").push_back(diagram);
        return t.AnswerObject(r, diagram);
    };
}

// (event's name, target vertex): a transition from the vertex asked; none for any other target.
HRESULT AddTransition(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    // The target is the second argument, hence index 1; the event's name is at index 0.
    const ElementId target = ArgumentElement(t, a, 1, {kind::Activity, kind::Decision, kind::State, kind::Synchronization});
    // Leaves before anything is created, so a refused target adds no stray transition to the
    // model.
    if (target == 0) return t.AnswerObject(r, 0);
    const ElementId transition = NewNamed(t, kind::Transition, "");
    // The event's text has a key of its own and the transition's name stays empty, so reading the
    // name does not give the event.
    t.Set(transition, "event", Value::OfText(a.Text(0)));
    t.Set(transition, "source", Value::OfObject(self));
    t.Set(transition, "target", Value::OfObject(target));
    // Listed at the source only. MachineTransitions relies on this: a second entry at the target
    // would make GetTransitions answer the transition twice.
    t.List(self, "transitions").push_back(transition);
    return t.AnswerObject(r, transition);
}

// A flow from the element asked to an element of the other kind, listed at both ends.
MemberCall AddObjectFlow(const char* otherKind) {
    // The lambda keeps only the pointer to the kind's name, so the text must outlive the table, as
    // the constants in the kind namespace do.
    return [otherKind](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId other = ArgumentElement(t, a, 0, {otherKind});
        // Checked before the flow is created, so a wrong argument leaves both ends unchanged.
        if (other == 0) return t.AnswerObject(r, 0);
        const ElementId flow = NewNamed(t, kind::ObjectFlow, "");
        t.Set(flow, "source", Value::OfObject(self));
        t.Set(flow, "target", Value::OfObject(other));
        // Both lists hold the same element, so a flow can be found from either end and its
        // direction is read from source and target. Whoever collects the flows of activities and
        // instances together meets each of these flows twice.
        t.List(self, "objectFlows").push_back(flow);
        t.List(other, "objectFlows").push_back(flow);
        return t.AnswerObject(r, flow);
    };
}

// The class name of an object instance; the class of that name, when the tool has one, goes with it.
HRESULT ClassName(ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) {
    // One function serves reading and writing; the kind of call tells which, and the new value
    // arrives as argument 0.
    if (how == DISPATCH_PROPERTYPUT) {
        t.Set(self, "className", Value::OfText(a.Text(0)));
        // The class is looked up at this moment. If a class of that name is added later, the
        // reference stays 0 until the name is written again.
        t.Set(self, "class", Value::OfObject(ClassNamed(t, a.Text(0))));
        return S_OK;
    }
    // Answers the text as written, not the linked class's name, so renaming the class does not
    // change it.
    return ToolServer::AnswerText(r, t.Text(self, "className"));
}

HRESULT InstanceState(ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) {
    if (how == DISPATCH_PROPERTYPUT) {
        // An argument that isn't a state yields 0, and storing that clears the state set before.
        t.Set(self, "state", Value::OfObject(ArgumentElement(t, a, 0, {kind::State})));
        return S_OK;
    }
    return t.AnswerObject(r, t.Object(self, "state"));
}

// A view of an element of the kind on a state or activity diagram (the one there is, or a new one).
MemberCall ShowVertex(const char* kindName, int16_t height) {
    return [kindName, height](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId shown = ArgumentElement(t, a, 0, {kindName});
        if (shown == 0) return t.AnswerObject(r, 0);
        // Looked up first, so asking twice gives the same view in its old place and the diagram
        // gets no second one.
        const ElementId view = ViewOf(t, self, shown);
        // Serves swimlanes and object instances as well as vertices, which is why the height is
        // handed in.
        return t.AnswerObject(r, view != 0 ? view : AddView(t, self, shown, kShapeWidth, height));
    };
}

// A bar's view, horizontal or vertical as asked.
HRESULT ShowBar(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId bar = ArgumentElement(t, a, 0, {kind::Synchronization});
    if (bar == 0) return t.AnswerObject(r, 0);
    ElementId view = ViewOf(t, self, bar);
    // Either direction gets the same 150 by 80 size; only the flag below tells them apart.
    if (view == 0) view = AddView(t, self, bar, kShapeWidth, kShapeHeight);
    // Set for a view that was there already too, so a repeated call with the other value turns the
    // bar. The comparison makes a bool of the platform's BOOL.
    t.Set(view, "horizontal", Value::OfBool(a.Bool(1) != FALSE));
    return t.AnswerObject(r, view);
}

HRESULT Transitions(ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
    // Collected anew on each call, since the machine keeps no list of transitions itself.
    return t.AnswerCollection(r, MachineTransitions(t, self));
}

MemberCall Field(const char* key) {
    return [key](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
        // Answers the stored reference without looking at the kind of element it leads to.
        return t.AnswerObject(r, t.Object(self, key));
    };
}

void AddVertexMembers(std::vector<Member>& t, const char* kindName) {
    AddElementMembers(t, kindName);
    // The key must stay the one AddTransition pushes to and MachineTransitions reads.
    t.push_back({kindName, ListMember(422, "Transitions", "transitions", kGet), kStateExchange});
    t.push_back({kindName, Computed(12814, "AddTransition", kMethod, VTS_BSTR VTS_DISPATCH, VT_DISPATCH, AddTransition), kExport});
}

void AddActionMembers(std::vector<Member>& t, const char* kindName) {
    // Each getter shares its list's key with the matching Add member below; a key changed in one
    // place only would make added actions disappear from the answer.
    t.push_back({kindName, ListMember(12625, "GetEntryActions", "entryActions", kMethod), kImport});
    t.push_back({kindName, ListMember(12626, "GetExitActions", "exitActions", kMethod), kImport});
    t.push_back({kindName, ListMember(12627, "GetDoActions", "doActions", kMethod), kImport});
    t.push_back({kindName, Computed(12637, "AddEntryAction", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(kind::Action, "entryActions")), kExport});
    t.push_back({kindName, Computed(12638, "AddExitAction", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(kind::Action, "exitActions")), kExport});
    t.push_back({kindName, Computed(12639, "AddDoAction", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(kind::Action, "doActions")), kExport});
}

}  // namespace

void AddStateMachineMembers(std::vector<Member>& t) {
    using namespace kind;
    // Owners of state machines.
    t.push_back({Category, Computed(12790, "StateMachineOwner", kGet, VTS_NONE, VT_DISPATCH, OwnerOfStateMachines), kImport});
    // This key belongs to the owner, whereas "stateMachine" on a class or use case refers to a
    // single machine.
    t.push_back({StateMachineOwner, ListMember(12744, "StateMachines", "stateMachines", kGet), kImport});
    // An id has to be unique within a kind only: 12790 serves both Category and ObjectInstance in
    // this table, and 202 both StateKind and StateDiagram.
    t.push_back({Class, ObjectProperty(463, "StateMachine", "stateMachine"), kStateExchange});
    t.push_back({Class, Computed(12598, "CreateStateMachine", kMethod, VTS_NONE, VT_EMPTY, CreateStateMachine()), kExport});
    // The use case offers the same two members as the class, but under ids of its own.
    t.push_back({UseCase, ObjectProperty(420, "StateMachine", "stateMachine"), kStateExchange});
    t.push_back({UseCase, Computed(12700, "CreateStateMachine", kMethod, VTS_NONE, VT_EMPTY, CreateStateMachine()), kExport});
    // The state machine.
    AddElementMembers(t, StateMachine);
    // The keys "states", "activities", "decisions" and "synchronizations" are also spelled out in
    // MachineVertices, so a change to one has to be made there as well.
    t.push_back({StateMachine, ListMember(220, "GetStates", "states", kMethod), kStateExchange});
    // Computed rather than a list member, because transitions are kept at their source vertices.
    t.push_back({StateMachine, Computed(221, "GetTransitions", kMethod, VTS_NONE, VT_DISPATCH, Transitions), kExport});
    t.push_back({StateMachine, ListMember(12711, "GetActivities", "activities", kMethod), kStateExchange});
    t.push_back({StateMachine, ListMember(12729, "SwimLanes", "swimLanes", kGet), kStateExchange});
    // The same list as GetActivities, reached as a property instead of a method.
    t.push_back({StateMachine, ListMember(12730, "Activities", "activities", kGet), kExport});
    t.push_back({StateMachine, ListMember(12736, "GetDecisions", "decisions", kMethod), kStateExchange});
    t.push_back({StateMachine, ListMember(12740, "GetDiagrams", "diagrams", kMethod), kStateExchange});
    t.push_back({StateMachine, ListMember(12782, "GetSynchronizations", "synchronizations", kMethod), kStateExchange});
    t.push_back({StateMachine, ListMember(12850, "GetObjectInstances", "instances", kMethod), kStateExchange});
    t.push_back({StateMachine, Computed(217, "AddState", kMethod, VTS_BSTR, VT_DISPATCH, AddState), kExport});
    // A name is enough for activities, decisions, lanes and bars, so the general AddNamed does;
    // states, diagrams and instances need further values and have functions of their own.
    t.push_back({StateMachine, Computed(12738, "AddActivity", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Activity, "activities")), kExport});
    t.push_back({StateMachine, Computed(12739, "AddDecision", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Decision, "decisions")), kExport});
    t.push_back({StateMachine, Computed(12779, "AddSwimLane", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(SwimLane, "swimLanes")), kExport});
    t.push_back({StateMachine, Computed(12784, "AddSynchronization", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Synchronization, "synchronizations")), kExport});
    t.push_back({StateMachine, Computed(12800, "AddStateDiagram", kMethod, VTS_BSTR, VT_DISPATCH, AddDiagram(false)), kExport});
    t.push_back({StateMachine, Computed(12801, "AddActivityDiagram", kMethod, VTS_BSTR, VT_DISPATCH, AddDiagram(true)), kExport});
    t.push_back({StateMachine, Computed(12852, "AddObjectInstance", kMethod, VTS_BSTR, VT_DISPATCH, AddMachineObjectInstance), kExport});
    // Vertices, their actions and the state's kind.
    AddVertexMembers(t, Activity);
    // Only activities and states carry actions; decisions and bars get the transition members
    // alone.
    AddActionMembers(t, Activity);
    t.push_back({Activity, ListMember(12853, "GetObjectFlows", "objectFlows", kMethod), kStateExchange});
    // An activity's flow must lead to an object instance. The member of the same name on
    // ObjectInstance takes an activity, so a flow can start at either side but cannot join two of
    // a kind.
    t.push_back({Activity, Computed(12839, "AddObjectFlow", kMethod, VTS_DISPATCH, VT_DISPATCH, AddObjectFlow(ObjectInstance)), kExport});
    AddVertexMembers(t, Decision);
    AddVertexMembers(t, State);
    AddActionMembers(t, State);
    t.push_back({State, ObjectProperty(423, "StateKind", "kind"), kStateExchange});
    // Starts at 0, as AddState sets it.
    t.push_back({StateKind, ShortProperty(202, "Value", "value"), kStateExchange});
    AddVertexMembers(t, Synchronization);
    AddElementMembers(t, SwimLane);
    AddElementMembers(t, Action);
    AddElementMembers(t, Transition);
    // Despite the word State in the name, the answer may be an activity, a decision or a bar, as
    // AddTransition accepts these as targets.
    t.push_back({Transition, Computed(12812, "GetTargetState", kMethod, VTS_NONE, VT_DISPATCH, Field("target")), kStateExchange});
    t.push_back({Transition, Computed(12813, "GetSourceState", kMethod, VTS_NONE, VT_DISPATCH, Field("source")), kExport});
    // Object instances of a state machine (the kind sequence diagrams use) and their flows.
    t.push_back({ObjectInstance, BoolProperty(413, "MultipleInstances", "multiple"), kStateExchange});
    t.push_back({ObjectInstance, Computed(412, "ClassName", kGetPut, VTS_NONE, VT_BSTR, ClassName), kExport});
    t.push_back({ObjectInstance, Computed(12790, "State", kGetPut, VTS_NONE, VT_DISPATCH, InstanceState), kExport});
    t.push_back({ObjectInstance, ListMember(12854, "GetObjectFlows", "objectFlows", kMethod), kStateExchange});
    t.push_back({ObjectInstance, Computed(12843, "AddObjectFlow", kMethod, VTS_DISPATCH, VT_DISPATCH, AddObjectFlow(Activity)), kExport});
    AddElementMembers(t, ObjectFlow);
    // The source is the element on which AddObjectFlow was called, so it may be an activity or an
    // object instance.
    t.push_back({ObjectFlow, Computed(12608, "GetSource", kMethod, VTS_NONE, VT_DISPATCH, Field("source")), kImport});
    t.push_back({ObjectFlow, Computed(12609, "GetTarget", kMethod, VTS_NONE, VT_DISPATCH, Field("target")), kImport});
    // State and activity diagrams and their views.
    AddElementMembers(t, StateDiagram);
    // Holds the diagram's views in the order they were added, whatever they show.
    t.push_back({StateDiagram, ListMember(202, "Views", "views", kGet), kImport});
    t.push_back({StateDiagram, BoolProperty(12761, "IsActivityDiagram", "activityDiagram"), kImport});
    t.push_back({StateDiagram, Computed(205, "Finish", kMethod, VTS_NONE, VT_EMPTY, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT*) {
                     // Only records that the call was made; nothing is laid out or moved.
                     s.Set(self, "finished", Value::OfBool(true));
                     return S_OK;
                 }), kExport});
    // The kind given here limits the argument: an activity handed to AddStateView gets no view.
    t.push_back({StateDiagram, Computed(421, "AddStateView", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowVertex(State, kShapeHeight)), kExport});
    t.push_back({StateDiagram, Computed(424, "GetStateViews", kMethod, VTS_NONE, VT_DISPATCH, ViewCollection({State})), kImport});
    t.push_back({StateDiagram, Computed(12714, "AddActivityView", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowVertex(Activity, kShapeHeight)), kExport});
    t.push_back({StateDiagram, Computed(12715, "AddDecisionView", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowVertex(Decision, kShapeHeight)), kExport});
    // The second argument is the direction, which ShowBar stores on the view.
    t.push_back({StateDiagram, Computed(12749, "AddSynchronizationView", kMethod, VTS_DISPATCH VTS_BOOL, VT_DISPATCH, ShowBar), kExport});
    t.push_back({StateDiagram, Computed(12754, "GetActivityViews", kMethod, VTS_NONE, VT_DISPATCH, ViewCollection({Activity})), kImport});
    t.push_back({StateDiagram, Computed(12755, "GetDecisionViews", kMethod, VTS_NONE, VT_DISPATCH, ViewCollection({Decision})), kImport});
    t.push_back({StateDiagram, Computed(12756, "GetSynchronizationViews", kMethod, VTS_NONE, VT_DISPATCH, ViewCollection({Synchronization})), kImport});
    // Relations have no box to return, so the client gets a yes or no here and not a view.
    t.push_back({StateDiagram, Computed(12787, "AddRelationView", kMethod, VTS_DISPATCH, VT_BOOL, ShowRelation({Transition, ObjectFlow})), kExport});
    // The one member that uses the greater height: a lane is 1000 high and the other shapes 80.
    t.push_back({StateDiagram, Computed(12791, "AddSwimLaneView", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowVertex(SwimLane, kSwimLaneHeight)), kExport});
    t.push_back({StateDiagram, Computed(12794, "GetSwimLaneViews", kMethod, VTS_NONE, VT_DISPATCH, ViewCollection({SwimLane})), kImport});
    t.push_back({StateDiagram, Computed(12845, "GetObjectInstanceViews", kMethod, VTS_NONE, VT_DISPATCH, ViewCollection({ObjectInstance})), kImport});
    t.push_back({StateDiagram, Computed(12847, "AddObjectInstanceView", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowVertex(ObjectInstance, kShapeHeight)), kExport});
    // What a view of a state or activity diagram shows.
    t.push_back({View, Computed(409, "GetObjectInstance", kMethod, VTS_NONE, VT_DISPATCH, Field("element")), kImport});
    // These getters read the same "element" reference and do not compare kinds: GetState on an
    // activity's view answers the activity. A caller has to know what the view shows, for example
    // from the collection it was taken from.
    t.push_back({View, Computed(415, "GetState", kMethod, VTS_NONE, VT_DISPATCH, Field("element")), kImport});
    t.push_back({View, Computed(12741, "GetActivity", kMethod, VTS_NONE, VT_DISPATCH, Field("element")), kImport});
    t.push_back({View, Computed(12742, "GetDecision", kMethod, VTS_NONE, VT_DISPATCH, Field("element")), kImport});
    t.push_back({View, Computed(12758, "GetSynchronization", kMethod, VTS_NONE, VT_DISPATCH, Field("element")), kImport});
    // ShowBar writes this flag when a bar is shown.
    t.push_back({View, BoolProperty(12789, "Horizontal", "horizontal"), kImport});
}

}  // namespace mirrowtool
