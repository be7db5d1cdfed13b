// The state-model import and export against the modelling tool's stand-in: element names, bars the
// tool shows horizontally, transitions across state machines, and what the export writes (actions,
// the tool's own diagram, transitions shown on a diagram).
#include "libs/mirrowgate/tests/exchange_fixture.h"

#include "libs/mirrowgate/mirrowgate.h"
#include "libs/umlmodel/umlmodel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace kind = mirrowtool::kind;
using StateImportTest = MirrowExchangeTest;
using StateExportTest = MirrowExchangeTest;

// A class of the root category with a state machine that holds no diagram yet.
ElementId ClassWithMachine(ToolServer& t, ElementId root, const char* name) {
    // The machine is returned rather than the class, because the tests hang states, bars and
    // diagrams on the machine. The class is reached later by its name alone, through StateModelOf.
    const ElementId cls = MirrowExchangeTest::AddClass(t, root, name);
    const ElementId machine = mirrowtool::NewStateMachine(t);
    // Emptying the list leaves the machine with just the diagrams a test adds itself, so exact
    // diagram counts after the import can be checked.
    t.List(machine, "diagrams").clear();
    t.Set(cls, "stateMachine", Value::OfObject(machine));
    return machine;
}

// Builds a tool transition and files it in the list of its source element, so from has to exist
// already. The target is held only as a reference and may belong to another state machine, which
// one test below relies on.
ElementId Transition(ToolServer& t, ElementId from, ElementId to, const char* name) {
    const ElementId transition = mirrowtool::NewNamed(t, kind::Transition, name);
    t.Set(transition, "source", Value::OfObject(from));
    t.Set(transition, "target", Value::OfObject(to));
    t.List(from, "transitions").push_back(transition);
    return transition;
}

// Gives null both when no class has this name and when the class has no state model. HasStateModel
// is asked first so that a class the import left without one is told apart; the export fixture
// below calls GetStateModel on a brand-new class and gets a usable model.
CMStateModel* StateModelOf(CMModel* model, const char* cls) {
    CMClass* found = model->getRootCategory()->findClassAll(CString(cls));
    return found && found->HasStateModel() ? found->GetStateModel() : nullptr;
}

// The number is picked by looking at the names already in use: "Activity 1" is taken by the first
// activity, so the unnamed second one becomes "Activity 2".
TEST_F(StateImportTest, AnActivityWithoutName_GetsTheFirstFreeNumberedName) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId machine = ClassWithMachine(t, root, "Order");
        Add(t, machine, "activities", kind::Activity, "Activity 1");
        Add(t, machine, "activities", kind::Activity, "");
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    CMStateModel* states = StateModelOf(model, "Order");
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->GetActivitiesCount(), 2);
    // The checks by index also pin the order: activities come into the model in the order in which
    // the tool lists them.
    EXPECT_EQ(states->GetActivityAt(0)->getName(), CString("Activity 1"));
    EXPECT_EQ(states->GetActivityAt(1)->getName(), CString("Activity 2"));
}

