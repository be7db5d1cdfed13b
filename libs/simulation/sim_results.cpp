// The results of a finished run as the simulation tables take them. The tables window owns the
// data block from its creation; the job rows are copied by the window as each message arrives.
#include "libs/simulation/sim_results.h"

#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_progress.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/sim_view.h"

#include "libs/simtables/simtables.h"

#include "shared/records/simulation_records.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace job_row {
// The fields lie back to back: the two 40-byte time texts end at 328, and nine 4-byte values from
// there end at 364, the row size.
constexpr size_t size = 364;
constexpr size_t title = 0, titleBytes = 236, serial = 236, parentSerial = 240, kind = 244;
constexpr size_t created = 248, completed = 288, timeBytes = 40;
constexpr size_t elapsed = 328, working = 332, processing = 336, wait = 340, resourceWait = 344, transfer = 348;
constexpr size_t external = 352, waitTogether = 356, cost = 360;
}  // namespace job_row

// A job in this state has a completion time to show; a job in another state gets asterisks
// instead.
constexpr uint8_t kCompletedJob = 6;
// Jobs in this state get no row, and since their children are then not visited either, the whole
// branch below them stays out of the tables.
constexpr uint8_t kPassedOverJob = 7;

// Drops the fraction towards zero (7.9 gives 7, -7.9 gives -7) and does not round; the value has
// to fit an int32_t.
int32_t Whole(double value) { return static_cast<int32_t>(value); }

// The task row in the tables library's terms: the four averages, then the cost, the jobs through
// the element, its throughput and its queue figures.
void FillTaskRow(uint8_t* r, CSimElement* e) {
    namespace t = sim_task_result;
    // The row must come in zeroed: an element without completed jobs gets its key and name here
    // and nothing else.
    bytes::store_i32(r, t::number, e->key());
    bytes::store_text(r, t::name, t::name_bytes, e->displayName);
    const int32_t n = e->completed;
    if (n <= 0) return;  // the ten values stay 0
    const double jobs = n;
    // The sum is made in double and cut to whole seconds after the division. The parts below are
    // cut one by one, so they can add up to less: with 2 jobs and 3 s each of ready, resource wait
    // and service time, the total is 9 / 2 = 4 while the parts are 1, 1 and 1.
    bytes::store_i32(r, t::total,
                     Whole((static_cast<double>(e->readyTime) + e->resourceWaitTime + e->serviceTime + e->offHoursTime) / jobs));
    // Working is the time served; blocked by activity the waits ready (in or out of working
    // hours), blocked by resources the waits for them: the same split as the job rows.
    bytes::store_i32(r, t::working, Whole(e->serviceTime / jobs));
    bytes::store_i32(r, t::a_blocked, Whole((static_cast<double>(e->offHoursTime) + e->readyTime) / jobs));
    bytes::store_i32(r, t::r_blocked, Whole(e->resourceWaitTime / jobs));
    // Unlike the four times above, the cost is the sum over the element's visits, not an average
    // per job.
    bytes::store_f32(r, t::cost, e->resourceCost);
    bytes::store_f32(r, t::completed, static_cast<float>(n));
    // Throughput is jobs per second between the first start and the last completion: 10 jobs in
    // 200 s give 0.05. When both fall in the same second the span is 0 and the throughput is set
    // to 0 in place of a division by zero.
    const int64_t span = SecondsBetween(e->lastCompletionTime, e->firstStartTime);
    bytes::store_f32(r, t::throughput, span != 0 ? static_cast<float>(jobs / static_cast<double>(span)) : 0.0f);
    bytes::store_i32(r, t::max_queue, e->longestQueue);
    bytes::store_i32(r, t::average_queue, Whole(e->meanQueue));
    bytes::store_i32(r, t::queue_duration, Whole(e->meanQueueSeconds));
}

// The resource row: the entry's busy unit-seconds are its first total and the idle ones its
// second, so the percentage is the utilisation and the second total's cost the idle cost.
void FillResourceRow(uint8_t* r, int32_t row, const SimResource& resource, const SimAvailability& entry) {
    namespace t = sim_resource_result;
    bytes::store_i32(r, t::number, row);
    bytes::store_f32(r, t::availability, entry.capacity);
    bytes::store_i32(r, 8, resource.key);
    bytes::store_text(r, t::name, t::name_bytes, resource.name);
    bytes::store_f32(r, t::max_used, entry.peak);
    bytes::store_i32(r, t::busy, Whole(entry.busyUnitSeconds));
    bytes::store_i32(r, t::idle, Whole(entry.idleUnitSeconds));
    // Busy and idle are added before the cut to a whole number. 30 busy and 90 idle unit-seconds
    // give 120 and a utilisation of 25; an entry with less than one unit-second in all gets 0.
    const int32_t both = Whole(static_cast<double>(entry.idleUnitSeconds) + entry.busyUnitSeconds);
    bytes::store_f32(r, t::utilisation, both != 0 ? entry.busyUnitSeconds * 100.0f / static_cast<float>(both) : 0.0f);
    // Idle time is priced at the resource's rate and added to the cost gathered during the run: at
    // 0.5 per second, 90 idle unit-seconds cost 45, and with an entry cost of 100 the total is
    // 145.
    const float idleCost = resource.costPerSecond * entry.idleUnitSeconds;
    bytes::store_f32(r, t::idle_cost, idleCost);
    bytes::store_f32(r, t::total_cost, idleCost + entry.cost);
}

