// Simulation runs over small processes made in memory: arrivals and their profiles, the join of a
// visit's inputs, concurrency limits, resource demands and their waiting order, working time across
// a night, the main loop's instants and titles, repeatable streams, the work files' lifetime, run
// statistics, and a single-server queue against queueing theory.
#include "sim_queue_model.h"
#include "sim_run_fixture.h"

#include "libs/simulation/sim_element_kinds.h"
#include "sim_wave_fixture.h"

#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_results.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"

#include "platform/testing/file_size_limit.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST_F(SimRunTest, TheDefaultsMakeFiveJobsTenWorkingMinutesApartThenComplete) {
    CSimElement* t = task(10, "Check");
    chain({t});
    start(At(2026, 12, 14, 16, 45));  // Monday; the built-in calendar works 08:00 to 17:00
    runToEnd();
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 5u);
    const int hours[] = {16, 16, 8, 8, 8};
    const int minutes[] = {45, 55, 5, 15, 25};
    for (size_t i = 0; i < all.size(); ++i) {
        const SimTime created = all[i].time(job_rec::created);
        EXPECT_EQ(created.hour, hours[i]) << i;
        EXPECT_EQ(created.minute, minutes[i]) << i;
        EXPECT_EQ(created.day, i < 2 ? 14 : 15) << i;
        EXPECT_EQ(all[i].get(job_rec::state), 6) << i;
        EXPECT_EQ(all[i].get(job_rec::serial), static_cast<int32_t>(i + 1));
    }
    EXPECT_EQ(run_->jobsCompleted, 5);
    EXPECT_EQ(t->completed, 5);
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text, "Simulation Completed\n5 jobs came in, 5 completed.");
    EXPECT_EQ(presenter_->boxes().back().caption, "Status");
    EXPECT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(run_->tree.Pending(), 0);
}

// A run no job came to says why, from the options: it said "Simulation Completed" and nothing
// more, as a run of five jobs did.
TEST_F(SimRunTest, ARunNoJobCameTo_SaysWhyWhenItCompletes) {
    struct Case {
        const char* what;
        int32_t jobs;
        float interval;
        const char* reason;
    } cases[] = {
        {"no job", 0, 10.0f, "the simulation options give 0 as the number of jobs."},
        {"no interval", 5, 0.0f, "the simulation options give 0 as the arrival interval."},
    };
    chain({task(10, "Check")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        setI32(sim_settings::jobLimit, c.jobs);
        setF32(sim_settings::interval, c.interval);
        start(At(2026, 12, 14, 9));
        runToEnd();
        EXPECT_EQ(run_->jobsCreated, 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, std::string("Simulation Completed\nNo job came in: ") + c.reason);
    }
}

// A visit that arrives and can start is made ready and started in one step, unless each change is
// shown (animation), when they are two: both ways leave the same counts, queue samples and times
// after every step, and the same job records. Jobs come every ten minutes, to 7.5 minutes' work
// (each starts at once) and to half an hour's (the first starts at once, the later ones wait).
TEST_F(SimRunTest, AnArrivalStartedAtOnceLeavesWhatItsTwoChangesLeave) {
    SimAvailability* clerk = resource("Clerk", 1);
    CSimElement* t = task(10, "Serve", 1.0f);
    SimRequirement* q = require(t, clerk, 1, 0.5f);
    chain({t});
    auto trace = [&](int32_t animation) {
        view_->animation = animation;
        start(At(2026, 12, 14, 9));
        std::vector<std::vector<double>> steps;
        do {
            steps.push_back({double(t->waiting), double(t->ready), double(t->inService), double(t->waitingForResources),
                             double(t->completed), double(t->inProgress), double(t->queueSamples),
                             double(t->longestQueue), double(t->lastQueueLength), t->meanQueue, t->meanQueueSeconds,
                             double(t->lastSampleTime.seconds), double(t->firstStart),
                             double(NormaliseSimTime(t->firstStartTime)), t->readyTime, t->resourceWaitTime,
                             t->serviceTime, t->offHoursTime});
        } while (!run_->MainStep());
        std::vector<std::vector<uint8_t>> records;
        for (const SimJobRecord& j : jobs()) records.emplace_back(j.bytes.begin(), j.bytes.end());
        return std::make_pair(steps, records);
    };
    for (float hours : {0.125f, 0.5f}) {
        SCOPED_TRACE(hours);
        q->duration = hours;
        const auto shown = trace(0);
        const auto hidden = trace(-1);
        ASSERT_EQ(shown.second.size(), 5u);
        EXPECT_EQ(hidden.first, shown.first);
        EXPECT_EQ(hidden.second, shown.second);
        EXPECT_EQ(t->completed, 5);
    }
}

// What a change of a visit's state redraws: a Task (or external process) redraws the deeper strip
// of its cell (mode 2) after a change that moves a counter or switches its in-progress indicator,
// the shallow one (mode 1) after any other change; other elements redraw nothing.
class RefreshRecordingTask : public CSimTask {
public:
    using CSimTask::CSimTask;
    void RefreshElement(uint8_t mode) override { modes.push_back(mode); }
    std::vector<int> modes;
};

class RefreshRecordingEntity : public CSimElement {
public:
    RefreshRecordingEntity(CSimulationView* view, const ElementRecord& record, CSimProcess* owner)
        : CSimElement(view, nullptr, record, owner, 5) {}
    void RefreshElement(uint8_t mode) override { modes.push_back(mode); }
    std::vector<int> modes;
};

TEST_F(SimRunTest, AChangeOfStateRedrawsTheStripItsKindOfChangeAsks) {
    ElementRecord serve = WaveRecord(1, 10, "Serve");
    bytes::store_f32(serve.data(), 263, 1.0f);
    serve[267] = 2;
    auto* t = static_cast<RefreshRecordingTask*>(view_->AdoptElement(new RefreshRecordingTask(view_.get(), nullptr, serve, process_)));
    auto* e = static_cast<RefreshRecordingEntity*>(
        view_->AdoptElement(new RefreshRecordingEntity(view_.get(), WaveRecord(5, 11, "Customer"), process_)));
    chain({t, e});
    view_->animation = 0;
    start(At(2026, 12, 14, 9));
    runToEnd();
    ASSERT_EQ(t->completed, 5);
    // Per job: ready (1), into service (2: a counter moves), its work starts at once (1), done (2).
    EXPECT_EQ(std::count(t->modes.begin(), t->modes.end(), 1), 10);
    EXPECT_EQ(std::count(t->modes.begin(), t->modes.end(), 2), 10);
    EXPECT_EQ(t->modes.size(), 20u);
    EXPECT_EQ(e->completed, 5);
    EXPECT_TRUE(e->modes.empty());
}

// Connectors drawn after the run was set up are followed as the diagram has them: the run's own
// copy of each element's connectors stands only while the counts agree.
TEST_F(SimRunTest, AConnectorDrawnAfterSetUpCarriesTheJobs) {
    CSimElement* a = task(10, "A");
    chain({a});
    start(At(2026, 12, 14, 9));
    CSimElement* b = task(11, "B");
    link(a, b);
    link(b, final_);
    runToEnd();
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 5u);
    for (const SimJobRecord& j : all) EXPECT_EQ(j.get(job_rec::state), 6);
    EXPECT_EQ(a->completed, 5);
    EXPECT_EQ(b->completed, 4) << "the first job came at set-up, before B was drawn";
    EXPECT_EQ(run_->jobsCompleted, 5);
}

// The run's copies of the connectors are not taken on trust: a connector deleted after set-up and
// another drawn from the same element (the element's count unchanged) carries the jobs, and the
// deleted one is never touched again.
TEST_F(SimRunTest, AConnectorReplacedAfterSetUpCarriesTheJobs) {
    CSimElement* a = task(10, "A");
    chain({a});
    start(At(2026, 12, 14, 9));
    CSimElement* b = task(11, "B");
    CSimLink* old = a->OutgoingLink(0);
    ASSERT_NE(old, nullptr);
    auto& links = view_->links;
    links.erase(std::find_if(links.begin(), links.end(), [old](const auto& l) { return l.get() == old; }));
    link(a, b);
    link(b, final_);
    ASSERT_EQ(a->OutgoingCount(), 1);
    runToEnd();
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 5u);
    for (const SimJobRecord& j : all) EXPECT_EQ(j.get(job_rec::state), 6);
    EXPECT_EQ(a->completed, 5);
    EXPECT_EQ(b->completed, 4) << "the first job went through at set-up, before the connector was replaced";
    EXPECT_EQ(run_->jobsCompleted, 5);
}

// A connector deleted while a job travels on it (its lag not yet over) leaves the run's table of
// object ids at once, before a connector drawn afterwards can be given its address: the arrival it
// had scheduled finds nothing and the job stays where it was, and the new connector gets an id of
// its own, never the deleted one's.
TEST_F(SimRunTest, AConnectorDeletedWhileAJobTravelsOnItLeavesTheRunsIdTable) {
    CSimElement* a = task(10, "A");
    CSimLink* first = link(initial_, a);
    CSimLink* travelled = link(a, final_);
    travelled->lag = 2;
    travelled->lagUnit = 2;  // hours
    start(At(2026, 12, 14, 9));
    ASSERT_NE(first, nullptr);
    const int32_t travelledId = run_->ids.IdOf(travelled);
    ASSERT_GT(travelledId, 0);
    // Until the first job is on the connector: an arrival over it is scheduled.
    int32_t steps = 0;
    while (a->completed == 0 && ++steps < 1000) ASSERT_FALSE(run_->MainStep()) << "the run ended before A served a job";
    ASSERT_EQ(a->completed, 1) << "A never completed a job";
    auto& links = view_->links;
    links.erase(std::find_if(links.begin(), links.end(), [travelled](const auto& l) { return l.get() == travelled; }));
    EXPECT_EQ(run_->ids.ObjectOf(travelledId), nullptr) << "the deleted connector is still in the id table";
    CSimLink* replacement = link(a, final_);
    EXPECT_NE(run_->ids.IdOf(replacement), travelledId);
    runToEnd();
    EXPECT_TRUE(run_->ended);
    EXPECT_EQ(run_->ids.ObjectOf(travelledId), nullptr);
    EXPECT_NE(run_->ids.IdOf(replacement), travelledId);
    EXPECT_EQ(a->completed, 5);
    EXPECT_EQ(run_->jobsCompleted, 4) << "the job on the deleted connector arrives nowhere; the other four go on";
}

