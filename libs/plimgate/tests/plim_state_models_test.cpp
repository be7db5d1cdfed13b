// State models read back from the saved model: state machines and activity graphs of packages and
// classifiers, their top state, diagrams, vertices, partitions, actions, transitions, object flows
// and call events; elements shared by diagrams made once; and a refused creation of each kind that
// costs only its own element.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_export.h"

#include <map>
#include <new>

namespace {

using toolserver::ElementId;

// Builds state models in a test's model and shows what it adds in item views.
class StateModelBuilder {
public:
    StateModelBuilder(CMStateModel* stateModel, CItemViewList* views) : model_(stateModel), views_(views) {}
    CMStateActivityDiagram* Diagram(const char* name, int kind) {
        CString text(name);
        return model_->CreateStateActivityDiagram(&text, kind);
    }
    CMState* State(CMStateActivityDiagram* d, const char* name, int kind = 0) {
        CString text(name);
        CMState* s = model_->CreateState(&text, kind);
        Show(d, s);
        return s;
    }
    CMActivity* Activity(CMStateActivityDiagram* d, const char* name) {
        CString text(name);
        CMActivity* a = model_->CreateActivity(&text);
        d->InsertActivity(a);
        Place(a, d);
        return a;
    }
    CMDecision* Decision(CMStateActivityDiagram* d, const char* name) {
        CString text(name);
        CMDecision* x = model_->CreateDecision(&text);
        d->InsertDecision(x);
        Place(x, d);
        return x;
    }
    CMSynchronization* Bar(CMStateActivityDiagram* d, const char* name) {
        CString text(name);
        CMSynchronization* x = model_->CreateSynchronization(&text, 1);
        d->InsertSynchronization(x);
        Place(x, d);
        return x;
    }
    CMSwimLane* Lane(CMStateActivityDiagram* d, const char* name) {
        CString text(name);
        CMSwimLane* x = model_->CreateSwimLane(&text);
        d->InsertSwimLane(x);
        Place(x, d);
        return x;
    }
    CMObjectInst* Object(CMStateActivityDiagram* d, const char* name) {
        CString text(name);
        CMObjectInst* x = model_->CreateObjectInst(&text);
        d->InsertObjectInst(x);
        Place(x, d);
        return x;
    }
    CMTransition* Transition(CMTransiantState* from, CMModelElement* to, const char* name,
                             std::initializer_list<CMStateActivityDiagram*> shownIn) {
        CMTransition* t = from->AddTransition(to);
        t->setName(name);
        for (CMStateActivityDiagram* d : shownIn) Place(t, d);
        return t;
    }
    CMObjectFlow* Flow(CMStateActivityDiagram* d, CMModelElement* from, CMModelElement* to, const char* name) {
        CMObjectFlow* f = d->CreateObjectFlow(from, to);
        f->setName(name);
        Place(f, d);
        return f;
    }
    void Show(CMStateActivityDiagram* d, CMState* s) {
        d->InsertState(s);
        Place(s, d);
    }
    void Place(const CMModelElement* element, const CMModelElement* diagram) {
        const LONG n = static_cast<LONG>(views_->GetSize());
        views_->Add(new CItemView(element->getOID(), diagram->getOID(), element->getClassType(), diagram->getClassType(),
                                  RECT{10 + 120 * n, 10, 100 + 120 * n, 80}));
    }

private:
    CMStateModel* model_;
    CItemViewList* views_;
};

class PlimStateModelTest : public PlimTest {
protected:
    void TearDown() override {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
        views_.RemoveAll();
        PlimTest::TearDown();
    }
    StateModelBuilder Builder(CMStateModel* stateModel) { return StateModelBuilder(stateModel, &views_); }
    static std::vector<std::string> Names(const Saved& saved, const std::vector<ElementId>& ids) {
        std::vector<std::string> names;
        for (ElementId id : ids) names.push_back(saved.reader->Text(id, "name"));
        return names;
    }
    static std::vector<int> Codes(const Saved& saved, const std::vector<ElementId>& ids) {
        std::vector<int> codes;
        for (ElementId id : ids) codes.push_back(saved.reader->Short(id, "kind"));
        return codes;
    }
    // The subjects of a saved diagram's views (shapes and connectors), by name.
    static std::multiset<std::string> Shown(const Saved& saved, ElementId diagram) {
        std::multiset<std::string> names;
        for (ElementId view : saved.reader->List(diagram, "78")) {
            names.insert(saved.reader->Text(saved.reader->Object(view, "subject"), "name"));
        }
        return names;
    }
    static size_t NamedOfKind(const Saved& saved, int code) {
        size_t count = 0;
        for (ElementId id : plimserver::ElementsOfKind(*saved.reader, saved.model, code)) {
            if (!saved.reader->Text(id, "name").empty()) ++count;
        }
        return count;
    }
    static size_t UnnamedOfKind(const Saved& saved, int code) {
        return plimserver::ElementsOfKind(*saved.reader, saved.model, code).size() - NamedOfKind(saved, code);
    }
};

TEST_F(PlimStateModelTest, Behaviours_AreMadeOnlyForTheirDiagramKinds_AndTakeTheStateModelsName) {
    CMCategory* sales = Package(root_, "Sales");
    CMClass* order = Class(sales, "Order");
    // The package: activity diagrams only. The class: state diagrams only.
    CMStateModel* flows = sales->GetStateModel();
    flows->setName("Flows::Main");
    StateModelBuilder packageBuilder = Builder(flows);
    CMStateActivityDiagram* work = packageBuilder.Diagram("Work", 1);
    work->setDocumentation("how work flows");
    packageBuilder.Activity(work, "Do");
    CMStateModel* life = order->GetStateModel();
    life->setName("Life");
    StateModelBuilder classBuilder = Builder(life);
    CMStateActivityDiagram* states = classBuilder.Diagram("States", 0);
    classBuilder.State(states, "Idle");

    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.") << LogText();
    Saved saved = OpenSaved(SavedFile());
    const ElementId package = Named(saved, 114, "Sales");
    const std::vector<ElementId>& packageBehaviours = saved.reader->List(package, "92");
    ASSERT_EQ(packageBehaviours.size(), 1u);
    EXPECT_EQ(saved.reader->Short(packageBehaviours[0], "kind"), 6);
    EXPECT_EQ(saved.reader->Text(packageBehaviours[0], "name"), "Flows_Main");
    const std::vector<ElementId>& classBehaviours = saved.reader->List(Named(saved, 29, "Order"), "94");
    ASSERT_EQ(classBehaviours.size(), 1u);
    EXPECT_EQ(saved.reader->Short(classBehaviours[0], "kind"), 141);
    EXPECT_EQ(saved.reader->Text(classBehaviours[0], "name"), "Life");
    EXPECT_TRUE(saved.reader->List(package, "94").empty());

    for (ElementId behaviour : {packageBehaviours[0], classBehaviours[0]}) {
        const ElementId top = saved.reader->Object(behaviour, "top");
        EXPECT_EQ(saved.reader->Short(top, "kind"), 37);
        EXPECT_EQ(saved.reader->Text(top, "name"), "TOP");
        EXPECT_EQ(saved.reader->List(top, "91").size(), 1u);
        const std::vector<ElementId>& diagrams = saved.reader->List(behaviour, "60");
        ASSERT_EQ(diagrams.size(), 1u);
        EXPECT_EQ(saved.reader->Long(diagrams[0], "75"), behaviour == classBehaviours[0] ? 4 : 5);
        EXPECT_EQ(saved.reader->Object(diagrams[0], "package"), behaviour);
        EXPECT_EQ(saved.reader->List(diagrams[0], "12").size(), 3u);
        EXPECT_EQ(saved.reader->List(diagrams[0], "78").size(), 1u);
    }
    EXPECT_EQ(saved.reader->Text(Named(saved, 52, "Work"), "50"), "how work flows");
}

TEST_F(PlimStateModelTest, Vertices_TakeTheirKindCodes_ActionsAndTriggers_AndObjectStatesWarn) {
    CMClass* order = Class(root_, "Order");
    StateModelBuilder b = Builder(order->GetStateModel());
    CMStateActivityDiagram* main = b.Diagram("Main", 0);
    CMState* start = b.State(main, "Start", 1);
    start->AddEntryAction("never");
    CMState* busy = b.State(main, "Busy::now");
    busy->AddDoAction("work::hard");
    busy->AddEntryAction("enter");
    busy->AddExitAction("leave");
    busy->AddEventAction("on", "ping");
    busy->AddDoAction("plain")->SetActionType(0);
    CMState* done = b.State(main, "Done", 2);
    CMTransition* go = b.Transition(start, busy, "go::on", {main});
    go->CreateTriggerEvent("tick")->SetArgument("a::b");
    b.Transition(busy, done, "stop", {main})->CreateTriggerEvent("halt");

    CMStateActivityDiagram* flow = b.Diagram("Flow", 1);
    CMSwimLane* desk = b.Lane(flow, "Desk");
    CMActivity* pick = b.Activity(flow, "Pick");
    pick->AddDoAction("lift");
    pick->SetSwimLane(desk);
    CMDecision* check = b.Decision(flow, "Ok?");
    check->SetSwimLane(desk);
    CMSynchronization* join = b.Bar(flow, "Join");
    CMObjectInst* parcel = b.Object(flow, "Parcel");
    parcel->SetClass(order);
    parcel->SetState(busy);
    CMObjectInst* early = b.Object(flow, "Early");
    early->SetState(start);
    CMObjectInst* late = b.Object(flow, "Late");
    late->SetState(done);
    b.Transition(pick, check, "", {flow});
    b.Transition(check, join, "", {flow});
    b.Flow(flow, pick, parcel, "out");

    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.") << LogText();
    EXPECT_TRUE(LogHas("Warning : Couldn't set state of object instance 'Early' to state 'Start' as it's an initial "
                       "state.\n"))
        << LogText();
    EXPECT_TRUE(LogHas("Warning : Couldn't set state of object instance 'Late' to state 'Done' as it's a final state.\n"));
    EXPECT_TRUE(LogHas("\t2\twarning(s) found.\n"));
    Saved saved = OpenSaved(SavedFile());
    const std::vector<ElementId>& behaviours = saved.reader->List(Named(saved, 29, "Order"), "94");
    ASSERT_EQ(behaviours.size(), 2u);
    const std::vector<ElementId>& machineVertices = saved.reader->List(saved.reader->Object(behaviours[0], "top"), "91");
    EXPECT_EQ(Names(saved, machineVertices), (std::vector<std::string>{"Start", "Busy_now", "Done"}));
    EXPECT_EQ(Codes(saved, machineVertices), (std::vector<int>{81, 37, 70}));
    // Actions: only an ordinary state's do, entry and exit actions.
    EXPECT_TRUE(saved.reader->List(machineVertices[0], "82").empty());
    EXPECT_EQ(Names(saved, saved.reader->List(machineVertices[1], "80")), (std::vector<std::string>{"work_hard"}));
    EXPECT_EQ(Names(saved, saved.reader->List(machineVertices[1], "82")), (std::vector<std::string>{"enter"}));
    EXPECT_EQ(Names(saved, saved.reader->List(machineVertices[1], "84")), (std::vector<std::string>{"leave"}));
    EXPECT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 173).size(), 4u);
    // Transitions with their call events: "a::b" names the one parameter "a_b"; no arguments, none.
    const std::vector<ElementId>& fromStart = saved.reader->List(machineVertices[0], "62");
    ASSERT_EQ(fromStart.size(), 1u);
    EXPECT_EQ(saved.reader->Text(fromStart[0], "name"), "go_on");
    EXPECT_EQ(saved.reader->Object(fromStart[0], "source"), machineVertices[0]);
    EXPECT_EQ(saved.reader->Object(fromStart[0], "target"), machineVertices[1]);
    const std::vector<ElementId>& tick = saved.reader->List(fromStart[0], "92");
    ASSERT_EQ(tick.size(), 1u);
    EXPECT_EQ(saved.reader->Short(tick[0], "kind"), 27);
    EXPECT_EQ(saved.reader->Text(tick[0], "name"), "tick");
    EXPECT_EQ(Names(saved, saved.reader->List(tick[0], "75")), (std::vector<std::string>{"a_b"}));
    const std::vector<ElementId>& fromBusy = saved.reader->List(machineVertices[1], "62");
    ASSERT_EQ(fromBusy.size(), 1u);
    const std::vector<ElementId>& halt = saved.reader->List(fromBusy[0], "92");
    ASSERT_EQ(halt.size(), 1u);
    EXPECT_TRUE(saved.reader->List(halt[0], "75").empty());

    // The activity graph: its partition holds the activity and the decision, not the others.
    const std::vector<ElementId>& partitions = saved.reader->List(behaviours[1], "79");
    ASSERT_EQ(Names(saved, partitions), (std::vector<std::string>{"Desk"}));
    const std::vector<ElementId>& graphVertices = saved.reader->List(saved.reader->Object(behaviours[1], "top"), "91");
    EXPECT_EQ(Names(saved, graphVertices), (std::vector<std::string>{"Pick", "Ok?", "Parcel", "Early", "Late", "Join"}));
    EXPECT_EQ(Codes(saved, graphVertices), (std::vector<int>{5, 48, 111, 111, 111, 159}));
    EXPECT_EQ(saved.reader->List(partitions[0], "75"), (std::vector<ElementId>{graphVertices[0], graphVertices[1]}));
    EXPECT_EQ(Names(saved, saved.reader->List(graphVertices[0], "80")), (std::vector<std::string>{"lift"}));
    EXPECT_EQ(saved.reader->Object(graphVertices[2], "type"), Named(saved, 29, "Order"));
    EXPECT_EQ(saved.reader->Object(graphVertices[2], "inState"), machineVertices[1]);
    EXPECT_EQ(saved.reader->Object(graphVertices[3], "inState"), 0);
    EXPECT_EQ(saved.reader->Object(graphVertices[4], "inState"), 0);
    // The object flow is a transition from the activity to the object flow state.
    const std::vector<ElementId>& fromPick = saved.reader->List(graphVertices[0], "62");
    ASSERT_EQ(fromPick.size(), 2u);
    EXPECT_EQ(saved.reader->Text(fromPick[0], "name"), "out");
    EXPECT_EQ(saved.reader->Object(fromPick[0], "target"), graphVertices[2]);
    EXPECT_EQ(saved.reader->Object(fromPick[1], "target"), graphVertices[1]);
    // Views: the vertices in the lane sit inside its partition's view.
    const ElementId flowDiagram = Named(saved, 52, "Flow");
    EXPECT_EQ(Shown(saved, flowDiagram), (std::multiset<std::string>{"Desk", "Parcel", "Early", "Late", "Join", "out", "", ""}));
    // (The lane's view holds its name compartment and the views of the two vertices.)
    const ElementId laneView = saved.reader->List(flowDiagram, "78")[0];
    std::vector<ElementId> inLane;
    for (ElementId sub : saved.reader->List(laneView, "62")) inLane.push_back(saved.reader->Object(sub, "subject"));
    EXPECT_EQ(Names(saved, inLane), (std::vector<std::string>{"Desk", "Pick", "Ok?"}));
}

