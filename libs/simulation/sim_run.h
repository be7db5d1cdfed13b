// CSimRun: one simulation run of a view's expanded process. It owns the four work files (event
// tree, jobs, visits, demands) with the run's table of object ids, the settings block's view of
// the run, the clock, the arrival schedule, the deferred-event list, and the run totals. It moves
// jobs through the elements: arrivals, visits and the join of their inputs, start attempts under
// concurrency limits and working time, services with or without resource demands, passing on,
// transfers along connectors and completion at the top process. The view makes it when the user
// enters the simulation and drops it when the run is closed.
#pragma once

#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_event_tree.h"
#include "libs/simulation/sim_record_files.h"
#include "libs/simulation/sim_time.h"

#include "outside/optivane/optivane.h"
#include "platform/win32/types.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSimulationView;
class CSimElement;
class CSimLink;
class CSimCalendar;
class CSimProcess;
class CSimDecision;
class CSimGoTo;
struct SimRequirement;
struct SimAvailability;

namespace sim_event {
constexpr int32_t JobArrival = 6;
constexpr int32_t RatePeriod = 8;
constexpr int32_t EndOfService = 1012;
constexpr int32_t ElementPeriodEnded = 1013;
constexpr int32_t RetryAtWorkingTime = 1014;
constexpr int32_t DemandWorkDone = 1015;
constexpr int32_t ResourcePeriodEnded = 1016;
constexpr int32_t StartAttempt = 1017;
constexpr int32_t RetryAtResourceTime = 1018;
constexpr int32_t PassOver = 1019;
constexpr int32_t PassOverFromOutside = 1020;
constexpr int32_t DecisionRouting = 1021;
constexpr int32_t Withdraw = 1022;
constexpr int32_t GoToJump = 1023;
constexpr int32_t ResourceFreed = 1024;
constexpr int32_t ConnectorArrival = 2051;
}  // namespace sim_event

// What plays an animation block in the view's kit window: the tables library's animation, or a
// test's recorder.
using SimAnimator = void (*)(HGLOBAL block, HWND kitWindow);
void SetSimAnimatorForTests(SimAnimator animator);

// An entry of the deferred-event list.
struct SimDeferredEvent {
    void* target = nullptr;  // element, connector or availability entry
    int32_t record = -1;
    int32_t code = 0;
    int32_t id = 0;
};

// The twelve values of the run statistics, as the output dialog takes them.
using SimRunStatistics = SimOutputValues;

// One step of the join of a visit's arrivals, from 0: completed (6) wins, passed over (7) wins over
// passed over from outside (27), a start token (18) counts as passed over when nothing else came,
// and a withdrawal (9) changes nothing.
inline int32_t JoinArrival(int32_t result, uint8_t arrival) {
    switch (arrival) {
    case 6: return 6;
    case 7: return result == 6 ? 6 : 7;
    case 18: return result == 0 ? 7 : result;
    case 27: return result == 6 || result == 7 ? result : 27;
    default: return result;
    }
}

class CSimRun : private SimRecordOwners {
public:
    // The view's settings block must be locked for the run's life.
    CSimRun(CSimulationView* view, uint8_t* settings);
    ~CSimRun() override;

    // CreateSimWorkFiles: the four files from the base (a folder, then "CS2" and the rest of the
    // process file name), the bookkeeping reset; 0, or 1 when a file could not be made.
    int32_t CreateWorkFiles(const std::string& base);
    // SetUpSimRun: streams, counters, end time, resources, first arrival.
    void SetUp(const SimTime& start);
    // CloseSimRun: the files are closed and removed.
    void Close();
    // The run's animation block (26 bytes, with its array of ten 76-byte items), made with the
    // work files: the set-up call hands the settings' animation values to the tables library.
    void SetUpAnimation(HWND kitWindow);
    HGLOBAL AnimationBlock() const { return animationBlock_; }
    // SimulationMainStep: true when the run ended in this call.
    bool MainStep();
    // The run statistics so far (the pause shows them).
    SimRunStatistics Statistics();

    // Scheduling, used by every part of the run.
    int32_t InsertEvent(void* target, const SimTime& time, SimQueueRecord* visit, int32_t type, int32_t record);
    // The same at a time given as seconds since 1970.
    int32_t InsertEventAt(void* target, int64_t seconds, SimQueueRecord* visit, int32_t type, int32_t record);
    void AddDeferredEvent(void* target, SimQueueRecord* visit, int32_t code, int32_t record = -1);
    void RunDeferredEvents();

    // Arrivals.
    bool HandleJobArrival();
    void HandleRatePeriod();