// A bar shown vertically in one diagram and horizontally in another is made once, horizontal,
// listed in both; every record and the transitions imported afterwards are on the new bar.
TEST_F(StateImportTest, ABarShownHorizontallyInOneOfTwoDiagrams_IsOneHorizontalBarInBoth) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId machine = ClassWithMachine(t, root, "Order");
        const ElementId pick = Add(t, machine, "activities", kind::Activity, "Pick");
        const ElementId bar = Add(t, machine, "synchronizations", kind::Synchronization, "Join");
        t.Set(bar, "documentation", Value::OfText("Both done."));
        // The transition ends at the bar before any view makes the bar horizontal, so the import
        // has to lead it to whichever bar object remains at the end.
        Transition(t, pick, bar, "picked");
        const ElementId first = Add(t, machine, "diagrams", kind::StateDiagram, "First");
        t.Set(first, "activityDiagram", Value::OfBool(true));
        AddView(t, first, pick, 10, 10, 150, 80);
        // Whether a bar is horizontal is a property of its view, not of the bar element, so the
        // two diagrams can disagree about the same bar. Here the first says false and the second
        // says true, and one true is enough.
        t.Set(AddView(t, first, bar, 100, 200, 150, 20), "horizontal", Value::OfBool(false));
        const ElementId second = Add(t, machine, "diagrams", kind::StateDiagram, "Second");
        t.Set(second, "activityDiagram", Value::OfBool(true));
        t.Set(AddView(t, second, bar, 300, 400, 150, 20), "horizontal", Value::OfBool(true));
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    CMStateModel* states = StateModelOf(model, "Order");
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->GetSynchronizationsCount(), 1);
    CMSynchronization* bar = states->GetSynchronizationAt(0);
    // The name and documentation are checked along with the direction because making the bar anew
    // must carry both over.
    EXPECT_EQ(bar->IsHorizontal(), 1);
    EXPECT_EQ(bar->getName(), CString("Join"));
    EXPECT_EQ(bar->getDocumentation(), CString("Both done."));
    ASSERT_EQ(states->GetStateActivityDiagramsCount(), 2);
    for (int d = 0; d < 2; ++d) {
        CMStateActivityDiagram* diagram = states->GetStateActivityDiagramAt(d);
        ASSERT_EQ(diagram->GetSynchronizationsCount(), 1) << d;
        // Comparing pointers, not names, shows that both diagrams list the very bar the state
        // model holds and not a leftover with the same name.
        EXPECT_EQ(diagram->GetSynchronizationAt(0), bar) << d;
    }
    int barRecords = 0;
    for (INT_PTR i = 0; i < views_.GetSize(); ++i) {
        // The record of "Pick" in the first diagram is in the same array, so records of other
        // element types are passed over.
        if (views_[i]->m_elementType != 19) continue;
        ++barRecords;
        EXPECT_EQ(views_[i]->m_elementOid, bar->getOID());
    }
    // One record for each diagram that shows the bar. The first was made while the bar was still
    // vertical, so its object id had to be moved to the new bar.
    EXPECT_EQ(barRecords, 2);
    CMActivity* pick = states->FindActivity(CString("Pick"));
    ASSERT_EQ(pick->GetTransitionsCount(), 1);
    EXPECT_EQ(pick->GetTransitionAt(0)->GetTargetElement(), bar);
}

