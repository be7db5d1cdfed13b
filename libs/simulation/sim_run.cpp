#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_run_links.h"

#include "libs/simulation/random_streams.h"
#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_goto.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
namespace ks = sim_settings;

int64_t Seconds(SimTime t) { return NormaliseSimTime(t); }

// A visit of the element had all its inputs and is ready: the counters the change to 2 moves.
inline void CountReady(CSimElement* e, const SimTime& clock) {
    --e->waiting;
    ++e->ready;
    e->NoteStart(clock);
}

// The element's in-service indicator follows whether any visit is in service.
inline void ShowInService(CSimElement* e) {
    const bool indicator = e->inService > 0;
    if (indicator != (e->inProgress != 0)) e->inProgress = indicator ? 1 : 0;
}
}  // namespace

CSimProcess* SimTopProcess(CSimulationView* view) {
    return view && !view->processes.empty() ? view->processes.front() : nullptr;
}

void SimAvailability::Reset(const SimMoment& clockNow) {
    inUse = 0;
    peak = 0;
    cost = 0;
    idleUnitSeconds = busyUnitSeconds = waitSeconds = 0;
    demandCount = 0;
    head = tail = -1;
    lastAccrual = clockNow;
}

SimAvailability* SimResource::Entry(int32_t unitKey) {
    for (auto& e : entries)
        if (e->unitKey == unitKey) return e.get();
    entries.push_back(std::make_unique<SimAvailability>());
    entries.back()->resource = this;
    entries.back()->unitKey = unitKey;
    return entries.back().get();
}

float SimCostPerSecond(float rate, uint8_t unit, int32_t hoursPerDay, int32_t hoursPerWeek) {
    const double r = rate;
    switch (unit) {
    case 0: return hoursPerWeek > 0 ? static_cast<float>(r / hoursPerWeek / 3600.0) : rate;
    case 1: return hoursPerDay > 0 ? static_cast<float>(r / hoursPerDay / 3600.0) : rate;
    case 2: return static_cast<float>(r / 3600.0);
    case 3: return static_cast<float>(r / 60.0);
    case 4: return rate;
    case 5: return hoursPerWeek > 0 ? static_cast<float>(r / (hoursPerWeek * 52.0) / 3600.0) : rate;
    case 6: return hoursPerDay > 0 ? static_cast<float>(r / (hoursPerDay * 30.0) / 3600.0) : rate;
    default: return rate;
    }
}

CSimRun::CSimRun(CSimulationView* v, uint8_t* s) : view(v), settings(s) {
    deferred.reserve(120);
    tree.SetMessageSink(
        [](void*, const char* text, const char* caption) { MessageBoxA(0, text, caption, MB_OK); }, nullptr);
}

CSimRun::~CSimRun() { Close(); }

std::string CSimRun::WorkFileName(const std::string& baseText, const char* letters) {
    // The file name starts with "CS2" after the folder, whatever the length of the rest.
    const size_t slash = baseText.find_last_of("/\\");
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    std::string name = baseText;
    if (name.size() >= at + 3) name.replace(at, 3, letters);
    return name;
}

int32_t CSimRun::CreateWorkFiles(const std::string& baseText) {
    base = baseText;
    int32_t failed = tree.Create(WorkFileName(base, "TMW"));
    failed |= records.Create(WorkFileName(base, "JOB"), WorkFileName(base, "QUS"), WorkFileName(base, "ARS"));
    deferred.clear();
    deferredHead = 0;
    if (view) view->streams.ResetRandomStreams();
    jobsCreated = jobCounter = jobsCompleted = jobsNotFollowed = stepCounter = titleJobs = titleNoted = 0;
    titleCountAt = titleTimeAt = 0;
    titleDue = false;
    ended = false;
    faultShown = false;
    if (failed) {
        // Why, too: a link planted at a work file's name is refused, and the user should see that.
        const std::string text = "The simulation work files cannot be made: " + SystemErrorText(GetLastError());
        RecordFault(text.c_str(), "Simulation");
    }
    return failed ? 1 : 0;
}

void CSimRun::Close() {
    freeAnimation();
    tree.CloseAndRemove();
    records.CloseAndRemove();
    deferred.clear();
    deferredHead = 0;
}

void CSimRun::SetUp(const SimTime& start) {
    if (view) view->streams.ResetRandomStreams();
    jobsCreated = jobCounter = jobsCompleted = jobsNotFollowed = stepCounter = titleJobs = titleNoted = 0;
    titleCountAt = titleTimeAt = 0;
    titleDue = false;
    counted = 0;
    totalElapsed = totalWorking = 0;
    sum = SimJobRecord{};
    streamNumber = bytes::load_i32(settings, ks::streamNumber);
    runCalendar = view ? view->Calendar(bytes::load_i32(settings, ks::runCalendar)) : nullptr;
    if (view) {
        // The calendars keep their shape for the run.
        for (auto& c : view->calendars)
            if (c.second) c.second->KeepShape();
        for (auto& e : view->elements)
            if (e->calendar) e->calendar->KeepShape();
        for (auto& r : view->resources)
            if (r->calendar) r->calendar->KeepShape();
        for (auto& q : view->requirements)
            if (q->calendar) const_cast<CSimCalendar*>(q->calendar)->KeepShape();
        for (auto& l : view->links)
            if (l->lagCalendar) l->lagCalendar->KeepShape();
    }
    if (runCalendar) runCalendar->KeepShape();
    startTime = start;
    NormaliseSimTime(startTime);
    SetClock(startTime);
    const float length = bytes::load_f32(settings, ks::runLength);
    if (length != 0 && runCalendar) endTime = runCalendar->AddWorkingTime(startTime, {length, settings[ks::runLengthUnit]});
    // The run's objects get their ids before anything is written.
    ids.Clear();
    if (view) {
        for (auto& e : view->elements) {
            ids.IdOf(e.get());
            e->waiting = e->ready = e->inService = e->waitingForResources = e->completed = 0;
            e->arrivalHead = e->arrivalTail = e->enteredHead = e->enteredTail = -1;
            e->firstStart = 0;
            e->queueSamples = e->longestQueue = e->lastQueueLength = 0;
            e->meanQueue = e->meanQueueSeconds = 0;
            e->lastSampleTime = now();
            e->serviceTime = e->offHoursTime = e->resourceWaitTime = e->readyTime = e->resourceCost = 0;
            for (int32_t& h : e->heldResources) h = 0;
        }
        for (auto& l : view->links) ids.IdOf(l.get());
        for (auto& r : view->resources)
            for (auto& entry : r->entries) {
                ids.IdOf(entry.get());
                entry->Reset(now());
            }
        for (auto& q : view->requirements) ids.IdOf(q.get());
        for (CSimProcess* p : view->processes)
            if (p != SimTopProcess(view)) p->BuildPorts();
        copyLinks();
    }
    jumping = nullptr;
    periodIndex = -1;
    periodState = -1;
    HandleRatePeriod();
    RunDeferredEvents();
}

CSimElement* CSimRun::elementOf(int32_t id) const { return static_cast<CSimElement*>(ids.ObjectOf(id)); }

void CSimRun::knowClock() {
#ifndef NDEBUG
    clockKey_ = clock;
#endif
    clockMoment_ = SimMomentOf(clock);
    clockKnown_ = true;
}

int64_t CSimRun::secondsOf(const SimTime& t) {
    int64_t seconds = 0;
    return SimSecondsOnMomentsDay(now(), t, seconds) || SimSecondsInRange(t, seconds) ? seconds : Seconds(t);
}

void CSimRun::copyLinks() {
    linksCopiedAt_ = SimLinkChanges();
    for (auto& e : view->elements) {
        e->runOutgoing.clear();
        for (int32_t i = 0; i < e->OutgoingCount(); ++i) e->runOutgoing.push_back(e->OutgoingLink(i));
        e->runIncomingCount = e->IncomingCount();
    }
    for (auto& l : view->links) {
        CSimElement* target = l->targetElement();
        l->runTargetIndex = target ? target->IncomingLinkIndex(l.get()) : -1;
    }
}

bool CSimRun::linksCopied() {
    if (linksCopiedAt_ == SimLinkChanges()) return true;
    // A connector deleted since would be named by a copy: the copies are made again.
    if (view) copyLinks();
    return view != nullptr;
}

CSimLink* CSimRun::outgoingLink(CSimElement* e, int32_t i) {
    if (linksCopied() && static_cast<int32_t>(e->runOutgoing.size()) == e->OutgoingCount() && i >= 0 &&
        i < static_cast<int32_t>(e->runOutgoing.size()))
        return e->runOutgoing[static_cast<size_t>(i)];
    return e->OutgoingLink(i);
}

[[gnu::always_inline]] inline
int32_t CSimRun::targetIndex(CSimElement* target, CSimLink* link) {
    if (link && linksCopied() && link->runTargetIndex >= 0 && target->runIncomingCount == target->IncomingCount() &&
        link->targetElement() == target)
        return link->runTargetIndex;
    return target->IncomingLinkIndex(link);
}

CSimCalendar* CSimRun::calendarOf(CSimElement* element) const {
    return element && element->calendar ? element->calendar : runCalendar;
}
CSimCalendar* CSimRun::calendarOf(const SimRequirement* q) const {
    return q && q->calendar ? const_cast<CSimCalendar*>(q->calendar) : runCalendar;
}