// An element deleted while the run stands, a sub-process too, leaves the run's id table at once:
// one made afterwards, perhaps at its address, gets an id of its own, and the run goes on.
TEST_F(SimRunTest, AnElementDeletedDuringTheRunLeavesTheRunsIdTableAtOnce) {
    const struct {
        const char* name;
        uint8_t kind;
        int32_t process;  // at 273
    } cases[] = {{"task", 1, 0}, {"sub-process", 4, 20}};
    chain({task(10, "Check")});
    int32_t key = 11;
    const auto record = [&key](const auto& c, const char* name) {
        ElementRecord r = WaveRecord(c.kind, key++, name);
        bytes::store_i32(r.data(), 273, c.process);
        return r;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSimElement* aside = make(record(c, "Aside"), process_);
        start(At(2026, 12, 14, 9));
        const int32_t asideId = run_->ids.IdOf(aside);
        ASSERT_GT(asideId, 0);
        ASSERT_FALSE(run_->MainStep());
        auto& elements = view_->elements;
        elements.erase(std::find_if(elements.begin(), elements.end(), [aside](const auto& e) { return e.get() == aside; }));
        EXPECT_EQ(run_->ids.ObjectOf(asideId), nullptr) << "the deleted element is still in the id table";
        CSimElement* next = make(record(c, "Next"), process_);
        EXPECT_NE(run_->ids.IdOf(next), asideId);
        runToEnd();
        EXPECT_TRUE(run_->ended);
        EXPECT_EQ(run_->jobsCompleted, 5);
    }
}

// A work folder that fills up (here: a process whose files may not pass 256 KB, the file-size limit
// standing in for a full disk without privileges) stops the run with one message that names the
// file and says why, in the simulation's caption; the run ends and says nothing more.
TEST_F(SimRunTest, AFullWorkFolderStopsTheRunWithOneMessageNamingTheFileAndWhy) {
    CSimElement* a = task(10, "A");
    chain({a});
    setI32(sim_settings::keepJobRecords, 1);
    setI32(sim_settings::jobLimit, 20000);
    start(At(2026, 12, 14, 9));
    {
        FileSizeLimit limit(size_t{256} << 10);
        ASSERT_TRUE(limit.active());
        runToEnd();
    }
    EXPECT_TRUE(run_->ended);
    EXPECT_LT(run_->jobsCompleted, 20000);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    const std::string jobFile = folder_.file("JOBORDERS1");
    EXPECT_EQ(presenter_->boxes()[0].text,
              "The simulation stopped: its work file \"" + jobFile + "\" cannot grow: the disk is full.");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Simulation");
}

TEST_F(SimRunTest, ArrivalProfilesOpenOnlyInTheirPeriods) {
    const struct {
        const char* name;
        uint8_t kind;
        std::vector<std::array<float, 3>> list;
        SimTime from;
        std::function<bool(const SimTime&)> allowed;
        std::function<bool(const SimTime&)> seen;
    } cases[] = {
        {"weekday 5 to 8", 2, {{5, 8, 1}}, At(2026, 12, 16, 10),  // a Wednesday
         [](const SimTime& t) { return t.weekday == 5 || t.weekday == 6 || t.weekday == 0 || t.weekday == 1; },
         [](const SimTime& t) { return t.weekday == 1; }},
        // Monday is the range's 8 (1 + 7): a run starting on a Monday makes its first job at once.
        {"weekday 5 to 8 from a Monday", 2, {{5, 8, 1}}, At(2026, 12, 14, 10),
         [](const SimTime& t) { return t.weekday == 5 || t.weekday == 6 || t.weekday == 0 || t.weekday == 1; },
         [](const SimTime& t) { return t.day == 14 && t.hour == 10 && t.minute == 0; }},
        // Days 14 and 15 of each month: after the 15th the next arrivals wait for January 14th.
        {"days 14 to 15", 1, {{14, 15, 1}}, At(2026, 12, 14, 10),
         [](const SimTime& t) { return t.day == 14 || t.day == 15; },
         [](const SimTime& t) { return t.month == 0 && t.day == 14 && t.hour == 0; }},
        // A fraction is part of an hour: 8.5 opens at 08:30.
        {"8.5 to 12", 3, {{8.5f, 12, 0.25f}}, At(2026, 12, 14, 8),
         [](const SimTime& t) { return t.hour * 60 + t.minute >= 510 && t.hour * 60 + t.minute <= 720; },
         [](const SimTime& t) { return t.day == 14 && t.hour == 8 && t.minute == 30; }},
        {"8 to 12 and 13 to 17", 3, {{8, 12, 0.25f}, {13, 17, 0.25f}}, At(2026, 12, 14, 8),
         [](const SimTime& t) { return t.hour != 12 && t.hour >= 8 && t.hour < 17; },
         [](const SimTime& t) { return t.hour == 13; }},
    };
    int32_t key = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_.reset();
        chain({task(key++, "Work")});
        setI32(45, 0);     // arrivals at any hour
        setI32(49, 150);
        periods(c.kind, c.list, 2);
        start(c.from);
        runToEnd();
        const std::vector<SimJobRecord> all = jobs();
        ASSERT_EQ(all.size(), 150u);
        bool seen = false;
        for (const SimJobRecord& j : all) {
            const SimTime created = j.time(job_rec::created);
            EXPECT_TRUE(c.allowed(created)) << created.weekday << " " << created.hour << ":" << created.minute;
            seen |= c.seen(created);
        }
        EXPECT_TRUE(seen);
        GlobalFree(static_cast<HGLOBAL>(bytes::load_u32(settings_, 69)));
        bytes::store_u32(settings_, 69, 0);
        settings_[67] = 0;
    }
}

TEST_F(SimRunTest, AJoinStartsWhenAllInputsAreInAndPassesOverWhenAllWerePassedOver) {
    CSimElement* a = task(10, "A");
    CSimElement* b = task(11, "B");
    CSimElement* join = task(12, "Join");
    CSimElement* after = task(13, "After");
    link(a, join);
    link(b, join);
    link(join, after);
    link(after, final_);
    start(At(2026, 12, 14, 9));
    const struct {
        uint8_t first, second;
        uint8_t state;
        int32_t completed;
    } cases[] = {{7, 6, 6, 1}, {7, 7, 7, 0}};
    int32_t completedBefore = 0, afterBefore = 0;
    for (const auto& c : cases) {
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        run_->ReceiveJob(join, job, 0, c.first);
        EXPECT_EQ(join->enteredHead, -1);
        EXPECT_EQ(visitOf(join, false).get(queue_rec::state), 1);
        run_->ReceiveJob(join, job, 1, c.second);
        SimQueueRecord visit;
        ASSERT_EQ(run_->records.ReadQueue(join->enteredTail, visit), 0);
        EXPECT_EQ(visit.get(queue_rec::state), c.state);
        EXPECT_EQ(join->completed - completedBefore, c.completed);
        completedBefore = join->completed;
        run_->RunDeferredEvents();
        // Passed over: the job goes on as passed over, the next element does no work, and the job
        // leaves the process passed over.
        EXPECT_EQ(after->completed - afterBefore, c.completed);
        afterBefore = after->completed;
        SimJobRecord done;
        ASSERT_EQ(run_->records.ReadJob(job.get(job_rec::recordNumber), done), 0);
        EXPECT_EQ(done.get(job_rec::state), c.state);
        EXPECT_EQ(done.get(job_rec::firstVisit), -1);
    }
}

TEST_F(SimRunTest, AConcurrencyLimitOfTwoHoldsTheThirdVisit) {
    CSimElement* t = task(10, "Serve", 1.0f);
    t->concurrencyLimit = 2;
    chain({t});
    setI32(49, 0);  // no arrivals: the jobs come in below
    start(At(2026, 12, 14, 9));
    for (int i = 0; i < 3; ++i) {
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        run_->EnterTopProcess(job);
    }
    EXPECT_EQ(t->inService, 2);
    EXPECT_EQ(t->ready, 1);
    runToEnd();
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 3u);
    const int completedHours[] = {10, 10, 11};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(all[i].time(job_rec::completed).hour, completedHours[i]) << i;
    EXPECT_FLOAT_EQ(all[2].get(job_rec::waitTime), 3600.0f);
}

// The resource-group table of the settings: each requirement gets a 62-byte resource entry under its
// element's 260-byte entry in the 52-byte group "Default" (key 0); what the options dialog edits
// there goes back when the settings are applied, and the run serves by it.
TEST_F(SimRunTest, TheResourceGroupTableCarriesTheOptionsEditsIntoTheRun) {
    SimAvailability* entry = resource("Clerks", 0);
    CSimElement* t = task(10, "Serve", 1.0f);
    SimRequirement* q = require(t, entry, 1, 1);
    chain({t});
    // The table's operations on their own.
    EXPECT_EQ(SimSettingsGroupIndex(settings_, 0), -1);
    EXPECT_EQ(SimSettingsElementIndex(settings_, 0, t->sequenceNumber), -1);
    RegisterSimRequirements(view_.get(), settings_);
    EXPECT_FLOAT_EQ(entry->capacity, 1.0f) << "a capacity of 0 is taken as 1 in the entry itself";
    EXPECT_EQ(SimSettingsGroupIndex(settings_, 0), 0);
    EXPECT_EQ(SimSettingsElementIndex(settings_, 0, t->sequenceNumber), 0);
    EXPECT_EQ(SimSettingsElementIndex(settings_, 0, t->sequenceNumber + 1000), -2);
    EXPECT_EQ(AppendSimSettingsGroup(settings_, 7, "Night"), 1);
    EXPECT_EQ(SimSettingsElementIndex(settings_, 7, 1), -2);
    ASSERT_EQ(bytes::load_i32(settings_, 85), 2);
    auto* groups = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(bytes::load_u32(settings_, 81))));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(bytes::load_i32(groups, 0), 0);
    EXPECT_EQ(bytes::load_text(groups, 4, 36), "Default");
    EXPECT_EQ(bytes::load_i32(groups, 52), 7);
    EXPECT_EQ(bytes::load_text(groups, 56, 36), "Night");
    ASSERT_EQ(bytes::load_i32(groups, 44), 1);
    auto* element = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(bytes::load_u32(groups, 40))));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(bytes::load_i32(element, 0), t->sequenceNumber);
    EXPECT_EQ(bytes::load_i32(element, 4), 1);
    EXPECT_EQ(bytes::load_text(element, 8, 236), "Serve");
    EXPECT_EQ(bytes::load_i32(element, 244), 0);
    ASSERT_EQ(bytes::load_i32(element, 252), 1);
    auto* res = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(bytes::load_u32(element, 248))));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(bytes::load_i32(res, 4), entry->resource->key);
    EXPECT_EQ(bytes::load_text(res, 8, 36), "Clerks");
    EXPECT_FLOAT_EQ(bytes::load_f32(res, 44), 1.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(res, 48), 1.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(res, 52), 1.0f);
    EXPECT_EQ(res[56], 2);
    // The dialog's edits: three clerks, half a unit each, a 2 h service, at most two at once.
    bytes::store_f32(res, 44, 3.0f);
    bytes::store_f32(res, 48, 0.5f);
    bytes::store_f32(res, 52, 2.0f);
    res[57] = 1;
    bytes::store_f32(res, 58, 60.0f);
    bytes::store_i32(element, 244, 2);
    GlobalUnlock(static_cast<HGLOBAL>(bytes::load_u32(element, 248)));
    GlobalUnlock(static_cast<HGLOBAL>(bytes::load_u32(groups, 40)));
    GlobalUnlock(static_cast<HGLOBAL>(bytes::load_u32(settings_, 81)));
    entry->peak = 5;
    entry->busyUnitSeconds = 99;
    ApplySimResourceGroups(view_.get(), settings_);
    EXPECT_FLOAT_EQ(entry->capacity, 3.0f);
    EXPECT_FLOAT_EQ(entry->peak, 0.0f);
    EXPECT_FLOAT_EQ(entry->busyUnitSeconds, 0.0f);
    EXPECT_FLOAT_EQ(q->units, 0.5f);
    EXPECT_FLOAT_EQ(q->duration, 2.0f);
    EXPECT_EQ(q->distributionKind, 1);
    EXPECT_FLOAT_EQ(q->deviation, 60.0f);
    EXPECT_EQ(t->concurrencyLimit, 2);
    // Three jobs at once: two served together, the third after them.
    q->distributionKind = 0;
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    for (int i = 0; i < 3; ++i) {
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        run_->EnterTopProcess(job);
    }
    EXPECT_EQ(t->inService, 2);
    runToEnd();
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 3u);
    const int completedHours[] = {11, 11, 13};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(all[i].time(job_rec::completed).hour, completedHours[i]) << i;
}

