// State models: generated and given names, object flows only between an activity and an object
// instance, action kinds and their on-event, trigger events and actions renamed in place, the
// records of transitions and actions byte for byte, an owned event or action of OID 0 (refused),
// transitions that resolve once every node is read, references a file does not resolve (skipped),
// and deletions that leave no reference to what is gone.
#include "uml_test_support.h"

#include "libs/umlmodel/sample_model.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Each test starts with a new model that holds the class Order, and works on the state model of
// that class through machine_. Elements belong to the model, so pointers to them end when it is
// closed.
class StateModels : public UmlModelTest {
protected:
    void SetUp() override {
        UmlModelTest::SetUp();
        model_ = CMModel::newModel();
        cls_ = NamedClass(model_->getRootCategory(), "Order");
        machine_ = cls_->GetStateModel();
    }
    std::string path(const char* name) const { return folder_.file(name); }
    // Saves, closes and opens the model again; the state model of the class "Order".
    CMStateModel* reopen(const char* name) {
        // Only model_ and cls_ are replaced here. The field machine_ and every element pointer
        // taken earlier still refer to the closed model, so a test goes on with the returned state
        // model and finds its elements again by name or index.
        model_->saveAs(path(name).c_str());
        model_->close();
        model_ = CMModel::openModel(path(name).c_str(), 1);
        if (!model_) return nullptr;
        cls_ = model_->getRootCategory()->findClass("Order");
        return cls_ ? cls_->GetStateModel() : nullptr;
    }
    // Creates in machine_, so it is of use only before reopen. A name that is already taken gives
    // the existing state and ignores the kind.
    CMState* state(const char* name, int kind = 0) {
        CString text(name);
        return machine_->CreateState(&text, kind);
    }
    CMModel* model_ = nullptr;
    CMClass* cls_ = nullptr;
    CMStateModel* machine_ = nullptr;
    TempFolder folder_;
};