SimVisitLists CSimRun::VisitListsOf(int32_t elementId) {
    CSimElement* e = elementOf(elementId);
    if (!e) return {nullptr, nullptr, nullptr, nullptr};
    return {&e->arrivalHead, &e->arrivalTail, &e->enteredHead, &e->enteredTail};
}

SimDemandList CSimRun::DemandListOf(int32_t requirementId) {
    auto* q = static_cast<SimRequirement*>(ids.ObjectOf(requirementId));
    static int32_t none[3];
    none[0] = none[1] = -1;
    none[2] = 0;
    if (!q || !q->availability) return {&none[0], &none[1], &none[2]};
    return {&q->availability->head, &q->availability->tail, &q->availability->demandCount};
}

void CSimRun::AccumulateVisit(const SimQueueRecord& visit, SimJobRecord& job) {
    CSimElement* e = elementOf(visit.get(queue_rec::element));
    const float resourceWait = visit.get(queue_rec::resourceWaitTime);
    const float wait = visit.get(queue_rec::offHoursTime) + visit.get(queue_rec::readyTime);
    const float service = visit.get(queue_rec::serviceTime);
    const float cost = visit.get(queue_rec::resourceCost);
    job.set(job_rec::resourceWaitTime, job.get(job_rec::resourceWaitTime) + resourceWait);
    job.set(job_rec::waitTime, job.get(job_rec::waitTime) + wait);
    if (e && e->TypeId() == sim_type::ExternalProcess) {
        job.set(job_rec::externalTime, job.get(job_rec::externalTime) + service);
    } else {
        job.set(job_rec::processingTime, job.get(job_rec::processingTime) + service);
    }
    job.set(job_rec::resourceCost, job.get(job_rec::resourceCost) + cost);
    CSimElement* owner = e ? e->owningProcess() : nullptr;
    if (owner == SimTopProcess(view)) owner = nullptr;  // the top process keeps no totals of its own
    for (CSimElement* target : {e, owner}) {
        if (!target) continue;
        target->resourceWaitTime += resourceWait;
        target->readyTime += wait;
        target->serviceTime += service;
        target->resourceCost += cost;
    }
}

void CSimRun::RecordFault(const char* text, const char* caption) {
    // One message for the run: the run stops at the end of this instant.
    if (faultShown) return;
    faultShown = true;
    MessageBoxA(0, text, caption, MB_OK);
}

// ---- Scheduling ----

int32_t CSimRun::InsertEvent(void* target, const SimTime& time, SimQueueRecord* visit, int32_t type, int32_t record) {
    return InsertEventAt(target, Seconds(time), visit, type, record);
}

int32_t CSimRun::InsertEventAt(void* target, int64_t seconds, SimQueueRecord* visit, int32_t type, int32_t record) {
    SimEventEntry e;
    e.element = ids.IdOf(target);
    // The tree keeps 32-bit seconds: "never" (2100) and anything past 2038 stay at the last second
    // it can hold, which is past the run's last year and so ends the run, instead of wrapping to 1901+.
    e.time = static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
    e.type = type;
    e.record = visit ? visit->get(queue_rec::recordNumber) : record;
    const int32_t stamp = tree.Insert(e);
    if (visit) {
        visit->set(queue_rec::eventStamp, stamp);
        visit->Touch();
    }
    return stamp;
}

void CSimRun::AddDeferredEvent(void* target, SimQueueRecord* visit, int32_t code, int32_t record) {
    SimDeferredEvent e{target, visit ? visit->get(queue_rec::recordNumber) : record, code, ++deferredIds};
    if (visit) {
        visit->set(queue_rec::pendingDeferred, e.id);
        visit->Touch();
    }
    deferred.push_back(e);
}

void CSimRun::RunDeferredEvents() {
    while (deferredHead < deferred.size()) {
        const SimDeferredEvent e = deferred[deferredHead++];
        handleDeferred(e);
    }
    deferred.clear();
    deferredHead = 0;
}

[[gnu::always_inline]] inline
void CSimRun::handleDeferred(const SimDeferredEvent& e) {
    using namespace sim_event;
    if (records.Faulted()) return;
    if (e.code == ResourceFreed) {
        resourceFreed(static_cast<SimAvailability*>(e.target));
        return;
    }
    if (e.code == ConnectorArrival) {
        SimJobRecord job{kSimRecordUnread};
        if (records.ReadJob(e.record, job) != 0) return;
        auto* link = static_cast<CSimLink*>(e.target);
        if (CSimElement* target = link->targetElement()) {
            if (view && view->animation >= 0) animateArrival(link, job);
            ReceiveJob(target, job, targetIndex(target, link), 6);
        }
        if (job.writeNeeded()) records.WriteJob(job, false);
        return;
    }
    SimQueueRecord visit{kSimRecordUnread};
    if (records.ReadQueue(e.record, visit) != 0 || visit.get(queue_rec::pendingDeferred) != e.id) return;
    auto* element = static_cast<CSimElement*>(e.target);
    const uint8_t state = visit.get(queue_rec::state);
    if (e.code == PassOver || e.code == PassOverFromOutside) {
        if (state != 7 && state != 27) return;
        SimJobRecord job{kSimRecordUnread};
        if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
        PassJobOn(element, job, e.code == PassOver ? 7 : 27);
        if (job.writeNeeded()) records.WriteJob(job, false);
    } else if (e.code == Withdraw) {
        if (state < 99) return;
        withdrawOnward(element, visit);
    } else if (e.code == DecisionRouting) {
        if (state == 6) routeDecision(element, visit);
    } else if (e.code == GoToJump) {
        if (state == 2 && element->TypeId() == sim_type::GoTo) goToJump(static_cast<CSimGoTo*>(element), visit);
    }
}

// ---- Main loop ----

bool CSimRun::MainStep() {
    if (ended) return true;
    // A work file that failed before this step (while the run was set up) ends it with the failure.
    if (records.Faulted() || tree.Failed()) {
        stopOnFault();
        return true;
    }
    if (tree.Pending() == 0) {
        MessageBoxA(0, completionText().c_str(), "Status", MB_OK);
        finish();
        return true;
    }
    SimEventEntry entry;
    if (tree.TakeEarliest(entry, true)) {
        // A take that failed ends the run with the failure at once: the tree is not empty.
        if (tree.Failed()) stopOnFault();
        return true;
    }
    clockMoment_.time = SimTimeFromSeconds(entry.time);
    clockMoment_.seconds = entry.time;
    clock = clockMoment_.time;
#ifndef NDEBUG
    clockKey_ = clock;
#endif
    clockKnown_ = true;
    const float length = bytes::load_f32(settings, ks::runLength);
    if (clock.year > 135 || (length != 0 && SecondsBetween(clock, endTime) > 0)) {
        MessageBoxA(0, completionText().c_str(), "Status", MB_OK);
        finish();
        return true;
    }
    showTitle();
    while (true) {
        handleTimed(entry);
        RunDeferredEvents();
        if (records.Faulted() || tree.Failed()) break;
        if (tree.Pending() < 1 || !tree.TakeEarliestAt(entry.time, entry)) break;
    }
    // The title was made before this instant's events: jobs they completed must show too, or the
    // last instant's completions never reach it.
    if (jobsCompleted != titleNoted) showTitle();
    ++stepCounter;
    if (records.Faulted() || tree.Failed()) {
        stopOnFault();
        return true;
    }
    // The last use of this run's state in the step: the run may be closed in there. A run without a
    // window (a batch or the benchmark's) has no messages to pass on and no call to make for them.
    if (view && view->window) pump();
    return false;
}

void CSimRun::stopOnFault() {
    if (!faultShown)
        RecordFault(tree.Failed() ? tree.FailureText().c_str() : "A simulation work file cannot be written", "Simulation");
    finish();
}

// What the run did; a run that no job came to says why, from the options that let none come.
std::string CSimRun::completionText() const {
    std::string text = "Simulation Completed\n";
    if (jobsCreated > 0) {
        text += std::to_string(jobsCreated) + (jobsCreated == 1 ? " job came in, " : " jobs came in, ") +
                std::to_string(jobsCompleted) + " completed.";
        if (jobsNotFollowed > 0)
            text += "\n" + std::to_string(jobsNotFollowed) +
                    (jobsNotFollowed == 1 ? " job reached the end passed over on every way in: the simulation could not "
                                            "follow it through the process, and it is not counted as completed."
                                          : " jobs reached the end passed over on every way in: the simulation could not "
                                            "follow them through the process, and they are not counted as completed.");
        return text;
    }
    text += "No job came in: ";
    if (bytes::load_i32(settings, ks::jobLimit) <= 0)
        return text + "the simulation options give 0 as the number of jobs.";
    if (settings[ks::variableRates] == 0 && bytes::load_f32(settings, ks::interval) == 0)
        return text + "the simulation options give 0 as the arrival interval.";
    return text + "the run ended before the first arrival.";
}

void CSimRun::finish() {
    ended = true;
    if (view) {
        view->SetRunState(sim_run_state::Completed);
        view->HandOverResults(*this);
        view->RedrawPane();
    }
}

void CSimRun::showTitle() {
    ++titleUpdates;
    titleNoted = jobsCompleted;
    // Nothing shows the title without a window: it is made when asked for.
    if (!view || !view->mdiChild) {
        titleDue = true;
        return;
    }
    makeTitle();
}