// Two state machines of one package share the bar "Join": the second shows it horizontal after the
// first's transitions into and out of it were made; the re-created bar keeps them.
TEST_F(StateImportTest, ABarMadeHorizontalByALaterStateMachine_KeepsTheTransitionsAlreadyImported) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        // State machines of a package hang on an owner element set at the category, unlike those
        // of a class, which are set at the class directly.
        const ElementId owner = t.Create(kind::StateMachineOwner);
        t.Set(root, "stateMachineOwner", Value::OfObject(owner));
        std::vector<ElementId> machines;
        for (int i = 0; i < 2; ++i) {
            machines.push_back(mirrowtool::NewStateMachine(t));
            t.List(machines.back(), "diagrams").clear();
            t.List(owner, "stateMachines").push_back(machines.back());
        }
        const ElementId pick = Add(t, machines[0], "activities", kind::Activity, "Pick");
        const ElementId join = Add(t, machines[0], "synchronizations", kind::Synchronization, "Join");
        t.Set(Transition(t, pick, join, "picked"), "documentation", Value::OfText("All lines picked."));
        // With "picked" going into the bar and "again" coming out of it, both directions are
        // covered: one has the bar as its target, the other as its source.
        Transition(t, join, pick, "again");
        const ElementId first = Add(t, machines[0], "diagrams", kind::StateDiagram, "First");
        t.Set(first, "activityDiagram", Value::OfBool(true));
        AddView(t, first, pick, 10, 10, 150, 80);
        t.Set(AddView(t, first, join, 100, 200, 150, 20), "horizontal", Value::OfBool(false));
        // This is a separate tool element that has only the name "Join" in common with the first.
        // It has no transitions of its own, so those found on the bar afterwards must come from
        // the first machine.
        const ElementId sameJoin = Add(t, machines[1], "synchronizations", kind::Synchronization, "Join");
        const ElementId second = Add(t, machines[1], "diagrams", kind::StateDiagram, "Second");
        t.Set(second, "activityDiagram", Value::OfBool(true));
        t.Set(AddView(t, second, sameJoin, 300, 400, 150, 20), "horizontal", Value::OfBool(true));
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    ASSERT_EQ(model->GetStateModelsCount(), 1);
    CMStateModel* states = model->GetStateModelAt(0);
    ASSERT_EQ(states->GetSynchronizationsCount(), 1);
    CMSynchronization* bar = states->GetSynchronizationAt(0);
    EXPECT_EQ(bar->IsHorizontal(), 1);
    CMActivity* pick = states->FindActivity(CString("Pick"));
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(pick->GetTransitionsCount(), 1);
    CMTransition* picked = pick->GetTransitionAt(0);
    EXPECT_EQ(picked->GetTargetElement(), bar);
    EXPECT_EQ(picked->GetSourceElement(), pick);
    EXPECT_EQ(picked->getName(), CString("picked"));
    EXPECT_EQ(picked->getDocumentation(), CString("All lines picked."));
    ASSERT_EQ(bar->GetTransitionsCount(), 1);
    EXPECT_EQ(bar->GetTransitionAt(0)->GetSourceElement(), bar);
    EXPECT_EQ(bar->GetTransitionAt(0)->GetTargetElement(), pick);
    EXPECT_EQ(bar->GetTransitionAt(0)->getName(), CString("again"));
    // Looking the transition up by its object id must give the same object that the activity
    // holds, so the state model's lookup and the activity's list have to stay in step.
    EXPECT_EQ(states->FindTransition(picked->getOID()), picked);
}

