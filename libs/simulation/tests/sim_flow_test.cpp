// Job flow through the routing elements: a decision's branch and a group member following its
// leader, a Go To loop, the withdrawal of a job in service and onward, a task's start rule, and jobs
// running through a sub-process once, once per repeat, or passed over.
#include "sim_run_fixture.h"

#include "libs/simulation/random_streams.h"
#include "libs/simulation/service_times.h"

#include <gtest/gtest.h>

namespace {

class SimFlowTest : public SimRunTest {
protected:
    CSimDecision* decision(int32_t key, const char* name, CSimProcess* owner = nullptr) {
        return static_cast<CSimDecision*>(make(WaveRecord(8, key, name), owner ? owner : process_));
    }
    // Two branches to the targets keyed 100 and 200, shares 25 % and 75 %.
    void branches(CSimDecision* d) {
        d->AddBranch(100, "Yes", 25);
        d->AddBranch(200, "No", 75);
        d->SortAndNormaliseBranches();
    }
    // The branches a run of `jobs` draws on its stream, one per job, as the decision takes them.
    std::vector<int32_t> expectedBranches(int32_t draws, int32_t stream) {
        RandomStreamTable streams;
        streams.ResetRandomStreams();
        const float shares[] = {0.25f, 0.75f};
        std::vector<int32_t> out;
        for (int32_t i = 0; i < draws; ++i) out.push_back(ChooseBranchForDraw(shares, 2, streams.RandomUniform01(1, stream)));
        return out;
    }
    std::vector<SimJobRecord> topJobs() {
        std::vector<SimJobRecord> out;
        for (const SimJobRecord& j : jobs())
            if (j.get(job_rec::parent) < 0) out.push_back(j);
        return out;
    }
    // A process element under the top process with its Initial and Final Task.
    CSimProcess* subProcess(int32_t key, const char* name) {
        ElementRecord r = WaveRecord(4, key, name);
        bytes::store_i32(r.data(), 273, 20 + key);
        auto* p = static_cast<CSimProcess*>(make(r, process_));
        p->initialTask = view_->AdoptElement(new CSimInitialTask(view_.get(), nullptr, WaveRecord(1, 800 + key, "Initial Task"), p));
        p->finalTask = view_->AdoptElement(new CSimFinalTask(view_.get(), nullptr, WaveRecord(1, 850 + key, "Final Task"), p));
        return p;
    }
    // Initial -> P ("Review") -> Final, and in P: Initial Task -> Read (1 h) -> Final Task.
    std::pair<CSimProcess*, CSimElement*> reviewProcess() {
        CSimProcess* p = subProcess(40, "Review");
        CSimElement* s = innerTask(p, 50, "Read", 1.0f);
        link(p->initialTask, s);
        link(s, p->finalTask);
        link(initial_, p);
        link(p, final_);
        return {p, s};
    }
    CSimElement* innerTask(CSimProcess* p, int32_t key, const char* name, float hours) {
        ElementRecord r = WaveRecord(1, key, name);
        bytes::store_f32(r.data(), 263, hours);
        r[267] = 2;
        return make(r, p);
    }
    // Initial -> P -> Final, P's expansion Initial Task -> Read (1 h) -> Final Task; one job, which
    // runs the expansion 1 + repeats times, each pass a job under the child job.
    void checkSubProcess(int32_t repeats) {
        const int32_t passes = repeats + 1;
        auto [p, s] = reviewProcess();
        p->instanceCount = repeats;
        setI32(49, 1);
        start(At(2026, 12, 14, 9));
        runToEnd();
        EXPECT_EQ(s->completed, passes);
        EXPECT_EQ(p->completed, 1);
        EXPECT_EQ(run_->jobsCompleted, 1);
        const std::vector<SimJobRecord> all = jobs();
        ASSERT_EQ(all.size(), static_cast<size_t>(repeats > 0 ? 2 + passes : 2));
        const SimJobRecord& top = all[0];
        EXPECT_EQ(top.get(job_rec::state), 6);
        EXPECT_EQ(top.time(job_rec::completed).hour, 9 + passes);
        EXPECT_FLOAT_EQ(top.get(job_rec::processingTime), 3600.0f * passes);
        // Each pass's service counts at its task and at the process element that holds it; the top
        // process keeps no totals of its own.
        EXPECT_FLOAT_EQ(s->serviceTime, 3600.0f * passes);
        EXPECT_FLOAT_EQ(p->serviceTime, 3600.0f * passes);
        EXPECT_FLOAT_EQ(process_->serviceTime, 0.0f);
        // The process element's row gives its throughput over the span from its first start to its
        // last completion, as a task's does.
        EXPECT_EQ(p->firstStart, 1);
        EXPECT_EQ(p->firstStartTime.hour, 9);
        EXPECT_EQ(p->lastCompletionTime.hour, 9 + passes);
        const SimJobRecord& child = all[1];
        EXPECT_EQ(child.get(job_rec::parent), top.get(job_rec::recordNumber));
        EXPECT_EQ(child.get(job_rec::repeatNumber), -1);
        EXPECT_EQ(child.get(job_rec::state), 6);
        for (int32_t pass = 0; repeats > 0 && pass < passes; ++pass) {
            EXPECT_EQ(all[2 + pass].get(job_rec::parent), child.get(job_rec::recordNumber));
            EXPECT_EQ(all[2 + pass].get(job_rec::repeatNumber), pass);
            EXPECT_EQ(all[2 + pass].get(job_rec::state), 6);
        }
    }
};

TEST_F(SimFlowTest, ADecisionSendsEachJobOneBranchAndAGroupMemberFollowsItsLeader) {
    // Initial -> D -> A (100) | B (200) -> D2 (member of D's group) -> C (100) | E (200) -> Final.
    CSimDecision* d = decision(20, "Approve");
    CSimDecision* d2 = decision(21, "Again");
    CSimElement* a = task(10, "A", 0.1f);
    CSimElement* b = task(11, "B", 0.1f);
    CSimElement* c = task(12, "C", 0.1f);
    CSimElement* e = task(13, "E", 0.1f);
    branches(d);
    branches(d2);
    ASSERT_EQ(JoinDecisionGroup(d2, d), 0);
    link(initial_, d);
    link(d, a, 100);
    link(d, b, 200);
    link(a, d2);
    link(b, d2);
    link(d2, c, 100);
    link(d2, e, 200);
    link(c, final_);
    link(e, final_);
    setI32(45, 0);
    setI32(49, 60);
    setI32(4, 5);
    start(At(2026, 12, 14, 9));
    runToEnd();
    const std::vector<int32_t> expected = expectedBranches(60, 5);
    int32_t yes = 0;
    for (int32_t branch : expected) yes += branch == 0 ? 1 : 0;
    ASSERT_GT(yes, 0);
    ASSERT_LT(yes, 60);
    EXPECT_EQ(a->completed, yes);
    EXPECT_EQ(b->completed, 60 - yes);
    // The member drew nothing of its own: it took the leader's branch for each job.
    EXPECT_EQ(c->completed, yes);
    EXPECT_EQ(e->completed, 60 - yes);
    EXPECT_EQ(run_->jobsCompleted, 60);
    for (const SimJobRecord& j : topJobs()) {
        EXPECT_EQ(j.get(job_rec::state), 6);
        EXPECT_FLOAT_EQ(j.get(job_rec::processingTime), 2 * 360.0f);
    }
}

TEST_F(SimFlowTest, AGoToJumpsBackToItsTargetUntilTheDecisionLetsTheJobOut) {
    // Initial -> A -> D -> G (Go To, 100) | Final (200); target T -> A.
    CSimElement* a = task(10, "Work", 0.1f);
    CSimDecision* d = decision(20, "Done?");
    auto* g = static_cast<CSimGoTo*>(make(WaveRecord(10, 30, "Back"), process_));
    auto* t = static_cast<CSimGoTo*>(make(WaveRecord(10, 31, "Back"), process_));
    branches(d);
    g->role = 0;
    t->role = 1;
    g->confirmed.push_back(t);
    t->confirmed.push_back(g);
    view_->goTos = {t, g};
    link(initial_, a);
    link(t, a);
    link(a, d);
    link(d, g, 100);
    link(d, final_, 200);
    link(g, final_);
    setI32(45, 0);
    setI32(49, 20);
    setI32(4, 9);
    start(At(2026, 12, 14, 9));
    runToEnd();
    // Each job works once more for every "Yes" drawn before its first "No".
    const std::vector<int32_t> draws = expectedBranches(400, 9);
    int32_t passes = 0, jobsOut = 0;
    for (size_t i = 0; i < draws.size() && jobsOut < 20; ++i) {
        ++passes;
        if (draws[i] == 1) ++jobsOut;
    }
    ASSERT_EQ(jobsOut, 20);
    ASSERT_GT(passes, 20);
    EXPECT_EQ(a->completed, passes);
    EXPECT_EQ(run_->jobsCompleted, 20);
    const std::vector<SimJobRecord> all = topJobs();
    ASSERT_EQ(all.size(), 20u);
    int32_t marks = 0;
    for (const SimJobRecord& j : all) {
        EXPECT_EQ(j.get(job_rec::state), 6);
        marks += j.get(job_rec::withdrawalMark);
    }
    EXPECT_EQ(marks, passes - 20);  // one mark per jump
}

// Two free Go To targets each take the job's start token: the visit the first one's token opens
// further on (at the join J) stays in the job's list of visits when the second target opens its own,
// so J's service counts in the job's times and the visit goes when the job is through.
TEST_F(SimFlowTest, EveryVisitTheStartTokensOpenStaysWithTheJob) {
    // Initial -> A -> J -> Final; T1 -> J; T2 -> Final.
    CSimElement* a = task(10, "A", 0.1f);
    CSimElement* j = task(11, "J", 0.1f);
    auto* t1 = static_cast<CSimGoTo*>(make(WaveRecord(10, 30, "Start"), process_));
    auto* t2 = static_cast<CSimGoTo*>(make(WaveRecord(10, 31, "Also"), process_));
    t1->role = 1;
    t2->role = 1;
    view_->goTos = {t1, t2};
    link(initial_, a);
    link(a, j);
    link(t1, j);
    link(j, final_);
    link(t2, final_);
    setI32(49, 1);
    start(At(2026, 12, 14, 9));
    runToEnd();
    EXPECT_EQ(j->completed, 1);
    EXPECT_EQ(run_->jobsCompleted, 1);
    const std::vector<SimJobRecord> all = topJobs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].get(job_rec::state), 6);
    EXPECT_FLOAT_EQ(all[0].get(job_rec::processingTime), 2 * 360.0f);
    EXPECT_FLOAT_EQ(a->serviceTime, 360.0f);
    EXPECT_FLOAT_EQ(j->serviceTime, 360.0f);
    EXPECT_EQ(run_->records.queue.count, 0);
    EXPECT_EQ(j->enteredHead, -1);
    EXPECT_EQ(j->arrivalHead, -1);
}