const char* CSimRun::Title() {
    if (titleDue) makeTitle();
    return title;
}

void CSimRun::makeTitle() {
    titleDue = false;
    // Put together by hand: the title changes with every instant of the run. The text before the
    // count is made once per instant; a second title in the instant changes the count only.
    const bool sameClock = titleCountAt != 0 && SameSimFields(clock, titleClock);
    const bool sameDay = titleTimeAt != 0 && clock.day == titleClock.day && clock.month == titleClock.month &&
                         clock.year == titleClock.year;
    size_t at = 0;
    bool rebuilt = false;
    if (sameClock) {
        at = titleCountAt;
    } else if (sameDay && !SimClockFormatterPresent() && static_cast<uint32_t>(clock.hour) < 100 &&
               static_cast<uint32_t>(clock.minute) < 100 && static_cast<uint32_t>(clock.second) < 100) {
        // The timestamp's date stands for the whole day: only its time of day is written again.
        char* p = title + titleTimeAt;
        for (int32_t v : {clock.hour, clock.minute, clock.second}) {
            p[0] = static_cast<char>('0' + v / 10);
            p[1] = static_cast<char>('0' + v % 10);
            p += 3;
        }
        titleClock = clock;
        at = titleCountAt;
    } else {
        // The host formats the digits when it can; else the timestamp stands. The digits are the
        // timestamp's own, read out of it.
        char stamp[64];
        FormatSimTimestamp(clock, stamp, sizeof stamp);
        char digits[16];
        if (std::strlen(stamp) == 19) {
            static const int kDigitAt[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
            for (int i = 0; i < 14; ++i) digits[i] = stamp[kDigitAt[i]];
            digits[14] = 0;
        } else {
            FormatSimDigits(clock, digits, sizeof digits);
        }
        char formatted[64];
        const char* shown = SimFormatClock(digits, formatted, sizeof formatted) ? formatted : stamp;
        static const char head[] = "Process Simulation at ";
        static const char middle[] = " Jobs Completed: ";
        auto append = [this, &at](const char* text, size_t length) {
            const size_t n = std::min(length, sizeof title - 1 - at);
            std::memcpy(title + at, text, n);
            at += n;
        };
        append(head, sizeof head - 1);
        const size_t shownAt = at;
        const size_t shownLength = std::strlen(shown);
        append(shown, shownLength);
        append(middle, sizeof middle - 1);
        titleClock = clock;
        titleCountAt = at;
        rebuilt = true;
        // "YYYY/MM/DD hh:mm:ss" shown whole: its time of day is at 11.
        titleTimeAt = shown == stamp && shownLength == 19 && at == shownAt + 19 + sizeof middle - 1 ? shownAt + 11 : 0;
    }
    // The count after the text stands until a job completes; one more carries in its last digits.
    bool carried = false;
    if (!rebuilt && jobsCompleted == titleJobs + 1 && titleJobs >= 0 && titleLength > titleCountAt &&
        titleLength + 1 < sizeof title) {
        size_t i = titleLength;
        while (i > titleCountAt && title[i - 1] == '9') title[--i] = '0';
        if (i > titleCountAt) {
            ++title[i - 1];
            carried = true;
        }
    }
    if (!carried && (rebuilt || jobsCompleted != titleJobs)) {
        char number[16];
        int64_t left = jobsCompleted < 0 ? -static_cast<int64_t>(jobsCompleted) : jobsCompleted;
        int places = 0;
        do {
            number[places++] = static_cast<char>('0' + left % 10);
            left /= 10;
        } while (left > 0);
        if (jobsCompleted < 0) number[places++] = '-';
        while (places > 0 && at + 1 < sizeof title) title[at++] = number[--places];
        title[at] = 0;
        titleLength = at;
    }
    titleJobs = jobsCompleted;
    if (view && view->mdiChild) SetWindowTextA(view->mdiChild, title);
}

void CSimRun::pump() {
    if (!view || !view->window) return;
    const std::shared_ptr<bool> alive = viewAlive;
    const HWND kitWindow = view->window;
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // A message may have closed the run or the window: neither is touched before it is asked.
        if ((alive && !*alive) || !IsWindow(kitWindow) || view->runState != sim_run_state::Running) break;
    }
}

[[gnu::always_inline]] inline
bool CSimRun::handleTimed(const SimEventEntry& entry) {
    using namespace sim_event;
    switch (entry.type) {
    case JobArrival: HandleJobArrival(); return true;
    case RatePeriod: HandleRatePeriod(); return true;
    case ConnectorArrival: {
        SimJobRecord job{kSimRecordUnread};
        if (records.ReadJob(entry.record, job) != 0) return false;
        // A connector deleted while the job travelled on it names nothing: the job arrives nowhere.
        auto* link = static_cast<CSimLink*>(ids.ObjectOf(entry.element));
        if (CSimElement* target = link ? link->targetElement() : nullptr) {
            if (view && view->animation >= 0) animateArrival(link, job);
            ReceiveJob(target, job, targetIndex(target, link), 6);
        }
        if (job.writeNeeded()) records.WriteJob(job, false);
        return true;
    }
    case EndOfService:
    case ElementPeriodEnded:
    case RetryAtWorkingTime:
    case DemandWorkDone:
    case ResourcePeriodEnded:
    case StartAttempt:
    case RetryAtResourceTime: {
        SimQueueRecord visit{kSimRecordUnread};
        if (records.ReadQueue(entry.record, visit) != 0) return false;
        if (visit.get(queue_rec::eventStamp) != entry.stamp) return false;  // superseded
        CSimElement* element = elementOf(visit.get(queue_rec::element));
        if (!element) return false;
        handleQueueEvent(element, ids.ObjectOf(entry.element), entry.type, visit);
        if (visit.writeNeeded()) records.WriteQueue(visit, false);
        return true;
    }
    default: return false;
    }
}

[[gnu::always_inline]] inline
void CSimRun::handleQueueEvent(CSimElement* element, void* target, int32_t code, SimQueueRecord& visit) {
    using namespace sim_event;
    const uint8_t state = visit.get(queue_rec::state);
    switch (code) {
    case EndOfService:
        if (state == 0) endService(element, visit);
        break;
    case StartAttempt:
        if (state == 2) startAttempt(element, visit);
        break;
    case RetryAtWorkingTime:
    case RetryAtResourceTime:
        if (state == 3 || state == 4 || state == 5) tryService(element, visit);
        break;
    case DemandWorkDone:
    case ElementPeriodEnded:
    case ResourcePeriodEnded:
        if (state == 0)
            demandsWorked(element, visit, code, code == ElementPeriodEnded ? nullptr : static_cast<SimRequirement*>(target));
        break;
    default: break;
    }
}

// ---- Arrivals ----

bool CSimRun::HandleJobArrival() {
    const int32_t limit = bytes::load_i32(settings, ks::jobLimit);
    if (jobsCreated >= limit || interval == 0) return true;
    const bool workingOnly = bytes::load_i32(settings, ks::workingHoursOnly) != 0;
    const bool variable = settings[ks::variableRates] != 0;
    if (workingOnly && runCalendar) {
        SimTime next;
        runCalendar->NextWorkingMoment(clock, next);
        if (SecondsBetween(next, clock) != 0) {
            if (variable && SecondsBetween(next, periodEnd) >= 0) return false;
            InsertEvent(nullptr, next, nullptr, sim_event::JobArrival, 0);
            return false;
        }
    }
    SimJobRecord job{kSimRecordUnread};
    CreateJobRecord(nullptr, job);
    ++jobsCreated;
    job.Touch();
    EnterTopProcess(job);
    if (job.writeNeeded()) records.WriteJob(job, false);
    if (jobsCreated >= limit) return true;
    float next = interval;
    if (settings[ks::exponential] && view)
        next = static_cast<float>(view->streams.RandomExponential(0, interval, streamNumber));
    int64_t at = now().seconds;
    if (runCalendar) {
        const uint8_t saved = runCalendar->ignoreCalendar;
        if (!workingOnly) runCalendar->ignoreCalendar = 1;
        at = runCalendar->AddWorkingTimeAt(now(), {next, intervalUnit});
        runCalendar->ignoreCalendar = saved;
    }
    if (variable && at - Seconds(periodEnd) >= 0) return false;
    InsertEventAt(nullptr, at, nullptr, sim_event::JobArrival, 0);
    return false;
}

namespace {
struct RatePeriodEntry {
    float from, to, interval;
    uint8_t unit;
};
RatePeriodEntry PeriodAt(const uint8_t* periods, int32_t i) {
    const uint8_t* p = periods + static_cast<size_t>(i) * sim_settings::kPeriodBytes;
    return {bytes::load_f32(p, 0), bytes::load_f32(p, 4), bytes::load_f32(p, 8), p[12]};
}
// The clock's value for a period kind: month 1-12, day of month, weekday, hours with minutes.
double PeriodValue(const SimTime& t, uint8_t kind) {
    switch (kind) {
    case 0: return t.month + 1;
    case 1: return t.day;
    case 2: return t.weekday;
    default: return t.hour + t.minute / 60.0;
    }
}
bool PeriodContains(const RatePeriodEntry& p, const SimTime& t, uint8_t kind) {
    const double v = PeriodValue(t, kind);
    if (kind == 2) {
        const double low = std::min(p.from, p.to), high = std::max(p.from, p.to);
        return (v >= low && v <= high) || (v + 7 >= low && v + 7 <= high);
    }
    return v >= p.from && v <= p.to;
}
}  // namespace