// A bar the model already held, with a swimlane and transitions that carry events and an action,
// keeps all of them when the tool shows it horizontal.
TEST_F(StateImportTest, ABarMadeHorizontal_KeepsItsSwimLaneAndItsTransitionsEventsAndActions) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId owner = t.Create(kind::StateMachineOwner);
        t.Set(root, "stateMachineOwner", Value::OfObject(owner));
        const ElementId machine = mirrowtool::NewStateMachine(t);
        t.List(machine, "diagrams").clear();
        t.List(owner, "stateMachines").push_back(machine);
        // The tool holds the bar alone, without a swimlane, an activity or a transition. Whatever
        // of these is found after the import was therefore kept from the model and not read from
        // the tool.
        const ElementId join = Add(t, machine, "synchronizations", kind::Synchronization, "Join");
        const ElementId diagram = Add(t, machine, "diagrams", kind::StateDiagram, "Flow");
        t.Set(diagram, "activityDiagram", Value::OfBool(true));
        t.Set(AddView(t, diagram, join, 300, 400, 150, 20), "horizontal", Value::OfBool(true));
    });
    CMModel* model = FreshModel();
    // The model is filled before Import is called. The state model belongs to the root category
    // because the tool's machine belongs to the root package, so the import meets the existing
    // "Join" there.
    CMStateModel* states = model->getRootCategory()->GetStateModel();
    ASSERT_NE(states, nullptr);
    CString pickName("Pick"), joinName("Join"), laneName("Desk");
    CMActivity* pick = states->CreateActivity(&pickName);
    CMSynchronization* old = states->CreateSynchronization(&joinName, 0);
    old->SetSwimLane(states->CreateSwimLane(&laneName));
    CMTransition* in = pick->AddTransition(old);
    in->CreateTriggerEvent("done")->setCondition("all picked");
    CMAction* action = in->CreateTriggerAction("notify");
    // The action gets a type, an incoming event with an argument and a sent event, so that a copy
    // which stops at the action's name would fail the checks below.
    action->SetActionType(4);
    action->CreateOnEvent("tick")->SetArgument("n");
    action->CreateSendEvent("sent");
    // Both ends of this transition are the old bar, so source and target each have to be moved
    // when the bar is made anew.
    old->AddTransition(old)->setName("wait");
    EXPECT_EQ(Import(model), 0);
    ASSERT_EQ(states->GetSynchronizationsCount(), 1);
    // The bar is fetched again because the import replaces it; old must not be used from here on.
    // The transition into it is likewise read again from "Pick" instead of through in.
    CMSynchronization* bar = states->GetSynchronizationAt(0);
    EXPECT_EQ(bar->IsHorizontal(), 1);
    ASSERT_NE(bar->GetSwimLane(), nullptr);
    EXPECT_EQ(bar->GetSwimLane()->getName(), CString("Desk"));
    ASSERT_EQ(pick->GetTransitionsCount(), 1);
    CMTransition* again = pick->GetTransitionAt(0);
    EXPECT_EQ(again->GetTargetElement(), bar);
    // The transition was not given a name above, and a single space is what its name reads as
    // after the import.
    EXPECT_EQ(again->getName(), CString(" "));
    ASSERT_NE(again->GetTriggerEvent(), nullptr);
    EXPECT_EQ(again->GetTriggerEvent()->getName(), CString("done"));
    EXPECT_EQ(again->GetTriggerEvent()->GetCondition(), CString("all picked"));
    ASSERT_NE(again->GetTriggerAction(), nullptr);
    EXPECT_EQ(again->GetTriggerAction()->getName(), CString("notify"));
    EXPECT_EQ(again->GetTriggerAction()->GetActionType(), 4);
    ASSERT_NE(again->GetTriggerAction()->GetOnEvent(), nullptr);
    EXPECT_EQ(again->GetTriggerAction()->GetOnEvent()->getName(), CString("tick"));
    EXPECT_EQ(again->GetTriggerAction()->GetOnEvent()->GetArguments(), CString("n"));
    ASSERT_NE(again->GetTriggerAction()->GetSendEvent(), nullptr);
    EXPECT_EQ(again->GetTriggerAction()->GetSendEvent()->getName(), CString("sent"));
    // A transition from the bar to itself goes from the new bar to the new bar.
    ASSERT_EQ(bar->GetTransitionsCount(), 1);
    EXPECT_EQ(bar->GetTransitionAt(0)->GetTargetElement(), bar);
    EXPECT_EQ(bar->GetTransitionAt(0)->getName(), CString("wait"));
}

// "Invoice" comes first, so "Paid" is already imported when Order's transitions are read: only the
// search within Order's own state model keeps "pay" out.
TEST_F(StateImportTest, ATransitionToAnotherStateMachine_IsNotMade) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId there = ClassWithMachine(t, root, "Invoice");
        const ElementId here = ClassWithMachine(t, root, "Order");
        const ElementId open = Add(t, here, "states", kind::State, "Open");
        const ElementId closed = Add(t, here, "states", kind::State, "Closed");
        const ElementId paid = Add(t, there, "states", kind::State, "Paid");
        Transition(t, open, closed, "close");
        // "Open" has two outgoing transitions in the tool, but one is expected in the model.
        // "close" stays inside the machine and shows that transitions are imported at all, so the
        // missing "pay" is due to its target.
        Transition(t, open, paid, "pay");
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    CMStateModel* states = StateModelOf(model, "Order");
    ASSERT_NE(states, nullptr);
    CMState* open = states->FindState(CString("Open"));
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->GetTransitionsCount(), 1);
    EXPECT_EQ(open->GetTransitionAt(0)->getName(), CString("close"));
    // "Paid" must be in the model under "Invoice"; otherwise "pay" could be missing simply because
    // its target was not imported.
    EXPECT_NE(StateModelOf(model, "Invoice")->FindState(CString("Paid")), nullptr);
}