// A job whose Initial leads straight to the Final is through on arrival: no start token goes out
// for it afterwards, so no visit is left open that nothing closes.
TEST_F(SimFlowTest, AJobThroughOnArrival_OpensNoVisitForAStartTokenAfterwards) {
    // Initial -> Final; T -> A.
    CSimElement* a = task(10, "A", 0.1f);
    auto* t = static_cast<CSimGoTo*>(make(WaveRecord(10, 30, "Start"), process_));
    t->role = 1;
    view_->goTos = {t};
    link(initial_, final_);
    link(t, a);
    setI32(49, 2);
    start(At(2026, 12, 14, 9));
    runToEnd();
    EXPECT_EQ(run_->jobsCompleted, 2);
    EXPECT_EQ(run_->records.queue.count, 0);
    EXPECT_EQ(a->waiting + a->inService, 0);
    const std::vector<SimJobRecord> all = topJobs();
    ASSERT_EQ(all.size(), 2u);
    for (const SimJobRecord& j : all) EXPECT_EQ(j.get(job_rec::state), 6);
}

// The same inside a sub-process whose Initial Task leads straight to its Final Task.
TEST_F(SimFlowTest, APassThroughOnArrival_OpensNoVisitForAStartTokenAfterwards) {
    // Initial -> P -> Final; in P: Initial Task -> Final Task, T -> S.
    CSimProcess* p = subProcess(40, "Review");
    CSimElement* s = innerTask(p, 50, "Read", 0.1f);
    auto* t = static_cast<CSimGoTo*>(make(WaveRecord(10, 30, "Start"), p));
    t->role = 1;
    view_->goTos = {t};
    link(p->initialTask, p->finalTask);
    link(t, s);
    link(initial_, p);
    link(p, final_);
    setI32(49, 2);
    start(At(2026, 12, 14, 9));
    runToEnd();
    EXPECT_EQ(run_->jobsCompleted, 2);
    EXPECT_EQ(run_->records.queue.count, 0);
    EXPECT_EQ(s->waiting + s->inService, 0);
}