SimTime CSimRun::periodBoundary(int32_t index, bool end, bool wrap) const {
    const uint8_t* periods = SimSettingsPeriods(settings);
    const RatePeriodEntry p = PeriodAt(periods, index);
    const uint8_t kind = settings[ks::periodKind];
    const double d = end ? p.to : p.from;
    SimTime t = clock;
    switch (kind) {
    case 0:
        t.day = 1;
        t.hour = t.minute = t.second = 0;
        t.month = static_cast<int32_t>(d) - 1 + (end ? 1 : 0);
        if (wrap) t.year += 1;
        break;
    case 1:
        t.day = static_cast<int32_t>(d) + (end ? 1 : 0);
        t.hour = t.minute = t.second = 0;
        if (wrap) t.month += 1;
        break;
    case 2: {
        const int32_t target = static_cast<int32_t>(d) % 7;
        int32_t ahead = (target - clock.weekday + 7) % 7;
        if (ahead == 0 && !end) ahead = 7;
        t.day += ahead;
        if (end) {
            t.hour = 23;
            t.minute = 59;
            t.second = 59;
        } else if (wrap) {
            t.hour = t.minute = t.second = 0;
        }
        break;
    }
    default: {
        const int32_t hours = static_cast<int32_t>(d);
        t.hour = hours;
        t.minute = static_cast<int32_t>((d - hours) * 60);
        t.second = 0;
        if (wrap) t.day += 1;
        break;
    }
    }
    NormaliseSimTime(t);
    return t;
}

void CSimRun::scheduleRatePeriodEvent(const SimTime& at) {
    periodEnd = at;
    InsertEvent(nullptr, at, nullptr, sim_event::RatePeriod, 0);
}

void CSimRun::HandleRatePeriod() {
    if (clock.year > 135 || jobsCreated >= bytes::load_i32(settings, ks::jobLimit)) return;
    if (!settings[ks::variableRates] || !SimSettingsPeriods(settings)) {
        interval = bytes::load_f32(settings, ks::interval);
        intervalUnit = settings[ks::intervalUnit];
        intervalSecond = bytes::load_i32(settings, ks::intervalSecond);
        HandleJobArrival();
        return;
    }
    const uint8_t* periods = SimSettingsPeriods(settings);
    const int32_t count = bytes::load_i32(settings, ks::periodCount);
    const uint8_t kind = settings[ks::periodKind];
    if (periodState == -1) {
        int32_t found = -1;
        for (int32_t i = 0; i < count && found < 0; ++i)
            if (PeriodContains(PeriodAt(periods, i), clock, kind)) found = i;
        if (found < 0) {
            // Between periods: wait for the next start (a wrap when the clock lies past the last).
            interval = 0;
            int32_t next = 0;
            while (next < count && PeriodValue(clock, kind) > PeriodAt(periods, next).from) ++next;
            const bool wrap = next >= count;
            periodIndex = static_cast<int8_t>(wrap ? 0 : next);
            periodState = 0;
            scheduleRatePeriodEvent(periodBoundary(periodIndex, false, wrap));
            return;
        }
        periodIndex = static_cast<int8_t>(found);
        periodState = 0;
    }
    if (periodState == 0) {
        const RatePeriodEntry p = PeriodAt(periods, periodIndex);
        interval = p.interval;
        intervalUnit = p.unit;
        periodState = 1;
        scheduleRatePeriodEvent(periodBoundary(periodIndex, true, false));
    } else {
        interval = 0;
        const bool wrap = periodIndex + 1 >= count;
        periodIndex = static_cast<int8_t>(wrap ? 0 : periodIndex + 1);
        periodState = 0;
        scheduleRatePeriodEvent(periodBoundary(periodIndex, false, wrap));
    }
    if (interval != 0) HandleJobArrival();
}

// ---- Jobs ----

void CSimRun::CreateJobRecord(SimJobRecord* parent, SimJobRecord& out) {
    records.CreateJob(++jobCounter, parent, clock, out);
    out.set(job_rec::processElement, ids.IdOf(SimTopProcess(view)));
}

void CSimRun::EnterTopProcess(SimJobRecord& job) {
    CSimProcess* top = SimTopProcess(view);
    CSimElement* initial = top ? top->initialTask : nullptr;
    if (!initial) return;
    const int32_t completedBefore = jobsCompleted + jobsNotFollowed;
    for (int32_t i = 0; i < initial->OutgoingCount(); ++i) {
        CSimLink* link = outgoingLink(initial, i);
        CSimElement* target = link ? link->targetElement() : nullptr;
        if (!target) continue;
        if (link->lag > 0) {
            CSimCalendar* c = link->lagCalendar ? link->lagCalendar : calendarOf(initial);
            const int32_t seconds = c ? c->DurationToSeconds({link->lag, link->lagUnit}) : 0;
            job.set(job_rec::transferTime, job.get(job_rec::transferTime) + static_cast<float>(seconds));
            job.Touch();
        }
        ReceiveJob(target, job, targetIndex(target, link), 6);
    }
    // A job the Initial led straight to the Final is through, its records freed: a token sent for
    // it would open visits nothing ever closes.
    if (jobsCompleted + jobsNotFollowed != completedBefore || view->goTos.empty()) return;
    startTokens(top, job);
}

// The join of a visit's arrivals over the element's incoming connectors; none in gives 6. Unlike a
// wave's join, passed over from outside (27) never overrides passed over (7): only a job passed over
// from outside on every input passes the element over from outside.
[[gnu::always_inline]] inline
int32_t CSimRun::joinArrivals(CSimElement* element, const SimQueueRecord& visit) {
    const int32_t n = std::min(element->IncomingCount(), JobStateRecord::kInputs);
    if (n <= 0) return 6;
    int32_t result = 0;
    // n is at most the record's 200 inputs: the bytes are read straight.
    static_assert(JobStateRecord::kInputs <= static_cast<int32_t>(queue_rec::kMostArrivals));
    const uint8_t* arrivals = visit.bytes.data() + queue_rec::arrivals;
    for (int32_t i = 0; i < n; ++i) {
        if (arrivals[i] == 0) return 0;
        result = JoinArrival(result, arrivals[i]);
    }
    return result;
}

bool CSimRun::findVisit(CSimElement* element, int32_t familyRoot, SimQueueRecord& out, bool entered) {
    for (int32_t n = entered ? element->enteredHead : element->arrivalHead; n >= 0;) {
        if (records.ReadQueue(n, out) != 0) return false;
        if (out.get(queue_rec::familyRoot) == familyRoot) return true;
        n = out.get(queue_rec::nextAtElement);
    }
    return false;
}

void CSimRun::moveVisit(CSimElement* element, SimQueueRecord& visit, bool toEntered) {
    const int32_t own = visit.get(queue_rec::recordNumber);
    const int32_t previous = visit.get(queue_rec::previousAtElement);
    const int32_t next = visit.get(queue_rec::nextAtElement);
    int32_t& fromHead = toEntered ? element->arrivalHead : element->enteredHead;
    int32_t& fromTail = toEntered ? element->arrivalTail : element->enteredTail;
    int32_t& toHead = toEntered ? element->enteredHead : element->arrivalHead;
    int32_t& toTail = toEntered ? element->enteredTail : element->arrivalTail;
    if (previous >= 0) {
        records.SetQueueLink(previous, queue_rec::nextAtElement, next);
    } else if (fromHead == own) {
        fromHead = next;
    }
    if (next >= 0) {
        records.SetQueueLink(next, queue_rec::previousAtElement, previous);
    } else if (fromTail == own) {
        fromTail = previous;
    }
    visit.set(queue_rec::nextAtElement, -1);
    visit.set(queue_rec::previousAtElement, toTail);
    // Its own links go to the file as its neighbours' do; the caller writes the rest of the record.
    records.SetQueueLink(own, queue_rec::nextAtElement, -1);
    records.SetQueueLink(own, queue_rec::previousAtElement, toTail);
    if (toTail >= 0) {
        records.SetQueueLink(toTail, queue_rec::nextAtElement, own);
    } else {
        toHead = own;
    }
    toTail = own;
    visit.Touch();
}

void CSimRun::ReceiveJob(CSimElement* element, SimJobRecord& job, int32_t index, uint8_t kind) {
    if (!element || records.Faulted()) return;
    if (IsExpansionNode(element) && element->owningProcess() && element == element->owningProcess()->finalTask) {
        finalTaskReceives(element, job, index, kind);
        return;
    }
    if (element->TypeId() == sim_type::Process) {
        processReceives(static_cast<CSimProcess*>(element), job, index, kind);
        return;
    }
    SimQueueRecord visit{kSimRecordUnread};
    if (!findVisit(element, job.get(job_rec::familyRoot), visit, false)) {
        if (records.Faulted()) return;
        records.OpenVisit(ids.IdOf(element), job, visit);
        ++element->waiting;
    }
    if (visit.get(queue_rec::state) != 1 || records.SetArrival(visit, index, kind) != 0) return;
    const int32_t joined = joinArrivals(element, visit);
    if (joined == 6 || joined == 7 || joined == 27) {
        if (joined != 6) visit.set(queue_rec::state, static_cast<uint8_t>(joined));
        if (joined == 6 && kind == 18 && element->TypeId() == sim_type::GoTo &&
            static_cast<CSimGoTo*>(element)->role == 1)
            visit.set(queue_rec::state, uint8_t{18});
        moveVisit(element, visit, true);
        startVisit(element, visit);
    }
    if (visit.writeNeeded()) records.WriteQueue(visit, false);
}