// Two tasks needing the same clerks each have a resource entry with the clerks' capacity: the one
// the options dialog changed gives the capacity, whichever comes first in the table.
TEST_F(SimRunTest, ACapacityChangedInOneOfTheResourcesEntries_IsTheOneApplied) {
    const struct {
        const char* what;
        float serve, pack;  // the capacities the two entries hold when applied
        float capacity;
    } cases[] = {
        {"nothing changed", 1.0f, 1.0f, 1.0f},
        {"the first entry changed", 3.0f, 1.0f, 3.0f},
        {"the second entry changed", 1.0f, 2.0f, 2.0f},
        {"both changed: the later one", 3.0f, 2.0f, 2.0f},
    };
    SimAvailability* entry = resource("Clerks", 1);
    CSimElement* serve = task(10, "Serve", 1.0f);
    CSimElement* pack = task(11, "Pack", 1.0f);
    require(serve, entry, 1, 1);
    require(pack, entry, 1, 1);
    chain({serve, pack});
    RegisterSimRequirements(view_.get(), settings_);
    auto* groups = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(bytes::load_u32(settings_, 81))));
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(bytes::load_i32(groups, 44), 2);
    auto* elements = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(bytes::load_u32(groups, 40))));
    ASSERT_NE(elements, nullptr);
    uint8_t* resources[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        resources[i] = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(bytes::load_u32(elements + 260 * i, 248))));
        ASSERT_NE(resources[i], nullptr);
        EXPECT_FLOAT_EQ(bytes::load_f32(resources[i], 44), 1.0f);
    }
    for (const auto& c : cases) {
        entry->capacity = 1.0f;
        bytes::store_f32(resources[0], 44, c.serve);
        bytes::store_f32(resources[1], 44, c.pack);
        ApplySimResourceGroups(view_.get(), settings_);
        EXPECT_FLOAT_EQ(entry->capacity, c.capacity) << c.what;
    }
    for (size_t i = 0; i < 2; ++i) GlobalUnlock(static_cast<HGLOBAL>(bytes::load_u32(elements + 260 * i, 248)));
    GlobalUnlock(static_cast<HGLOBAL>(bytes::load_u32(groups, 40)));
    GlobalUnlock(static_cast<HGLOBAL>(bytes::load_u32(settings_, 81)));
}

TEST_F(SimRunTest, ATwoUnitDemandWaitsWhileALaterOneUnitDemandIsServed) {
    SimAvailability* entry = resource("Clerks", 2);
    CSimElement* first = task(10, "First", 1.0f);
    CSimElement* big = task(11, "Big", 1.0f);
    CSimElement* small = task(12, "Small", 1.0f);
    require(first, entry, 1, 1);
    require(big, entry, 2, 1);
    require(small, entry, 1, 1);
    for (CSimElement* e : {first, big, small}) link(e, final_);
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    for (CSimElement* e : {first, big, small}) receiveNewJob(e);
    EXPECT_EQ(visitOf(first).get(queue_rec::state), 0);
    EXPECT_EQ(visitOf(big).get(queue_rec::state), 4);
    EXPECT_EQ(visitOf(small).get(queue_rec::state), 0);
    EXPECT_FLOAT_EQ(entry->inUse, 2);
    runToEnd();
    // The big one waited an hour for both units.
    EXPECT_EQ(big->completed, 1);
    EXPECT_EQ(big->lastCompletionTime.hour, 11);
    EXPECT_EQ(small->lastCompletionTime.hour, 10);
    EXPECT_FLOAT_EQ(entry->waitSeconds, 3600.0f);
    EXPECT_FLOAT_EQ(entry->inUse, 0);
    EXPECT_EQ(entry->demandCount, 0);
    EXPECT_FLOAT_EQ(entry->peak, 2);
    EXPECT_FLOAT_EQ(entry->busyUnitSeconds, 4 * 3600.0f);
}

// A service of two demands takes neither while one of them cannot be served, whichever of the two
// comes first: the free desk is not held while the scanner is busy elsewhere.
TEST_F(SimRunTest, AServiceOfTwoDemandsTakesNeitherWhileEitherResourceIsBusy) {
    // One case with the desk's demand first, one with the scanner's, side by side in one run.
    struct Case {
        SimAvailability* desk;
        SimAvailability* scanner;
        CSimElement* hold;
        CSimElement* both;
    };
    std::vector<Case> cases;
    for (int32_t i = 0; i < 2; ++i) {
        Case c{resource("Desk", 1), resource("Scanner", 1), task(10 + 2 * i, "Hold", 1.0f),
               task(11 + 2 * i, "Both", 1.0f)};
        require(c.hold, c.scanner, 1, 1);
        require(c.both, i == 0 ? c.desk : c.scanner, 1, 1);
        require(c.both, i == 0 ? c.scanner : c.desk, 1, 1);
        for (CSimElement* e : {c.hold, c.both}) link(e, final_);
        cases.push_back(c);
    }
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    for (const Case& c : cases)
        for (CSimElement* e : {c.hold, c.both}) receiveNewJob(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.both->key());
        EXPECT_EQ(visitOf(c.both).get(queue_rec::state), 4);
        EXPECT_FLOAT_EQ(c.desk->inUse, 0);
        EXPECT_FLOAT_EQ(c.scanner->inUse, 1);
        EXPECT_EQ(c.both->heldResources[0], 0);
    }
    runToEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.both->key());
        // Both were taken when the scanner came free at 10:00.
        EXPECT_EQ(c.both->completed, 1);
        EXPECT_EQ(c.both->lastCompletionTime.hour, 11);
        EXPECT_FLOAT_EQ(c.desk->waitSeconds, 3600.0f);
        EXPECT_FLOAT_EQ(c.scanner->waitSeconds, 3600.0f);
        EXPECT_FLOAT_EQ(c.desk->busyUnitSeconds, 3600.0f);
        EXPECT_FLOAT_EQ(c.scanner->busyUnitSeconds, 2 * 3600.0f);
        EXPECT_FLOAT_EQ(c.desk->inUse, 0);
        EXPECT_FLOAT_EQ(c.scanner->inUse, 0);
    }
}

// Ten demands of one service, each on a resource of its own for 60, 54, ... 6 minutes: each
// resource is freed when its own work is done and the service ends with the longest. (A walk over
// a visit's demands notes the first eight; the rest are found again.)
TEST_F(SimRunTest, AServiceOfTenDemandsFreesEachResourceWhenItsOwnWorkIsDone) {
    CSimElement* t = task(10, "Assemble", 1.0f);
    std::vector<SimAvailability*> fitters;
    for (int i = 0; i < 10; ++i) {
        fitters.push_back(resource(("Fitter " + std::to_string(i)).c_str(), 1));
        SimRequirement* q = require(t, fitters.back(), 1, 0);
        q->duration = 6.0f * static_cast<float>(10 - i);
        q->durationUnit = 3;
    }
    chain({t});
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    SimJobRecord job;
    run_->CreateJobRecord(nullptr, job);
    run_->EnterTopProcess(job);
    run_->RunDeferredEvents();
    EXPECT_EQ(t->inService, 1);
    EXPECT_EQ(run_->records.demand.count, 10);
    runToEnd();
    EXPECT_EQ(t->completed, 1);
    EXPECT_EQ(t->lastCompletionTime.hour, 10);
    EXPECT_EQ(t->lastCompletionTime.minute, 0);
    // The service counts at the task; the top process keeps no totals of its own.
    EXPECT_FLOAT_EQ(t->serviceTime, 3600.0f);
    EXPECT_FLOAT_EQ(process_->serviceTime, 0.0f);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(fitters[static_cast<size_t>(i)]->busyUnitSeconds, 360.0f * static_cast<float>(10 - i));
        EXPECT_FLOAT_EQ(fitters[static_cast<size_t>(i)]->inUse, 0);
        EXPECT_EQ(fitters[static_cast<size_t>(i)]->demandCount, 0);
    }
    EXPECT_EQ(run_->records.demand.count, 0);
}

// A limit of 0, or an interval of 0, stops an arrival before it makes a job. The limit is read as
// each arrival comes: an arrival waiting for the morning finds it lowered to 0 overnight.
TEST_F(SimRunTest, AJobLimitOfZeroOrAnIntervalOfZeroCreatesNoJob) {
    const struct {
        const char* name;
        int32_t limit;
        float interval;
        int hour;
        int32_t limitAfterStart;
    } cases[] = {{"limit 0", 0, 10, 9, 0}, {"interval 0", 5, 0, 9, 5}, {"limit 0 by the morning", 5, 10, 20, 0}};
    int32_t key = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_.reset();
        chain({task(key++, "Check")});
        setI32(49, c.limit);
        setF32(53, c.interval);
        start(At(2026, 12, 14, c.hour));
        setI32(49, c.limitAfterStart);
        runToEnd();
        EXPECT_TRUE(jobs().empty());
        EXPECT_EQ(run_->jobsCreated, 0);
        EXPECT_TRUE(run_->HandleJobArrival());
        EXPECT_EQ(run_->jobsCreated, 0);
    }
}

