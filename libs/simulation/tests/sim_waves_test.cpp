// The message waves over small element graphs: the join of a marking wave (22), a case wave (113)
// through a Go To loop and through a Choice, the pairing of Go Tos (333), the enumeration of
// branch choices (110) and the assignment of branches to cases with their splits (111).
#include "sim_wave_fixture.h"

#include "shared/diagramkit/kit_grid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// makeProcess is called by the test itself, not by SetUp: the marking, single-element and
// loop-guard tests run without a process or case diagram, while a test that sends a case wave
// (113) has to call it first.
class SimWavesTest : public SimWaveTest {
protected:
    // A top process with its Initial Task; the elements of a test belong to it.
    void makeProcess() {
        // The factory chooses the class from the kind byte, so kind 4 is what makes the cast to
        // CSimProcess below valid.
        ElementRecord top = WaveRecord(4, 1, "Order handling");
        bytes::store_i32(top.data(), 273, 10);
        process_ = static_cast<CSimProcess*>(make(top));
        // Built directly, not through make(): its record has kind 1 like that of an ordinary task,
        // so the record alone does not tell the two apart. Key 900 stays clear of the small keys
        // the tests give their own elements.
        initial_ = view_->AdoptElement(new CSimInitialTask(view_.get(), nullptr, WaveRecord(1, 900, "Initial Task"), process_));
        process_->initialTask = initial_;
        view_->currentProcess = process_;
        KitGridSettings settings;
        // timesShown and the cell and link checks look elements up in this grid, so it has to
        // exist before a case wave runs.
        view_->caseDiagram = std::make_unique<CKitGrid>(view_.get(), settings);
    }
    // The kind decides which class comes back, and callers cast on the strength of it: 8 for a
    // CSimDecision, 10 for a CSimGoTo.
    CSimElement* element(uint8_t kind, int32_t key, const char* name) { return make(WaveRecord(kind, key, name), process_); }
    // Role 0 makes the jumping end and role 1 the end jumped to. Exactly four bytes of the target
    // text are copied, so a shorter text must be padded with blanks, as in "L1  ". The object is
    // also entered in the view's goTos, which make() alone does not do here.
    CSimGoTo* goTo(int32_t key, uint8_t role, const char* target) {
        ElementRecord r = WaveRecord(10, key, role == 0 ? "Go To" : "Go To target");
        std::memcpy(r.data() + 277, target, 4);
        auto* g = static_cast<CSimGoTo*>(make(r, process_));
        g->role = role;
        view_->goTos.push_back(g);
        return g;
    }
    // Counts the element and each of its clones at most once, by whether it has a cell in the case
    // diagram. An element passed 20 times gives 20 only if 19 clones were made and all of them are
    // shown.
    int32_t timesShown(CSimElement* e) {
        int32_t shown = view_->caseDiagram->FindCellByElement(e) != nullptr ? 1 : 0;
        for (auto& clone : e->clones) shown += view_->caseDiagram->FindCellByElement(clone.get()) != nullptr ? 1 : 0;
        return shown;
    }

    // Null until makeProcess has run; element() called before that would make elements without an
    // owner.
    CSimProcess* process_ = nullptr;
    CSimElement* initial_ = nullptr;
};

// C has two incoming links. After A's wave its record holds one input and stays at state 1, and D
// has no record at all, which is why D is checked by pointer: stateOf would answer 0 for that as
// well. B's wave completes the join and carries status 6 on to D.
TEST_F(SimWavesTest, Marking_PostsOnlyOnceBothIncomingLinksDelivered) {
    CSimElement* a = task(1, "A");
    CSimElement* b = task(2, "B");
    CSimElement* c = task(3, "C");
    CSimElement* d = task(4, "D");
    link(a, c);
    link(b, c);
    link(c, d);
    startWave(a, 22, 6, 22);
    EXPECT_EQ(stateOf(a, 22), 6);
    EXPECT_EQ(stateOf(c, 22), 1) << "one of two inputs";
    EXPECT_EQ(d->FindJobStateRecord(22), nullptr);
    EXPECT_EQ(c->FindJobStateRecord(22)->inputs[0], 6);
    startWave(b, 22, 6, 22);
    EXPECT_EQ(stateOf(c, 22), 6);
    EXPECT_EQ(stateOf(d, 22), 6);
    EXPECT_TRUE(view_->firstPending.empty());
}