[[gnu::always_inline]] inline
void CSimRun::finalTaskReceives(CSimElement* element, SimJobRecord& job, int32_t index, uint8_t kind) {
    SimQueueRecord visit{kSimRecordUnread};
    if (!findVisit(element, job.get(job_rec::familyRoot), visit, false) &&
        !findVisit(element, job.get(job_rec::familyRoot), visit, true)) {
        if (records.Faulted()) return;
        records.OpenVisit(ids.IdOf(element), job, visit);
    }
    if (records.SetArrival(visit, index, kind) != 0) return;
    const int32_t joined = joinArrivals(element, visit);
    CSimProcess* process = element->owningProcess();
    const bool top = process == SimTopProcess(view);
    if (joined == 0) {
        visit.set(queue_rec::state, uint8_t{1});
        records.WriteQueue(visit, false);
        if (top) return;
    } else {
        if (visit.get(queue_rec::state) != joined) {
            visit.set(queue_rec::state, static_cast<uint8_t>(joined));
            moveVisit(element, visit, true);
        }
        // At the top the job completes now and frees its visits, which keep the bytes last stored:
        // this one is not written.
        if (!top) records.WriteQueue(visit, false);
    }
    // The exit of the top process: the job is through. One passed over on every way in went
    // nowhere the run could follow: it ends, and is not counted as completed.
    if (top) {
        if (joined != 6) job.set(job_rec::state, static_cast<uint8_t>(joined));
        jobCompletes(job);
        return;
    }
    // A sub-process reports each exit (a partial one too) to its process element.
    CSimLink* link = index >= 0 && index < element->IncomingCount() ? element->IncomingLink(index) : nullptr;
    if (!processExit(process, job, link, kind) && joined != 0) {
        // Refused: the visit waits for its inputs again.
        if (records.ReadQueue(visit.get(queue_rec::recordNumber), visit) != 0) return;
        visit.set(queue_rec::state, uint8_t{1});
        moveVisit(element, visit, false);
        records.WriteQueue(visit, false);
    }
}

void CSimRun::jobCompletes(SimJobRecord& job) {
    job.setTime(job_rec::completed, clock);
    if (job.get(job_rec::state) == 0) job.set(job_rec::state, uint8_t{6});
    job.Touch();
    const bool completed = job.get(job_rec::state) == 6;
    const bool keep = bytes::load_i32(settings, ks::keepJobRecords) != 0;
    rollUp(job, true);
    if (!keep) deleteFamily(job);
    if (completed)
        ++jobsCompleted;
    else
        ++jobsNotFollowed;
}

void CSimRun::rollUp(SimJobRecord& job, bool accumulate) {
    for (int32_t c = job.get(job_rec::firstChild); c >= 0;) {
        SimJobRecord child;
        if (records.ReadJob(c, child) != 0) break;
        const bool counts = accumulate && child.get(job_rec::state) != 7;
        rollUp(child, counts);
        if (counts) {
            for (records::FloatField f : {job_rec::resourceWaitTime, job_rec::processingTime, job_rec::waitTime,
                                          job_rec::transferTime, job_rec::externalTime, job_rec::resourceCost})
                job.set(f, job.get(f) + child.get(f));
            job.Touch();
        }
        c = child.get(job_rec::nextSibling);
    }
    const bool passedOver = job.get(job_rec::state) == 7;
    records.DeleteJobVisits(job, accumulate && !passedOver);
    const bool keep = bytes::load_i32(settings, ks::keepJobRecords) != 0;
    if (accumulate && !passedOver && !keep && job.get(job_rec::parent) < 0) {
        const double elapsed = static_cast<double>(SecondsBetween(job.time(job_rec::completed), job.time(job_rec::created)));
        const double working = runCalendar ? static_cast<double>(runCalendar->WorkingSecondsBetween(
                                                 job.time(job_rec::completed), job.time(job_rec::created)))
                                           : elapsed;
        if (counted == 0) {
            sum = job;
            totalElapsed = elapsed;
            totalWorking = working;
        } else {
            totalElapsed += elapsed;
            totalWorking += working;
            for (records::FloatField f : {job_rec::resourceWaitTime, job_rec::processingTime, job_rec::waitTime,
                                          job_rec::transferTime, job_rec::externalTime, job_rec::resourceCost})
                sum.set(f, sum.get(f) + job.get(f));
        }
        ++counted;
    }
}

void CSimRun::deleteFamily(SimJobRecord& job) {
    for (int32_t c = job.get(job_rec::firstChild); c >= 0;) {
        SimJobRecord child;
        if (records.ReadJob(c, child) != 0) break;
        const int32_t next = child.get(job_rec::nextSibling);
        deleteFamily(child);
        c = next;
    }
    if (records.ReadJob(job.get(job_rec::recordNumber), job) != 0) return;
    records.DeleteJobVisits(job, false);
    records.DeleteJob(job);
}

SimRunStatistics CSimRun::Statistics() {
    SimRunStatistics s;
    s.jobs[1] = jobsCompleted;
    const bool keep = bytes::load_i32(settings, ks::keepJobRecords) != 0;
    double total[9] = {};
    int32_t n = 0;
    auto add = [&total](const SimJobRecord& j, double elapsed, double working) {
        total[0] += elapsed;
        total[1] += working;
        total[2] += j.get(job_rec::processingTime);
        total[3] += j.get(job_rec::waitTime);
        total[4] += j.get(job_rec::resourceWaitTime);
        total[6] += j.get(job_rec::transferTime);
        total[7] += j.get(job_rec::externalTime);
        total[8] += j.get(job_rec::resourceCost);
    };
    if (!keep) {
        n = jobsCompleted;
        if (n > 0 && counted > 0) add(sum, totalElapsed, totalWorking);
    } else {
        for (int32_t j = records.firstJob; j >= 0;) {
            SimJobRecord job;
            if (records.ReadJob(j, job) != 0) break;
            if (job.get(job_rec::parent) < 0 && job.get(job_rec::repeatNumber) == 0 && job.get(job_rec::state) == 6) {
                const double elapsed =
                    static_cast<double>(SecondsBetween(job.time(job_rec::completed), job.time(job_rec::created)));
                const double working = runCalendar ? static_cast<double>(runCalendar->WorkingSecondsBetween(
                                                         job.time(job_rec::completed), job.time(job_rec::created)))
                                                   : elapsed;
                add(job, elapsed, working);
                ++n;
            }
            j = job.get(job_rec::nextJob);
        }
        s.jobs[0] = bytes::load_i32(settings, ks::jobLimit);
        s.jobs[1] = n;
    }
    // No job through: every average stays 0.
    if (n > 0) {
        for (int i : {0, 1, 2, 3, 4, 6, 7}) s.values[i] = total[i] / n;
        s.values[5] = s.values[3] + s.values[4];
        s.values[8] = total[8];
    }
    if (runCalendar) {
        s.hours[0] = runCalendar->hoursPerDay;
        s.hours[1] = runCalendar->hoursPerWeek;
    }
    return s;
}

// ---- Job flow ----

SimDuration CSimRun::elementDuration(CSimElement* e) const {
    // Only tasks and external processes work for a time; a decision or choice keeps a percentage
    // in the same field.
    const int32_t type = e->TypeId();
    if (type != sim_type::Task && type != sim_type::ExternalProcess) return {0, 0};
    return {bytes::load_f32(e->record.data(), 263), e->record[267]};
}

// In line in its two callers (a change of state, an arrival started at once): most samples add
// nothing, and the call cost as much as such a sample.
[[gnu::always_inline]] inline
void CSimRun::sampleQueue(CSimElement* e, const SimMoment& moment) {
    const int32_t type = e->TypeId();
    if (type != sim_type::Task && type != sim_type::ExternalProcess) return;
    const int32_t length = e->ready + e->waitingForResources;
    // An empty queue adds nothing however long it stood: its span is not measured.
    if (length != e->lastQueueLength && e->lastQueueLength != 0) {
        CSimCalendar* c = calendarOf(e);
        const double seconds = static_cast<double>(secondsSince(moment, c, e->lastSampleTime));
        const double product = seconds * e->lastQueueLength;
        if (product != 0) {
            const int32_t old = e->queueSamples++;
            e->meanQueue = static_cast<float>((old * static_cast<double>(e->meanQueue) + e->lastQueueLength) / e->queueSamples);
            e->meanQueueSeconds =
                static_cast<float>((old * static_cast<double>(e->meanQueueSeconds) + product) / e->queueSamples);
            if (e->lastQueueLength > e->longestQueue) e->longestQueue = e->lastQueueLength;
        }
    }
    e->lastQueueLength = length;
    e->lastSampleTime = moment;
}

// A Task or external process shown animated redraws the deeper strip of its cell after a change
// that moves a counter or switches its in-progress indicator, the shallow one after any other.
void CSimRun::redrawAfterChange(CSimElement* e, bool counterChange) {
    const uint8_t before = e->inProgress;
    ShowInService(e);
    const int32_t type = e->TypeId();
    if (!view || view->animation < 0 || (type != sim_type::Task && type != sim_type::ExternalProcess)) return;
    e->RefreshElement(counterChange || before != e->inProgress ? 2 : 1);
}