TEST_F(SimFlowTest, AWithdrawnJobLeavesItsServiceAndItsSuccessorsTakeItBack) {
    SimAvailability* entry = resource("Clerk", 1);
    CSimElement* a = task(10, "A");
    CSimElement* b = task(11, "B");
    CSimElement* c = task(12, "C", 1.0f);
    require(c, entry, 1, 1);
    chain({a, b, c});
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    SimJobRecord job;
    run_->CreateJobRecord(nullptr, job);
    run_->EnterTopProcess(job);
    run_->RunDeferredEvents();
    ASSERT_EQ(visitOf(c).get(queue_rec::state), 0);
    ASSERT_FLOAT_EQ(entry->inUse, 1);
    ASSERT_EQ(visitOf(b).get(queue_rec::state), 6);
    // The job is taken back at B: B waits for its input again, and so does C, which frees its
    // clerk.
    run_->WithdrawJob(b, job, 0);
    EXPECT_EQ(visitOf(b, false).get(queue_rec::state), 101);
    run_->RunDeferredEvents();
    EXPECT_EQ(b->enteredHead, -1);
    EXPECT_EQ(visitOf(b, false).get(queue_rec::state), 1);
    EXPECT_EQ(visitOf(b, false).bytes[85], 0);
    EXPECT_EQ(c->enteredHead, -1);
    EXPECT_EQ(visitOf(c, false).get(queue_rec::state), 1);
    EXPECT_EQ(c->inService, 0);
    EXPECT_EQ(c->waiting, 1);
    EXPECT_FLOAT_EQ(entry->inUse, 0);
    EXPECT_EQ(entry->demandCount, 0);
    // The service's end is stale now: the run ends without completing the job.
    runToEnd();
    EXPECT_EQ(run_->jobsCompleted, 0);
    EXPECT_EQ(c->completed, 0);
}