// Join answers 0 on a fresh record with no links to wait for, so it never starts such an element.
// startWave gets round this by handing the message straight to HandleMessage, which is how a wave
// begins.
TEST_F(SimWavesTest, AnElementWithoutIncomingLinks_ActsOnlyWhenHandedAMessage) {
    CSimElement* lone = task(1, "Lone");
    CSimElement* next = task(2, "Next");
    link(lone, next);
    JobStateRecord* r = lone->EnsureJobStateRecord(22);
    EXPECT_EQ(lone->Join(*r), 0);
    startWave(lone, 22, 6, 22);
    EXPECT_EQ(stateOf(next, 22), 6);
}

TEST_F(SimWavesTest, ACaseGoesRoundAGoToLoop20TimesPerIncomingLink) {
    makeProcess();
    CSimElement* start = element(1, 10, "Receive");
    CSimElement* work = element(1, 11, "Rework");
    CSimGoTo* back = goTo(12, 0, "L1  ");
    CSimGoTo* target = goTo(13, 1, "L1  ");
    link(initial_, start);
    link(start, work);
    link(target, work);
    link(work, back);
    // The pairing is entered by hand on both sides, so the test does not depend on PairGoTo.
    back->confirmed.push_back(target);
    target->confirmed.push_back(back);
    SimCaseRecord shown;
    view_->currentCase = &shown;

    startWave(initial_, 113, 6, 1);

    EXPECT_EQ(timesShown(start), 1);
    // The Go To has one incoming link, so its limit is 1 x 20. Passes 1 to 19 go on to the target
    // and each brings a new clone of Rework; pass 20 is counted but goes no further. That gives
    // the element itself plus 19 clones.
    EXPECT_EQ(timesShown(work), 20) << "itself and 19 clones";
    EXPECT_EQ(work->clones.size(), 19u);
    EXPECT_EQ(work->clones[0]->key(), 11 + 10000);
    EXPECT_EQ(work->clones[0]->cloneOrigin, work);
    EXPECT_EQ(back->FindJobStateRecord(1)->passCounter, 20);
    // Empty lists show that the loop ended by its own limit and left no message waiting.
    EXPECT_TRUE(view_->firstPending.empty());
    EXPECT_TRUE(view_->secondPending.empty());
}

// The second link only raises the limit to 2 x 20 = 40; every message comes along the first.
// Passes 1 to 39 post and the 40th does not, and the 60 rounds show that nothing is posted after
// it either.
TEST_F(SimWavesTest, AGoToWithTwoIncomingLinks_PassesACaseOn39Times) {
    makeProcess();
    CSimGoTo* back = goTo(12, 0, "L2  ");
    CSimElement* a = element(1, 10, "A");
    CSimElement* b = element(1, 11, "B");
    CSimLink* first = link(a, back);
    link(b, back);
    JobStateRecord* context = a->EnsureJobStateRecord(1);
    int32_t posted = 0;
    for (int i = 0; i < 60; ++i) {
        SimMessage message{a, context, 113, 6, {}};
        back->ReceiveMessage(message, first, {});
        posted += static_cast<int32_t>(view_->firstPending.size());
        // Cleared without being run, so each round counts only what its own call posted.
        view_->firstPending.clear();
    }
    EXPECT_EQ(posted, 39) << "pass counts 1 to 39 of 2 x 20";
}