// Three jobs at 09:00 for one clerk, an hour each: two wait for the clerk until 10:00, one until
// 11:00. The queue counts them although none is ready: lengths 2 for an hour, then 1 for an hour.
TEST_F(SimRunTest, QueueStatisticsCountTheJobsWaitingForResources) {
    SimAvailability* clerk = resource("Clerk", 1);
    CSimElement* t = task(10, "Serve", 1.0f);
    require(t, clerk, 1, 1);
    chain({t});
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    for (int i = 0; i < 3; ++i) {
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        run_->EnterTopProcess(job);
        run_->RunDeferredEvents();
    }
    EXPECT_EQ(t->waitingForResources, 2);
    runToEnd();
    EXPECT_EQ(t->completed, 3);
    EXPECT_EQ(t->longestQueue, 2);
    EXPECT_EQ(t->queueSamples, 2);
    EXPECT_FLOAT_EQ(t->meanQueue, 1.5f);                       // (2 + 1) / 2
    EXPECT_FLOAT_EQ(t->meanQueueSeconds, 5400.0f);             // (2 x 3600 + 1 x 3600) / 2
}

TEST_F(SimRunTest, AServiceCutByTheNightEndsAfterItsWorkingHours) {
    // Two hours of work from 16:00 by a clerk on a 08:00-17:00 calendar, at an element that works
    // all day: the clerk's period ends at 17:00 with one hour done, the work goes on at 08:00 and
    // ends at 09:00; the clerk is charged for two hours.
    view_->calendars.push_back({2, AllDayCalendar()});
    SimAvailability* entry = resource("Clerk", 1);
    entry->resource->costPerSecond = 1;
    CSimElement* t = task(10, "Long", 2.0f);
    t->calendar = view_->calendars.back().second.get();
    require(t, entry, 1, 2);
    chain({t});
    setI32(49, 1);
    start(At(2026, 12, 14, 16));
    runToEnd();
    const std::vector<SimJobRecord> all = jobs();
    ASSERT_EQ(all.size(), 1u);
    const SimTime done = all[0].time(job_rec::completed);
    EXPECT_EQ(done.day, 15);
    EXPECT_EQ(done.hour, 9);
    EXPECT_EQ(done.minute, 0);
    EXPECT_FLOAT_EQ(all[0].get(job_rec::resourceCost), 7200.0f);
    EXPECT_FLOAT_EQ(all[0].get(job_rec::processingTime), 7200.0f);
}

TEST_F(SimRunTest, EventsOfOneSecondAreOneInstantWithOneTitle) {
    chain({task(10, "Check")});
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    for (int i = 0; i < 3; ++i) run_->InsertEvent(nullptr, At(2026, 12, 14, 9, 30), nullptr, 77, 0);
    run_->InsertEvent(nullptr, At(2026, 12, 14, 9, 30, 1), nullptr, 77, 0);
    EXPECT_FALSE(run_->MainStep());
    EXPECT_EQ(run_->titleUpdates, 1);
    EXPECT_STREQ(run_->Title(), "Process Simulation at 2026/12/14 09:30:00 Jobs Completed: 0");
    EXPECT_EQ(run_->tree.Pending(), 1);
    EXPECT_EQ(run_->stepCounter, 1);
}

// "Never" (what a calendar without a working day answers) lies past the run's last year: an event
// set for it ends the run there, rather than coming back as a time long before the start.
TEST_F(SimRunTest, AnEventSetForNeverEndsTheRunAndTheClockNeverGoesBack) {
    chain({task(10, "Check")});
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    run_->InsertEvent(nullptr, SimNeverTime(), nullptr, 77, 0);
    EXPECT_TRUE(run_->MainStep());
    EXPECT_GE(run_->Clock().year, 126);
}

// Shown in the run's window at every instant, or made when asked for where no window shows it
// (asked at every instant, or once after all of them).
TEST_F(SimRunTest, EachInstantsTitleShowsItsOwnDateTimeAndCountAcrossDaysAndYears) {
    chain({task(10, "Check")});
    setI32(49, 0);
    // The count as the run's completions leave it before each instant.
    const struct {
        SimTime at;
        int32_t completed;
        const char* shown;
    } instants[] = {
        {At(2026, 12, 14, 9, 30), 0, "2026/12/14 09:30:00 Jobs Completed: 0"},
        {At(2026, 12, 14, 9, 30, 1), 8, "2026/12/14 09:30:01 Jobs Completed: 8"},
        {At(2026, 12, 14, 9, 30, 2), 9, "2026/12/14 09:30:02 Jobs Completed: 9"},
        {At(2026, 12, 14, 23, 59, 59), 10, "2026/12/14 23:59:59 Jobs Completed: 10"},
        {At(2026, 12, 15, 0, 0, 0), 11, "2026/12/15 00:00:00 Jobs Completed: 11"},
        {At(2026, 12, 15, 0, 0, 1), 99, "2026/12/15 00:00:01 Jobs Completed: 99"},
        {At(2026, 12, 15, 0, 0, 2), 100, "2026/12/15 00:00:02 Jobs Completed: 100"},
        {At(2026, 12, 31, 23, 59, 59), 109, "2026/12/31 23:59:59 Jobs Completed: 109"},
        {At(2027, 1, 1, 0, 0, 0), 110, "2027/01/01 00:00:00 Jobs Completed: 110"},
        {At(2027, 1, 1, 17, 5, 9), 7, "2027/01/01 17:05:09 Jobs Completed: 7"},
    };
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "SimRunTitleWindow";
    RegisterClassA(&c);
    enum { kWindow, kAskedEachInstant, kAskedAtTheEnd };
    for (int way : {kWindow, kAskedEachInstant, kAskedAtTheEnd}) {
        SCOPED_TRACE(way);
        const HWND window = way == kWindow ? CreateWindowExA(0, "SimRunTitleWindow", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr) : 0;
        view_->mdiChild = window;
        start(At(2026, 12, 14, 9));
        for (const auto& i : instants) run_->InsertEvent(nullptr, i.at, nullptr, 77, 0);
        for (const auto& i : instants) {
            run_->jobsCompleted = i.completed;
            ASSERT_FALSE(run_->MainStep());
            const std::string expected = std::string("Process Simulation at ") + i.shown;
            if (way == kWindow) {
                char shown[160] = "";
                GetWindowTextA(window, shown, sizeof shown);
                EXPECT_EQ(std::string(shown), expected);
            }
            if (way != kAskedAtTheEnd) {
                EXPECT_EQ(std::string(run_->Title()), expected);
            }
        }
        EXPECT_EQ(run_->titleUpdates, 10);
        EXPECT_EQ(std::string(run_->Title()), std::string("Process Simulation at ") + instants[9].shown);
        view_->mdiChild = 0;
        if (window) DestroyWindow(window);
    }
}

TEST_F(SimRunTest, TheTitleCountsEveryCompletedJobOfTheRun) {
    chain({task(10, "Check")});
    start(At(2026, 12, 14, 9));
    runToEnd();
    ASSERT_EQ(jobs().size(), 5u);
    const std::string shown = run_->Title();
    const std::string tail = " Jobs Completed: 5";
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
}

TEST_F(SimRunTest, AStreamRepeatsItsJobFileAndClosingLeavesNoWorkFile) {
    chain({task(10, "Check", 0.1f)});
    setI32(45, 0);
    setI32(49, 200);
    settings_[62] = 1;
    auto jobFile = [this](int32_t stream) {
        setI32(4, stream);
        start(At(2026, 12, 14, 9));
        runToEnd();
        run_->records.job.file.Sync();
        std::ifstream in(folder_.file("JOBORDERS1"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(run_->records.job.file.DataBytes());
        return bytes;
    };
    const std::string first = jobFile(3);
    const std::string again = jobFile(3);
    const std::string other = jobFile(4);
    EXPECT_EQ(first.size(), 200u * 155);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    for (const char* name : {"TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"})
        EXPECT_TRUE(std::filesystem::exists(folder_.file(name))) << name;
    run_->Close();
    for (const char* name : {"TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"})
        EXPECT_FALSE(std::filesystem::exists(folder_.file(name))) << name;
}

TEST_F(SimRunTest, StatisticsAverageTheCompletedJobsAndSumTheirCosts) {
    chain({task(10, "Check")});
    setI32(41, 0);  // job records not kept: the totals grow as jobs complete
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    SimRunStatistics none = run_->Statistics();
    for (double v : none.values) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(none.jobs[1], 0);
    const struct {
        int seconds;
        float cost;
    } cases[] = {{100, 5}, {200, 7}, {300, 0}};
    for (const auto& c : cases) {
        run_->SetClock(At(2026, 12, 14, 9));
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        job.set(job_rec::resourceCost, c.cost);
        run_->SetClock(At(2026, 12, 14, 9, 0, c.seconds));
        run_->jobCompletes(job);
    }
    const SimRunStatistics s = run_->Statistics();
    EXPECT_DOUBLE_EQ(s.values[0], 200.0);
    EXPECT_DOUBLE_EQ(s.values[8], 12.0);
    EXPECT_EQ(s.jobs[0], 0);
    EXPECT_EQ(s.jobs[1], 3);
    EXPECT_EQ(s.hours[0], 9);
    EXPECT_EQ(s.hours[1], 45);
    EXPECT_TRUE(jobs().empty());
}

TEST_F(SimRunTest, AFailedWorkFileStopsTheRunWithOneMessage) {
    chain({task(10, "Check", 0.1f)});
    setI32(45, 0);
    setI32(49, 100);
    start(At(2026, 12, 14, 9));
    run_->records.job.file.CloseAndRemove();  // every later job access fails
    runToEnd();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Read_J_Rec");
}

// The event tree's file fails while the job records hold (here it is closed under the run, so that
// every later read or write of a node fails): the run stops with the failure as its one box, at the
// step that met it or at the first step when the tree failed as the run was set up; neither that
// step nor a later one (Play pressed again) calls the run completed.
TEST_F(SimRunTest, AFailedEventTreeStopsTheRunWithItsFailureAsTheOneBox) {
    chain({task(10, "Check", 0.1f)});
    setI32(sim_settings::jobLimit, 100);
    for (const int stepsBefore : {20, -1}) {
        SCOPED_TRACE(stepsBefore);
        presenter_->clear();
        if (stepsBefore >= 0) {
            start(At(2026, 12, 14, 9));
            for (int i = 0; i < stepsBefore; ++i) ASSERT_FALSE(run_->MainStep());
            ASSERT_GT(run_->tree.Pending(), 0);
            run_->tree.CloseAndRemove();
        } else {
            // As start() makes the run, with the tree's file gone before the set-up files the arrivals.
            SetSimSettingsStart(settings_, At(2026, 12, 14, 9));
            view_->run.reset();
            run_ = std::make_shared<CSimRun>(view_.get(), settings_);
            view_->run = run_;
            ASSERT_EQ(run_->CreateWorkFiles(folder_.file("CS2ORDERS1")), 0);
            run_->tree.CloseAndRemove();
            run_->SetUp(At(2026, 12, 14, 9));
        }
        EXPECT_TRUE(run_->MainStep());
        EXPECT_TRUE(run_->ended) << "the step that met the failure ends the run";
        EXPECT_TRUE(run_->MainStep());
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].caption, "Simulation");
        EXPECT_EQ(presenter_->boxes()[0].text, "The simulation stopped: its work file \"" + folder_.file("TMWORDERS1") +
                                                   "\" cannot be " + (stepsBefore >= 0 ? "read." : "written."));
        EXPECT_LT(run_->jobsCompleted, 100);
    }
}