    // The work-file names of a base: "TMW", "QUS", "JOB", "ARS" in place of "CS2".
    static std::string WorkFileName(const std::string& base, const char* letters);

    CSimulationView* view;
    std::shared_ptr<bool> viewAlive;  // the view's liveness, when a view window drives the run
    uint8_t* settings;
    SimEventTree tree;
    SimRunRecords records{*this};
    SimRunIds ids;
    std::string base;
    CSimCalendar* runCalendar = nullptr;
    // The simulated date and time; set through SetClock (or by the run's own steps), whose moment
    // every span the run measures works from.
    const SimTime& Clock() const { return clock; }
    void SetClock(const SimTime& time) {
        clock = time;
        knowClock();
    }
    SimTime startTime{};
    SimTime endTime{};
    int32_t streamNumber = 0;
    int32_t jobsCreated = 0;
    int32_t jobCounter = 0;
    int32_t jobsCompleted = 0;
    int32_t jobsNotFollowed = 0;  // jobs that reached the end passed over on every way in
    int32_t stepCounter = 0;
    int32_t titleUpdates = 0;
    // The title of the run's last instant ("Process Simulation at <time> Jobs Completed: <n>"). A
    // window shows it at every instant; without a window it is made only when asked for.
    const char* Title();
    char title[160] = "";  // the last title made (kept without allocation: it changes every instant)
    int32_t titleJobs = 0;  // the completed-job count the title shows
    int32_t titleNoted = 0;  // the completed-job count of the last instant's title, made or due
    bool titleDue = false;   // the last instant's title is not made yet (no window shows it)
    SimTime titleClock{};    // the clock the title's text up to the count was made for
    size_t titleCountAt = 0;  // where the count starts in the title (0: no text made yet)
    size_t titleTimeAt = 0;   // where the time of day starts in a title showing the timestamp (0: none)
    size_t titleLength = 0;   // where the title's text ends
    bool ended = false;
    bool faultShown = false;
    // Arrival state.
    float interval = 0;
    uint8_t intervalUnit = 3;
    int32_t intervalSecond = 0;
    int8_t periodIndex = -1;
    int8_t periodState = -1;
    SimTime periodEnd{};
    // Run totals (job records not kept).
    SimJobRecord sum;
    double totalElapsed = 0;
    double totalWorking = 0;
    int32_t counted = 0;
    // Deferred events.
    std::vector<SimDeferredEvent> deferred;
    size_t deferredHead = 0;
    int32_t deferredIds = 0;

    // What the hand-over of the results asks of a finished run: an availability entry's totals
    // brought up to the clock, a job left open at the end closed with its family's times, and the
    // element of an object id.
    void CloseEntryStatistics(SimAvailability* entry);
    void CloseOpenJob(SimJobRecord& job) { rollUp(job, true); }
    CSimElement* ElementOfId(int32_t id) const { return elementOf(id); }

    // Job flow (also used by the tests).
    void CreateJobRecord(SimJobRecord* parent, SimJobRecord& out);
    void EnterTopProcess(SimJobRecord& job);
    void ReceiveJob(CSimElement* element, SimJobRecord& job, int32_t index, uint8_t kind);
    void PassJobOn(CSimElement* element, SimJobRecord& job, uint8_t kind);
    // A job leaves the top process: completed now, its family rolled up, counted.
    void jobCompletes(SimJobRecord& job);
    // Withdrawal: the job's arrival over the incoming connector is taken back, and what the element
    // passed on is withdrawn from its successors.
    void WithdrawJob(CSimElement* element, SimJobRecord& job, int32_t index);
    void WithdrawFromSuccessors(CSimElement* element, SimJobRecord& job);

private:
    // SimRecordOwners.
    SimVisitLists VisitListsOf(int32_t elementId) override;
    SimDemandList DemandListOf(int32_t requirementId) override;
    void AccumulateVisit(const SimQueueRecord& visit, SimJobRecord& job) override;
    void RecordFault(const char* text, const char* caption) override;