TEST_F(SimWavesTest, AChoiceWhoseInputsAllArriveBypassed_ForwardsStatus7) {
    makeProcess();
    CSimElement* a = element(1, 10, "A");
    CSimElement* b = element(1, 11, "B");
    CSimElement* choice = element(12, 12, "Either");
    CSimElement* after = element(1, 13, "After");
    CSimLink* fromA = link(a, choice);
    CSimLink* fromB = link(b, choice);
    link(choice, after);
    SimCaseRecord shown;
    view_->currentCase = &shown;
    // Both inputs are delivered before the pending messages run. startWave would not do here,
    // since it hands its message to the element itself, past the links, and runs the list after
    // each one.
    for (auto [sender, along] : {std::pair{a, fromA}, std::pair{b, fromB}}) {
        SimMessage message{sender, sender->EnsureJobStateRecord(1), 113, 7, {}};
        along->Deliver(message, {});
    }
    view_->RunPendingMessages(9);
    EXPECT_EQ(stateOf(choice, 1), 7);
    EXPECT_EQ(stateOf(after, 1), 7) << "its only input came from the Choice";
    // Status 7 still travels through the graph and is recorded, but neither element gets a cell in
    // the case diagram.
    EXPECT_EQ(view_->caseDiagram->FindCellByElement(after), nullptr);
    EXPECT_EQ(view_->caseDiagram->FindCellByElement(choice), nullptr);
}

TEST_F(SimWavesTest, ACaseReachingAnElement_ShowsItAndLinksItFromItsSender) {
    makeProcess();
    CSimElement* a = element(1, 10, "A");
    CSimElement* b = element(1, 11, "B");
    CSimElement* c = element(1, 12, "C");
    link(initial_, a);
    link(a, b);
    link(b, c);
    SimCaseRecord shown;
    view_->currentCase = &shown;
    startWave(initial_, 113, 6, 1);
    for (CSimElement* e : {a, b, c}) {
        EXPECT_NE(view_->caseDiagram->FindCellByElement(e), nullptr) << e->displayName;
        EXPECT_EQ(stateOf(e, 1), 6) << e->displayName;
    }
    EXPECT_NE(view_->caseDiagram->FindLinkByElements(a, b), nullptr);
    EXPECT_NE(view_->caseDiagram->FindLinkByElements(b, c), nullptr);
    // Numbers are given in the order the case reaches the elements, so neighbours in a chain
    // differ by one.
    EXPECT_EQ(a->shownNumber + 1, b->shownNumber);
}

// Candidates are matched by text alone: 13 and 14 share "L1  ", 15 does not. The probe from 13
// runs through Rework back to the Go To, so 13 moves from candidates to confirmed, on both sides.
// The probe from 14 ends at Elsewhere, and 14 remains a candidate.
TEST_F(SimWavesTest, GoToPairing_ConfirmsOnlyTargetsWhoseProbeComesBack) {
    makeProcess();
    CSimGoTo* back = goTo(12, 0, "L1  ");
    CSimGoTo* loopTarget = goTo(13, 1, "L1  ");
    CSimGoTo* strayTarget = goTo(14, 1, "L1  ");
    CSimGoTo* otherTarget = goTo(15, 1, "L9  ");
    CSimElement* work = element(1, 11, "Rework");
    CSimElement* elsewhere = element(1, 16, "Elsewhere");
    link(loopTarget, work);
    link(work, back);
    link(strayTarget, elsewhere);
    FindGoToCandidates(view_.get());
    EXPECT_EQ(back->candidates.size(), 2u) << "the targets with its target text";
    PairGoTo(back);
    EXPECT_EQ(back->confirmed, std::vector<CSimGoTo*>{loopTarget});
    EXPECT_EQ(back->candidates, std::vector<CSimGoTo*>{strayTarget});
    EXPECT_EQ(loopTarget->confirmed, std::vector<CSimGoTo*>{back});
    EXPECT_TRUE(strayTarget->confirmed.empty());
    EXPECT_TRUE(otherTarget->candidates.empty());
    EXPECT_EQ(view_->probeOrigin, nullptr);
}

// The call made before the list exists is not counted: three visits are still accepted after
// StartVisitedList, and the fourth is refused.
TEST_F(SimWavesTest, ALoopGuard_RefusesAnElementAfterItsThirdVisit) {
    CSimElement* e = task(1, "E");
    EXPECT_TRUE(view_->LoopGuardAccepts(e)) << "without a visited list nothing is refused";
    view_->StartVisitedList();
    EXPECT_TRUE(view_->LoopGuardAccepts(e));
    EXPECT_TRUE(view_->LoopGuardAccepts(e));
    EXPECT_TRUE(view_->LoopGuardAccepts(e));
    EXPECT_FALSE(view_->LoopGuardAccepts(e));
    view_->EndVisitedList();
}