// The M/D/1 and M/G/1 queue of one server: Start -> Task (0.5 h on one unit of "Server") -> End,
// exponential arrivals with a mean of one hour, a calendar that works all day every day; 20
// replications (streams 1 to 20) of 20,000 jobs less the first 1,000.
class QueueTheoryTest : public SimWaveTest {
protected:
    void SetUp() override {
        SimWaveTest::SetUp();
        settingsBlock_ = MakeDefaultSimSettings(At(2026, 12, 14, 0));
        settings_ = static_cast<uint8_t*>(GlobalLock(settingsBlock_));
    }
    void TearDown() override {
        run_.reset();
        GlobalUnlock(settingsBlock_);
        FreeSimSettings(settingsBlock_);
        SimWaveTest::TearDown();
    }
    void start(int32_t jobs, int32_t stream) {
        sim_queue_model::QueueSettings(settings_, jobs, stream);
        run_ = std::make_unique<CSimRun>(view_.get(), settings_);
        ASSERT_EQ(run_->CreateWorkFiles(folder_.file("CS2QUEUE01")), 0);
        run_->SetUp(At(2026, 12, 14, 0));
        while (!run_->MainStep()) {
        }
    }
    std::vector<SimJobRecord> jobs() {
        std::vector<SimJobRecord> out;
        for (int32_t n = run_->records.firstJob; n >= 0;) {
            SimJobRecord j;
            if (run_->records.ReadJob(n, j) != 0) break;
            out.push_back(j);
            n = j.get(job_rec::nextJob);
        }
        return out;
    }
    void check(uint8_t distribution, float deviation, double wait, double inSystem) {
        sim_queue_model::BuildSingleServer(view_.get(), distribution, deviation);
        const int replications = 20;
        std::vector<double> waits, systems;
        for (int stream = 1; stream <= replications; ++stream) {
            start(20000, stream);
            double waitSum = 0, systemSum = 0, allWait = 0;
            int n = 0, index = 0;
            for (const SimJobRecord& j : jobs()) {
                const double w = j.get(job_rec::resourceWaitTime) + j.get(job_rec::waitTime);
                allWait += w;
                if (index++ < 1000) continue;
                waitSum += w;
                systemSum += static_cast<double>(SecondsBetween(j.time(job_rec::completed), j.time(job_rec::created)));
                ++n;
            }
            ASSERT_EQ(n, 19000);
            waits.push_back(waitSum / n);
            systems.push_back(systemSum / n);
            if (stream == 1) {
                // Values 4 + 5 of the statistics are the file's mean wait over all jobs; value 1
                // adds the service.
                const SimRunStatistics s = run_->Statistics();
                EXPECT_NEAR(s.values[5], allWait / 20000, 1e-3);
                EXPECT_NEAR(s.values[0] - s.values[5], 1800, deviation == 0 ? 1e-3 : 100);
            }
        }
        for (auto* series : {&waits, &systems}) {
            double mean = 0;
            for (double v : *series) mean += v;
            mean /= replications;
            double var = 0;
            for (double v : *series) var += (v - mean) * (v - mean);
            var /= replications - 1;
            const double halfWidth = 2.861 * std::sqrt(var / replications);  // t(0.995, 19)
            const double theory = series == &waits ? wait : inSystem;
            EXPECT_NEAR(mean, theory, halfWidth) << (series == &waits ? "wait" : "in system");
            EXPECT_LT(halfWidth, 0.05 * theory);
        }
    }

    TempFolder folder_;
    HGLOBAL settingsBlock_ = 0;
    uint8_t* settings_ = nullptr;
    std::unique_ptr<CSimRun> run_;
};

TEST_F(QueueTheoryTest, FixedServiceMeetsPollaczekKhinchine) { check(0, 0, 900, 2700); }
TEST_F(QueueTheoryTest, LognormalServiceOfEqualMeanAndDeviationWaitsAsExponential) { check(2, 1800, 1800, 3600); }

// The machine's zone changes nothing in a queue run: 10,000 jobs from mid-December (over a year of
// the zone's clock changes, spring and autumn) run under the zone of the entry give the same job
// records, byte for byte, and the same statistics as the same stream run under UTC. With the
// averages checked above, this carries them to every zone the entries run under, at a tenth of
// their cost.
class QueueZoneTest : public QueueTheoryTest {
protected:
    struct Outcome {
        std::vector<std::array<uint8_t, job_rec::kBytes>> jobs;
        std::vector<double> statistics;
    };
    Outcome runUnder(const char* zone) {
        const char* before = std::getenv("TZ");
        const std::string saved = before ? before : "";
        if (zone) setenv("TZ", zone, 1);
        tzset();
        start(10000, 3);
        Outcome o;
        for (const SimJobRecord& j : jobs()) o.jobs.push_back(j.bytes);
        const SimRunStatistics s = run_->Statistics();
        o.statistics.assign(std::begin(s.values), std::end(s.values));
        if (before) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        return o;
    }
    void compare(uint8_t distribution, float deviation) {
        sim_queue_model::BuildSingleServer(view_.get(), distribution, deviation);
        const Outcome utc = runUnder("UTC");
        const Outcome here = runUnder(nullptr);
        ASSERT_EQ(utc.jobs.size(), 10000u);
        ASSERT_EQ(here.jobs.size(), utc.jobs.size());
        for (size_t i = 0; i < utc.jobs.size(); ++i) ASSERT_EQ(here.jobs[i], utc.jobs[i]) << "job " << i;
        EXPECT_EQ(here.statistics, utc.statistics);
    }
};

TEST_F(QueueZoneTest, FixedServiceRunsAsUnderUtc) { compare(0, 0); }
TEST_F(QueueZoneTest, LognormalServiceRunsAsUnderUtc) { compare(2, 1800); }

// The benchmark's two sides agree: a thousand jobs through the library and through a bare loop
// over a priority queue end with the same number of jobs and the same sum of waits.
TEST_F(QueueTheoryTest, TheLibraryAndABareLoopAgreeOnAThousandJobs) {
    sim_queue_model::BuildSingleServer(view_.get());
    start(1000, 7);
    const sim_queue_model::QueueResult library = sim_queue_model::LibraryResult(*run_);
    const sim_queue_model::QueueResult bare = sim_queue_model::RunBareQueue(1000, 7);
    EXPECT_EQ(library.jobs, 1000);
    EXPECT_EQ(bare.jobs, 1000);
    EXPECT_EQ(library.waitSum, bare.waitSum);
    EXPECT_EQ(bare.events, 4000);
    EXPECT_GT(bare.waitSum, 0);
}

// A visit is written when it is opened and then once at the end of each event that changes it, not
// again by every routine on the way: in the single-server queue a job's visit of the task is
// written when opened, at the end of its arrival, when it starts after waiting (about every second
// job) and when its service ends; its visit of the Final Task when opened. Freeing a visit sets its
// two links in place and writes no whole record: four writes a job, and one more for each job that
// waited.
TEST_F(QueueTheoryTest, EachVisitIsWrittenOnceForEveryEventThatChangesIt) {
    sim_queue_model::BuildSingleServer(view_.get());
    start(1000, 7);
    ASSERT_EQ(run_->jobsCompleted, 1000);
    int64_t waited = 0;
    for (const SimJobRecord& j : jobs()) waited += j.get(job_rec::resourceWaitTime) + j.get(job_rec::waitTime) > 0 ? 1 : 0;
    EXPECT_GT(waited, 0);
    EXPECT_LE(run_->records.queue.file.Writes(), 4 * 1000 + waited) << "visit writes";
}

// How the work files are written is free, what they hold is not: the four files of a thousand jobs
// through the single server hold, byte for byte, what they held when every record went straight to
// its place in the file (FNV-1a digests of the bytes written, and their lengths), in every zone and
// every time: an event-tree node's slots past its count hold zeros, never what the stack held.
TEST_F(QueueTheoryTest, TheWorkFilesHoldTheBytesOfEveryRecordAsWritten) {
    sim_queue_model::BuildSingleServer(view_.get());
    start(1000, 7);
    ASSERT_EQ(run_->jobsCompleted, 1000);
    auto digest = [](const std::string& path, size_t length) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GE(bytes.size(), length) << path;
        bytes.resize(length);
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    ASSERT_EQ(run_->tree.Sync(), 0);
    for (SimRecordFileBook* book : {&run_->records.job, &run_->records.queue, &run_->records.demand})
        ASSERT_EQ(book->file.Sync(), 0);
    const struct {
        const char* name;
        size_t length;
        uint64_t digest;
        const SimWorkFile* file;
    } files[] = {
        {"TMWQUEUE01", 4846, 4807744140929776539ull, &run_->tree.File()},
        {"JOBQUEUE01", 155000, 11997777233346439414ull, &run_->records.job.file},
        {"QUSQUEUE01", 2552, 7067135324692259810ull, &run_->records.queue.file},
        {"ARSQUEUE01", 525, 9369755914384996500ull, &run_->records.demand.file},
    };
    for (const auto& f : files) {
        EXPECT_EQ(f.file->DataBytes(), f.length) << f.name;
        EXPECT_EQ(digest(folder_.file(f.name), f.file->DataBytes()), f.digest) << f.name;
    }
}

