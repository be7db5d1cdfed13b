// The single-server queue that the run tests and the simulation benchmark share: Start -> Task
// (0.5 h on one unit of "Server", capacity 1) -> End on a calendar that works all day every day,
// exponential arrivals of mean 1 h; and the same queue as a bare loop over a priority queue of
// plain structs with the same streams and the same roundings (the arrival interval as a float of
// hours cut to whole seconds, the service as whole seconds).
#pragma once

#include "libs/simulation/element_factory.h"
#include "libs/simulation/random_streams.h"
#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <queue>
#include <vector>

namespace sim_queue_model {

inline ElementRecord Record(uint8_t kind, int32_t key, const char* name, float hours = 0) {
    ElementRecord r{};
    bytes::store_i32(r.data(), 4, key);
    std::memset(r.data() + 12, ' ', 35);
    std::memcpy(r.data() + 12, name, std::strlen(name));
    std::memcpy(r.data() + 248, "00", 2);
    r[350] = kind;
    bytes::store_f32(r.data(), 263, hours);
    r[267] = 2;
    return r;
}

inline std::unique_ptr<CSimCalendar> AllDayCalendar() {
    auto c = CSimCalendar::BuiltIn();
    for (auto& day : c->days) {
        day = SimCalendarDay{};
        day.letter = 'W';
        day.periods[0] = WorkPeriod{0, 0, 0, 24, 0, 0};
    }
    c->hoursPerDay = 24;
    c->hoursPerWeek = 168;
    return c;
}

// Builds the process into an empty view; the task's requirement draws with the distribution.
inline CSimElement* BuildSingleServer(CSimulationView* view, uint8_t distribution = 0, float deviation = 0) {
    view->calendars.insert(view->calendars.begin(), {1, AllDayCalendar()});
    CSimCalendar* calendar = view->Calendar(1);
    ElementRecord top = Record(4, 1, "Main");
    bytes::store_i32(top.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(view->AdoptElement(MakeSimElement(view, nullptr, top)));
    view->processes.push_back(process);
    CSimElement* initial = view->AdoptElement(new CSimInitialTask(view, nullptr, Record(1, 900, "Initial Task"), process));
    CSimElement* final = view->AdoptElement(new CSimFinalTask(view, nullptr, Record(1, 901, "Final Task"), process));
    process->initialTask = initial;
    process->finalTask = final;
    CSimElement* task = view->AdoptElement(MakeSimElement(view, process, Record(1, 10, "Task", 0.5f)));
    task->calendar = calendar;
    view->resources.push_back(std::make_unique<SimResource>());
    SimResource* server = view->resources.back().get();
    server->name = "Server";
    server->key = 1;
    server->calendar = calendar;
    SimAvailability* entry = server->Entry(0);
    entry->capacity = 1;
    entry->used = true;
    view->requirements.push_back(std::make_unique<SimRequirement>());
    SimRequirement* q = view->requirements.back().get();
    q->element = task;
    q->availability = entry;
    q->units = 1;
    q->duration = 0.5f;
    q->durationUnit = 2;
    q->distributionKind = distribution;
    q->deviation = deviation;
    q->calendar = calendar;
    task->requirements.push_back(q);
    std::array<uint8_t, 137> connector{};
    MakeSimLink(view, initial, task, connector.data());
    MakeSimLink(view, task, final, connector.data());
    return task;
}

// Any hours, `jobs` exponential arrivals of mean 1 h, job records kept, animation off.
inline void QueueSettings(uint8_t* settings, int32_t jobs, int32_t stream) {
    bytes::store_i32(settings, sim_settings::workingHoursOnly, 0);
    bytes::store_i32(settings, sim_settings::jobLimit, jobs);
    bytes::store_f32(settings, sim_settings::interval, 1.0f);
    settings[sim_settings::intervalUnit] = 2;
    settings[sim_settings::exponential] = 1;
    bytes::store_i32(settings, sim_settings::streamNumber, stream);
    bytes::store_i32(settings, sim_settings::animation, -1);
}

struct QueueResult {
    int64_t jobs = 0;
    double waitSum = 0;  // seconds waited before service, over all jobs
    int64_t events = 0;  // four per job: arrival, service start, service end, completion
};

// The library's figures of a finished run, read from its JOB file.
inline QueueResult LibraryResult(CSimRun& run) {
    QueueResult r;
    for (int32_t n = run.records.firstJob; n >= 0;) {
        SimJobRecord j{kSimRecordUnread};
        if (run.records.ReadJob(n, j) != 0) break;
        if (j.get(job_rec::state) == 6) {
            ++r.jobs;
            r.waitSum += static_cast<double>(j.get(job_rec::resourceWaitTime)) + j.get(job_rec::waitTime);
        }
        n = j.get(job_rec::nextJob);
    }
    r.events = 4 * r.jobs;
    return r;
}

// The same queue as a bare loop.
inline QueueResult RunBareQueue(int32_t jobs, int32_t stream, int32_t serviceSeconds = 1800) {
    struct Event {
        int64_t time;
        int64_t order;
        int32_t type;  // 0 arrival, 1 service end
        int32_t job;
        bool operator>(const Event& o) const { return time != o.time ? time > o.time : order > o.order; }
    };
    RandomStreamTable streams;
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> events;
    std::deque<std::pair<int32_t, int64_t>> waiting;  // job, arrival time
    QueueResult r;
    int64_t order = 0;
    int32_t created = 0;
    bool busy = false;
    events.push({0, order++, 0, 0});
    while (!events.empty()) {
        const Event e = events.top();
        events.pop();
        ++r.events;
        if (e.type == 0) {
            const int32_t job = ++created;
            if (created < jobs) {
                const float hours = static_cast<float>(streams.RandomExponential(0, 1.0, stream));
                events.push({e.time + static_cast<int64_t>(std::trunc(hours * 3600.0f)), order++, 0, 0});
            }
            if (!busy) {
                busy = true;
                ++r.events;  // service start
                events.push({e.time + serviceSeconds, order++, 1, job});
            } else {
                waiting.push_back({job, e.time});
            }
        } else {
            ++r.events;  // completion
            ++r.jobs;
            busy = false;
            if (!waiting.empty()) {
                const auto next = waiting.front();
                waiting.pop_front();
                r.waitSum += static_cast<double>(e.time - next.second);
                busy = true;
                ++r.events;
                events.push({e.time + serviceSeconds, order++, 1, next.first});
            }
        }
    }
    return r;
}

}  // namespace sim_queue_model