// A decision held as 0.4 / 0.6 (stored 0.6 and 0.4, sorted ascending), reached by the leader.
class SimCaseSplitTest : public SimWavesTest {
protected:
    // The order matters: the base SetUp makes the view, makeProcess the owner of the decision, and
    // the branches must be added and sorted before the links are made. Sorting puts key 32 (0.4)
    // at branch 0 and key 31 (0.6) at branch 1.
    void SetUp() override {
        SimWavesTest::SetUp();
        makeProcess();
        leader_ = MakeCaseLeader(view_.get());
        decision_ = static_cast<CSimDecision*>(element(8, 20, "In stock?"));
        decision_->AddBranch(31, "Pick", 0.6f);
        decision_->AddBranch(32, "Reorder", 0.4f);
        decision_->SortAndNormaliseBranches();
        ASSERT_TRUE(MakeDecisionLinks(decision_, BranchChoiceList{BranchChoice{}}, 6));
    }
    // The wave works on the caller's record through currentCase, so probability and choices change
    // in place and the record must outlive the call.
    void assign(SimCaseRecord& caseRecord) {
        view_->currentCase = &caseRecord;
        // A second call in the same test would otherwise meet the state records left by the first.
        decision_->base->DeleteJobStateRecords();
        SimMessage message{nullptr, leader_->DecisionRecord(), 111, 6, {}};
        leader_->SendToSuccessors(message);
        view_->RunPendingMessages(9);
    }

    CSimDecisionBase* leader_ = nullptr;
    CSimDecision* decision_ = nullptr;
};

// With p = 0.5 the case itself keeps branch 0 at 0.5 x 0.4 = 0.2, and one new case takes branch 1
// at 0.5 x 0.6 = 0.3. The shares add up to the old probability. Choices are stored as branch + 1,
// in the slot of the decision's place in view_->decisions.
TEST_F(SimCaseSplitTest, TheFirstBranchTakesItsShareAndEachFurtherBranchANewCase) {
    ASSERT_EQ(decision_->BranchKey(0), 32);
    EXPECT_FLOAT_EQ(decision_->BranchProbability(0), 0.4f);
    SimCaseRecord first;
    first.probability = 0.5f;
    assign(first);
    EXPECT_FLOAT_EQ(first.probability, 0.2f) << "0.4 p";
    ASSERT_EQ(view_->decisions.size(), 1u);
    EXPECT_EQ(view_->decisions[0], decision_);
    EXPECT_EQ(first.choices[0], 1) << "branch 0, stored as 1";
    ASSERT_EQ(view_->newCases.size(), 1u);
    EXPECT_FLOAT_EQ(view_->newCases[0].probability, 0.3f) << "0.6 p";
    EXPECT_EQ(view_->newCases[0].choices[0], 2);

    // The new case keeps its branch and splits nothing.
    SimCaseRecord second = view_->newCases[0];
    // Emptied so that the last check sees only cases made by the second wave; the case under test
    // was copied out first.
    view_->newCases.clear();
    assign(second);
    EXPECT_EQ(second.choices[0], 2);
    // Not multiplied by 0.6 again, which would give 0.18: a choice already made is followed, not
    // split.
    EXPECT_FLOAT_EQ(second.probability, 0.3f);
    EXPECT_TRUE(view_->newCases.empty());
}