// A work file reads back zeros wherever nothing was written - the rest of a slot written short, the
// slots skipped over, the slots past the data - and the bytes written where they were, in memory and
// in the file, with its blocks taken and given back many times and their memory holding what an
// earlier file of the same slot size left in it.
TEST(SimWorkFileTest, WhatWasNotWrittenReadsAsZerosInMemoryAndInTheFile) {
    TempFolder folder;
    const std::string path = folder.file("JOBZEROS01");
    constexpr size_t kSlot = 100;
    SimWorkFile file;
    ASSERT_EQ(file.Create(path, kSlot), 0);
    const std::vector<uint8_t> ones(kSlot, 0xFF);
    for (int32_t slot = 0; slot < 20000; ++slot) ASSERT_EQ(file.Write(slot, ones.data(), kSlot), kSlot);
    // The same slot size: the blocks' memory, full of 0xFF, is taken again.
    ASSERT_EQ(file.Create(path, kSlot), 0);
    const struct {
        int32_t slot;
        size_t bytes;
        uint8_t value;
    } writes[] = {{0, 60, 0xAB}, {1, 100, 0x11}, {700, 1, 0x22}, {9000, 100, 0xCD}, {9002, 30, 0x33}, {4000, 50, 0x44}};
    std::vector<uint8_t> expected;
    for (const auto& w : writes) {
        const std::vector<uint8_t> bytes(w.bytes, w.value);
        ASSERT_EQ(file.Write(w.slot, bytes.data(), w.bytes), w.bytes) << w.slot;
        const size_t at = static_cast<size_t>(w.slot) * kSlot;
        if (expected.size() < at + w.bytes) expected.resize(at + w.bytes, 0);
        std::fill(expected.begin() + static_cast<std::ptrdiff_t>(at),
                  expected.begin() + static_cast<std::ptrdiff_t>(at + w.bytes), w.value);
    }
    ASSERT_EQ(file.DataBytes(), expected.size());
    // Read in an order that takes every block in and out of memory more than once.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t slot = 0; static_cast<size_t>(slot) * kSlot < expected.size(); slot += 37) {
            const size_t at = static_cast<size_t>(slot) * kSlot;
            const size_t n = std::min(kSlot, expected.size() - at);
            std::vector<uint8_t> got(n, 0x77);
            ASSERT_EQ(file.Read(slot, got.data(), n), 0) << slot;
            ASSERT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + static_cast<std::ptrdiff_t>(at)))
                << "slot " << slot << " pass " << pass;
        }
    }
    for (const auto& w : writes) {
        std::vector<uint8_t> got(kSlot, 0x77);
        const size_t at = static_cast<size_t>(w.slot) * kSlot;
        const size_t n = std::min(kSlot, expected.size() - at);
        ASSERT_EQ(file.Read(w.slot, got.data(), n), 0) << w.slot;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                               expected.begin() + static_cast<std::ptrdiff_t>(at)))
            << "slot " << w.slot;
    }
    ASSERT_EQ(file.Sync(), 0);
    std::ifstream in(path, std::ios::binary);
    std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(onDisk.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(onDisk.data())));
    EXPECT_TRUE(std::all_of(onDisk.begin() + static_cast<std::ptrdiff_t>(expected.size()), onDisk.end(),
                            [](char c) { return c == 0; }));
}

// A file written in order goes out several blocks to a write; a block gone out that way and then
// changed again, and one changed while the blocks after it went out, still reach the file with the
// last bytes written, and read back so before and after.
TEST(SimWorkFileTest, BlocksWrittenOutTogetherKeepTheLastBytesWritten) {
    TempFolder folder;
    const std::string path = folder.file("JOBORDER01");
    constexpr size_t kSlot = 100;
    constexpr int32_t kSlots = 13100;  // some twenty blocks of 64 kilobytes
    SimWorkFile file;
    ASSERT_EQ(file.Create(path, kSlot), 0);
    std::vector<uint8_t> expected(kSlots * kSlot);
    auto put = [&](int32_t slot, uint8_t value) {
        const std::vector<uint8_t> bytes(kSlot, value);
        ASSERT_EQ(file.Write(slot, bytes.data(), kSlot), kSlot) << slot;
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(slot * kSlot), kSlot, value);
    };
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        put(slot, static_cast<uint8_t>(slot % 251));
        // A record some blocks back changed while the file grows, as a job's is at its end.
        if (slot % 1000 == 999) put(slot - 3000 < 0 ? 5 : slot - 3000, 0xEE);
    }
    for (const int32_t slot : {2000, 2001, 7000, 13099, 655, 654}) put(slot, 0xA5);
    auto matches = [&](int32_t slot) {
        std::vector<uint8_t> got(kSlot, 0x77);
        return file.Read(slot, got.data(), kSlot) == 0 &&
               std::equal(got.begin(), got.end(), expected.begin() + static_cast<std::ptrdiff_t>(slot * kSlot));
    };
    for (int32_t slot = 0; slot < kSlots; slot += 7) ASSERT_TRUE(matches(slot)) << slot;
    ASSERT_EQ(file.Sync(), 0);
    for (int32_t slot = kSlots - 1; slot >= 0; slot -= 11) ASSERT_TRUE(matches(slot)) << slot;
    std::ifstream in(path, std::ios::binary);
    std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(onDisk.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(onDisk.data())));
}

// Which slots a work file answers: those written whole; one written short reads up to its end only;
// none below 0 or past the data, none once closed; a slot written whole later answers.
TEST(SimWorkFileTest, OnlySlotsWithinTheDataWrittenAreAnswered) {
    TempFolder folder;
    constexpr size_t kSlot = 100;
    SimWorkFile file;
    ASSERT_EQ(file.Create(folder.file("JOBREACH01"), kSlot), 0);
    const std::vector<uint8_t> bytes(kSlot, 0x5A);
    ASSERT_EQ(file.Write(0, bytes.data(), kSlot), kSlot);
    ASSERT_EQ(file.Write(1, bytes.data(), kSlot), kSlot);
    ASSERT_EQ(file.Write(2, bytes.data(), 30), 30u);
    std::vector<uint8_t> out(kSlot);
    const struct {
        int32_t slot;
        size_t bytes;
        bool answered;
    } cases[] = {{0, 100, true}, {1, 100, true}, {2, 30, true}, {2, 31, false}, {2, 100, false},
                 {3, 1, false},  {-1, 1, false},  {1, 101, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(file.Read(c.slot, out.data(), c.bytes), c.answered ? 0 : 1) << c.slot << " " << c.bytes;
        if (c.bytes == kSlot) { EXPECT_EQ(file.Slot(c.slot) != nullptr, c.answered) << c.slot; }
    }
    EXPECT_EQ(file.StoredSlot(2), nullptr);
    EXPECT_EQ(file.Slot(-1), nullptr);
    ASSERT_EQ(file.Write(2, bytes.data(), kSlot), kSlot);
    ASSERT_NE(file.Slot(2), nullptr);
    EXPECT_EQ(file.Slot(2)[99], 0x5A);
    file.CloseAndRemove();
    EXPECT_EQ(file.Slot(0), nullptr);
    EXPECT_EQ(file.StoredSlot(0), nullptr);
    EXPECT_EQ(file.Read(0, out.data(), kSlot), 1);
    EXPECT_EQ(file.Write(0, bytes.data(), kSlot), 0u);
}

// The machine's zone decides nothing in a run: over the nights its clocks change, a queue of
// arrivals every 20 minutes with a fixed 30-minute service keeps its gaps, services and times in
// system as on any other night. The stamps are read back as zone-free calendar time.
class ClockChangeTest : public SimWaveTest {
protected:
    void SetUp() override {
        SimWaveTest::SetUp();
        const char* zone = std::getenv("TZ");
        hadZone_ = zone != nullptr;
        if (hadZone_) savedZone_ = zone;
        settingsBlock_ = MakeDefaultSimSettings(At(2026, 12, 14, 0));
        settings_ = static_cast<uint8_t*>(GlobalLock(settingsBlock_));
    }
    void TearDown() override {
        run_.reset();
        GlobalUnlock(settingsBlock_);
        FreeSimSettings(settingsBlock_);
        useZone(hadZone_ ? savedZone_.c_str() : nullptr);
        SimWaveTest::TearDown();
    }
    static void useZone(const char* zone) {
        if (zone) setenv("TZ", zone, 1);
        else unsetenv("TZ");
        tzset();
    }
    static int64_t ZoneFree(const SimTime& t) {
        std::tm tm{};
        tm.tm_year = t.year;
        tm.tm_mon = t.month;
        tm.tm_mday = t.day;
        tm.tm_hour = t.hour;
        tm.tm_min = t.minute;
        tm.tm_sec = t.second;
        return static_cast<int64_t>(timegm(&tm));
    }
    // Runs 12 jobs from midnight of the day and checks every job and visit.
    void runOver(const char* zone, int year, int month, int day) {
        SCOPED_TRACE(std::string(zone) + " " + std::to_string(month) + "/" + std::to_string(day));
        useZone(zone);
        run_.reset();
        sim_queue_model::QueueSettings(settings_, 12, 1);
        bytes::store_f32(settings_, sim_settings::interval, 1.0f / 3);
        settings_[sim_settings::exponential] = 0;
        const SimTime from = At(year, month, day, 0);
        SetSimSettingsStart(settings_, from);
        run_ = std::make_unique<CSimRun>(view_.get(), settings_);
        ASSERT_EQ(run_->CreateWorkFiles(folder_.file("CS2CLOCK01")), 0);
        run_->SetUp(from);
        for (int steps = 0; !run_->MainStep(); ++steps) ASSERT_LT(steps, 100000) << "the run did not end";
        std::vector<SimJobRecord> all;
        for (int32_t n = run_->records.firstJob; n >= 0;) {
            SimJobRecord j;
            ASSERT_EQ(run_->records.ReadJob(n, j), 0);
            all.push_back(j);
            n = j.get(job_rec::nextJob);
        }
        ASSERT_EQ(all.size(), 12u);
        EXPECT_EQ(ZoneFree(all[0].time(job_rec::created)), ZoneFree(from));
        for (size_t i = 0; i < all.size(); ++i) {
            const SimJobRecord& j = all[i];
            if (i > 0) {
                EXPECT_EQ(ZoneFree(j.time(job_rec::created)) - ZoneFree(all[i - 1].time(job_rec::created)), 1200) << i;
            }
            EXPECT_EQ(j.get(job_rec::state), 6) << i;
            EXPECT_FLOAT_EQ(j.get(job_rec::processingTime), 1800.0f) << i;
            // The n-th job waits n x 10 minutes: each arrives 20 minutes after the one before it,
            // which is served 30.
            const float wait = j.get(job_rec::resourceWaitTime) + j.get(job_rec::waitTime);
            EXPECT_FLOAT_EQ(wait, 600.0f * static_cast<float>(i)) << i;
            const int64_t inSystem = ZoneFree(j.time(job_rec::completed)) - ZoneFree(j.time(job_rec::created));
            EXPECT_GE(inSystem, static_cast<int64_t>(wait)) << i;
            EXPECT_EQ(inSystem, static_cast<int64_t>(wait) + 1800) << i;
            EXPECT_EQ(SecondsBetween(j.time(job_rec::completed), j.time(job_rec::created)), inSystem) << i;
        }
    }

    TempFolder folder_;
    HGLOBAL settingsBlock_ = 0;
    uint8_t* settings_ = nullptr;
    std::unique_ptr<CSimRun> run_;
    bool hadZone_ = false;
    std::string savedZone_;
};

TEST_F(ClockChangeTest, ArrivalsServicesAndTimesInSystemKeepTheirLengthsOverTheZonesChanges) {
    sim_queue_model::BuildSingleServer(view_.get());
    const struct {
        const char* zone;
        int month, day;
    } nights[] = {
        {"Europe/Berlin", 3, 29}, {"Europe/Berlin", 10, 25}, {"America/New_York", 3, 8}, {"America/New_York", 11, 1},
        {"UTC", 3, 29},
    };
    for (const auto& n : nights) runOver(n.zone, 2026, n.month, n.day);
}

}  // namespace