// Packs the rows one after another into a movable global block, row i at i * size, so a row must
// not be longer than `size`. No rows still give a block of one zeroed row, which keeps a 0 answer
// for a failed allocation alone. The block is the caller's to free or pass on.
HGLOBAL RowBlock(const std::vector<std::vector<uint8_t>>& rows, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (rows.empty() ? 1 : rows.size()) * size);
    if (block == 0) return 0;
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (size_t i = 0; i < rows.size(); ++i) std::copy(rows[i].begin(), rows[i].end(), p + i * size);
    GlobalUnlock(block);
    return block;
}

// One job row and its two messages.
class JobRowWriter {
public:
    JobRowWriter(CSimulationView* view, CSimRun& run, HWND tables) : view_(view), run_(run), tables_(tables) {}

    // Sends a top-level job and then its descendants. A job that has not completed is first closed
    // by the run, given state 0, written in full and read back, so the caller's image is changed
    // here.
    void Top(SimJobRecord& job) {
        if (job.get(job_rec::state) != kCompletedJob) {
            run_.CloseOpenJob(job);
            job.set(job_rec::state, uint8_t{0});
            job.Touch();
            run_.records.WriteJob(job, true);
            run_.records.ReadJob(job.get(job_rec::recordNumber), job);
        }
        char title[32];
        // Titles count the top-level jobs sent, from 1; they are neither record numbers nor
        // serials.
        std::snprintf(title, sizeof title, "Job No %d", ++topNumber_);
        send(job, title, 1, 0, 0);
        children(job);
    }

    // One averaged row of the completed jobs.
    void Averaged(const SimJobRecord& sum, double elapsed, double working, int32_t count) {
        // Serials and time texts stay zero in this row. `count` is the divisor throughout and must
        // be above 0; it also travels as the message's wParam, where the rows of single jobs carry
        // 0.
        std::array<uint8_t, job_row::size> r{};
        bytes::store_text(r.data(), job_row::title, job_row::titleBytes, "Job No 1");
        bytes::store_i32(r.data(), job_row::kind, 1);
        bytes::store_i32(r.data(), job_row::elapsed, Whole(elapsed / count));
        bytes::store_i32(r.data(), job_row::working, Whole(working / count));
        times(r.data(), sum, count);
        SendMessageA(tables_, sim_results_msg::JobRow, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(r.data()));
    }

private:
    // Walks the sibling chain from the parent's first child until a negative link. Each child's
    // row goes out before those of its own children, so the rows arrive depth first, parents ahead
    // of children. A failed read ends this level only; the levels above go on.
    void children(const SimJobRecord& parent) {
        for (int32_t c = parent.get(job_rec::firstChild); c >= 0;) {
            SimJobRecord child;
            if (run_.records.ReadJob(c, child) != 0) return;
            if (child.get(job_rec::state) != kPassedOverJob) {
                const int32_t repeat = child.get(job_rec::repeatNumber);
                std::string title;
                // -1 is the first pass's job of a sub-process; the passes of a repeat count from 0.
                if (repeat >= 0) {
                    // The stored pass number starts at 0, so pass 0 is titled "Cycle No 1". When a
                    // job is no repeat and its process is not found, the title stays empty.
                    title = "Cycle No " + std::to_string(repeat + 1);
                } else if (CSimElement* process = run_.ElementOfId(child.get(job_rec::processElement))) {
                    title = process->displayName;
                }
                // Kind 3 marks a pass of a repeat and 2 a sub-process job, against 1 for a
                // top-level job; the parent's serial ties the row to its parent.
                send(child, title.c_str(), repeat >= 0 ? 3 : 2, parent.get(job_rec::serial), 0);
                children(child);
            }
            // Taken outside the condition, so that a passed-over job does not cut off the siblings
            // behind it.
            c = child.get(job_rec::nextSibling);
        }
    }