    CSimElement* elementOf(int32_t id) const;
    // The clock as a moment: made whenever the clock is set, the fields never changed on their own.
    const SimMoment& now() {
        if (!clockKnown_) knowClock();
        assert(SameSimFields(clock, clockKey_) && "the clock is set through SetClock");
        return clockMoment_;
    }
    void knowClock();
    SimTime clock{};
    // Working seconds (plain seconds without a calendar) from the time to the clock.
    // Inline for a stamp of the clock's day where every moment works: the run asks this of most of
    // its stamps, several times per event.
    int64_t secondsSince(CSimCalendar* c, const SimTime& from) { return secondsSince(now(), c, from); }
    // The same at the clock's moment as the caller holds it (several times asked in one change).
    int64_t secondsSince(const SimMoment& moment, CSimCalendar* c, const SimTime& from) {
        int64_t at = 0;
        if ((!c || c->EveryMomentWorks()) && SimSecondsOnMomentsDay(moment, from, at)) {
            // As the calendar counts it: the seconds that pass, none backwards unless it is ignored.
            const int64_t seconds = moment.seconds - at;
            return c && !c->ignoreCalendar && seconds < 0 ? 0 : seconds;
        }
        return c ? c->WorkingSecondsSince(moment, from) : moment.seconds - secondsOf(from);
    }
    // The same from a time stored at a record offset: none where it names the clock's instant, on
    // any calendar, without the stored time read out (a visit or demand changed again at once).
    int64_t secondsSinceStored(const SimMoment& moment, CSimCalendar* c, const uint8_t* record, uint32_t offset) {
        if (SameSimFieldsAt(record, offset, moment.time)) return 0;
        return secondsSince(moment, c, LoadSimTime(record, offset));
    }
    // The same from a moment, which carries its seconds: a subtraction where every moment works.
    int64_t secondsSince(CSimCalendar* c, const SimMoment& from) { return secondsSince(now(), c, from); }
    int64_t secondsSince(const SimMoment& moment, CSimCalendar* c, const SimMoment& from) {
        if (!c || c->EveryMomentWorks()) {
            const int64_t seconds = moment.seconds - from.seconds;
            return c && !c->ignoreCalendar && seconds < 0 ? 0 : seconds;
        }
        return c->WorkingSecondsSince(moment, from.time);
    }
    // NormaliseSimTime's seconds of the time (a copy).
    int64_t secondsOf(const SimTime& t);
    SimMoment clockMoment_{};
    SimTime clockKey_{};
    bool clockKnown_ = false;
    // The connectors as the run's copies give them (see CSimElement::runOutgoing), else as the
    // diagram's lists do.
    CSimLink* outgoingLink(CSimElement* element, int32_t i);
    // The outgoing connectors in the order the job flow uses: those to ordinary elements first, then
    // those to an Initial or Final Task (sim_run_links.h).
    template <class Visit>
    void forOutgoingInFlowOrder(CSimElement* element, Visit visit);
    int32_t targetIndex(CSimElement* target, CSimLink* link);
    void copyLinks();
    // Whether the copies still stand: no connector was made or deleted since (else they are made again).
    bool linksCopied();
    uint64_t linksCopiedAt_ = ~uint64_t{0};
    CSimCalendar* calendarOf(CSimElement* element) const;
    CSimCalendar* calendarOf(const SimRequirement* requirement) const;
    void finish();
    // Ends the run on a failed work file, with the failure's one message.
    void stopOnFault();
    std::string completionText() const;
    void showTitle();
    void makeTitle();
    void pump();
    bool handleTimed(const SimEventEntry& entry);
    void handleDeferred(const SimDeferredEvent& event);
    void handleQueueEvent(CSimElement* element, void* requirement, int32_t code, SimQueueRecord& visit);

    // Visits.
    int32_t joinArrivals(CSimElement* element, const SimQueueRecord& visit);
    bool findVisit(CSimElement* element, int32_t familyRoot, SimQueueRecord& out, bool entered);
    void moveVisit(CSimElement* element, SimQueueRecord& visit, bool toEntered);
    void redrawAfterChange(CSimElement* e, bool counterChange);
    void changeState(CSimElement* element, SimQueueRecord& visit, uint8_t requested);
    // Defined in line in sim_run.cpp and used there alone, as are the join, an input's index, an
    // event's dispatch, a service's try and end, a resource's taking, release and accruals, and
    // the steps reached from one place (see there).
    void sampleQueue(CSimElement* element, const SimMoment& moment);
    void startVisit(CSimElement* element, SimQueueRecord& visit);
    // A start attempt; true when it reports waiting. `arriving`: the visit's inputs came in at this
    // instant (state 1), and it is made ready here.
    bool startAttempt(CSimElement* element, SimQueueRecord& visit, bool arriving = false);
    // changeState to 2 and then to 3 at one instant, without the view shown each: the visit arrived
    // and starts at once.
    void readyAndStart(CSimElement* element, SimQueueRecord& visit);
    void tryService(CSimElement* element, SimQueueRecord& visit);
    void endService(CSimElement* element, SimQueueRecord& visit);
    void sendAlong(CSimLink* link, SimJobRecord& job, uint8_t kind);
    void transfer(CSimLink* link, SimJobRecord& job);
    void finalTaskReceives(CSimElement* element, SimJobRecord& job, int32_t index, uint8_t kind);
    void rollUp(SimJobRecord& job, bool accumulate);
    void deleteFamily(SimJobRecord& job);
    SimDuration elementDuration(CSimElement* element) const;