void CSimRun::changeState(CSimElement* e, SimQueueRecord& visit, uint8_t requested) {
    if (requested == 5) requested = 4;
    const uint8_t from = visit.get(queue_rec::state);
    if (requested == from || requested == 1) return;
    CSimCalendar* c = calendarOf(e);
    const SimMoment& moment = now();
    auto elapsed = [&](CSimCalendar* cal) {
        return static_cast<float>(secondsSinceStored(moment, cal, visit.bytes.data(), queue_rec::stamp));
    };
    auto add = [&visit](records::FloatField f, float v) { visit.set(f, visit.get(f) + v); };
    uint8_t to = requested;
    bool keepStamp = false;
    bool sample = false;
    bool counter = true;  // the change moves one of the element's counters
    switch (requested) {
    case 0:
        if (from == 3) {
            add(queue_rec::offHoursTime, elapsed(runCalendar));
            counter = false;
        } else if (from == 4 || from == 5) {
            add(queue_rec::resourceWaitTime, elapsed(c));
            ++e->inService;
            --e->waitingForResources;
            sample = true;
        } else {
            return;
        }
        break;
    case 2:
        if (from != 1) return;
        CountReady(e, clock);
        sample = true;
        counter = false;
        break;
    case 3:
        if (from == 2) {
            add(queue_rec::readyTime, elapsed(c));
            --e->ready;
            ++e->inService;
            sample = true;
        } else if (from == 4 || from == 5) {
            add(queue_rec::resourceWaitTime, elapsed(c));
            --e->waitingForResources;
            ++e->inService;
            sample = true;
        } else if (from == 0) {
            add(queue_rec::serviceTime, elapsed(c));
            counter = false;
        } else {
            return;
        }
        break;
    case 4:
        if (from == 0) {
            add(queue_rec::serviceTime, elapsed(c));
        } else if (from == 3) {
            add(queue_rec::offHoursTime, elapsed(runCalendar));
        } else if (from == 5) {
            visit.set(queue_rec::state, uint8_t{4});
            return;
        } else {
            return;
        }
        --e->inService;
        ++e->waitingForResources;
        sample = true;
        break;
    case 6:
        if (from != 0) return;
        add(queue_rec::serviceTime, elapsed(c));
        visit.set(queue_rec::demandsMade, uint8_t{0});
        --e->inService;
        e->NoteCompletion(clock);
        keepStamp = true;
        break;
    case 7:
        to = 1;
        keepStamp = true;
        if (from == 2) {
            --e->ready;
            sample = true;
        } else if (from == 3) {
            --e->inService;
        } else if (from == 0) {
            add(queue_rec::serviceTime, elapsed(c));
            --e->inService;
        } else if (from == 4 || from == 5) {
            add(queue_rec::resourceWaitTime, elapsed(c));
            --e->waitingForResources;
            sample = true;
        } else {
            return;
        }
        ++e->waiting;
        break;
    default: return;
    }
    visit.set(queue_rec::state, to);
    visit.Touch();
    if (!keepStamp) visit.setTime(queue_rec::stamp, clock);
    if (sample) sampleQueue(e, moment);
    redrawAfterChange(e, counter);
}

void CSimRun::startVisit(CSimElement* e, SimQueueRecord& visit) {
    if (e->TypeId() == sim_type::Decision) {
        decisionStartVisit(static_cast<CSimDecision*>(e), visit);
        return;
    }
    if (e->TypeId() == sim_type::GoTo) {
        goToStartVisit(static_cast<CSimGoTo*>(e), visit);
        return;
    }
    switch (visit.get(queue_rec::state)) {
    case 1:
        // Ready now. Where each change is shown it is made on its own; else the attempt makes it,
        // with the start where nothing holds the visit.
        if (view && view->animation >= 0) {
            changeState(e, visit, 2);
            startAttempt(e, visit);
        } else {
            startAttempt(e, visit, true);
        }
        break;
    case 7: AddDeferredEvent(e, &visit, sim_event::PassOver); break;
    case 27: AddDeferredEvent(e, &visit, sim_event::PassOverFromOutside); break;
    default: break;
    }
}

bool CSimRun::startAttempt(CSimElement* e, SimQueueRecord& visit, bool arriving) {
    if (visit.get(queue_rec::state) != (arriving ? 1 : 2)) return true;
    // An arriving visit that does not start at once is left ready. Nothing before reads what the
    // change to 2 sets, so it may come after the demands are made.
    auto leaveReady = [&] {
        if (arriving) changeState(e, visit, 2);
    };
    if (elementDuration(e).amount == 0 && e->TypeId() != sim_type::ExternalProcess) {
        leaveReady();
        changeState(e, visit, 3);
        changeState(e, visit, 0);
        endService(e, visit);
        return false;
    }
    if (!visit.get(queue_rec::demandsMade)) {
        makeDemands(e, visit);
        visit.set(queue_rec::demandsMade, uint8_t{1});
        visit.Touch();
    }
    if (e->TypeId() == sim_type::Task) {
        if (e->concurrencyLimit > 0 && e->inService >= e->concurrencyLimit) {
            leaveReady();
            return true;
        }
        // The start rule: a start waits for the next day the rule allows.
        CSimCalendar* c = calendarOf(e);
        if (e->startRuleKind != 0 && c) {
            SimTime allowed = clock;
            if (c->AdvanceToRecurrence(allowed, e->startRuleKind, e->startRulePattern) &&
                SecondsBetween(allowed, clock) > 0) {
                leaveReady();
                InsertEvent(e, allowed, &visit, sim_event::StartAttempt, 0);
                return true;
            }
        }
    }
    if (arriving)
        readyAndStart(e, visit);
    else
        changeState(e, visit, 3);  // from 2: stamped with the clock
    tryService(e, visit);
    return false;
}

[[gnu::always_inline]] inline
void CSimRun::readyAndStart(CSimElement* e, SimQueueRecord& visit) {
    // As the change to 2 from 1 makes it.
    CountReady(e, clock);
    sampleQueue(e, now());
    ShowInService(e);
    // As the change to 3 from 2 then makes it: the stamp it measures from is the clock (no span),
    // and the queue was sampled at this instant (no span either), so its new length alone is noted.
    visit.set(queue_rec::readyTime, visit.get(queue_rec::readyTime) + 0.0f);
    --e->ready;
    ++e->inService;
    const int32_t type = e->TypeId();
    if (type == sim_type::Task || type == sim_type::ExternalProcess)
        e->lastQueueLength = e->ready + e->waitingForResources;
    visit.set(queue_rec::state, uint8_t{3});
    visit.Touch();  // once for each change
    visit.Touch();
    visit.setTime(queue_rec::stamp, clock);
    ShowInService(e);
}

[[gnu::always_inline]] inline
void CSimRun::tryService(CSimElement* e, SimQueueRecord& visit) {
    CSimCalendar* c = calendarOf(e);
    if (c && !c->EveryMomentWorks()) {  // else the next working moment is the clock
        SimTime next;
        c->NextWorkingMoment(clock, next);
        if (SecondsBetween(next, clock) != 0) {
            changeState(e, visit, 3);
            InsertEvent(e, next, &visit, sim_event::RetryAtWorkingTime, 0);
            return;
        }
    }
    const bool hasDemands = visit.get(queue_rec::firstDemand) >= 0;
    if (hasDemands) {
        if (acquire(e, visit) != 0) return;
    }
    if (e->requirements.empty() || !hasDemands) {
        SimDuration d = elementDuration(e);
        if (d.amount == 0) {
            changeState(e, visit, 0);
            endService(e, visit);
            return;
        }
        if (e->durationFactor > 1) d.amount *= e->durationFactor;
        InsertEventAt(e, c ? c->AddWorkingTimeAt(now(), d) : now().seconds, &visit, sim_event::EndOfService, 0);
    }
    // Most services start at the instant their visit was started (3, stamped with the clock): the
    // change to 0 measures no span and samples no queue, so it is made here without the call.
    if (visit.get(queue_rec::state) == 3 && SameSimFieldsAt(visit.bytes.data(), queue_rec::stamp, clock)) {
        visit.set(queue_rec::offHoursTime, visit.get(queue_rec::offHoursTime) + 0.0f);
        visit.set(queue_rec::state, uint8_t{0});
        visit.Touch();
        visit.setTime(queue_rec::stamp, clock);
        redrawAfterChange(e, false);
        return;
    }
    changeState(e, visit, 0);
}

[[gnu::always_inline]] inline
void CSimRun::endService(CSimElement* e, SimQueueRecord& visit) {
    if (visit.get(queue_rec::state) != 0) return;
    if (visit.get(queue_rec::firstDemand) >= 0 && elementDuration(e).amount != 0) releaseAll(e, visit, true);
    changeState(e, visit, 6);
    SimJobRecord job{kSimRecordUnread};
    if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
    records.WriteQueue(visit, false);  // the successors may read it through the job's visits
    PassJobOn(e, job, 6);
    if (job.writeNeeded()) records.WriteJob(job, false);
    if (e->concurrencyLimit != 0) {
        const int32_t own = visit.get(queue_rec::recordNumber);
        for (int32_t n = e->enteredHead; n >= 0;) {
            SimQueueRecord other{kSimRecordUnread};
            if (records.ReadQueue(n, other) != 0) break;
            const int32_t next = other.get(queue_rec::nextAtElement);
            if (n != own && other.get(queue_rec::state) == 2) {
                const bool waiting = startAttempt(e, other);
                if (other.writeNeeded()) records.WriteQueue(other, false);
                if (!waiting) break;
            }
            n = next;
        }
    }
}