// Two state diagrams share a state; the first shows a transition whose target only the second
// shows. Whichever diagram comes first, every element is made once and each diagram has the views
// of what it shows.
TEST_F(PlimStateModelTest, SharedVertices_AreMadeOnce_AndATargetOfALaterDiagramIsFound) {
    CMClass* order = Class(root_, "Order");
    StateModelBuilder b = Builder(order->GetStateModel());
    CMStateActivityDiagram* first = b.Diagram("First", 0);
    CMStateActivityDiagram* second = b.Diagram("Second", 0);
    CMState* open = b.State(first, "Open");
    CMState* shared = b.State(first, "Shared");
    b.Show(second, shared);
    CMState* closed = b.State(second, "Closed");
    b.Transition(open, closed, "close", {first, second});
    b.Transition(open, shared, "share", {first});
    b.Transition(shared, closed, "finish", {first, second});

    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.") << LogText();
    Saved saved = OpenSaved(SavedFile());
    // The top state and each state once.
    EXPECT_EQ(NamedOfKind(saved, 37), 4u);
    const ElementId sharedId = Named(saved, 37, "Shared");
    const ElementId closedId = Named(saved, 37, "Closed");
    EXPECT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 169).size(), 3u);
    const std::vector<ElementId>& fromOpen = saved.reader->List(Named(saved, 37, "Open"), "62");
    ASSERT_EQ(Names(saved, fromOpen), (std::vector<std::string>{"close", "share"}));
    EXPECT_EQ(saved.reader->Object(fromOpen[0], "target"), closedId);
    EXPECT_EQ(saved.reader->Object(fromOpen[1], "target"), sharedId);
    EXPECT_EQ(saved.reader->List(sharedId, "62").size(), 1u);
    // A connector only where the diagram shows both ends.
    EXPECT_EQ(Shown(saved, Named(saved, 52, "First")), (std::multiset<std::string>{"Open", "Shared", "share"}));
    EXPECT_EQ(Shown(saved, Named(saved, 52, "Second")), (std::multiset<std::string>{"Shared", "Closed", "finish"}));
}