// ---- The results handed to the simulation tables ----

namespace {

struct TableMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::vector<uint8_t> row;  // the job row of 4024
};
std::vector<TableMessage> g_tableMessages;

LRESULT CALLBACK RecordingTablesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 4024 || message == 1424 || message == 1726) {
        TableMessage m{message, wParam, lParam, {}};
        if (message == 4024) {
            const auto* row = reinterpret_cast<const uint8_t*>(lParam);
            m.row.assign(row, row + 364);
        }
        g_tableMessages.push_back(m);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND RecordingTablesWindow() {
    WNDCLASSA c{};
    c.lpfnWndProc = RecordingTablesProc;
    c.lpszClassName = "SimResultsRecorder";
    RegisterClassA(&c);
    g_tableMessages.clear();
    return CreateWindowExA(0, "SimResultsRecorder", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

}  // namespace

// A 3-hour task and a run of one hour: the one job is still open at the end time.
TEST_F(SimRunTest, JobRows_AJobOpenAtTheEndTimeIsShownNotCompleted) {
    chain({task(10, "Check", 3)});
    useCalendar(AllDayCalendar());
    setI32(41, 1);  // job records kept
    setI32(49, 1);
    setF32(23, 1.0f);
    settings_[27] = 2;
    start(At(2026, 12, 14, 9));
    runToEnd();
    HWND tables = RecordingTablesWindow();
    SendJobRows(view_.get(), *run_, tables);
    ASSERT_EQ(g_tableMessages.size(), 3u);
    const TableMessage& row = g_tableMessages[0];
    EXPECT_EQ(row.message, 4024u);
    EXPECT_EQ(row.wParam, 0u);
    EXPECT_EQ(bytes::load_text(row.row.data(), 0, 236), "Job No 1");
    EXPECT_EQ(bytes::load_i32(row.row.data(), 236), 1);
    EXPECT_EQ(bytes::load_i32(row.row.data(), 240), 0);
    EXPECT_EQ(bytes::load_i32(row.row.data(), 244), 1);
    EXPECT_EQ(bytes::load_text(row.row.data(), 248, 40), "2026/12/14 09:00:00");
    EXPECT_EQ(bytes::load_text(row.row.data(), 288, 40), "**********");
    EXPECT_EQ(bytes::load_i32(row.row.data(), 328), 0);
    EXPECT_EQ(bytes::load_i32(row.row.data(), 332), 0);
    EXPECT_EQ(g_tableMessages[1].message, 1424u);
    EXPECT_EQ(g_tableMessages[1].wParam, 1u);
    EXPECT_EQ(g_tableMessages[1].lParam, 2);
    EXPECT_EQ(g_tableMessages[2].message, 1726u);
    DestroyWindow(tables);
}

// Two jobs of 30 minutes, the second with a repeated pass as its child; then the averaged row of
// a run that keeps no job records.
TEST_F(SimRunTest, JobRows_CompletedJobsTheirPassesAndTheAveragedRow) {
    chain({task(10, "Check")});
    setI32(41, 1);
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    HWND tables = RecordingTablesWindow();
    SimJobRecord first, second, pass;
    run_->SetClock(At(2026, 12, 14, 9));
    run_->CreateJobRecord(nullptr, first);
    run_->CreateJobRecord(nullptr, second);
    run_->CreateJobRecord(&second, pass);
    pass.set(job_rec::repeatNumber, 1);
    pass.set(job_rec::state, uint8_t{6});
    pass.setTime(job_rec::completed, At(2026, 12, 14, 9, 10));
    pass.Touch();
    run_->records.WriteJob(pass, true);
    run_->SetClock(At(2026, 12, 14, 9, 30));
    run_->records.ReadJob(first.get(job_rec::recordNumber), first);
    first.set(job_rec::processingTime, 1800.0f);
    run_->jobCompletes(first);
    run_->records.WriteJob(first, true);
    run_->records.ReadJob(second.get(job_rec::recordNumber), second);
    run_->jobCompletes(second);
    run_->records.WriteJob(second, true);
    SendJobRows(view_.get(), *run_, tables);
    std::vector<std::string> titles;
    std::vector<LPARAM> done;
    for (const TableMessage& m : g_tableMessages) {
        if (m.message == 4024) titles.push_back(bytes::load_text(m.row.data(), 0, 236));
        if (m.message == 1424) done.push_back(m.lParam);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Job No 1", "Job No 2", "Cycle No 2"}));
    EXPECT_EQ(done, (std::vector<LPARAM>{1, 1, 1}));
    ASSERT_EQ(g_tableMessages.size(), 7u);
    const std::vector<uint8_t>& firstRow = g_tableMessages[0].row;
    EXPECT_EQ(bytes::load_text(firstRow.data(), 288, 40), "2026/12/14 09:30:00");
    EXPECT_EQ(bytes::load_i32(firstRow.data(), 328), 1800);
    EXPECT_EQ(bytes::load_i32(firstRow.data(), 336), 1800);
    const std::vector<uint8_t>& passRow = g_tableMessages[4].row;
    EXPECT_EQ(bytes::load_i32(passRow.data(), 240), 2) << "the parent's serial";
    EXPECT_EQ(bytes::load_i32(passRow.data(), 244), 3);

    // Not kept: one row of the averages, wParam the completed jobs.
    setI32(41, 0);
    run_->jobsCompleted = 0;
    run_->counted = 0;
    for (int seconds : {600, 1800}) {
        SimJobRecord job;
        run_->SetClock(At(2026, 12, 14, 10));
        run_->CreateJobRecord(nullptr, job);
        job.set(job_rec::processingTime, static_cast<float>(seconds));
        run_->SetClock(At(2026, 12, 14, 10, 0, seconds));
        run_->jobCompletes(job);
    }
    g_tableMessages.clear();
    SendJobRows(view_.get(), *run_, tables);
    ASSERT_EQ(g_tableMessages.size(), 1u);
    EXPECT_EQ(g_tableMessages[0].wParam, 2u);
    EXPECT_EQ(bytes::load_text(g_tableMessages[0].row.data(), 0, 236), "Job No 1");
    EXPECT_EQ(bytes::load_i32(g_tableMessages[0].row.data(), 328), 1200);
    EXPECT_EQ(bytes::load_i32(g_tableMessages[0].row.data(), 336), 1200);
    DestroyWindow(tables);
}

// A job through a repeated sub-process: the first pass's child (repeat number -1) is listed under
// the sub-process's name, the passes under it (0, 1, ...) as "Cycle No 1", "Cycle No 2", ...
TEST_F(SimRunTest, JobRows_AFirstPassChildTakesTheSubProcessNameAndItsPassesCountFromOne) {
    chain({task(10, "Check")});
    process_->displayName = "Billing";
    setI32(41, 1);
    setI32(49, 0);
    start(At(2026, 12, 14, 9));
    HWND tables = RecordingTablesWindow();
    run_->SetClock(At(2026, 12, 14, 9));
    SimJobRecord top, child, pass0, pass1;
    run_->CreateJobRecord(nullptr, top);
    run_->CreateJobRecord(&top, child);
    run_->CreateJobRecord(&child, pass0);
    run_->CreateJobRecord(&child, pass1);
    const struct {
        SimJobRecord* job;
        int32_t repeat;
    } made[] = {{&child, -1}, {&pass0, 0}, {&pass1, 1}};
    for (const auto& m : made) {
        run_->records.ReadJob(m.job->get(job_rec::recordNumber), *m.job);
        m.job->set(job_rec::processElement, run_->ids.IdOf(process_));
        m.job->set(job_rec::repeatNumber, m.repeat);
        m.job->Touch();
        run_->records.WriteJob(*m.job, true);
    }
    g_tableMessages.clear();
    SendJobRows(view_.get(), *run_, tables);
    std::vector<std::string> titles;
    std::vector<int32_t> kinds;
    for (const TableMessage& m : g_tableMessages) {
        if (m.message != 4024) continue;
        titles.push_back(bytes::load_text(m.row.data(), 0, 236));
        kinds.push_back(bytes::load_i32(m.row.data(), 244));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Job No 1", "Billing", "Cycle No 1", "Cycle No 2"}));
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2, 3, 3}));
    DestroyWindow(tables);
}

// A task's row after a run: its working duration is the time its jobs were served, blocked by
// activity the time they waited ready, blocked by resources the time they waited for a clerk.
TEST_F(SimRunTest, DataBlock_ATasksWorkingDurationIsItsServiceTime) {
    CSimElement* free = task(10, "Free", 1);
    CSimElement* clerked = task(11, "Clerked", 1);
    chain({free, clerked});
    process_->children = {free, clerked};
    view_->processes = {process_};
    require(clerked, resource("Clerk", 1), 1, 1);
    start(At(2026, 12, 14, 9));  // Monday morning: every job is served within working hours
    runToEnd();
    ASSERT_EQ(free->completed, 5);
    ASSERT_EQ(clerked->completed, 5);
    HGLOBAL data = MakeSimulationDataBlock(view_.get(), *run_);
    ASSERT_NE(data, 0u);
    const auto* d = static_cast<const uint8_t*>(GlobalLock(data));
    const HGLOBAL taskRows = bytes::load_u32(d, 4), resourceRows = bytes::load_u32(d, 12);
    const auto* t = static_cast<const uint8_t*>(GlobalLock(taskRows));
    ASSERT_EQ(bytes::load_i32(d, 0), 2);
    const struct {
        const char* name;
        int32_t total, working, activityBlocked, resourceBlocked;
    } rows[] = {
        {"Free", 3600, 3600, 0, 0},
        // Five jobs ten minutes apart, one clerk for an hour each: the n-th waits (n-1) x 50 minutes.
        {"Clerked", 9600, 3600, 0, 6000},
    };
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t* row = t + i * 302;
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(bytes::load_text(row, 8, 250), rows[i].name);
        EXPECT_EQ(bytes::load_i32(row, 262), rows[i].total);
        EXPECT_EQ(bytes::load_i32(row, 266), rows[i].working);
        EXPECT_EQ(bytes::load_i32(row, 270), rows[i].activityBlocked);
        EXPECT_EQ(bytes::load_i32(row, 274), rows[i].resourceBlocked);
    }
    GlobalUnlock(taskRows);
    GlobalUnlock(data);
    GlobalFree(taskRows);
    GlobalFree(resourceRows);
    GlobalFree(data);
}