void CSimRun::PassJobOn(CSimElement* e, SimJobRecord& job, uint8_t kind) {
    if (e->TypeId() == sim_type::GoTo) {
        goToPassJobOn(static_cast<CSimGoTo*>(e), job, kind);
        return;
    }
    forOutgoingInFlowOrder(e, [&](CSimLink* link) { sendAlong(link, job, kind); });
}

void CSimRun::sendAlong(CSimLink* link, SimJobRecord& job, uint8_t kind) {
    CSimElement* target = link->targetElement();
    if (!target) return;
    CSimElement* source = link->sourceElement();
    // A transfer finds the input it arrives on when it arrives.
    if (kind == 18) {
        ReceiveJob(target, job, targetIndex(target, link), 18);
    } else if (kind != 7 && kind != 27 && source && !IsExpansionNode(source) && source->TypeId() != sim_type::Process) {
        transfer(link, job);
    } else {
        ReceiveJob(target, job, targetIndex(target, link), kind);
    }
}

[[gnu::always_inline]] inline
void CSimRun::transfer(CSimLink* link, SimJobRecord& job) {
    if (link->lag == 0) {
        AddDeferredEvent(link, nullptr, sim_event::ConnectorArrival, job.get(job_rec::recordNumber));
        return;
    }
    CSimCalendar* c = link->lagCalendar ? link->lagCalendar : runCalendar;
    SimTime from = clock;
    const int32_t seconds = c ? c->DurationToSeconds({link->lag, link->lagUnit}) : 0;
    if (c) c->MoveToWorkingTime(from);
    job.set(job_rec::transferTime, job.get(job_rec::transferTime) + static_cast<float>(seconds));
    job.Touch();
    const SimTime at = c ? c->AddWorkingTime(from, {link->lag, link->lagUnit}) : from;
    InsertEvent(link, at, nullptr, sim_event::ConnectorArrival, job.get(job_rec::recordNumber));
}

// ---- Resources ----

// The next event of a visit in service, worked out over its demands in list order as they are
// seen: the end of the element's period, of a resource's, of a demand's work or of the service.
struct CSimRun::NextEventPlan {
    NextEventPlan(CSimRun& r, CSimElement* e)
        : run(r), element(e), own(r.calendarOf(e)), moment(r.now()), target(e), at(moment.seconds) {}

    // q: the demand's requirement (requirementOf).
    void add(const records::RecordView& d, SimRequirement* q) {
        if (d.get(demand_rec::state) == 'C') return;
        // The element's period is asked for once a demand is found open: a visit whose demands are
        // all collected asks nothing.
        if (!open) {
            open = true;
            best = own ? own->SecondsLeftInPeriodAt(moment, at) : 0;
            if (best <= 0) best = INT64_MAX;
        }
        CSimCalendar* c = run.calendarOf(q);
        const int32_t remaining = d.get(demand_rec::workRequired) - d.get(demand_rec::workDone);
        if (remaining < least) {
            least = remaining;
            leastRequirement = q;
        }
        if (remaining < best && c) {
            best = remaining;
            type = sim_event::DemandWorkDone;
            target = q;
            atCalendar = c;
            atRemaining = remaining;
        }
        if (c && c != own) {
            otherCalendar = true;
            int64_t resourceEnd = moment.seconds;
            const int32_t left = c->SecondsLeftInPeriodAt(moment, resourceEnd);
            if (left > 0 && left < best) {
                best = left;
                type = sim_event::ResourcePeriodEnded;
                target = q;
                at = resourceEnd;
                atCalendar = nullptr;
            }
        }
    }

    // Schedules the event; false (nothing scheduled) when no demand was open.
    bool schedule(SimQueueRecord& visit) {
        if (!open) return false;
        if (otherCalendar && atCalendar) at = atCalendar->AddWorkingTimeAt(moment, {static_cast<float>(atRemaining), 4});
        if (!otherCalendar) {
            if (least > 0) {
                type = sim_event::DemandWorkDone;
                target = leastRequirement;
                at = own ? own->AddWorkingTimeAt(moment, {static_cast<float>(least), 4}) : moment.seconds;
            } else {
                type = sim_event::EndOfService;
                target = element;
                at = moment.seconds;
            }
        }
        run.InsertEventAt(target, at, &visit, type, 0);
        return true;
    }

    CSimRun& run;
    CSimElement* element;
    CSimCalendar* own;
    const SimMoment& moment;
    int64_t best = 0;
    int32_t type = sim_event::ElementPeriodEnded;
    void* target;
    int64_t at;
    // A demand's end is found only if it is the event: most visits have one calendar.
    CSimCalendar* atCalendar = nullptr;
    int32_t atRemaining = 0;
    bool otherCalendar = false;
    bool open = false;
    int32_t least = INT32_MAX;
    SimRequirement* leastRequirement = nullptr;
};

[[gnu::always_inline]] inline
int32_t CSimRun::makeDemands(CSimElement* e, SimQueueRecord& visit) {
    int32_t made = 0;
    for (SimRequirement* q : e->requirements) {
        SimDemandWork work;
        if (view) DrawServiceTime(*q, work, view->streams, streamNumber);
        if (work.workRequired <= 0) continue;
        SimActivityResourceRecord d;
        d.set(demand_rec::state, uint8_t{'W'});
        d.set(demand_rec::workRequired, work.workRequired);
        records.AddDemand(visit, ids.IdOf(q), clock, d);
        ++made;
    }
    return made;
}

bool CSimRun::canServe(const records::RecordView& d) {
    const uint8_t state = d.get(demand_rec::state);
    if (state == 'K' || state == 'C') return true;
    const SimRequirement* q = requirementOf(d);
    return q && q->availability && q->availability->capacity - q->availability->inUse >= q->units;
}

int32_t CSimRun::acquire(CSimElement* e, SimQueueRecord& visit) {
    if (e->requirements.empty()) return 0;
    CSimCalendar* own = calendarOf(e);
    // Only a requirement on a calendar of its own can move the start: without one the demands are
    // not read for it.
    bool ownCalendars = false;
    for (SimRequirement* q : e->requirements) {
        CSimCalendar* c = calendarOf(q);
        ownCalendars |= c && c != own;
    }
    if (ownCalendars) {
        if (const int32_t moved = moveToResourceTime(e, visit, own)) return moved;
    }
    // Every demand is checked before any is taken. The first is read for its taking at once and
    // checked on that copy: most services have no other.
    const int32_t first = visit.get(queue_rec::firstDemand);
    if (first < 0) return 0;
    SimActivityResourceRecord d{kSimRecordUnread};
    if (records.ReadDemand(first, d) != 0) return 1;
    if (!canServe(d.view())) {
        changeState(e, visit, 4);
        return 1;
    }
    for (int32_t n = d.get(demand_rec::nextOfVisit); n >= 0;) {
        bool read = false;
        const records::RecordView other = records.PeekDemand(n, read);
        if (!read) return 1;
        if (!canServe(other)) {
            changeState(e, visit, 4);
            return 1;
        }
        n = other.get(demand_rec::nextOfVisit);
    }
    // The service's next event is planned over the demands as they are left here.
    NextEventPlan plan(*this, e);
    int32_t taken = 0;
    for (int32_t n = first;;) {
        const uint8_t state = d.get(demand_rec::state);
        SimRequirement* q = requirementOf(d.view());
        if (state != 'K' && state != 'C' && take(e, visit, d, q)) {
            records.WriteDemand(d, false);
            ++taken;
        }
        plan.add(d.view(), q);
        n = d.get(demand_rec::nextOfVisit);
        if (n < 0) break;
        if (records.ReadDemand(n, d) != 0) return 1;
    }
    // A demand that could not be written stops the run: no event is planned.
    if (taken > 0 && !records.Faulted()) plan.schedule(visit);
    return 0;
}

// Resources outside their own working time move the start to the latest of their next working
// moments: 2 when the visit waits for it, 1 when a demand cannot be read, else 0.
int32_t CSimRun::moveToResourceTime(CSimElement* e, SimQueueRecord& visit, CSimCalendar* own) {
    SimTime at = clock;
    SimRequirement* mover = nullptr;
    for (bool again = true; again;) {
        again = false;
        for (int32_t n = visit.get(queue_rec::firstDemand); n >= 0;) {
            SimActivityResourceRecord d;
            if (records.ReadDemand(n, d) != 0) return 1;
            const uint8_t state = d.get(demand_rec::state);
            SimRequirement* q = requirementOf(d.view());
            CSimCalendar* c = calendarOf(q);
            if (state != 'K' && state != 'C' && c && c != own) {
                SimTime next;
                c->NextWorkingMoment(at, next);
                if (SecondsBetween(next, at) != 0) {
                    at = next;
                    mover = q;
                    again = true;
                    break;
                }
            }
            n = d.get(demand_rec::nextOfVisit);
        }
    }
    if (!mover) return 0;
    changeState(e, visit, 5);
    visit.set(queue_rec::state, uint8_t{5});
    InsertEvent(mover, at, &visit, sim_event::RetryAtResourceTime, 0);
    return 2;
}