    // Divides the summed times and the cost by `count`; a single job passes 1 and keeps its own
    // values.
    static void times(uint8_t* r, const SimJobRecord& job, int32_t count) {
        const float n = static_cast<float>(count);
        const float wait = job.get(job_rec::waitTime) / n, resourceWait = job.get(job_rec::resourceWaitTime) / n;
        bytes::store_i32(r, job_row::processing, Whole(job.get(job_rec::processingTime) / n));
        bytes::store_i32(r, job_row::wait, Whole(wait));
        bytes::store_i32(r, job_row::resourceWait, Whole(resourceWait));
        bytes::store_i32(r, job_row::transfer, Whole(job.get(job_rec::transferTime) / n));
        bytes::store_i32(r, job_row::external, Whole(job.get(job_rec::externalTime) / n));
        // Added before the fractions are dropped, so it can exceed the sum of the two waits shown:
        // 1.6 and 1.6 are stored as 1 and 1, but together as 3.
        bytes::store_i32(r, job_row::waitTogether, Whole(static_cast<double>(wait) + resourceWait));
        bytes::store_f32(r, job_row::cost, job.get(job_rec::resourceCost) / n);
    }

    // Builds the row on the stack, which is enough because SendMessageA returns only after the
    // window has handled the message. JobRow goes first, then JobDone with the job's serial and 1
    // for a completed job or 2 for an unfinished one.
    void send(const SimJobRecord& job, const char* title, int32_t kind, int32_t parentSerial, WPARAM wParam) {
        std::array<uint8_t, job_row::size> r{};
        bytes::store_text(r.data(), job_row::title, job_row::titleBytes, title);
        bytes::store_i32(r.data(), job_row::serial, job.get(job_rec::serial));
        bytes::store_i32(r.data(), job_row::parentSerial, parentSerial);
        bytes::store_i32(r.data(), job_row::kind, kind);
        char text[job_row::timeBytes];
        FormatSimTimestamp(job.time(job_rec::created), text, sizeof text);
        bytes::store_text(r.data(), job_row::created, job_row::timeBytes, text);
        const bool completed = job.get(job_rec::state) == kCompletedJob;
        if (completed) {
            FormatSimTimestamp(job.time(job_rec::completed), text, sizeof text);
            bytes::store_text(r.data(), job_row::completed, job_row::timeBytes, text);
            const SimTime end = job.time(job_rec::completed), start = job.time(job_rec::created);
            bytes::store_i32(r.data(), job_row::elapsed, static_cast<int32_t>(SecondsBetween(end, start)));
            // Without a run calendar every second counts as working time, so working equals
            // elapsed.
            bytes::store_i32(r.data(), job_row::working,
                             run_.runCalendar != nullptr ? static_cast<int32_t>(run_.runCalendar->WorkingSecondsBetween(end, start))
                                                         : static_cast<int32_t>(SecondsBetween(end, start)));
        } else {
            // An unfinished job has no end to measure to: its elapsed and working times stay 0.
            bytes::store_text(r.data(), job_row::completed, job_row::timeBytes, "**********");
        }
        times(r.data(), job, 1);
        if (view_ != nullptr) SimProgressStep(view_, sim_progress::WritingJobs);
        SendMessageA(tables_, sim_results_msg::JobRow, wParam, reinterpret_cast<LPARAM>(r.data()));
        SendMessageA(tables_, sim_results_msg::JobDone, static_cast<WPARAM>(job.get(job_rec::serial)), completed ? 1 : 2);
    }

    CSimulationView* view_;
    CSimRun& run_;
    HWND tables_;
    int32_t topNumber_ = 0;
};

}  // namespace