// ---- A refused creation of each kind ----

// What a refusal row names: the call that fails (the kind of the object called, the dispatch id
// and its first argument as the server logs it), the line and the named elements it costs.
struct RefusalRow {
    const char* what;
    const char* object;
    DISPID dispid;
    const char* argument;
    const char* line;
    std::map<int, size_t> lost;  // kind code -> named elements fewer than in a run without refusal
    std::vector<std::string> leftOut = {};  // the log's lines for the connections lost with the element
    // An association is made by a call on its first class, with no collection to take it out of
    // again: a refused one stays in the model unnamed, and the closing box names it on this line.
    bool bareStays = false;
    const char* leftUnnamed = nullptr;
};

class PlimKindRefusalTest : public PlimStateModelTest, public ::testing::WithParamInterface<RefusalRow> {
protected:
    // A model with features and relationships, a component diagram, a sequence diagram and a
    // state model with both kinds of diagram.
    void BuildModel() {
        CMClass* base = Class(root_, "Base");
        CMClass* order = Class(root_, "Order");
        CMClass* line = Class(root_, "Line");
        root_->addGeneralization(base, order)->setName("kind");
        root_->addAssociation(order, line, 0)->setName("has");
        root_->addAssociation(line, line, 0)->setName("next");
        order->addAttribute("due");
        order->addAttribute("paid");
        CMOperation* op = order->addOperation("a::b");
        op->setReturnType("int");
        op->addNewParameter("x::y");
        CMOperation* handle = order->addOperation("handle");
        CMComCat* components = model_->getRootComCat();
        CString billingName("Billing"), ledgerName("Ledger");
        CMComElement* billing = components->addComElement(&billingName, 0);
        CMComElement* ledger = components->addComElement(&ledgerName, 0);
        CMComDiagram* wiring = components->addComDiagram("Wiring");
        wiring->insertComElement(billing);
        wiring->insertComElement(ledger);
        CMComDependency* uses = wiring->addComDependency(billing->getOID(), ledger->getOID());
        uses->setName("uses");
        // A second diagram shows the dependency too: it is made, or given up, once.
        CMComDiagram* again = components->addComDiagram("Again");
        again->insertComElement(billing);
        again->insertComElement(ledger);
        again->insertComDependency(uses);
        CMScenarioDiagram* talk = root_->addScenarioDiagram("Talk", 2);
        CString aName("a"), bName("b");
        CMScenarioObject* a = talk->addScenarioObject(order, &aName);
        CMScenarioObject* b = talk->addScenarioObject(order, &bName);
        CMMessage* call = talk->addMessage(a, b);
        call->setName("call");
        call->setReceiverOperation(handle);

        CMStateModel* life = order->GetStateModel();
        life->setName("Life");
        StateModelBuilder s = Builder(life);
        CMStateActivityDiagram* main = s.Diagram("Main", 0);
        CMState* start = s.State(main, "Start", 1);
        CMState* busy = s.State(main, "Busy");
        busy->AddDoAction("work");
        CMState* done = s.State(main, "Done", 2);
        s.Transition(start, busy, "go", {main})->CreateTriggerEvent("tick")->SetArgument("n");
        s.Transition(busy, done, "stop", {main});
        CMStateActivityDiagram* flow = s.Diagram("Flow", 1);
        CMSwimLane* desk = s.Lane(flow, "Desk");
        CMActivity* pick = s.Activity(flow, "Pick");
        pick->SetSwimLane(desk);
        CMDecision* check = s.Decision(flow, "Check");
        CMSynchronization* join = s.Bar(flow, "Join");
        CMObjectInst* parcel = s.Object(flow, "Parcel");
        s.Transition(pick, check, "picked", {flow});
        s.Transition(check, join, "checked", {flow});
        s.Flow(flow, pick, parcel, "out");
    }
    // The place among the calls of that dispatch id on that kind of object (from 1) of the first
    // one with the argument.
    static int NthCall(const toolserver::ToolServer& server, const RefusalRow& row) {
        int seen = 0;
        for (const toolserver::CallRecord& call : server.Calls()) {
            if (call.object != row.object || call.dispid != row.dispid) continue;
            ++seen;
            if (!call.arguments.empty() && call.arguments[0] == row.argument) return seen;
        }
        return 0;
    }
    void ExportTo(const char* name) {
        target_ = (std::filesystem::path(folder_) / (std::string(name) + ".ext")).string();
        Export();
    }
    std::string Folder(const char* name) const { return (std::filesystem::path(folder_) / name).string(); }
};