TEST_F(SimCaseSplitTest, FirstFreeBranch_AndTheCaseRecordBytes) {
    SimCaseRecord c;
    // Without any collected position the answer is -1. Once two are collected, a stored 1 takes
    // branch 0 and leaves branch 1 free; with both taken the answer stays at 1 and does not fall
    // back to -1.
    EXPECT_EQ(FirstFreeBranch(view_.get(), decision_, c), -1);
    decision_->PositionForPass(0, true);
    decision_->PositionForPass(1, true);
    c.choices[0] = 1;
    EXPECT_EQ(FirstFreeBranch(view_.get(), decision_, c), 1);
    c.choices[1] = 2;
    EXPECT_EQ(FirstFreeBranch(view_.get(), decision_, c), 1) << "all taken: the last collected";
    c.probability = 12.5f;
    c.splitFlag = 1;
    c.number = 7;
    c.elementByte = 3;
    c.elementValues[0] = 4;
    uint8_t stored[368];
    c.Store(stored);
    // The fields are packed without padding: the flag at 4 puts the number at the odd offset 5 and
    // the element byte at 9, so they are read through the byte helpers. Choices take one byte each
    // from 18 on.
    EXPECT_FLOAT_EQ(bytes::load_f32(stored, 0), 12.5f);
    EXPECT_EQ(stored[4], 1);
    EXPECT_EQ(bytes::load_i32(stored, 5), 7);
    EXPECT_EQ(stored[9], 3);
    EXPECT_EQ(bytes::load_i32(stored, 10), 4);
    EXPECT_EQ(stored[18], 1);
    EXPECT_EQ(stored[19], 2);
    // A split copy keeps the number, the flag and the choices made so far, but starts with its
    // element byte and values at zero.
    const SimCaseRecord split = SimCaseRecord::Load(stored).SplitCopy();
    EXPECT_EQ(split.number, 7);
    EXPECT_EQ(split.splitFlag, 1);
    EXPECT_EQ(split.elementByte, 0);
    EXPECT_EQ(split.elementValues[0], 0);
    EXPECT_EQ(split.choices[1], 2);
}

TEST_F(SimWavesTest, EnumeratingChoices_CarriesEachBranchToItsTargetAndMakesDecisionLinks) {
    makeProcess();
    MakeCaseLeader(view_.get());
    CSimElement* start = element(1, 10, "Receive");
    auto* decision = static_cast<CSimDecision*>(element(8, 11, "Approve?"));
    CSimElement* yes = element(1, 12, "Ship");
    CSimElement* no = element(1, 13, "Return");
    link(start, decision);
    // The keys 41 and 42 written into the connectors are repeated in AddBranch below, so links and
    // branches agree even after sorting has changed the branch order.
    link(decision, yes, 41);
    link(decision, no, 42);
    decision->AddBranch(41, "Yes", 0.7f);
    decision->AddBranch(42, "No", 0.3f);
    decision->SortAndNormaliseBranches();

    // The wave needs a list to extend: one choice with nothing chosen yet. It sits on the element,
    // not in the message, so it must be set before startWave.
    start->choiceList = std::make_unique<BranchChoiceList>(BranchChoiceList{BranchChoice{}});
    startWave(start, 110, 6, 110);

    EXPECT_EQ(view_->decisionLinks.size(), 1u);
    EXPECT_EQ(decision->base->IncomingCount(), 1);
    EXPECT_EQ(stateOf(yes, 110), 6);
    EXPECT_EQ(stateOf(no, 110), 6);
    EXPECT_EQ(yes->choiceList, nullptr) << "a choice list lives only while its wave passes";
}

// The first argument joins the group of the second; 0 means joined and -1 refused. Follower joins
// Member, then Member joins Root and brings Follower along, so Root ends with two members and
// Member with none. Joining itself, or a member of the group it leads, is refused.
TEST_F(SimWavesTest, JoiningDecisionGroups) {
    makeProcess();
    auto* root = static_cast<CSimDecision*>(element(8, 20, "Root"));
    auto* member = static_cast<CSimDecision*>(element(8, 21, "Member"));
    auto* follower = static_cast<CSimDecision*>(element(8, 22, "Follower"));
    EXPECT_EQ(JoinDecisionGroup(root, root), -1);
    EXPECT_EQ(JoinDecisionGroup(follower, member), 0);
    EXPECT_EQ(JoinDecisionGroup(member, root), 0);
    EXPECT_EQ(member->GroupRoot(), root);
    EXPECT_EQ(follower->GroupRoot(), root) << "members go along";
    EXPECT_TRUE(member->members.empty());
    EXPECT_EQ(root->members.size(), 2u);
    EXPECT_EQ(JoinDecisionGroup(root, member), -1) << "a group it leads";
}

}  // namespace
