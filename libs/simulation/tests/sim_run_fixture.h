// What the run tests share: a view with a top process between its Initial and Final Task, the
// settings block of a run, tasks, chains, resources with requirements, and the run with its work
// files in a temporary folder.
#pragma once

#include "sim_queue_model.h"
#include "sim_wave_fixture.h"

#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/memory.h"

#include <array>
#include <memory>
#include <vector>

// Takes the date as it is written and stores it in the offsets SimTime uses: At(2026, 12, 14, 8)
// sets year 126 and month 11. Normalising comes last because it works on the fields set above.
inline SimTime At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    SimTime t;
    t.year = year - 1900;
    t.month = month - 1;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    NormaliseSimTime(t);
    return t;
}

using sim_queue_model::AllDayCalendar;

// A test builds its model first (calendar, resources, tasks, requirements, links), then calls
// start, and only then runToEnd or the helpers that read records, since run_ is null until start.
class SimRunTest : public SimWaveTest {
protected:
    void SetUp() override {
        SimWaveTest::SetUp();
        ElementRecord top = WaveRecord(4, 1, "Main");
        bytes::store_i32(top.data(), 273, 10);
        process_ = static_cast<CSimProcess*>(make(top));
        view_->processes.push_back(process_);
        // Both end tasks take process_ as a constructor argument, so the process has to exist
        // before them.
        initial_ = view_->AdoptElement(new CSimInitialTask(view_.get(), nullptr, WaveRecord(1, 900, "Initial Task"), process_));
        final_ = view_->AdoptElement(new CSimFinalTask(view_.get(), nullptr, WaveRecord(1, 901, "Final Task"), process_));
        process_->initialTask = initial_;
        process_->finalTask = final_;
        settingsBlock_ = MakeDefaultSimSettings(At(2026, 12, 14, 8));
        // The block stays locked for the whole test, which keeps settings_ valid for the setters
        // and for the run that receives the pointer.
        settings_ = static_cast<uint8_t*>(GlobalLock(settingsBlock_));
    }
    void TearDown() override {
        // The view and the fixture share ownership of the run, so both references are dropped
        // before the settings and the view it was built on go away.
        view_->run.reset();
        run_.reset();
        GlobalUnlock(settingsBlock_);
        FreeSimSettings(settingsBlock_);
        SimWaveTest::TearDown();
    }
    CSimElement* task(int32_t key, const char* name, float hours = 0) {
        ElementRecord r = WaveRecord(1, key, name);
        bytes::store_f32(r.data(), 263, hours);
        // Unit 2 goes with a duration in hours, as in require.
        r[267] = 2;
        return make(r, process_);
    }
    // Initial -> each element in turn -> Final.
    void chain(std::vector<CSimElement*> elements) {
        // An empty list links Initial straight to Final; two elements give three links.
        CSimElement* from = initial_;
        for (CSimElement* e : elements) {
            link(from, e);
            from = e;
        }
        link(from, final_);
    }
    void useCalendar(std::unique_ptr<CSimCalendar> c) {
        view_->calendars.insert(view_->calendars.begin(), {1, std::move(c)});
    }
    // The view owns the requirement through a unique_ptr, so the returned pointer survives growth
    // of the vector. The calendar is copied from the entry's resource, so a later change to the
    // resource's calendar doesn't reach it.
    SimRequirement* require(CSimElement* e, SimAvailability* entry, float units, float hours) {
        view_->requirements.push_back(std::make_unique<SimRequirement>());
        SimRequirement* q = view_->requirements.back().get();
        q->element = e;
        q->availability = entry;
        q->units = units;
        q->duration = hours;
        q->durationUnit = 2;
        q->calendar = entry->resource->calendar;
        e->requirements.push_back(q);
        entry->used = true;
        return q;
    }
    SimAvailability* resource(const char* name, float capacity, CSimCalendar* calendar = nullptr) {
        view_->resources.push_back(std::make_unique<SimResource>());
        SimResource* r = view_->resources.back().get();
        r->name = name;
        // The size is read after the push, so keys run 1, 2, 3 in order of creation.
        r->key = static_cast<int32_t>(view_->resources.size());
        // Without an explicit calendar this looks up key 1, the key useCalendar inserts under, so
        // call useCalendar first.
        r->calendar = calendar ? calendar : view_->Calendar(1);
        SimAvailability* entry = r->Entry(0);
        entry->capacity = capacity;
        return entry;
    }
    void start(const SimTime& t) {
        SetSimSettingsStart(settings_, t);
        // The view's run, as the simulation bar makes it: the view tells it of objects deleted.
        // The one before goes first, its work files having the same names.
        view_->run.reset();
        run_ = std::make_shared<CSimRun>(view_.get(), settings_);
        view_->run = run_;
        // A failed assertion returns from start only: SetUp is skipped, but the calling test
        // carries on unless it checks for the failure.
        ASSERT_EQ(run_->CreateWorkFiles(folder_.file("CS2ORDERS1")), 0);
        run_->SetUp(t);
    }
    // Counts the steps that left the run unfinished: if the fourth MainStep reports the end, the
    // result is 3. A result equal to `most` means the limit stopped it. At least one step is
    // always made.
    int32_t runToEnd(int32_t most = 10000000) {
        int32_t steps = 0;
        while (!run_->MainStep() && ++steps < most) {
        }
        return steps;
    }
    // The top jobs of the JOB file in their list order.
    std::vector<SimJobRecord> jobs() {
        std::vector<SimJobRecord> out;
        for (int32_t n = run_->records.firstJob; n >= 0;) {
            SimJobRecord j;
            // A failed read ends the walk and returns the jobs gathered so far, so a short list
            // can also mean a read error.
            if (run_->records.ReadJob(n, j) != 0) break;
            out.push_back(j);
            n = j.get(job_rec::nextJob);
        }
        return out;
    }
    // A new job received by `e` on its first input, and the events that makes at the clock run.
    void receiveNewJob(CSimElement* e) {
        SimJobRecord job;
        run_->CreateJobRecord(nullptr, job);
        run_->ReceiveJob(e, job, 0, 6);
        run_->RunDeferredEvents();
    }
    // Reads only the head record of the entered or the arrival list. With a negative head the
    // result is a default record, so check its contents before relying on it.
    SimQueueRecord visitOf(CSimElement* e, bool entered = true) {
        SimQueueRecord q;
        const int32_t n = entered ? e->enteredHead : e->arrivalHead;
        if (n >= 0 && run_->records.ReadQueue(n, q) == 0) run_->records.HoldArrivals(q);
        return q;
    }
    void setI32(uint32_t offset, int32_t v) { bytes::store_i32(settings_, offset, v); }
    void setF32(uint32_t offset, float v) { bytes::store_f32(settings_, offset, v); }
    void periods(uint8_t kind, std::vector<std::array<float, 3>> list, uint8_t unit) {
        // Each entry takes 14 bytes: three floats at 0, 4 and 8 and the unit at 12, so the second
        // entry starts at 14 with its unit at 26. GHND zeroes the block, which leaves byte 13 at
        // 0.
        HGLOBAL block = GlobalAlloc(GHND, list.size() * 14);
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        for (size_t i = 0; i < list.size(); ++i) {
            bytes::store_f32(p, i * 14, list[i][0]);
            bytes::store_f32(p, i * 14 + 4, list[i][1]);
            bytes::store_f32(p, i * 14 + 8, list[i][2]);
            p[i * 14 + 12] = unit;
        }
        GlobalUnlock(block);
        settings_[67] = 1;
        settings_[68] = kind;
        // The settings hold the global handle, not the locked pointer, in a 32-bit field, followed
        // by the entry count.
        bytes::store_u32(settings_, 69, static_cast<uint32_t>(block));
        setI32(73, static_cast<int32_t>(list.size()));
    }

    // Outlives TearDown, so the run that has its work files here is released before the folder is
    // destroyed.
    TempFolder folder_;
    CSimProcess* process_ = nullptr;
    CSimElement* initial_ = nullptr;
    CSimElement* final_ = nullptr;
    HGLOBAL settingsBlock_ = 0;
    uint8_t* settings_ = nullptr;
    std::shared_ptr<CSimRun> run_;
};