constexpr int kCountedKinds[] = {29, 16, 113, 76, 12, 49, 33, 88, 110, 92, 144, 141, 6, 37, 81, 70, 52, 5, 48, 111, 159, 116, 173, 169, 27, 115};

TEST_P(PlimKindRefusalTest, RefusedCreation_CostsOnlyThatElement_AndIsCountedOnce) {
    const RefusalRow row = GetParam();
    BuildModel();
    ExportTo("clean");
    ASSERT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
    const int nth = NthCall(*server_, row);
    ASSERT_GT(nth, 0) << row.object << " " << row.dispid << " " << row.argument;
    std::map<int, size_t> expected;
    std::map<int, size_t> unnamed;
    {
        Saved clean = OpenSaved(Folder("clean") + "/clean.ext");
        for (int code : kCountedKinds) {
            expected[code] = NamedOfKind(clean, code);
            unnamed[code] = UnnamedOfKind(clean, code);
        }
    }
    for (const auto& [code, lost] : row.lost) expected[code] -= lost;

    prepare_ = [&row, nth](toolserver::ToolServer& s) { s.FailOn(row.dispid, "Refused", row.object, nth); };
    ExportTo("refused");
    std::string closing = "Export completed with 1 error(s).";
    if (row.leftUnnamed)
        closing += std::string("\n\nThese elements stay in the model without a name (the model server could not take "
                               "them back):\n") + row.leftUnnamed;
    EXPECT_EQ(presenter_->boxes().back().text, closing);
    std::ifstream in(Folder("refused") + "/refused.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find(row.line), std::string::npos) << log.str();
    for (const std::string& line : row.leftOut) EXPECT_NE(log.str().find(line), std::string::npos) << log.str();
    Saved saved = OpenSaved(Folder("refused") + "/refused.ext");
    for (int code : kCountedKinds) {
        SCOPED_TRACE(code);
        EXPECT_EQ(NamedOfKind(saved, code), expected[code]);
        // Fewer where unnamed parts went with the refused element; never more.
        if (!row.bareStays) {
            EXPECT_LE(UnnamedOfKind(saved, code), unnamed[code]) << "a bare element stayed in the model";
        }
    }
}

// A server that refuses to take a given-up element back: the run names the element it left, in the
// log and in the box the user sees at the end.
TEST_F(PlimKindRefusalTest, ABareElementTheServerKeeps_IsNamedInTheLogAndTheClosingBox) {
    BuildModel();
    prepare_ = [](toolserver::ToolServer& s) {
        s.FailOn(52, "Refused", "UMLAttribute", 1);
        s.FailOn(6, "Kept", "Collection", 1);
    };
    ExportTo("kept");
    std::ifstream in(Folder("kept") + "/kept.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("Error : Refused - Export attribute 'due' aborted.\n"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("Warning : Couldn't remove the unnamed element left by 'due'.\n"), std::string::npos)
        << log.str();
    EXPECT_EQ(presenter_->boxes().back().text,
              "Export completed with 1 error(s).\n\nThese elements stay in the model without a name (the model server "
              "could not take them back):\nthe element for 'due'");
}

// A vertex the lane's partition does not take: the server's own error keeps the vertex outside the
// lane with a warning; any other failure is not taken for the server's and goes up as its siblings'
// do.
TEST_F(PlimKindRefusalTest, AVertexThePartitionDoesNotTake_WarnsOnlyForTheServersError) {
    const struct {
        const char* what;
        bool serverError;
    } cases[] = {{"refused", true}, {"lost", false}};
    const std::string warning = "Warning : Couldn't add element 'Pick' to swimlane 'Desk'.\n";
    BuildModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare_ = [&c](toolserver::ToolServer& s) {
            if (c.serverError) {
                s.FailOn(75, "Refused", "UMLPartition", 1);
                return;
            }
            s.SetCallObserver([](const toolserver::CallRecord& call) {
                if (call.object == "UMLPartition" && call.dispid == 75) throw std::bad_alloc();
            });
        };
        ExportTo(c.what);
        std::ifstream in(Folder(c.what) + "/" + c.what + ".log");
        std::stringstream log;
        log << in.rdbuf();
        EXPECT_EQ(log.str().find(warning) != std::string::npos, c.serverError) << log.str();
        EXPECT_EQ(log.str().find("Error : Unknown exception") != std::string::npos, !c.serverError) << log.str();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, PlimKindRefusalTest,
    ::testing::Values(
        // A class refused: its features, the relationships it ends and its state model go, without
        // further lines; the sequence objects of that class stay, without their classifier.
        RefusalRow{"classWithStateModel", "UMLClass", 52, "Order", "Error : Refused - Export class 'Order' aborted.\n",
                   {{29, 1},  {16, 2},  {113, 2}, {115, 3}, {76, 1},  {12, 1},  {141, 1}, {6, 1},  {37, 3},  {81, 1},
                    {70, 1},  {52, 2},  {116, 1}, {5, 1},   {48, 1},  {159, 1}, {111, 1}, {173, 1}, {169, 5}, {27, 1}}},
        RefusalRow{"attribute", "UMLAttribute", 52, "due", "Error : Refused - Export attribute 'due' aborted.\n",
                   {{16, 1}}},
        // A refused operation loses its return parameter and parameters.
        RefusalRow{"operation", "UMLOperation", 52, "a_b", "Error : Refused - Export operation 'a::b' aborted.\n",
                   {{113, 1}, {115, 2}}},
        RefusalRow{"returnType", "UMLParameter", 97, "3",
                   "Error : Refused - Export operation 'a::b' return type aborted.\n", {{115, 1}}},
        RefusalRow{"parameter", "UMLParameter", 52, "x_y",
                   "Error : Refused - Export parameter 'x::y' of operation 'a_b' aborted.\n", {{115, 1}}},
        RefusalRow{"generalization", "UMLGeneralization", 52, "kind",
                   "Error : Refused - Couldn't create generalization from 'Order' to 'Base'.\n", {{76, 1}}},
        RefusalRow{"association", "UMLAssociation", 52, "has",
                   "Error : Refused - Couldn't create association from 'Order' to 'Line'.\n", {{12, 1}},
                   {"Warning : Couldn't remove the unnamed association left by 'has' from 'Order' to 'Line': the server "
                    "offers no removal.\n"},
                   true, "the association 'has' from 'Order' to 'Line'"},
        // Both roles of a self-association lead to it: it is tried once.
        RefusalRow{"selfAssociation", "UMLAssociation", 52, "next",
                   "Error : Refused - Couldn't create association from 'Line' to 'Line'.\n", {{12, 1}},
                   {"Warning : Couldn't remove the unnamed association left by 'next' from 'Line' to 'Line': the server "
                    "offers no removal.\n"},
                   true, "the association 'next' from 'Line' to 'Line'"},
        RefusalRow{"dependency", "UMLDependency", 52, "uses",
                   "Error : Refused - Couldn't create dependency from 'Billing' to 'Ledger'.\n", {{49, 1}}},
        // The collaboration instance carries the package's sequence diagrams with it.
        RefusalRow{"collaborationInstance", "Collection", 5, "33",
                   "Error : Refused - Export sequence diagrams of the package 'Root' aborted.\n",
                   {{52, 1}, {110, 2}, {92, 2}}},
        RefusalRow{"interactionInstance", "Collection", 5, "88",
                   "Error : Refused - Export diagram 'Talk' aborted.\n", {{52, 1}, {110, 2}, {92, 2}}},
        RefusalRow{"object", "UMLObject", 52, "a", "Error : Refused - Export object 'a' aborted.\n",
                   {{110, 1}, {92, 1}}},
        RefusalRow{"stimulus", "Collection", 5, "144", "Error : Refused - Export message 'call' aborted.\n", {}},
        // A behaviour refused: its diagrams and what only they show go; the other behaviour stays.
        RefusalRow{"stateMachine", "UMLStateMachine", 52, "Life",
                   "Error : Refused - Export state diagrams for classifier 'Order' aborted.\n",
                   {{141, 1}, {37, 2}, {81, 1}, {70, 1}, {52, 1}, {173, 1}, {169, 2}, {27, 1}, {115, 1}}},
        RefusalRow{"activityGraph", "UMLActivityGraph", 52, "Life",
                   "Error : Refused - Export activity diagrams for classifier 'Order' aborted.\n",
                   {{6, 1}, {37, 1}, {52, 1}, {116, 1}, {5, 1}, {48, 1}, {159, 1}, {111, 1}, {169, 3}}},
        // The state machine without its top state is given up and taken out again.
        RefusalRow{"topState", "UMLStateMachine", 75, "37",
                   "Error : Refused - Export state diagrams for classifier 'Order' aborted.\n",
                   {{141, 1}, {37, 2}, {81, 1}, {70, 1}, {52, 1}, {173, 1}, {169, 2}, {27, 1}, {115, 1}}},
        RefusalRow{"stateDiagram", "UMLDiagram", 52, "Main",
                   "Error : Refused - Export state diagram 'Main' and its elements aborted.\n",
                   {{52, 1}, {37, 1}, {81, 1}, {70, 1}, {173, 1}, {169, 2}, {27, 1}, {115, 1}}},
        RefusalRow{"activityDiagram", "UMLDiagram", 52, "Flow",
                   "Error : Refused - Export state diagram 'Flow' and its elements aborted.\n",
                   {{52, 1}, {116, 1}, {5, 1}, {48, 1}, {159, 1}, {111, 1}, {169, 3}}},
        RefusalRow{"state", "UMLStateVertex", 52, "Busy", "Error : Refused - Export state 'Busy' aborted.\n",
                   {{37, 1}, {173, 1}, {169, 2}, {27, 1}, {115, 1}},
                   {"Warning : Transition 'go' from state 'Start' to state 'Busy' left out: state 'Busy' was not "
                    "exported.\n",
                    "Warning : Transition 'stop' from state 'Busy' to state 'Done' left out: state 'Busy' was not "
                    "exported.\n"}},
        RefusalRow{"initialState", "UMLStateVertex", 52, "Start", "Error : Refused - Export state 'Start' aborted.\n",
                   {{81, 1}, {169, 1}, {27, 1}, {115, 1}}},
        RefusalRow{"activity", "UMLActivity", 52, "Pick", "Error : Refused - Export activity 'Pick' aborted.\n",
                   {{5, 1}, {169, 2}},
                   {"Warning : Transition 'picked' from state 'Pick' to state 'Check' left out: state 'Pick' was not "
                    "exported.\n",
                    "Warning : Object flow 'out' from state 'Pick' to state 'Parcel' left out: state 'Pick' was not "
                    "exported.\n"}},
        RefusalRow{"decision", "UMLDecision", 52, "Check", "Error : Refused - Export decision 'Check' aborted.\n",
                   {{48, 1}, {169, 2}}},
        RefusalRow{"objectInstance", "UMLObjectFlowState", 52, "Parcel",
                   "Error : Refused - Export object instance 'Parcel' aborted.\n", {{111, 1}, {169, 1}},
                   {"Warning : Object flow 'out' from state 'Pick' to state 'Parcel' left out: state 'Parcel' was not "
                    "exported.\n"}},
        RefusalRow{"synchronization", "UMLSynchronization", 52, "Join",
                   "Error : Refused - Export synchronization 'Join' aborted.\n", {{159, 1}, {169, 1}}},
        RefusalRow{"swimlane", "UMLPartition", 52, "Desk", "Error : Refused - Export swimlane 'Desk' aborted.\n",
                   {{116, 1}}},
        RefusalRow{"action", "Collection", 5, "173", "Error : Refused - Export action 'work' of state 'Busy' aborted.\n",
                   {{173, 1}}},
        RefusalRow{"transition", "UMLTransition", 52, "go",
                   "Error : Refused - Export trnasition 'go' from state 'Start' to state 'Busy' aborted.\n",
                   {{169, 1}, {27, 1}, {115, 1}}},
        RefusalRow{"objectFlow", "UMLTransition", 52, "out",
                   "Error : Refused - Export trnasition 'out' from state 'Pick' to state 'Parcel' aborted.\n",
                   {{169, 1}}},
        // A refused call event costs the event only: the transition stays.
        RefusalRow{"callEvent", "UMLCallEvent", 52, "tick",
                   "Error : Refused - Export event 'tick' of transition 'go' aborted.\n", {{27, 1}, {115, 1}}}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.what); });

}  // namespace