[[gnu::always_inline]] inline
void CSimRun::accrueEntry(SimAvailability* p) {
    CSimCalendar* c = p->resource ? p->resource->calendar : runCalendar;
    if (!c) c = runCalendar;
    const SimMoment& moment = now();
    if (moment.seconds - p->lastAccrual.seconds < 1) return;
    const double seconds = static_cast<double>(secondsSince(moment, c, p->lastAccrual));
    p->idleUnitSeconds += static_cast<float>((p->capacity - p->inUse) * seconds);
    p->busyUnitSeconds += static_cast<float>(p->inUse * seconds);
    p->lastAccrual = moment;
}

void CSimRun::CloseEntryStatistics(SimAvailability* entry) { accrueEntry(entry); }

[[gnu::always_inline]] inline
bool CSimRun::take(CSimElement* e, SimQueueRecord& visit, SimActivityResourceRecord& d, SimRequirement* q) {
    if (!q || !q->availability) return false;
    SimAvailability* p = q->availability;
    if (d.get(demand_rec::state) == 'K') return false;
    if (p->capacity - p->inUse < q->units) return false;
    CSimCalendar* c = calendarOf(e);
    p->waitSeconds += static_cast<float>(secondsSinceStored(now(), c, d.bytes.data(), demand_rec::stamp));
    accrueEntry(p);
    p->inUse += q->units;
    d.set(demand_rec::state, uint8_t{'K'});
    if (p->inUse > p->peak) p->peak = p->inUse;
    d.setTime(demand_rec::stamp, clock);
    const uint8_t kind = p->resource && p->resource->kind <= 2 ? p->resource->kind : 0;
    ++e->heldResources[kind];
    if (e->owningProcess()) ++e->owningProcess()->heldResources[kind];
    if (!d.get(demand_rec::charged) && p->resource) {
        const float cost = q->units * p->resource->costPerUse;
        p->cost += cost;
        visit.set(queue_rec::resourceCost, visit.get(queue_rec::resourceCost) + cost);
        visit.Touch();
        d.set(demand_rec::charged, uint8_t{1});
    }
    d.Touch();
    return true;
}

[[gnu::always_inline]] inline
void CSimRun::accrueDemand(SimQueueRecord& visit, SimActivityResourceRecord& d, SimRequirement* q) {
    // Work done and cost grow from the demand's own stamp, which moves on with each accrual, so
    // that no span is counted twice.
    if (!q || d.get(demand_rec::state) != 'K') return;
    CSimCalendar* c = calendarOf(q);
    const int64_t seconds = secondsSinceStored(now(), c, d.bytes.data(), demand_rec::stamp);
    if (seconds <= 0) return;
    d.set(demand_rec::workDone, d.get(demand_rec::workDone) + static_cast<int32_t>(seconds));
    if (q->availability && q->availability->resource) {
        const float cost = static_cast<float>(seconds) * q->units * q->availability->resource->costPerSecond;
        q->availability->cost += cost;
        visit.set(queue_rec::resourceCost, visit.get(queue_rec::resourceCost) + cost);
        visit.Touch();
    }
    d.setTime(demand_rec::stamp, clock);
    d.Touch();
}

[[gnu::always_inline]] inline
void CSimRun::release(CSimElement* e, SimQueueRecord& visit, SimActivityResourceRecord& d, SimRequirement* q,
                      bool accrued) {
    if (!q || !q->availability) return;
    SimAvailability* p = q->availability;
    accrueEntry(p);
    // A demand accrued at this instant has nothing more to accrue: its stamp is the clock, or the
    // span to it counted nothing and still does.
    if (!accrued) accrueDemand(visit, d, q);
    p->inUse -= q->units;
    d.Touch();
    const uint8_t kind = p->resource && p->resource->kind <= 2 ? p->resource->kind : 0;
    --e->heldResources[kind];
    if (e->owningProcess()) --e->owningProcess()->heldResources[kind];
    d.setTime(demand_rec::stamp, clock);
    AddDeferredEvent(p, nullptr, sim_event::ResourceFreed);
}

void CSimRun::demandsWorked(CSimElement* e, SimQueueRecord& visit, int32_t code, SimRequirement* requirement) {
    bool workNeeded = false;
    // The walk sees every demand as it is left, so it notes them in list order with whether they
    // are collected (a visit holds few); only past that many are they walked again.
    constexpr int kNoted = 8;
    int32_t seen[kNoted];
    bool collected[kNoted];
    int noted = 0;
    bool walkAgain = false;
    // Work done, the next event is planned over the demands left open as they are seen.
    NextEventPlan plan(*this, e);
    for (int32_t n = visit.get(queue_rec::firstDemand); n >= 0;) {
        SimActivityResourceRecord d{kSimRecordUnread};
        if (records.ReadDemand(n, d) != 0) return;
        const int32_t next = d.get(demand_rec::nextOfVisit);
        SimRequirement* q = requirementOf(d.view());
        if (d.get(demand_rec::state) == 'K') {
            accrueDemand(visit, d, q);
            const bool done = d.get(demand_rec::workDone) >= d.get(demand_rec::workRequired);
            if (code == sim_event::DemandWorkDone) {
                if (done) {
                    release(e, visit, d, q, true);
                    d.set(demand_rec::state, uint8_t{'C'});
                }
            } else {
                release(e, visit, d, q, true);
                d.set(demand_rec::state, static_cast<uint8_t>(done ? 'C' : 'W'));
                workNeeded |= !done;
            }
            records.WriteDemand(d, false);
        }
        const bool done = d.get(demand_rec::state) == 'C';
        if (noted < kNoted) {
            seen[noted] = n;
            collected[noted++] = done;
        } else {
            walkAgain = true;
        }
        if (!done && code == sim_event::DemandWorkDone) plan.add(d.view(), q);
        n = next;
    }
    // Collected demands leave the visit. A record that cannot be reached stops the run: from there
    // no demand is looked at.
    if (!walkAgain) {
        for (int i = 0; i < noted; ++i) {
            if (records.Faulted()) return;
            if (collected[i]) records.DeleteDemand(visit, seen[i]);
        }
    } else {
        for (int32_t n = visit.get(queue_rec::firstDemand); n >= 0;) {
            bool read = false;
            const records::RecordView d = records.PeekDemand(n, read);
            if (!read) return;
            const int32_t next = d.get(demand_rec::nextOfVisit);
            if (d.get(demand_rec::state) == 'C') records.DeleteDemand(visit, n);
            n = next;
        }
    }
    if (code == sim_event::DemandWorkDone) {
        // A record that could not be read or written ends the service as no open demand would.
        if (records.Faulted() || !plan.schedule(visit)) endService(e, visit);
        return;
    }
    if (!workNeeded) {
        endService(e, visit);
        return;
    }
    if (code == sim_event::ResourcePeriodEnded && requirement) {
        changeState(e, visit, 5);
        visit.set(queue_rec::state, uint8_t{5});
        SimTime next;
        calendarOf(requirement)->NextWorkingMoment(clock, next);
        InsertEvent(requirement, next, &visit, sim_event::RetryAtResourceTime, 0);
    } else {
        changeState(e, visit, 3);
        SimTime next;
        if (CSimCalendar* c = calendarOf(e)) c->NextWorkingMoment(clock, next);
        InsertEvent(e, next, &visit, sim_event::RetryAtWorkingTime, 0);
    }
}

void CSimRun::releaseAll(CSimElement* e, SimQueueRecord& visit, bool) {
    while (visit.get(queue_rec::firstDemand) >= 0 && !records.Faulted()) {
        const int32_t n = visit.get(queue_rec::firstDemand);
        SimActivityResourceRecord d{kSimRecordUnread};
        if (records.ReadDemand(n, d) != 0) return;
        if (d.get(demand_rec::state) == 'K') {
            release(e, visit, d, requirementOf(d.view()));
            records.WriteDemand(d, false);
        }
        records.DeleteDemand(visit, n);
    }
}

[[gnu::always_inline]] inline
void CSimRun::resourceFreed(SimAvailability* p) {
    if (!p) return;
    float free = p->capacity - p->inUse;
    if (free <= 0) return;
    for (int32_t n = p->head; n >= 0;) {
        // Looked at, not copied: what is needed of it is read before anything else is done.
        bool read = false;
        const records::RecordView d = records.PeekDemand(n, read);
        if (!read) return;
        const int32_t next = d.get(demand_rec::nextAtResource);
        const SimRequirement* q = requirementOf(d);
        bool succeeded = false;
        if (d.get(demand_rec::state) == 'W' && q && q->units <= free) {
            SimQueueRecord visit{kSimRecordUnread};
            if (records.ReadQueue(d.get(demand_rec::queueRecord), visit) != 0) return;
            const uint8_t state = visit.get(queue_rec::state);
            CSimElement* e = elementOf(visit.get(queue_rec::element));
            if (e && (state == 3 || state == 4 || state == 5)) {
                tryService(e, visit);
                succeeded = visit.get(queue_rec::state) == 0;
                if (visit.writeNeeded()) records.WriteQueue(visit, false);
            }
        }
        if (succeeded) {
            free = p->capacity - p->inUse;
            if (free <= 0) return;
            n = p->head;
        } else {
            n = next;
        }
    }
}