TEST_F(StateImportTest, APackagesStateMachines_GoIntoItsOneStateModel) {
    WriteToolModel([](ToolServer& t, ElementId, ElementId root) {
        const ElementId owner = t.Create(kind::StateMachineOwner);
        t.Set(root, "stateMachineOwner", Value::OfObject(owner));
        // Two machines with one state each give two states in one state model. The names differ,
        // so the count does not depend on how equal names are treated.
        for (const char* state : {"Draft", "Final"}) {
            const ElementId machine = mirrowtool::NewStateMachine(t);
            t.List(machine, "diagrams").clear();
            t.List(owner, "stateMachines").push_back(machine);
            Add(t, machine, "states", kind::State, state);
        }
    });
    CMModel* model = FreshModel();
    EXPECT_EQ(Import(model), 0);
    ASSERT_EQ(model->GetStateModelsCount(), 1);
    EXPECT_EQ(model->GetStateModelAt(0)->GetOwner(), model->getRootCategory());
    EXPECT_EQ(model->GetStateModelAt(0)->GetStatesCount(), 2);
}

// ---- Export ----

class StateExportModel : public StateExportTest {
protected:
    // The base set-up runs first, and the reset comes before newModel so that the model is built
    // on the cleared state. The order then follows ownership: model, class in its root category,
    // state model of that class.
    void SetUp() override {
        StateExportTest::SetUp();
        UmlModelResetForTests();
        model_ = CMModel::newModel();
        CString name("Order");
        order_ = model_->getRootCategory()->addNewClass(&name, 0);
        states_ = order_->GetStateModel();
    }
    // The item records are passed by address, so a test that needs positions must add them to
    // views_ before calling this. The tests take 0 as success.
    int Export() { return MirrowExport(0, model_, CString(file_.c_str()), &views_); }
    // The tests pass 1 as kind for an activity diagram and 0 for a state diagram. The local
    // CString is needed because the create call takes the address of one.
    CMStateActivityDiagram* Diagram(const char* name, int kind) {
        CString text(name);
        return states_->CreateStateActivityDiagram(&text, kind);
    }
    CMState* State(const char* name) {
        CString text(name);
        return states_->CreateState(&text, 0);
    }
    // The names of the diagrams of the tool class's state machine.
    std::vector<std::string> ToolDiagramNames() const {
        // Names are gathered class by class in the tool's own list order. The fixture makes a
        // single class, so the result is the diagram order of "Order", and the tests compare it as
        // a sequence.
        std::vector<std::string> names;
        const ElementId model = mirrowtool::CurrentModel(*tool_);
        for (ElementId cls : mirrowtool::TreeList(*tool_, tool_->Object(model, "rootCategory"), "classes"))
            for (ElementId diagram : tool_->List(tool_->Object(cls, "stateMachine"), "diagrams")) names.push_back(tool_->Text(diagram, "name"));
        return names;
    }
    CMModel* model_ = nullptr;
    CMClass* order_ = nullptr;
    CMStateModel* states_ = nullptr;
};

TEST_F(StateExportModel, ActionsOfKindsZeroAndFour_DoNotReachTheTool) {
    CMState* open = State("Open");
    open->AddDoAction("work");
    open->AddEntryAction("arrive");
    open->AddExitAction("depart");
    open->AddEventAction("remind", "timeout");
    // "plain" begins as the same sort of action as "work" and differs only by the type set here,
    // so its absence from the export comes from that type.
    open->AddDoAction("plain")->SetActionType(0);
    EXPECT_EQ(Export(), 0);
    // Leaving out "remind" and "plain" must not bring up any text.
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(Calls(12639, "State").size(), 1u);
    // The one call carries "work", which shows that "plain" was not sent the same way.
    EXPECT_EQ(Calls(12639, "State")[0].arguments, std::vector<std::string>{"work"});
    EXPECT_EQ(Calls(12637, "State").size(), 1u);
    EXPECT_EQ(Calls(12638, "State").size(), 1u);
    ASSERT_EQ(Calls(217, "StateMachine").size(), 1u);
}