// Gathers the rows first, then builds a 16-byte header: task count, task block, resource count,
// resource block. Answers 0 when an allocation fails; otherwise the caller receives the header
// and, through it, both row blocks.
HGLOBAL MakeSimulationDataBlock(CSimulationView* view, CSimRun& run) {
    std::vector<std::vector<uint8_t>> tasks;
    for (size_t p = 0; p < view->processes.size(); ++p) {
        CSimProcess* process = view->processes[p];
        auto add = [&tasks](CSimElement* e) {
            tasks.emplace_back(sim_task_result::size, 0);
            FillTaskRow(tasks.back().data(), e);
        };
        // The first process gets no row of its own, only its tasks and external processes do; each
        // later process is listed ahead of its elements.
        if (p != 0) add(process);
        for (CSimElement* e : process->children)
            if (e != nullptr && (e->TypeId() == sim_type::Task || e->TypeId() == sim_type::ExternalProcess)) add(e);
    }
    std::vector<std::vector<uint8_t>> resources;
    for (const auto& resource : view->resources) {
        for (const auto& entry : resource->entries) {
            if (!entry->used) continue;
            // Comes before FillResourceRow, which reads the entry's totals.
            run.CloseEntryStatistics(entry.get());
            // Numbered before the row is added, so the first used entry gets 1; unused entries
            // take no number.
            entry->resultRow = static_cast<int32_t>(resources.size()) + 1;
            resources.emplace_back(sim_resource_result::size, 0);
            FillResourceRow(resources.back().data(), entry->resultRow, *resource, *entry);
        }
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    HGLOBAL taskBlock = RowBlock(tasks, sim_task_result::size);
    HGLOBAL resourceBlock = RowBlock(resources, sim_resource_result::size);
    if (block == 0 || taskBlock == 0 || resourceBlock == 0) {
        // The three blocks stand or fall together: those that were allocated are freed here, since
        // no one else holds their handles yet.
        for (HGLOBAL b : {block, taskBlock, resourceBlock})
            if (b != 0) GlobalFree(b);
        return 0;
    }
    auto* d = static_cast<uint8_t*>(GlobalLock(block));
    bytes::store_i32(d, 0, static_cast<int32_t>(tasks.size()));
    // A handle, not an address: the reader has to lock the block to reach the rows.
    bytes::store_u32(d, 4, static_cast<uint32_t>(taskBlock));
    bytes::store_i32(d, 8, static_cast<int32_t>(resources.size()));
    bytes::store_u32(d, 12, static_cast<uint32_t>(resourceBlock));
    GlobalUnlock(block);
    return block;
}

// With job records kept, sends a row for each top-level job and its descendants, then AllRowsSent,
// even when a failed read cut the walk short. Otherwise it sends at most one averaged row and no
// closing message.
void SendJobRows(CSimulationView* view, CSimRun& run, HWND tables) {
    JobRowWriter writer(view, run, tables);
    const bool kept = bytes::load_i32(run.settings, sim_settings::keepJobRecords) != 0;
    if (!kept) {
        // The count is a divisor in Averaged, so a run without completed jobs sends no row.
        if (run.jobsCompleted > 0 && run.counted > 0)
            writer.Averaged(run.sum, run.totalElapsed, run.totalWorking, run.jobsCompleted);
        return;
    }
    for (int32_t n = run.records.firstJob; n >= 0;) {
        SimJobRecord job;
        if (run.records.ReadJob(n, job) != 0) break;
        // Fetched before Top, which may rewrite the image and read it again.
        const int32_t next = job.get(job_rec::nextJob);
        // The run's chain holds child jobs too; those are left out here because Top reaches them
        // through their parents.
        if (job.get(job_rec::parent) < 0 && job.get(job_rec::repeatNumber) == 0 &&
            job.get(job_rec::state) != kPassedOverJob)
            writer.Top(job);
        n = next;
    }
    SendMessageA(tables, sim_results_msg::AllRowsSent, 0, 0);
}

void CSimulationView::HandOverResults(CSimRun& finished) {
    if (window == 0 || !IsWindow(window)) return;
    // The table of an earlier run goes before the new one is made, so the view holds one at a
    // time.
    if (tableWindow != 0) {
        DestroyWindow(tableWindow);
        tableWindow = 0;
    }
    HGLOBAL data = MakeSimulationDataBlock(this, finished);
    const int32_t d = (height - kBarHeight) / 2;
    // With d = 200 and a width of 600 this gives -5, 227, 610 and 203.
    const std::array<int32_t, 4> rectangle{-5, d + 27, width + 10, d + 3};
    tableWindow = data != 0 ? _CreateSIMTable(window, rectangle.data(), data, 0) : 0;
    if (tableWindow != 0) {
        SendMessageA(tableWindow, sim_results_msg::CurrencySign, 0, reinterpret_cast<LPARAM>(currencySign.c_str()));
        const CSimCalendar* calendar = finished.runCalendar;
        const int32_t perDay = calendar != nullptr ? calendar->hoursPerDay : 0;
        const int32_t perWeek = calendar != nullptr ? calendar->hoursPerWeek : 0;
        // Weekly hours go in the high 16 bits and daily hours in the low: 40 and 8 give 40 * 65536
        // + 8 = 2621448. Without a calendar both are 0.
        SendMessageA(tableWindow, sim_results_msg::CalendarHours, 0,
                     static_cast<LPARAM>(((perWeek & 0xFFFF) << 16) | (perDay & 0xFFFF)));
        const bool kept = bytes::load_i32(finished.settings, sim_settings::keepJobRecords) != 0;
        if (kept && OpenSimProgress(this, sim_progress::WritingJobs)) {
            SetSimProgressStage(this, "Writing Jobs Details", finished.jobsCreated);
        }
        if (mdiChild != 0) EnableWindow(mdiChild, FALSE);
        // Keeps mouse and keyboard input from the view while the rows are sent. A return added
        // before the matching calls below would leave the windows disabled.
        EnableWindow(window, FALSE);
        SendJobRows(this, finished, tableWindow);
        if (mdiChild != 0) EnableWindow(mdiChild, TRUE);
        EnableWindow(window, TRUE);
        CloseSimProgress(this);
        LayOut();
    }
    // Reached without a table as well, so the buttons are brought up to date even when the data
    // block or the window could not be made.
    readyButtons();
}