// The data block: a task row per task of the process, the averages of a task with jobs, zeros for
// one without; a resource row per used entry.
TEST_F(SimRunTest, DataBlock_TaskAndResourceRows) {
    CSimElement* check = task(10, "Check");
    CSimElement* idle = task(11, "Idle");
    chain({check, idle});
    process_->children = {check, idle};
    view_->processes = {process_};
    SimAvailability* clerk = resource("Clerk", 2);
    view_->resources[0]->costPerSecond = 0.5f;
    clerk->used = true;
    start(At(2026, 12, 14, 9));
    // The totals as a run left them (set after the run's set-up, which clears them).
    clerk->idleUnitSeconds = 300;
    clerk->busyUnitSeconds = 100;
    clerk->demandCount = 4;
    clerk->peak = 2;
    clerk->cost = 70;  // the busy time and the uses, as the run charged them
    idle->completed = 0;
    check->completed = 2;
    check->readyTime = 100;
    check->resourceWaitTime = 50;
    check->serviceTime = 250;
    check->resourceCost = 12.5f;
    check->longestQueue = 3;
    check->meanQueue = 1.5f;
    check->meanQueueSeconds = 42.7f;
    check->firstStartTime = At(2026, 12, 14, 9);
    check->lastCompletionTime = At(2026, 12, 14, 9, 0, 40);
    clerk->lastAccrual = SimMomentOf(run_->Clock());
    HGLOBAL data = MakeSimulationDataBlock(view_.get(), *run_);
    ASSERT_NE(data, 0u);
    const auto* d = static_cast<const uint8_t*>(GlobalLock(data));
    ASSERT_EQ(bytes::load_i32(d, 0), 2);
    ASSERT_EQ(bytes::load_i32(d, 8), 1);
    const HGLOBAL taskRows = bytes::load_u32(d, 4), resourceRows = bytes::load_u32(d, 12);
    // The task row as the tables window reads it: four averages, cost, jobs, throughput, queues.
    const auto* t = static_cast<const uint8_t*>(GlobalLock(taskRows));
    EXPECT_EQ(bytes::load_i32(t, 0), 10);
    EXPECT_EQ(bytes::load_text(t, 8, 250), "Check");
    EXPECT_EQ(bytes::load_i32(t, 258), 0);  // black rows
    EXPECT_EQ(bytes::load_i32(t, 262), 200);
    EXPECT_EQ(bytes::load_i32(t, 266), 125);
    EXPECT_EQ(bytes::load_i32(t, 270), 50);
    EXPECT_EQ(bytes::load_i32(t, 274), 25);
    EXPECT_FLOAT_EQ(bytes::load_f32(t, 278), 12.5f);
    EXPECT_FLOAT_EQ(bytes::load_f32(t, 282), 2.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(t, 286), 0.05f);
    EXPECT_EQ(bytes::load_i32(t, 290), 3);
    EXPECT_EQ(bytes::load_i32(t, 294), 1);
    EXPECT_EQ(bytes::load_i32(t, 298), 42);
    EXPECT_EQ(bytes::load_i32(t + 302, 0), 11);
    for (size_t at = 262; at < 302; at += 4) EXPECT_EQ(bytes::load_i32(t + 302, at), 0) << at;
    // The resource row: busy first, idle second; utilisation, idle cost and total cost.
    const auto* r = static_cast<const uint8_t*>(GlobalLock(resourceRows));
    EXPECT_EQ(bytes::load_i32(r, 0), 1);
    EXPECT_EQ(clerk->resultRow, 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 4), 2.0f);
    EXPECT_EQ(bytes::load_text(r, 16, 236), "Clerk");
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 292), 2.0f);
    EXPECT_EQ(bytes::load_i32(r, 296), 100);
    EXPECT_EQ(bytes::load_i32(r, 300), 300);
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 304), 25.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 312), 150.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 316), 220.0f);
    GlobalUnlock(resourceRows);
    GlobalUnlock(taskRows);
    GlobalUnlock(data);
    GlobalFree(taskRows);
    GlobalFree(resourceRows);
    GlobalFree(data);
}

// ---- Animation ----

namespace {

// What each call of the animation found in the block: the call kind, speed and option, and the
// item's picture, size and points.
struct AnimationCall {
    uint8_t callKind = 0;
    int32_t speed = 0;
    uint8_t option = 0;
    int32_t count = 0;
    uint32_t bitmap = 0;
    int32_t width = 0, height = 0;
    std::vector<std::pair<int32_t, int32_t>> points;
};
std::vector<AnimationCall> g_animationCalls;

void RecordAnimation(HGLOBAL block, HWND) {
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(b, nullptr);
    AnimationCall call;
    call.callKind = b[20];
    call.speed = bytes::load_i32(b, 21);
    call.option = b[25];
    call.count = bytes::load_i32(b, 4);
    if (call.callKind == 0 && call.count > 0) {
        const HGLOBAL items = bytes::load_u32(b, 16);
        EXPECT_EQ(GlobalSize(items), 760u);
        const auto* item = static_cast<const uint8_t*>(GlobalLock(items));
        call.bitmap = bytes::load_u32(item, 0);
        call.width = bytes::load_i32(item, 4);
        call.height = bytes::load_i32(item, 8);
        for (int32_t p = 0; p < bytes::load_i32(item, 12); ++p)
            call.points.emplace_back(bytes::load_i32(item, 16 + 8 * p), bytes::load_i32(item, 20 + 8 * p));
        GlobalUnlock(items);
    }
    GlobalUnlock(block);
    g_animationCalls.push_back(call);
}

}  // namespace

// With animation on, a job arriving over a connector drawn in the shown diagram moves its phi's
// picture along the drawn path (a fifth of an 80-pixel cell: 16 pixels); a phi without a picture of
// its own, a connector the shown diagram does not draw, or animation off moves nothing.
TEST_F(SimRunTest, Animation_AJobArrivingOverADrawnConnectorMovesItsPhisPictureAlongThePath) {
    const struct {
        const char* name;
        int32_t animation;
        bool picture;
        bool drawn;
        size_t moves;
    } cases[] = {
        {"animated", 5, true, true, 5},
        {"animation off", -1, true, true, 0},
        {"default picture", 5, false, true, 0},
        {"not drawn", 5, true, false, 0},
    };
    SetSimAnimatorForTests(RecordAnimation);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CSimElement* check = task(10, "Check");
        chain({check});
        CSimLink* out = check->OutgoingLink(0);
        ASSERT_NE(out, nullptr);
        ElementRecord phiUse{};
        process_->phis.push_back(std::make_unique<CSimPhi>(view_.get(), nullptr, phiUse.data(), process_));
        CSimPhi* phi = process_->phis.back().get();
        HBITMAP picture = CreateBitmap(32, 32, 1, 4, nullptr);
        phi->picture = c.picture ? picture : 0;
        out->phi = phi;
        CKitGrid* grid = view_->expandedDiagram.get();
        ASSERT_EQ(grid->cellWidth, 80);
        CKitCell* from = grid->AddCell(0, 0, check);
        CKitCell* to = grid->AddCell(1, 2, final_);
        CKitLink* drawn = grid->AddLink(out, from, to, 0);
        ASSERT_NE(drawn, nullptr);
        drawn->bendColumn = 1;
        if (c.drawn) out->SetMarks(1, drawn, nullptr);
        view_->animation = c.animation;
        setI32(109, c.animation);
        settings_[113] = 1;
        setI32(49, 5);
        // As the simulation bar does it: the work files, the options applied, then the first step.
        SetSimSettingsStart(settings_, At(2026, 12, 14, 9));
        const long blocksBefore = CountLiveHandles().globalBlocks;
        run_ = std::make_shared<CSimRun>(view_.get(), settings_);
        view_->run = run_;
        ASSERT_EQ(run_->CreateWorkFiles(folder_.file("CS2ORDERS1")), 0);
        g_animationCalls.clear();
        run_->SetUpAnimation(0);
        ASSERT_EQ(g_animationCalls.size(), 1u);
        EXPECT_EQ(g_animationCalls[0].callKind, 1);
        EXPECT_EQ(g_animationCalls[0].speed, c.animation);
        EXPECT_EQ(g_animationCalls[0].option, 1);
        run_->SetUp(At(2026, 12, 14, 9));
        runToEnd();
        EXPECT_EQ(run_->jobsCompleted, 5);
        ASSERT_EQ(g_animationCalls.size(), 1 + c.moves);
        for (size_t i = 1; i < g_animationCalls.size(); ++i) {
            const AnimationCall& m = g_animationCalls[i];
            EXPECT_EQ(m.callKind, 0);
            EXPECT_EQ(m.count, 1);
            EXPECT_EQ(m.bitmap, static_cast<uint32_t>(picture));
            EXPECT_EQ(m.width, 16);
            EXPECT_EQ(m.height, 16);
            EXPECT_EQ(m.points, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {80, 0}, {80, 80}, {160, 80}}));
        }
        // The run's animation block (and its items) goes with the run.
        view_->run.reset();
        run_.reset();
        EXPECT_EQ(CountLiveHandles().globalBlocks, blocksBefore);
        out->phi = nullptr;
        DeleteObject(picture);
    }
    SetSimAnimatorForTests(nullptr);
}