    // Decisions, Go Tos, withdrawal and process elements (sim_run_flow.cpp).
    void decisionStartVisit(CSimDecision* decision, SimQueueRecord& visit);
    void routeDecision(CSimElement* element, SimQueueRecord& visit);
    uint8_t chosenConnectorKind(CSimElement* decision, CSimLink* link, const SimQueueRecord& visit);
    void goToStartVisit(CSimGoTo* goTo, SimQueueRecord& visit);
    void goToJump(CSimGoTo* goTo, SimQueueRecord& visit);
    void goToPassJobOn(CSimGoTo* goTo, SimJobRecord& job, uint8_t kind);
    void withdrawOnward(CSimElement* element, SimQueueRecord& visit);
    void finalTaskWithdraws(CSimElement* finalTask, SimJobRecord& job, int32_t index);
    void processReceives(CSimProcess* process, SimJobRecord& job, int32_t index, uint8_t kind);
    void processWithdraws(CSimProcess* process, SimJobRecord& job, int32_t index);
    void processWithdrawOnward(CSimProcess* process, SimJobRecord& job);
    uint8_t entryArrival(CSimProcess* process, const SimQueueRecord& visit, const CSimLink* inner);
    void enterPass(CSimProcess* process, SimJobRecord& passJob, const SimQueueRecord& visit, const CSimLink* inner);
    std::vector<CSimLink*> entryInners(CSimProcess* process, const CSimLink* outer);
    void startTokens(CSimProcess* process, SimJobRecord& job);
    bool passStillRuns(CSimProcess* process, const SimJobRecord& job, const SimJobRecord& pass);
    // The exit of a pass job at the Final Task of its process element over the link.
    bool processExit(CSimProcess* process, SimJobRecord& passJob, CSimLink* link, uint8_t kind);
    void processExitWithdrawn(CSimProcess* process, SimJobRecord& passJob, CSimLink* link);
    void deliverExit(CSimProcess* process, SimJobRecord& outer, CSimLink* link, uint8_t kind);
    void closeToOwnersFinalTask(CSimProcess* process, SimJobRecord& outer, uint8_t kind);
    bool passSettled(const SimJobRecord& job);
    void completeWithin(CSimProcess* process, SimJobRecord& inner, const SimQueueRecord& outerVisit);
    bool processVisit(CSimProcess* process, int32_t familyRoot, SimQueueRecord& out);
    CSimGoTo* jumping = nullptr;  // the Go To whose jump withdraws its successors

    // Animation: a job arriving at the end of a connector moves along its drawn path, with the
    // picture of the connector's phi, where the view shows that connector.
    void animateArrival(CSimLink* link, const SimJobRecord& job);
    void freeAnimation();
    HGLOBAL animationBlock_ = 0;

    // Resources.
    int32_t makeDemands(CSimElement* element, SimQueueRecord& visit);
    int32_t acquire(CSimElement* element, SimQueueRecord& visit);
    int32_t moveToResourceTime(CSimElement* element, SimQueueRecord& visit, CSimCalendar* own);
    bool canServe(const records::RecordView& demand);
    // The requirement a demand is for (null where its id names none): the steps on one demand look
    // it up once and pass it on.
    SimRequirement* requirementOf(const records::RecordView& demand) const {
        return static_cast<SimRequirement*>(ids.ObjectOf(demand.get(demand_rec::requirement)));
    }
    bool take(CSimElement* element, SimQueueRecord& visit, SimActivityResourceRecord& demand, SimRequirement* q);
    // `accrued`: the demand was accrued at this instant already.
    void release(CSimElement* element, SimQueueRecord& visit, SimActivityResourceRecord& demand, SimRequirement* q,
                 bool accrued = false);
    void accrueEntry(SimAvailability* entry);
    void accrueDemand(SimQueueRecord& visit, SimActivityResourceRecord& demand, SimRequirement* q);
    // The next event of a visit in service, planned over its demands as they are seen.
    struct NextEventPlan;
    void demandsWorked(CSimElement* element, SimQueueRecord& visit, int32_t code, SimRequirement* requirement);
    void releaseAll(CSimElement* element, SimQueueRecord& visit, bool completeThem);
    void resourceFreed(SimAvailability* entry);

    void scheduleRatePeriodEvent(const SimTime& at);
    SimTime periodBoundary(int32_t index, bool end, bool wrap) const;
};

// The process element of the run's top process (the view's first process), or null.
CSimProcess* SimTopProcess(CSimulationView* view);