TEST_F(SimFlowTest, AStartRuleHoldsTheJobReadyUntilItsDay) {
    CSimElement* t = task(10, "Weekly", 1.0f);
    t->startRuleKind = 4;
    std::strcpy(t->startRulePattern, "4");  // Wednesday
    chain({t});
    setI32(49, 1);
    start(At(2026, 12, 14, 9));  // a Monday
    runToEnd();
    const std::vector<SimJobRecord> all = topJobs();
    ASSERT_EQ(all.size(), 1u);
    const SimTime done = all[0].time(job_rec::completed);
    EXPECT_EQ(done.day, 16);
    EXPECT_EQ(done.hour, 9);  // the calendar's work starts at 08:00
    EXPECT_GT(all[0].get(job_rec::waitTime), 0.0f);
}

TEST_F(SimFlowTest, AJobRunsThroughTheSubProcessOnce) { checkSubProcess(0); }
TEST_F(SimFlowTest, AJobRunsThroughTheSubProcessOncePerRepeat) { checkSubProcess(2); }

TEST_F(SimFlowTest, AProcessElementPassedOverPassesItsSubProcessOverFromOutside) {
    auto [p, s] = reviewProcess();
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    SimJobRecord job;
    run_->CreateJobRecord(nullptr, job);
    run_->ReceiveJob(p, job, 0, 7);
    run_->RunDeferredEvents();
    EXPECT_EQ(s->completed, 0);
    EXPECT_EQ(p->completed, 0);
    // It leaves the process passed over: it ends, but nothing completed it.
    EXPECT_EQ(run_->jobsCompleted, 0);
    EXPECT_EQ(run_->jobsNotFollowed, 1);
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].get(job_rec::state), 27);
    EXPECT_EQ(all[1].get(job_rec::state), 7);
}

// A decision without a branch passes its jobs over, and everything after it: each job reaches the
// end passed over on every way in. The run ends them and says so; none counts as completed.
TEST_F(SimFlowTest, AJobPassedOverOnEveryWayToTheEndIsSaidAndNotCountedAsCompleted) {
    CSimDecision* d = decision(20, "Approve");
    CSimElement* t = task(10, "Pack", 1.0f);
    chain({d, t});
    setI32(49, 2);
    start(At(2026, 12, 14, 9));
    runToEnd();
    EXPECT_EQ(t->completed, 0);
    EXPECT_EQ(run_->jobsCreated, 2);
    EXPECT_EQ(run_->jobsCompleted, 0);
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text,
              "Simulation Completed\n2 jobs came in, 0 completed.\n2 jobs reached the end passed over on every way in: "
              "the simulation could not follow them through the process, and they are not counted as completed.");
}


// A visit's arrivals join by the job-flow rule: a job passed over from outside (27) on one input and
// passed over (7) on another is passed on as passed over (7), whichever comes first; only 27 on
// every input passes it on from outside.
TEST_F(SimFlowTest, AVisitPassedOverOnOneInputAndFromOutsideOnAnotherIsPassedOver) {
    const struct {
        uint8_t first, second;
        int32_t state;
    } cases[] = {{7, 27, 7}, {27, 7, 7}, {27, 27, 27}, {27, 6, 6}};
    bool first = true;
    for (const auto& c : cases) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        CSimElement* a = task(10, "A", 0.1f);
        CSimElement* join = task(11, "Join", 0.1f);
        link(initial_, a);
        link(initial_, join);
        link(a, join);
        link(join, final_);
        setI32(49, 0);
        start(At(2026, 12, 14, 9));
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        run_->ReceiveJob(join, job, 0, c.first);
        run_->ReceiveJob(join, job, 1, c.second);
        run_->RunDeferredEvents();
        runToEnd();
        const std::vector<SimJobRecord> all = jobs();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].get(job_rec::state), c.state) << int(c.first) << ", " << int(c.second);
    }
}

}  // namespace