TEST_F(StateExportModel, TheToolsOwnDiagram_IsNamedAfterTheFirstStateDiagram_NeverAnActivityDiagram) {
    // The activity diagram is created first on purpose: a rule that simply took the first diagram
    // would pick "Flow".
    Diagram("Flow", 1);
    Diagram("Life", 0);
    Diagram("More", 0);
    EXPECT_EQ(Export(), 0);
    // "Life" stands first because it takes over the diagram the tool's state machine already has.
    // "Flow" and "More" follow in model order.
    EXPECT_EQ(ToolDiagramNames(), (std::vector<std::string>{"Life", "Flow", "More"}));
    ASSERT_EQ(Calls(12801, "StateMachine").size(), 1u);
    EXPECT_EQ(Calls(12800, "StateMachine").size(), 1u);
    EXPECT_EQ(Calls(205, "StateDiagram").size(), 3u);
}

TEST_F(StateExportModel, OnlyActivityDiagrams_LeaveTheToolsOwnDiagramAsItIs) {
    Diagram("Flow", 1);
    EXPECT_EQ(Export(), 0);
    // "State Diagram" is the name the tool's own diagram already bears. With no state diagram to
    // name it after, it keeps that name and its first place, and "Flow" is added behind it.
    EXPECT_EQ(ToolDiagramNames(), (std::vector<std::string>{"State Diagram", "Flow"}));
}

// A transition is shown only when both its ends lie in the diagram; elements are placed at twice
// the centre of their recorded boxes.
TEST_F(StateExportModel, ATransitionToAStateOutsideTheDiagram_IsNotShown) {
    CMStateActivityDiagram* life = Diagram("Life", 0);
    CMState* open = State("Open");
    CMState* paid = State("Paid");
    // "Archived" is in the state model but is not inserted into the diagram, so "archive" has just
    // one end there.
    CMState* archived = State("Archived");
    life->InsertState(open);
    life->InsertState(paid);
    open->AddTransition(paid)->setName("pay");
    open->AddTransition(archived)->setName("archive");
    // Only "Open" gets a record. "Paid" has none and "pay" is still shown, so lying in the diagram
    // is decided by InsertState and not by the records.
    views_.Add(new CItemView(open->getOID(), life->getOID(), 16, 21, RECT{10, 20, 50, 60}));
    EXPECT_EQ(Export(), 0);
    const std::vector<CallRecord> shown = Calls(12787, "StateDiagram");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].arguments.size(), 1u);
    // The argument holds the transition's uid after its first space. Without a space, find gives
    // npos, and adding 1 wraps to 0, so the whole argument would be taken.
    const ElementId transition = tool_->FindByUid(shown[0].arguments[0].substr(shown[0].arguments[0].find(' ') + 1));
    EXPECT_EQ(tool_->Text(transition, "name"), "pay");
    EXPECT_EQ(tool_->Text(tool_->Object(transition, "target"), "name"), "Paid");
    // The two transitions exist in the tool all the same.
    EXPECT_EQ(Calls(12814, "State").size(), 2u);
    // This takes the first State view of the first diagram concerned and expects it to be that of
    // "Open", which was inserted before "Paid".
    const ElementId openView = mirrowtool::ViewsOfKinds(*tool_, tool_->FindByUid(Calls(421, "StateDiagram")[0].uid), {"State"})[0];
    // The box runs from 10 to 50 across and from 20 to 60 down, so its centre is (30, 40) and
    // twice that is (60, 80).
    EXPECT_EQ(tool_->Short(openView, "x"), 60);
    EXPECT_EQ(tool_->Short(openView, "y"), 80);
}

}  // namespace