TEST_F(StateModels, Names_GeneratedFromTheCountAndGivenOnesFoundAgain) {
    state("A");
    state("State 4");
    // The generated number starts at the count plus one: with A and State 4 present that is 3.
    EXPECT_EQ(machine_->CreateState(nullptr, 1)->getName(), "State 3");
    // Three states exist now, so the first try is State 4; as that is taken, the number goes up to
    // 5.
    EXPECT_EQ(machine_->CreateState(nullptr, 0)->getName(), "State 5") << "State 4 is taken";
    CMState* a = state("A", 2);
    EXPECT_EQ(a->GetStateKind(), 0) << "the existing state, whatever the kind asked for";
    EXPECT_EQ(machine_->GetStatesCount(), 4);

    // The rows run in order on one state model, and the diagram rows depend on it: both kinds of
    // diagram share one count, so the first activity diagram is number 2 and not 1. The lambdas
    // capture nothing, which lets them be stored as plain function pointers.
    struct Case {
        const char* made;
        std::string (*create)(CMStateModel*);
    } cases[] = {
        {"Activity 1", [](CMStateModel* m) { return m->CreateActivity(nullptr)->getName().str(); }},
        {"Decision 1", [](CMStateModel* m) { return m->CreateDecision(nullptr)->getName().str(); }},
        {"Synchronization 1", [](CMStateModel* m) { return m->CreateSynchronization(nullptr, 0)->getName().str(); }},
        {"SwimLane 1", [](CMStateModel* m) { return m->CreateSwimLane(nullptr)->getName().str(); }},
        {"ObjectInst 1", [](CMStateModel* m) { return m->CreateObjectInst(nullptr)->getName().str(); }},
        {"State Diagram 1", [](CMStateModel* m) { return m->CreateStateActivityDiagram(nullptr, 0)->getName().str(); }},
        {"Activity Diagram 2", [](CMStateModel* m) { return m->CreateStateActivityDiagram(nullptr, 1)->getName().str(); }},
        {"State Diagram 3", [](CMStateModel* m) { return m->CreateStateActivityDiagram(nullptr, 0)->getName().str(); }},
        {"Activity Diagram 4", [](CMStateModel* m) { return m->CreateStateActivityDiagram(nullptr, 7)->getName().str(); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.create(machine_), c.made);
    EXPECT_EQ(machine_->GetStateActivityDiagramAt(3)->IsActivityDiagram(), 1) << "any non-zero kind is 1";
    // The same holds for the direction of a synchronization: 5 is stored as 1.
    EXPECT_EQ(machine_->CreateSynchronization(nullptr, 5)->IsHorizontal(), 1);

    // ChangeStateName gives 0 when the name is taken and leaves the state as it was, and 1 when it
    // has renamed it.
    EXPECT_EQ(machine_->ChangeStateName(a, "State 3"), 0);
    EXPECT_EQ(machine_->ChangeStateName(a, "A"), 0) << "its own name counts";
    EXPECT_EQ(machine_->ChangeStateName(a, "  B "), 1);
    EXPECT_EQ(a->getName(), "B");
    // The name is stored trimmed, so the trimmed name is the one that must be free.
    EXPECT_EQ(machine_->ChangeStateName(a, " State 3  "), 0);
    EXPECT_EQ(a->getName(), "B");
    CMActivity* first = machine_->CreateActivity(nullptr);
    CMActivity* second = machine_->CreateActivity(nullptr);
    // The trailing space is trimmed before the comparison, so this is the name of the first
    // activity and is refused.
    EXPECT_EQ(machine_->ChangeActivityName(second, first->getName() + " "), 0);
    EXPECT_NE(second->getName(), first->getName());
    EXPECT_EQ(machine_->GetStateAt(-1), nullptr);
    // The count itself is one past the last index, so it gives null just as -1 does.
    EXPECT_EQ(machine_->GetStateAt(machine_->GetStatesCount()), nullptr);
}

TEST_F(StateModels, ObjectFlows_JoinAnActivityAndAnObjectInstanceOnly) {
    CMActivity* activity = machine_->CreateActivity(nullptr);
    CMActivity* activity2 = machine_->CreateActivity(nullptr);
    CMObjectInst* object = machine_->CreateObjectInst(nullptr);
    CMObjectInst* object2 = machine_->CreateObjectInst(nullptr);
    CMState* s = state("S");
    // Both directions between an activity and an object instance are allowed. Two activities, two
    // object instances, a state at either end, a null end or one object at both ends give no flow.
    struct Case {
        CMModelElement* a;
        CMModelElement* b;
        bool made;
    } cases[] = {
        {activity, object, true}, {object, activity, true},    {activity, activity2, false},
        {object, object2, false}, {s, object, false},          {activity, nullptr, false},
        {nullptr, object, false}, {object, object, false},
    };
    for (const Case& c : cases) {
        CMObjectFlow* flow = machine_->CreateObjectFlow(c.a, c.b);
        EXPECT_EQ(flow != nullptr, c.made);
        if (flow) {
            // The ends are kept in the order given and not sorted by kind, so the first two rows
            // make two different flows.
            EXPECT_EQ(flow->GetSourceElement(), c.a);
            EXPECT_EQ(flow->GetTargetElement(), c.b);
        }
    }
    // Only the first two rows made a flow; the refused ones left nothing behind in the state
    // model.
    EXPECT_EQ(machine_->GetObjectFlowsCount(), 2);
}

TEST_F(StateModels, ActionKinds_OnlyDoEntryAndExitDropTheOnEvent) {
    CMState* s = state("S");
    // Each kind gets a fresh action, because changing the kind may remove the on-event for good.
    // The kinds 2, 1 and 3 drop it, while 4, 0 and 9 keep it; 9 shows that a kind outside 0 to 4
    // is stored as given.
    for (int kind : {2, 1, 3, 4, 0, 9}) {
        CMAction* action = s->AddEventAction("a", "e");
        ASSERT_NE(action->GetOnEvent(), nullptr);
        EXPECT_EQ(action->GetActionType(), 4);
        action->SetActionType(kind);
        EXPECT_EQ(action->GetActionType(), kind);
        EXPECT_EQ(action->GetOnEvent() != nullptr, kind == 0 || kind == 4 || kind == 9) << kind;
    }
    EXPECT_EQ(s->AddDoAction("d")->GetActionType(), 1);
    EXPECT_EQ(s->AddEntryAction("n")->GetActionType(), 2);
    EXPECT_EQ(s->AddExitAction("x")->GetActionType(), 3);
    CMAction* plain = s->AddDoAction("p");
    plain->DeleteSendEvent();  // none: nothing
    EXPECT_EQ(plain->GetSendEvent(), nullptr);
    // This action was never added to the state, which is a different case from null: it gives -1,
    // and null gives 0.
    CMAction outside;
    EXPECT_EQ(s->DeleteAction(nullptr), 0);
    EXPECT_EQ(s->DeleteAction(&outside), -1);
    // A successful deletion gives the number of actions left. The loop added six, then came d, n,
    // x and p, which makes ten, so nine remain. The six share the name "a", so adding an action
    // does not reuse one of the same name.
    EXPECT_EQ(s->DeleteAction(plain), 9);
}

TEST_F(StateModels, TriggersAreRenamedInPlace) {
    CMState* a = state("A");
    CMTransition* t = a->AddTransition(state("B"));
    CMEvent* first = t->CreateTriggerEvent("first");
    // A transition has one trigger event: a second call renames it and gives the same pointer, so
    // references held to the first stay good. The trigger action below works the same way.
    EXPECT_EQ(t->CreateTriggerEvent("second"), first);
    EXPECT_EQ(first->getName(), "second");
    CMAction* go = t->CreateTriggerAction("go");
    EXPECT_EQ(go->GetActionType(), 0);
    EXPECT_EQ(t->CreateTriggerAction("went"), go);
    EXPECT_EQ(go->getName(), "went");
    // A transition needs a target; null gives none and adds nothing to the state.
    EXPECT_EQ(a->AddTransition(nullptr), nullptr);
    CMTransition* loop = a->AddTransition(a);
    ASSERT_NE(loop, nullptr) << "a transition to itself";
    CMTransition outsider;
    EXPECT_EQ(a->DeleteTransition(nullptr), 0);
    EXPECT_EQ(a->DeleteTransition(&outsider), -1);
    // The result is again the number left: the state had the transition to B and the loop, so one
    // remains.
    EXPECT_EQ(a->DeleteTransition(loop), 1);
    EXPECT_EQ(a->GetTransitionsCount(), 1);
}

TEST_F(StateModels, SubStateMachine_TheFirstOneStays) {
    CMActivity* activity = machine_->CreateActivity(nullptr);
    CMStateModel* other = model_->getRootCategory()->GetStateModel();
    activity->AddSubStateMachine(other);
    // While a sub-state machine is set, a second one is ignored without any sign to the caller.
    // Replacing it takes RemoveSubStateModel first, as the lines below do.
    activity->AddSubStateMachine(machine_);
    EXPECT_EQ(activity->GetSubStateModelId(), other->getOID());
    activity->RemoveSubStateModel();
    activity->AddSubStateMachine(machine_);
    EXPECT_EQ(activity->GetSubStateModelId(), machine_->getOID());
}

TEST_F(StateModels, Records_TransitionAndActionByteForByte) {
    CMState* a = state("A");
    CMState* b = state("B");
    // This transition gets no name, event or action, so its record shows what is written for each
    // of them when absent. The name comes out as a single space and not as an empty text.
    CMTransition* bare = a->AddTransition(b);
    CMAction* action = b->AddEventAction("act", "ev");
    action->SetArgument("x");
    action->SetTarget("y");
    CMEvent* on = action->GetOnEvent();
    const std::string file = path("records.kmd");
    model_->saveAs(file.c_str());
    const std::string bytes = ReadWholeFile(file);
    // Every element record here begins with the OID, the name and two empty texts. The name is
    // passed in, because what is written need not be what the test typed, as with the space for a
    // bare transition.
    auto header = [](const CMModelElement* e, const char* name) {
        return Int32Bytes(e->getOID()) + TextBytes(name) + TextBytes("") + TextBytes("");
    };
    // After the header come the OIDs of source and target. The two zeros stand for the trigger
    // event and trigger action it does not have; a present one would be its OID followed by its
    // record.
    const std::string transition =
        header(bare, " ") + Int32Bytes(a->getOID()) + Int32Bytes(b->getOID()) + Int32Bytes(0) + Int32Bytes(0);
    // The OID of the on-event appears twice in a row, first as the reference from the action and
    // then as the start of the event's own record. The zero-OID test below relies on this pair to
    // find its place in the file.
    const std::string actionRecord = header(action, "act") + Int32Bytes(4) + TextBytes("x") + TextBytes("y") +
                                     Int32Bytes(on->getOID()) + header(on, "ev") + TextBytes("") + TextBytes("") +
                                     Int32Bytes(0);
    // The records are searched for anywhere in the file, so this test fixes their own layout but
    // not their position.
    EXPECT_NE(bytes.find(transition), std::string::npos);
    EXPECT_NE(bytes.find(actionRecord), std::string::npos);
    // A's record: header, no swimlane, one transition, no action, no sub-state machine, kind, history.
    const std::string stateA = header(a, "A") + Int32Bytes(0) + Int32Bytes(1) + transition + Int32Bytes(0) +
                               Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0);
    EXPECT_NE(bytes.find(stateA), std::string::npos);
}

TEST_F(StateModels, Loading_AnEventOrActionWhoseOwnOidIsZeroIsRefused) {
    // An owned event or action stands behind its OID, 0 meaning none: one read with OID 0 was written
    // as none followed by its record, and the file written no longer opened (found by the fuzzer).
    CMState* a = state("A");
    CMTransition* t = a->AddTransition(state("B"));
    CMAction* action = a->AddEventAction("act", "ev");
    // The OIDs are copied while the model is open, since the elements are gone once it is closed.
    // The four entries cover each place that owns an event or action: the two triggers of a
    // transition and the on-event and send event of an action.
    const std::vector<std::pair<LONG, std::string>> owned = {
        {t->CreateTriggerEvent("go")->getOID(), "go"},
        {t->CreateTriggerAction("do")->getOID(), "do"},
        {action->GetOnEvent()->getOID(), "ev"},
        {action->CreateSendEvent("out")->getOID(), "out"},
    };
    const std::string file = path("zero.kmd");
    model_->saveAs(file.c_str());
    model_->close();
    model_ = nullptr;
    const std::string whole = ReadWholeFile(file);
    for (const auto& [oid, name] : owned) {
        // The reference and the owned element's OID are the same four bytes twice, followed by the
        // name. That sequence leads to the start of the reference.
        const std::string record = Int32Bytes(oid) + Int32Bytes(oid) + TextBytes(name);
        const size_t at = whole.find(record);
        ASSERT_NE(at, std::string::npos) << name;
        // Each round damages a new copy of the sound bytes, so one failure is tested at a time.
        std::string damaged = whole;
        // Skipping four bytes leaves the reference as it is and zeroes only the element's own OID.
        // The reader is still told that a record follows, and it is that record which is refused.
        damaged.replace(at + 4, 4, Int32Bytes(0));
        WriteWholeFile(file, damaged);
        // The boxes of the round before are dropped, so the count of 1 below belongs to this
        // attempt alone.
        presenter_->clear();
        CMModel* read = CMModel::openModel(file.c_str(), 1);
        EXPECT_EQ(read, nullptr) << name;
        if (read) read->close();
        ASSERT_EQ(presenter_->boxes().size(), 1u) << name;
        EXPECT_EQ(presenter_->boxes()[0].text, "Invalid File's conetents") << name;
        // A refused file must not leave a half-read model behind as the current one.
        EXPECT_EQ(CMModel::getCurrentModel(), nullptr) << name;
        EXPECT_EQ(ReadWholeFile(file), damaged) << name << ": left as it was";
    }
    // Opening the unchanged bytes shows that the refusals above came from the four zeroed bytes
    // and not from the file as such.
    WriteWholeFile(file, whole);
    CMModel* read = CMModel::openModel(file.c_str(), 1);
    EXPECT_NE(read, nullptr) << "the sound file opens";
    if (read) read->close();
}

TEST_F(StateModels, Loading_ATransitionToALaterNodeResolves) {
    CMState* s = state("S");
    CMDecision* d = machine_->CreateDecision(nullptr);
    CMSynchronization* bar = machine_->CreateSynchronization(nullptr, 1);
    // The targets are of other node kinds and are read after the node that names them, so a
    // transition can be joined to its target only when all nodes are there.
    s->AddTransition(d)->CreateTriggerEvent("go");
    d->AddTransition(bar);
    CMStateModel* read = reopen("later.kmd");
    ASSERT_NE(read, nullptr);
    CMState* readS = read->FindState(CString("S"));
    // Counts and pointers are asserted before they are followed, so a failed load ends the test
    // instead of reading through null.
    ASSERT_EQ(readS->GetTransitionsCount(), 1);
    CMTransition* t = readS->GetTransitionAt(0);
    EXPECT_EQ(t->GetSourceElement(), readS);
    ASSERT_NE(t->GetTargetElement(), nullptr);
    EXPECT_EQ(t->GetTargetElement()->getName(), "Decision 1");
    EXPECT_EQ(t->GetTriggerEvent()->getName(), "go");
    // The decision pointed at the synchronization, so class type 19 on the target shows that the
    // second link was resolved to the right kind of node.
    EXPECT_EQ(read->FindDecision(CString("Decision 1"))->GetTransitionAt(0)->GetTargetElement()->getClassType(), 19);
}

TEST_F(StateModels, Loading_ReferencesThatFindNothingAreSkipped) {
    // References into another state model, and a class the model does not hold, find nothing when
    // this state model is read.
    CMStateModel* other = model_->getRootCategory()->GetStateModel();
    CString foreignName("Foreign");
    CMState* foreign = other->CreateState(&foreignName, 0);
    CMSwimLane* foreignLane = other->CreateSwimLane(nullptr);
    // The class has no parent and is in no category, so its OID is written but nothing in the file
    // answers to it. It is declared in the test body and so still exists while the model is saved
    // and closed.
    CMClass loose(nullptr, "Loose", 0);
    CMState* s = state("S");
    // In memory a transition to a state of another state model is accepted; it is only the reading
    // that drops it.
    s->AddTransition(foreign);
    // The control case: this transition must survive, which shows that one unresolved transition
    // does not take its neighbours with it.
    s->AddTransition(s);
    s->SetSwimLane(foreignLane);
    CMSwimLane* lane = machine_->CreateSwimLane(nullptr);
    lane->SetClass(&loose);
    CMObjectInst* object = machine_->CreateObjectInst(nullptr);
    object->SetState(foreign);
    object->SetClass(&loose);
    CMStateActivityDiagram* diagram = machine_->CreateStateActivityDiagram(nullptr, 0);
    // The foreign state is put in before the state S. When read back, S stands at index 0, so the
    // skipped entry leaves no gap and does not shift what follows.
    diagram->InsertState(foreign);
    diagram->InsertState(s);
    diagram->InsertSwimLane(foreignLane);

    CMStateModel* read = reopen("unresolved.kmd");
    ASSERT_NE(read, nullptr);
    CMState* readS = read->FindState(CString("S"));
    ASSERT_EQ(readS->GetTransitionsCount(), 1) << "the transition to another model's state is dropped";
    EXPECT_EQ(readS->GetTransitionAt(0)->GetTargetElement(), readS);
    EXPECT_EQ(readS->GetSwimLane(), nullptr);
    // The swimlane and the object instance themselves are kept; only their references come back
    // null.
    EXPECT_EQ(read->GetSwimLaneAt(0)->GetClass(), nullptr);
    EXPECT_EQ(read->GetObjectInstAt(0)->GetState(), nullptr);
    EXPECT_EQ(read->GetObjectInstAt(0)->GetClass(), nullptr);
    CMStateActivityDiagram* readDiagram = read->GetStateActivityDiagramAt(0);
    ASSERT_EQ(readDiagram->GetStatesCount(), 1) << "no null entry";
    EXPECT_EQ(readDiagram->GetStateAt(0), readS);
    EXPECT_EQ(readDiagram->GetSwimLanesCount(), 0);
}

TEST_F(StateModels, Deletion_ClearsEveryReferenceToWhatIsGone) {
    CMState* s = state("S");
    CMState* t = state("T");
    CMDecision* d = machine_->CreateDecision(nullptr);
    CMSwimLane* lane = machine_->CreateSwimLane(nullptr);
    CMActivity* act = machine_->CreateActivity(nullptr);
    CMObjectInst* object = machine_->CreateObjectInst(nullptr);
    // The flow is tied to the activity and the object instance. It is there to show, further down,
    // that deleting the activity takes it along.
    CMObjectFlow* flow = machine_->CreateObjectFlow(act, object);
    CMStateActivityDiagram* diagram = machine_->CreateStateActivityDiagram(nullptr, 1);
    lane->SetClass(cls_);
    object->SetClass(cls_);
    object->SetState(t);
    s->SetSwimLane(lane);
    act->SetSwimLane(lane);
    s->AddTransition(t);
    s->AddTransition(d);
    d->AddTransition(t);
    act->AddTransition(d);
    diagram->InsertState(t);
    diagram->InsertState(t);  // shown twice
    // The object instance is put in here and again below, so that the diagram holds two entries
    // when one of them is removed later.
    diagram->InsertObjectInst(object);
    diagram->InsertSwimLane(lane);
    diagram->InsertActivity(act);
    diagram->InsertDecision(d);
    diagram->InsertObjectInst(object);
    // Another state model's elements refer to this one's too.
    CMStateModel* other = model_->getRootCategory()->GetStateModel();
    CMObjectInst* elsewhere = other->CreateObjectInst(nullptr);
    // An object instance in the state model of the root category points at T, so the deletion has
    // to look through the other state models as well as the one that owns the state.
    elsewhere->SetState(t);

    machine_->DeleteState(t);
    // S led to T and to the decision, so one transition is left. The decision led only to T and
    // keeps none.
    EXPECT_EQ(s->GetTransitionsCount(), 1) << "the transition into T goes";
    EXPECT_EQ(d->GetTransitionsCount(), 0);
    EXPECT_EQ(object->GetState(), nullptr);
    EXPECT_EQ(elsewhere->GetState(), nullptr);
    EXPECT_EQ(diagram->GetStatesCount(), 0) << "every entry of it";

    // This takes the last transition of S and the only one of the activity, since both led to the
    // decision.
    machine_->DeleteDecision(d);
    EXPECT_EQ(s->GetTransitionsCount(), 0);
    EXPECT_EQ(act->GetTransitionsCount(), 0);
    EXPECT_EQ(diagram->GetDecisionsCount(), 0);

    // The swimlane was set on a state and on an activity, so both kinds of node must be cleared.
    machine_->DeleteSwimLane(lane);
    EXPECT_EQ(s->GetSwimLane(), nullptr);
    EXPECT_EQ(act->GetSwimLane(), nullptr);
    EXPECT_EQ(diagram->GetSwimLanesCount(), 0);

    // With 0 as the second argument only the diagram changes: one of its two entries goes, and the
    // state model still holds the object instance.
    diagram->RemoveObjectInst(object, 0);
    EXPECT_EQ(diagram->GetObjectInstsCount(), 1) << "the first entry leaves, the element stays";
    EXPECT_EQ(machine_->GetObjectInstsCount(), 1);
    // The OID is read beforehand because the flow no longer exists after the next call. The check
    // can then ask the state model by number without touching the old pointer.
    const LONG flowOid = flow->getOID();
    // With 1 the activity is deleted from the state model too, and the flow that starts at it
    // cannot stay without a source.
    diagram->RemoveActivity(act, 1);
    EXPECT_EQ(machine_->GetActivitiesCount(), 0);
    EXPECT_EQ(machine_->FindObjectFlow(flowOid), nullptr) << "the flow at the activity goes";

    // The state model of the class goes with it, so machine_ and the elements made in it are not
    // to be used from here on. The one state model counted below is that of the root category.
    model_->getRootCategory()->deleteClass(cls_);
    EXPECT_EQ(model_->GetStateModelsCount(), 1) << "the class's own state model goes with it";
    EXPECT_EQ(other->GetObjectInstAt(0)->GetClass(), nullptr);
}

TEST_F(StateModels, Deletion_AClassClearsSwimlanesAndObjectsOfOtherStateModels) {
    CMClass* part = NamedClass(model_->getRootCategory(), "Part");
    CMSwimLane* lane = machine_->CreateSwimLane(nullptr);
    CMObjectInst* object = machine_->CreateObjectInst(nullptr);
    lane->SetClass(part);
    object->SetClass(part);
    // Unlike the deletion at the end of the test above, this one removes a class that does not own
    // the state model. The swimlane and object instance belong to Order and live on, so they can
    // be asked directly.
    model_->getRootCategory()->deleteClass(part);
    EXPECT_EQ(lane->GetClass(), nullptr);
    EXPECT_EQ(object->GetClass(), nullptr);
}

TEST_F(StateModels, DiagramRemovals_AndDeleteToo) {
    CMStateActivityDiagram* diagram = machine_->CreateStateActivityDiagram(nullptr, 1);
    // Creates the state in the state model and shows it in the diagram in one step, whereas the
    // next line makes one that only the state model knows.
    CMState* shown = diagram->CreateInsertState(1);
    CMState* hidden = state("Hidden");
    diagram->RemoveState(hidden, 1);
    EXPECT_EQ(machine_->FindState(hidden->getOID()), hidden) << "not shown: nothing, even with deleteToo";
    CMActivity* a = diagram->CreateInsertActivity();
    CMObjectInst* o = diagram->CreateInsertObjectInst();
    CMObjectFlow* f1 = diagram->CreateObjectFlow(a, o);
    CMObjectFlow* f2 = diagram->CreateObjectFlow(o, a);
    // Made through the state model, this flow exists but is not shown; the two above were made
    // through the diagram and are shown at once.
    CMObjectFlow* f3 = machine_->CreateObjectFlow(a, o);
    // Only the entry goes. The flow itself stays in the state model, which matters for the count
    // below.
    diagram->RemoveObjectFlow(f1, 0);
    EXPECT_EQ(diagram->GetObjectFlowsCount(), 1);
    EXPECT_EQ(diagram->GetObjectFlowAt(0), f2);
    // Flows differ from states here: RemoveState does nothing for a state the diagram does not
    // show, but a flow is deleted all the same. Of the three flows f1 and f2 remain.
    diagram->RemoveObjectFlow(f3, 1);
    EXPECT_EQ(machine_->GetObjectFlowsCount(), 2) << "deleted although the diagram did not show it";
    diagram->RemoveState(shown, 1);
    // The state shown was deleted and Hidden is the one left.
    EXPECT_EQ(machine_->GetStatesCount(), 1);
    EXPECT_EQ(diagram->ChangeActivityName(a, "Renamed"), 1);
    EXPECT_EQ(diagram->FindActivity(CString("Renamed")), a);
}

TEST_F(StateModels, SampleBehaviourRoundTrips) {
    // The sample brings its own model. The fields machine_ and cls_ belong to the one closed here
    // and are not used again in this test.
    model_->close();
    SampleModel s = BuildSampleModel();
    const std::string file = path("sample.kmd");
    s.model->saveAs(file.c_str());
    // The dump is text taken before the close, so it can be compared after the model it describes
    // is gone. Equal dumps cover whatever DumpModel prints; the checks below look at single values
    // as well.
    const std::string dump = DumpModel(s.model);
    s.model->close();
    model_ = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model_, nullptr);
    EXPECT_EQ(DumpModel(model_), dump);
    CMStateModel* lifecycle = model_->GetStateModelAt(0);
    CMStateModel* flow = model_->GetStateModelAt(1);
    EXPECT_EQ(flow->GetObjectFlowAt(1)->GetSourceElement()->getName(), "Order") << "the direction is kept";
    EXPECT_EQ(flow->GetObjectInstAt(0)->GetMultipleInstances(), 3);
    EXPECT_EQ(flow->GetObjectInstAt(0)->GetPersistence(), 1);
    // The activity refers to its sub-state machine by OID, and the link holds after reading only
    // if the state model gets back the OID it was saved with.
    EXPECT_EQ(flow->FindActivity(CString("Ship"))->GetSubStateModelId(), lifecycle->getOID());
    // The search through the whole model must give the very same diagram object that the state
    // model holds.
    EXPECT_EQ(model_->FindStateActivityDiagram(flow->GetStateActivityDiagramAt(0)->getOID()),
              flow->GetStateActivityDiagramAt(0));
}

}  // namespace
