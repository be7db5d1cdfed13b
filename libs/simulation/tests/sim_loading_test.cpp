// What loading reads for a run through the host: the base currency, the resources with their
// costs per second of work, and the message of a recursive process structure.
#include "sim_wave_fixture.h"

#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_case_enumeration.h"
#include "libs/simulation/sim_case_generation.h"
#include "libs/simulation/sim_diagram_places.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_loading.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_process_loading.h"
#include "libs/simulation/sim_progress.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/service_times.h"
#include "libs/tests/recording_host.h"
#include "outside/optivane/optivane.h"
#include "outside/statrill/statrill.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class SimLoadingTest : public SimWaveTest {
protected:
    void SetUp() override {
        SimWaveTest::SetUp();
        host_ = std::make_unique<RecordingHost>();
        view_->host.setMakesMissingBlock(true);
        view_->host.setHostWindow(host_->window());
        host_->answer = [this](const RecordedRequest& r) -> ScriptedReply {
            // Tables a test keeps out of memory answer as the repository does until they are loaded.
            if (r.operation == 103) loaded_.insert(r.table);
            if (r.operation == 112) loaded_.erase(r.table);
            if (r.operation == 102) indexed_.insert(r.table);
            if (r.operation == 105) indexed_.erase(r.table);
            if (r.operation == 103 || r.operation == 112 || r.operation == 102 || r.operation == 105) return ScriptedReply{0};
            if (r.operation == 311 && unindexed_.count(r.table) && !indexed_.count(r.table)) return ScriptedReply{17};
            if ((r.operation == 311 || r.operation == 301) && unloaded_.count(r.table) && !loaded_.count(r.table))
                return ScriptedReply{1};
            // Element records (and the tables a test names) are those of the current process.
            const int32_t tableKey = r.table == 15 || ownTables_.count(r.table) ? r.table * 1000 + current_ : r.table;
            if (r.operation == 201) {
                const size_t size = recordSizes_.count(r.table) ? recordSizes_.at(r.table) : 0;
                if (size == 0) return ScriptedReply{1};
                Table& t = tables_[tableKey];
                t.size = size;
                const auto* record = static_cast<const uint8_t*>(ResolveAddressToken(r.key));
                t.bytes.insert(t.bytes.end(), record, record + size);
                return ScriptedReply{0};
            }
            auto it = tables_.find(tableKey);
            if (it == tables_.end() || it->second.size == 0) return ScriptedReply{23};
            const Table& t = it->second;
            if (r.operation == 311) {
                HGLOBAL records = GlobalAlloc(GMEM_MOVEABLE, t.bytes.size());
                std::memcpy(GlobalLock(records), t.bytes.data(), t.bytes.size());
                GlobalUnlock(records);
                const int32_t count = static_cast<int32_t>(t.bytes.size() / t.size);
                HGLOBAL order = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(count) * 4 + 4);
                auto* o = static_cast<uint8_t*>(GlobalLock(order));
                for (int32_t i = 0; i < count; ++i) bytes::store_i32(o, static_cast<size_t>(i) * 4, i);
                GlobalUnlock(order);
                return ScriptedReply{0, count, static_cast<int32_t>(t.size), static_cast<uint32_t>(records),
                                     static_cast<uint32_t>(order)};
            }
            if (r.operation == 301) {
                const int32_t key = bytes::load_i32(ResolveAddressToken(r.key), 0);
                const auto named = fieldOffsets_.find({r.table, r.field});
                const size_t offset = named != fieldOffsets_.end() ? named->second : 0;
                std::vector<uint8_t> found;
                for (size_t at = 0; at + t.size <= t.bytes.size(); at += t.size)
                    if (bytes::load_i32(t.bytes.data() + at, offset) == key)
                        found.insert(found.end(), t.bytes.begin() + static_cast<long>(at),
                                     t.bytes.begin() + static_cast<long>(at + t.size));
                if (found.empty()) return ScriptedReply{23};
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, found.size());
                std::memcpy(GlobalLock(block), found.data(), found.size());
                GlobalUnlock(block);
                return ScriptedReply{0, static_cast<int32_t>(found.size() / t.size), 0, 0, static_cast<uint32_t>(block)};
            }
            return ScriptedReply{0};
        };
        host_->onMessage = [this](UINT m, WPARAM wp, LPARAM) -> LRESULT {
            if (m == 1329) return current_;
            if (m == 1330) current_ = static_cast<int32_t>(wp);
            if (m == 1331) {
                opened_.push_back(static_cast<int32_t>(wp));
                return openAnswer_;
            }
            if (m == 1333) closed_.push_back(static_cast<int32_t>(wp));
            if (m == 1332) {
                generatedAsked_.push_back(static_cast<int32_t>(wp));
                return generatedId_;
            }
            return 0;
        };
    }
    void TearDown() override {
        view_->host.setHostWindow(0);
        host_.reset();
        SimWaveTest::TearDown();
    }
    std::vector<uint8_t>& add(int32_t table, size_t size) {
        Table& t = tables_[table];
        t.size = size;
        t.bytes.resize(t.bytes.size() + size, 0);
        last_ = t.bytes.data() + t.bytes.size() - size;
        return t.bytes;
    }
    struct Table {
        size_t size = 0;
        std::vector<uint8_t> bytes;
    };
    // An element record (table 15) of the process: kind at 350, key at 4, name at 12.
    void element(int32_t process, uint8_t kind, int32_t key, const char* name, int32_t calls = 0) {
        add(15000 + process, 667);
        bytes::store_i32(last_, 4, key);
        std::memset(last_ + 12, ' ', 36);
        std::memcpy(last_ + 12, name, std::strlen(name));
        std::memcpy(last_ + 248, "00", 2);
        last_[350] = kind;
        bytes::store_i32(last_, 273, calls);
    }
    // A connector record (table 17): key at 0, phi use at 4, source at 12, target at 20.
    void connector(int32_t key, int32_t phiUse, int32_t source, int32_t target) {
        add(17, 137);
        bytes::store_i32(last_, 0, key);
        bytes::store_i32(last_, 4, phiUse);
        bytes::store_i32(last_, 12, source);
        bytes::store_i32(last_, 20, target);
    }
    // A record of the drawn diagram the host hands over (request 1724): left, top, right, bottom at
    // 0, 4, 8, 12, kind at 20, state at 21, object at 31.
    struct DiagramRecord {
        int32_t left, top, right, bottom;
        uint8_t kind, state;
        uint16_t object;
        uint8_t highlight = 0;
    };
    // The host answers request 1724 with 35 settings records, the first with the grid unit 20 at 16,
    // then the records from index 35 (connectors before `connectorEnd`, shapes from there); it
    // counts the requests in `asked`. The block, for the test to free.
    HGLOBAL serveDiagram(const std::vector<DiagramRecord>& records, int32_t connectorEnd, int32_t* asked = nullptr) {
        const int32_t count = 35 + static_cast<int32_t>(records.size());
        HGLOBAL diagram = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(count) * 53);
        auto* d = static_cast<uint8_t*>(GlobalLock(diagram));
        bytes::store_i32(d, 16, 20);
        for (size_t i = 0; i < records.size(); ++i) {
            uint8_t* r = d + (35 + i) * 53;
            bytes::store_i32(r, 0, records[i].left);
            bytes::store_i32(r, 4, records[i].top);
            bytes::store_i32(r, 8, records[i].right);
            bytes::store_i32(r, 12, records[i].bottom);
            r[20] = records[i].kind;
            r[21] = records[i].state;
            r[22] = records[i].highlight;
            bytes::store_u16(r, 31, records[i].object);
        }
        GlobalUnlock(diagram);
        host_->onMessage = [this, diagram, count, connectorEnd, asked](UINT m, WPARAM, LPARAM lp) -> LRESULT {
            if (m == 1329) return current_;
            if (m != 1724) return 0;
            if (asked) ++*asked;
            auto* block = reinterpret_cast<uint8_t*>(lp);
            bytes::store_u32(block, 0, static_cast<uint32_t>(diagram));
            bytes::store_i32(block, 4, count);
            bytes::store_i32(block, 8, connectorEnd);
            return 0;
        };
        return diagram;
    }
    // Phi-use records of process 77 (its own table 16): each use key with its phi key (use + 100),
    // name and number text "00".
    void phiUses(const std::vector<std::pair<int32_t, const char*>>& uses) {
        ownTables_ = {16};
        for (const auto& [use, name] : uses) {
            add(16077, 126);
            bytes::store_i32(last_, 0, use);
            bytes::store_i32(last_, 4, use + 100);
            std::memcpy(last_ + 8, name, std::strlen(name));
            std::memcpy(last_ + 44, "00", 2);
        }
    }
    // Loading says nothing of the text; entering the run (twice) says it once.
    void expectSaidOnceWhenTheRunIsEntered(const std::string& said) {
        const auto saidCount = [&] {
            return std::count_if(presenter_->boxes().begin(), presenter_->boxes().end(),
                                 [&](const auto& box) { return box.text == said; });
        };
        EXPECT_EQ(saidCount(), 0) << "loading says nothing yet";
        view_->RunCommand(17);
        view_->RunCommand(17);
        EXPECT_EQ(saidCount(), 1);
    }
    // Runs the loaded view from Monday 14 December 2026, 09:00 with the default settings and the
    // number of jobs (and random stream); the jobs completed.
    int32_t runLoaded(int32_t jobs, int32_t stream = 0) {
        SimTime monday;
        monday.year = 126;
        monday.month = 11;
        monday.day = 14;
        monday.hour = 9;
        NormaliseSimTime(monday);
        HGLOBAL block = MakeDefaultSimSettings(monday);
        auto* settings = static_cast<uint8_t*>(GlobalLock(block));
        bytes::store_i32(settings, 49, jobs);
        if (stream != 0) bytes::store_i32(settings, 4, stream);
        TempFolder folder;
        int32_t completed = -1;
        {
            CSimRun run(view_.get(), settings);
            if (run.CreateWorkFiles(folder.file("CS2LOADED")) == 0) {
                run.SetUp(monday);
                for (int32_t steps = 0; !run.MainStep() && steps < 1000000; ++steps) {
                }
                completed = run.jobsCompleted;
            }
        }
        GlobalUnlock(block);
        FreeSimSettings(block);
        return completed;
    }
    // Resources "Clerk" (3) and "Van" (4), each with 2 units in organisation unit 5; the task Check
    // needs the clerk 1.5 units for 2 h and the van 2 units for 30 minutes, the task Idle nothing.
    void clerkAndVanRecords() {
        for (int32_t key : {3, 4}) {
            add(3, 218);
            bytes::store_i32(last_, 0, key);
            std::memset(last_ + 4, ' ', 36);
            std::memcpy(last_ + 4, key == 3 ? "Clerk" : "Van", key == 3 ? 5 : 3);
            add(4, 21);
            bytes::store_i32(last_, 0, 5);
            bytes::store_i32(last_, 8, key);
            bytes::store_f32(last_, 17, 2.0f);
        }
        element(77, 1, 10, "Check");
        bytes::store_i32(last_, 251, 5);  // organisation unit
        bytes::store_i32(last_, 255, 3);  // main role: the clerk
        bytes::store_f32(last_, 263, 2.0f);
        last_[267] = 2;
        element(77, 1, 11, "Idle");
        // Task values of Check (key 1) and of an element of another process (key 2).
        add(18, 58);
        bytes::store_i32(last_, 0, 1);
        bytes::store_i32(last_, 4, 10);
        bytes::store_i32(last_, 36, 1);
        add(18, 58);
        bytes::store_i32(last_, 0, 2);
        bytes::store_i32(last_, 4, 99);
        const struct {
            int32_t key, element, activity, resource;
            float units, duration;
            uint8_t unit, exclusive;
        } assignments[] = {
            {1, 10, 1, 3, 1.0f, 2.0f, 2, 1},   // clerk, 2 h
            {2, 10, 1, 3, 0.5f, 2.0f, 2, 0},   // the same clerk again: units add up
            {3, 10, 1, 4, 2.0f, 30.0f, 3, 0},  // van, 30 min
            {4, 99, 2, 4, 1.0f, 1.0f, 2, 0},   // not an element of this process
            {5, 10, 9, 4, 1.0f, 1.0f, 2, 0},   // another task-values record
        };
        for (const auto& a : assignments) {
            add(21, 47);
            bytes::store_i32(last_, 0, a.key);
            bytes::store_i32(last_, 4, a.element);
            bytes::store_i32(last_, 8, a.activity);
            bytes::store_i32(last_, 12, a.resource);
            bytes::store_f32(last_, 17, a.units);
            bytes::store_f32(last_, 21, a.duration);
            last_[25] = a.unit;
            last_[27] = a.exclusive;
        }
    }
    static std::vector<int32_t> Keys(const std::vector<CSimElement*>& elements) {
        std::vector<int32_t> keys;
        for (CSimElement* e : elements) keys.push_back(e->key());
        return keys;
    }
    std::map<int32_t, Table> tables_;
    // Tables kept per process besides table 15, the sizes of the records a test lets the view add,
    // and the index fields a find request compares at another offset than 0.
    std::set<int32_t> ownTables_;
    std::map<int32_t, size_t> recordSizes_;
    std::map<std::pair<int32_t, int32_t>, size_t> fieldOffsets_;
    std::set<int32_t> unloaded_, loaded_;
    // Tables whose index a test keeps missing (311 answers 17) until it is built (102).
    std::set<int32_t> unindexed_, indexed_;
    int32_t generatedId_ = 0;
    std::vector<int32_t> generatedAsked_;
    uint8_t* last_ = nullptr;
    int32_t current_ = 77;
    LRESULT openAnswer_ = 0;
    std::vector<int32_t> opened_, closed_;
    std::unique_ptr<RecordingHost> host_;
};

TEST_F(SimLoadingTest, AnOrganisationWithoutItsBaseCurrencyRecordUsesTheDollarAtOne) {
    add(1, 40);
    bytes::store_i32(last_, 11, 3);
    const SimBaseCurrency c = LoadBaseCurrency(view_.get());
    EXPECT_EQ(c.id, 3);
    EXPECT_EQ(c.sign, "$");
    EXPECT_FLOAT_EQ(c.rate, 1.0f);
    // With the record: its sign and rate.
    add(5, 60);
    bytes::store_i32(last_, 0, 3);
    std::memcpy(last_ + 40, "EUR", 3);
    bytes::store_f32(last_, 45, 0.5f);
    const SimBaseCurrency e = LoadBaseCurrency(view_.get());
    EXPECT_EQ(e.sign, "EUR");
    EXPECT_FLOAT_EQ(e.rate, 0.5f);
}

TEST_F(SimLoadingTest, AResourceRateBecomesACostPerSecondOfWork) {
    auto calendar = CSimCalendar::BuiltIn();
    calendar->hoursPerDay = 8;
    calendar->hoursPerWeek = 40;
    calendar->key = 5;
    view_->calendars.push_back({5, std::move(calendar)});
    const struct {
        float rate;
        uint8_t unit;
        double perSecond;
    } cases[] = {{3000, 6, 3000.0 / (8 * 30 * 3600)}, {40, 0, 40.0 / 40 / 3600}, {8, 1, 8.0 / 8 / 3600},
                 {36, 2, 0.01},        {6, 3, 0.1},    {2, 4, 2},  {52 * 40 * 3600, 5, 1}, {7, 9, 7}};
    int32_t key = 0;
    for (const auto& c : cases) {
        add(3, 218);
        bytes::store_i32(last_, 0, ++key);
        std::memcpy(last_ + 4, "Clerk", 5);
        bytes::store_f32(last_, 41, c.rate);
        last_[45] = c.unit;
        bytes::store_f32(last_, 51, 4.0f);
        bytes::store_i32(last_, 55, 1);
        bytes::store_i32(last_, 59, 5);
    }
    add(4, 21);
    bytes::store_i32(last_, 0, 12);
    bytes::store_i32(last_, 8, 1);
    bytes::store_f32(last_, 17, 3.0f);
    SimBaseCurrency base;
    ASSERT_EQ(LoadSimResources(view_.get(), base), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(view_->resources[i]->costPerSecond, cases[i].perSecond, 1e-6 * cases[i].perSecond) << i;
        EXPECT_EQ(view_->resources[i]->name, "Clerk");
        EXPECT_FLOAT_EQ(view_->resources[i]->costPerUse, 4.0f);
    }
    // The unit's quantity: an entry of its own, added to the default entry too.
    ASSERT_EQ(view_->resources[0]->entries.size(), 2u);
    EXPECT_FLOAT_EQ(view_->resources[0]->Entry(12)->capacity, 3.0f);
    EXPECT_FLOAT_EQ(view_->resources[0]->Entry(0)->capacity, 4.0f);
    // None is demanded: all leave the list.
    view_->resources[2]->Entry(0)->used = true;
    DropUnusedResources(view_.get());
    ASSERT_EQ(view_->resources.size(), 1u);
    EXPECT_EQ(view_->resources[0]->key, 3);
}

TEST_F(SimLoadingTest, ARecursiveStructureIsReportedWithBothNames) {
    ShowRecursionMessage(view_.get());
    EXPECT_TRUE(presenter_->boxes().empty());
    view_->recursion = true;
    view_->recursionElement = "Orders";
    view_->recursionOwner = "Orders";
    ShowRecursionMessage(view_.get());
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Process structure is recursive \n Process Orders in Orders ");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Recurrsive Structure");
}

TEST_F(SimLoadingTest, AProcessWithoutSubProcessesLoadsItsElementsAndIsShownAtOnce) {
    element(77, 1, 10, "Check");
    element(77, 1, 11, "Approve");
    element(77, 10, 12, "Back");  // a Go To without connectors: a Go To target
    element(77, 1, 40, "Inner");
    bytes::store_i32(last_, 0, 5);  // inside another element: not one of the process's
    add(16, 126);
    bytes::store_i32(last_, 0, 7);
    bytes::store_i32(last_, 4, 3);
    connector(50, 7, 10, 11);
    connector(51, 7, 10, 11);  // the same phi use again: a copy under a new key
    connector(52, 0, 11, 10);
    last_[132] = 1;  // left out
    view_->ShowDiagram(nullptr);

    EXPECT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 1u);
    CSimProcess* top = view_->processes[0];
    EXPECT_EQ(top->processId, 77);
    EXPECT_EQ(top->displayName, "Main Pat");
    EXPECT_EQ(Keys(top->children), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(top->initialTask->displayName, "Initial Task");
    EXPECT_EQ(top->finalTask->displayName, "Final Task");
    EXPECT_EQ(top->elementCount, 5);
    // Two connectors of records, then Initial Task -> Check and Approve -> Final Task.
    ASSERT_EQ(top->connectors.size(), 4u);
    const struct {
        int32_t number, source, target, phiUse;
        bool added;
    } links[] = {{50, 10, 11, 7, false}, {51, 10, 11, 8, false}, {52, 13, 10, 0, true}, {53, 11, 14, 0, true}};
    for (size_t i = 0; i < std::size(links); ++i) {
        CSimLink* l = top->connectors[i];
        EXPECT_EQ(l->value, links[i].number) << i;
        EXPECT_EQ(l->sourceElement()->key(), links[i].source) << i;
        EXPECT_EQ(l->targetElement()->key(), links[i].target) << i;
        EXPECT_EQ(l->phi != nullptr ? bytes::load_i32(l->phi->record.data(), 0) : 0, links[i].phiUse) << i;
        EXPECT_EQ(l->addedByExpansion, links[i].added) << i;
    }
    ASSERT_EQ(top->phis.size(), 2u);
    EXPECT_EQ(bytes::load_i32(top->phis[1]->record.data(), 4), 3);
    ASSERT_EQ(view_->goTos.size(), 1u);
    EXPECT_EQ(static_cast<CSimElement*>(view_->goTos[0])->key(), 12);
    EXPECT_EQ(view_->goTos[0]->role, 1);
    // Shown at once, its elements placed from the Initial Task on (the expansion's own nodes are
    // not); nothing was opened and no message shown.
    EXPECT_EQ(view_->ShownDiagram(), view_->expandedDiagram.get());
    for (CSimElement* placed : {top->children[0], top->children[1]})
        EXPECT_NE(view_->expandedDiagram->FindCellByElement(placed), nullptr) << placed->displayName;
    EXPECT_EQ(view_->expandedDiagram->FindCellByElement(top->initialTask), nullptr);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(current_, 77);
    // Every table made available (103) is released (112) again.
    std::vector<int32_t> held;
    for (const RecordedRequest& r : host_->requests) {
        if (r.operation == 103) held.push_back(r.table);
        if (r.operation == 112) held.erase(std::remove(held.begin(), held.end(), r.table), held.end());
    }
    EXPECT_TRUE(held.empty()) << held.size();
}

TEST_F(SimLoadingTest, ASubProcessIsOpenedAndLoadedAndASelfCallIsReportedWhileTheRestLoads) {
    element(77, 1, 10, "Check");
    element(77, 4, 11, "Orders", 78);
    element(78, 1, 20, "Pack");
    element(78, 4, 21, "Orders", 78);  // calls itself
    element(78, 1, 22, "Ship");

    EXPECT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    CSimProcess* sub = view_->processes[1];
    EXPECT_EQ(sub->processId, 78);
    EXPECT_EQ(sub->openedHere, 1);
    // The self-call is left out; the rest of the sub-process loads.
    EXPECT_EQ(Keys(sub->children), (std::vector<int32_t>{20, 22, 23, 24}));
    EXPECT_EQ(Keys(view_->processes[0]->children), (std::vector<int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(opened_, (std::vector<int32_t>{78}));
    EXPECT_EQ(closed_, (std::vector<int32_t>{78}));
    EXPECT_EQ(current_, 77);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Process structure is recursive \n Process Orders in Orders ");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Recurrsive Structure");
}

TEST_F(SimLoadingTest, ASubProcessThatCannotBeOpenedLeavesTheMainProcessLoaded) {
    element(77, 4, 11, "Orders", 78);
    openAnswer_ = 14;
    EXPECT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    // Nothing inside: only its Initial and Final Task, joined (see below for the jobs).
    CSimProcess* sub = view_->processes[1];
    EXPECT_EQ(sub->children, (std::vector<CSimElement*>{sub->initialTask, sub->finalTask}));
    ASSERT_EQ(sub->initialTask->OutgoingCount(), 1);
    EXPECT_EQ(sub->initialTask->OutgoingLink(0)->targetElement(), sub->finalTask);
    EXPECT_TRUE(closed_.empty());
    EXPECT_EQ(current_, 77);
    EXPECT_EQ(Keys(view_->processes[0]->children), (std::vector<int32_t>{11, 12, 13}));
}

TEST_F(SimLoadingTest, ResourceAssignmentsBecomeRequirementsThatARunServes) {
    clerkAndVanRecords();
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    CSimElement* check = top->children[0];
    ASSERT_EQ(check->key(), 10);
    EXPECT_EQ(bytes::load_i32(check->activityData.data(), 36), 1);
    EXPECT_EQ(check->mainResourceName, "Clerk");
    ASSERT_EQ(check->requirements.size(), 2u);
    const SimRequirement* clerk = check->requirements[0];
    EXPECT_FLOAT_EQ(clerk->units, 1.5f);
    EXPECT_EQ(clerk->exclusive, 1);
    EXPECT_FLOAT_EQ(clerk->duration, 2.0f);
    EXPECT_EQ(clerk->durationUnit, 2);
    ASSERT_NE(clerk->availability, nullptr);
    EXPECT_EQ(clerk->availability->resource->name, "Clerk");
    EXPECT_EQ(clerk->availability->unitKey, 5);
    EXPECT_FLOAT_EQ(clerk->availability->capacity, 2.0f);
    EXPECT_TRUE(clerk->availability->used);
    const SimRequirement* van = check->requirements[1];
    EXPECT_FLOAT_EQ(van->units, 2.0f);
    EXPECT_EQ(van->durationUnit, 3);
    EXPECT_EQ(van->availability->resource->name, "Van");
    EXPECT_TRUE(top->children[1]->requirements.empty());
    EXPECT_EQ(view_->requirements.size(), 2u);
    EXPECT_EQ(view_->resources.size(), 2u);

    // One job through the loaded process: the van is back after 30 minutes, the clerk after 2 hours.
    EXPECT_EQ(runLoaded(1), 1);
    EXPECT_EQ(check->completed, 1);
    EXPECT_EQ(check->lastCompletionTime.hour, 11);
    EXPECT_FLOAT_EQ(van->availability->busyUnitSeconds, 2 * 1800.0f);
    EXPECT_FLOAT_EQ(clerk->availability->busyUnitSeconds, 1.5f * 7200.0f);
}

// The options dialog of the run over the resource-group table that the loading's requirements
// fill: group "Default", the task Check, its Clerk and Van entries; a cancelled edit leaves the
// table as it was, a confirmed one goes back into the requirement and the run serves by it.
TEST_F(SimLoadingTest, TheOptionsDialogShowsTheLoadedResourceGroupsAndItsEditsReachTheRun) {
    clerkAndVanRecords();
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimElement* check = view_->processes[0]->children[0];
    ASSERT_EQ(check->requirements.size(), 2u);
    HGLOBAL block = MakeDefaultSimSettings(SimTimeNow());
    auto* settings = static_cast<uint8_t*>(GlobalLock(block));
    RegisterSimRequirements(view_.get(), settings);

    auto lines = [](HWND dialog) {
        std::vector<std::string> out;
        const auto n = static_cast<int>(SendDlgItemMessageA(dialog, 110, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[300] = {};
            SendDlgItemMessageA(dialog, 110, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    };
    auto field = [](HWND dialog, int id) {
        char text[64] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return std::string(text);
    };
    auto choose = [](HWND dialog, int line) {
        SendDlgItemMessageA(dialog, 110, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(110, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, 110)));
    };
    struct Shown {
        std::string capacity, units, duration;
        LRESULT unit, distribution;
        std::string deviation, limit;
    };
    auto shown = [&field](HWND dialog) {
        return Shown{field(dialog, 111), field(dialog, 112), field(dialog, 113),
                     SendDlgItemMessageA(dialog, 114, CB_GETCURSEL, 0, 0), SendDlgItemMessageA(dialog, 115, CB_GETCURSEL, 0, 0),
                     field(dialog, 116), field(dialog, 117)};
    };
    std::vector<std::string> listed;
    std::vector<Shown> seen;
    std::vector<bool> enabled;

    // Cancelled after an edit: nothing changes.
    presenter_->onDialog("SIMOPTIONS", [&](HWND dialog) {
        SetDlgItemTextA(dialog, 113, "9");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(_Call_simopt(0, block, 0), IDCANCEL);
    ASSERT_EQ(SimSettingsElements(settings).size(), 1u);
    EXPECT_FLOAT_EQ(SimSettingsElements(settings)[0].resources[0].duration, 2.0f);

    presenter_->onDialog("SIMOPTIONS", [&](HWND dialog) {
        listed = lines(dialog);
        seen.push_back(shown(dialog));  // the first resource entry is shown at once
        SetDlgItemTextA(dialog, 113, "3");
        SetDlgItemTextA(dialog, 117, "1");
        choose(dialog, 3);
        seen.push_back(shown(dialog));
        choose(dialog, 0);  // the group: nothing to edit
        seen.push_back(shown(dialog));
        for (int id : {111, 112, 113, 114, 115, 116, 117}) enabled.push_back(IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(_Call_simopt(0, block, 0), IDOK);
    EXPECT_EQ(listed, (std::vector<std::string>{"Default", "    Check", "        Clerk", "        Van"}));
    ASSERT_EQ(seen.size(), 3u);
    const struct {
        const char* what;
        Shown expected;
    } rows[] = {
        {"Clerk", {"2", "1.5", "2", 2, 0, "0", "0"}},
        {"Van", {"2", "2", "30", 3, 0, "0", "1"}},
        {"Default", {"", "", "", -1, -1, "", ""}},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Shown& e = rows[i].expected;
        const Shown& a = seen[i];
        EXPECT_EQ(a.capacity, e.capacity) << rows[i].what;
        EXPECT_EQ(a.units, e.units) << rows[i].what;
        EXPECT_EQ(a.duration, e.duration) << rows[i].what;
        EXPECT_EQ(a.unit, e.unit) << rows[i].what;
        EXPECT_EQ(a.distribution, e.distribution) << rows[i].what;
        EXPECT_EQ(a.deviation, e.deviation) << rows[i].what;
        EXPECT_EQ(a.limit, e.limit) << rows[i].what;
    }
    EXPECT_EQ(enabled, std::vector<bool>(7, false));
    EXPECT_EQ(bytes::load_i32(settings, 0), 1);

    // Applied: the clerk serves 3 h, one job at a time at Check.
    ApplySimResourceGroups(view_.get(), settings);
    EXPECT_FLOAT_EQ(check->requirements[0]->duration, 3.0f);
    EXPECT_FLOAT_EQ(check->requirements[1]->duration, 30.0f);
    EXPECT_EQ(check->concurrencyLimit, 1);
    GlobalUnlock(block);
    FreeSimSettings(block);
    EXPECT_EQ(runLoaded(1), 1);
    EXPECT_EQ(check->lastCompletionTime.hour, 12);
    EXPECT_FLOAT_EQ(check->requirements[0]->availability->busyUnitSeconds, 1.5f * 10800.0f);
}

// An open process need not hold its task values (18) and resource assignments (21) in memory: each
// is loaded for its read and put back, and the task keeps its requirement.
TEST_F(SimLoadingTest, TaskValuesAndAssignmentsNotInMemoryAreLoadedForTheirReadAndPutBack) {
    unloaded_ = {18, 21};
    add(3, 218);
    bytes::store_i32(last_, 0, 3);
    std::memset(last_ + 4, ' ', 36);
    std::memcpy(last_ + 4, "Clerk", 5);
    last_[40] = 2;
    element(77, 1, 10, "Check");
    bytes::store_i32(last_, 255, 3);
    add(18, 58);
    bytes::store_i32(last_, 0, 1);
    bytes::store_i32(last_, 4, 10);
    add(21, 47);
    bytes::store_i32(last_, 0, 1);
    bytes::store_i32(last_, 4, 10);
    bytes::store_i32(last_, 8, 1);
    bytes::store_i32(last_, 12, 3);
    bytes::store_f32(last_, 17, 1.0f);
    bytes::store_f32(last_, 21, 8.0f);
    last_[25] = 2;
    last_[27] = 1;
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimElement* check = view_->processes[0]->children[0];
    ASSERT_EQ(check->requirements.size(), 1u);
    EXPECT_EQ(check->mainResourceName, "Clerk");
    EXPECT_EQ(check->requirements[0]->resourceKind, 2);
    EXPECT_FLOAT_EQ(check->requirements[0]->units, 1.0f);
    EXPECT_TRUE(loaded_.empty()) << "both tables are closed again";
}

TEST_F(SimLoadingTest, AnInstanceRecordGivesATaskItsFactorAndAProcessElementItsRepeats) {
    add(64, 56);
    bytes::store_i32(last_, 0, 1);
    std::memcpy(last_ + 8, "3", 1);
    element(77, 1, 10, "Sort");
    bytes::store_i32(last_, 388, 1);
    element(77, 4, 11, "Orders", 78);
    bytes::store_i32(last_, 388, 1);
    element(77, 1, 12, "Plain");
    element(78, 1, 20, "Pack");
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    const std::vector<CSimElement*>& children = view_->processes[0]->children;
    EXPECT_EQ(children[0]->instanceCount, 3);
    EXPECT_FLOAT_EQ(children[0]->durationFactor, 3.0f);
    ASSERT_EQ(children[1]->TypeId(), sim_type::Process);
    EXPECT_EQ(static_cast<CSimProcess*>(children[1])->Repeats(), 2);
    EXPECT_EQ(children[2]->instanceCount, 0);
    EXPECT_FLOAT_EQ(children[2]->durationFactor, 1.0f);
}

// The instance records (table 64) are read when 311 answers 17 for them: the table is made available
// once (102) for both reads of the loading (counts, kept rows) and released after (105).
TEST_F(SimLoadingTest, InstanceRecordsWithoutTheirIndexAreMadeAvailableForTheReadAndReleasedAfter) {
    unindexed_.insert(64);
    add(64, 56);
    bytes::store_i32(last_, 0, 1);
    std::memcpy(last_ + 8, "4", 1);
    element(77, 1, 10, "Sort");
    bytes::store_i32(last_, 388, 1);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    EXPECT_EQ(view_->processes[0]->children[0]->instanceCount, 4);
    std::vector<int32_t> onTable64;
    for (const RecordedRequest& r : host_->requests)
        if (r.table == 64) onTable64.push_back(r.operation);
    EXPECT_EQ(onTable64, (std::vector<int32_t>{311, 102, 311, 311, 105})) << testing::PrintToString(onTable64);
    EXPECT_TRUE(indexed_.empty());
}

// What the loading tells every process once its elements are in: the decisions number their phi
// markers (152), the phis of the connectors take the names of their states (111), every element's
// incoming connectors are numbered in order (39); and new display settings (89) colour the
// connectors with the view's pens, the one whose key the message names with the highlight pen.
TEST_F(SimLoadingTest, TheLoadingsMessagesNumberMarkersNamePhiStatesAndRenumberConnectors) {
    element(77, 1, 10, "Check");
    element(77, 8, 11, "Approve");
    element(77, 1, 12, "Ship");
    add(16, 126);
    bytes::store_i32(last_, 0, 7);
    bytes::store_i32(last_, 4, 3);
    bytes::store_i32(last_, 62, 140);
    add(47, 60);
    bytes::store_i32(last_, 0, 140);
    std::memset(last_ + 4, ' ', 35);
    std::memcpy(last_ + 4, "Approved", 8);
    connector(50, 7, 10, 11);
    connector(51, 7, 11, 12);
    connector(52, 0, 10, 12);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    ASSERT_GE(top->connectors.size(), 3u);
    CSimLink* in = top->connectors[0];
    CSimLink* out = top->connectors[1];
    ASSERT_NE(in->phi, nullptr);
    ASSERT_NE(out->phi, nullptr);
    ASSERT_NE(in->phi, out->phi);
    EXPECT_EQ(in->phi->texts[1], "Approved");
    EXPECT_EQ(out->phi->texts[1], "Approved");
    EXPECT_NE(in->phi->inMarker, 0);
    EXPECT_EQ(out->phi->inMarker, in->phi->inMarker);
    for (CSimElement* child : top->children)
        for (int32_t i = 0; i < child->IncomingCount(); ++i)
            EXPECT_EQ(child->IncomingLink(i)->runTargetIndex, i) << child->displayName << " " << i;

    // The markers come from the message: cleared, 152 numbers them again.
    in->phi->inMarker = out->phi->inMarker = out->phi->outMarker = 0;
    JobStateRecord context(152);
    SimMessage markers{nullptr, &context, 152, 152, SimMessageData{}};
    top->HandleMessage(markers);
    EXPECT_NE(in->phi->inMarker, 0);
    EXPECT_EQ(out->phi->inMarker, in->phi->inMarker);

    view_->markedPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    view_->unmarkedPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SimMessage settings{nullptr, &context, 89, 51, SimMessageData{}};
    top->HandleMessage(settings);
    for (CSimLink* link : top->connectors)
        EXPECT_EQ(link->colour, link->value == 51 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << link->value;
}

// A decision splits its connectors without phi by the phis that flow through it: the one coming in
// from Check gets a connector per phi that leaves the decision (the label and the note), the one
// going out to Archive a connector per phi that comes in (the form from Scan); each split connector
// is replaced, and the jobs still run through.
TEST_F(SimLoadingTest, ADecisionSplitsItsConnectorsWithoutPhiByThePhisFlowingThroughIt) {
    element(77, 1, 10, "Check");
    element(77, 8, 11, "Approve");
    element(77, 1, 12, "Ship");
    element(77, 1, 13, "Return");
    element(77, 1, 14, "Scan");
    element(77, 1, 15, "Archive");
    phiUses({{7, "Label"}, {8, "Note"}, {9, "Form"}});
    connector(50, 0, 10, 11);
    connector(51, 7, 11, 12);
    bytes::store_i32(last_, 64, 111);
    connector(52, 8, 11, 13);
    bytes::store_i32(last_, 64, 112);
    connector(53, 9, 14, 11);
    connector(54, 0, 11, 15);
    bytes::store_i32(last_, 64, 113);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    CSimElement* check = top->children[0];
    CSimElement* approve = top->children[1];
    CSimElement* archive = top->children[5];
    auto phiName = [](const CSimLink* l) { return l->phi != nullptr ? bytes::load_trimmed(l->phi->record.data(), 8, 36) : std::string("-"); };
    std::vector<std::string> fromCheck, toArchive;
    for (int32_t i = 0; i < approve->IncomingCount(); ++i) {
        CSimLink* l = approve->IncomingLink(i);
        if (l->sourceElement() != check) continue;
        fromCheck.push_back(phiName(l) + (l->replacedBySplit ? " replaced" : ""));
    }
    for (int32_t i = 0; i < approve->OutgoingCount(); ++i) {
        CSimLink* l = approve->OutgoingLink(i);
        if (l->targetElement() != archive) continue;
        toArchive.push_back(phiName(l) + (l->replacedBySplit ? " replaced" : ""));
        EXPECT_EQ(l->targetKey, 113);
    }
    EXPECT_EQ(fromCheck, (std::vector<std::string>{"- replaced", "Label", "Note"}));
    EXPECT_EQ(toArchive, (std::vector<std::string>{"- replaced", "Form"}));
    // A second round split nothing more: the copied phis now meet the ones they stand for.
    for (int32_t i = 0; i < approve->OutgoingCount(); ++i)
        if (CSimLink* l = approve->OutgoingLink(i); l->phi != nullptr) {
            EXPECT_NE(l->phi->inMarker, 0) << phiName(l);
        }
    // The decision joins all its inputs, the split ones too: every job comes through.
    EXPECT_EQ(runLoaded(4), 4);
}

// A decision fed by Choices takes what feeds them straight: Approve's two branches through the
// Choices "Yes" and "No" into "Again" each get a copy from Approve into Again, with the branch's
// key; the Choices' connectors into Again are replaced; the jobs still come through.
TEST_F(SimLoadingTest, ADecisionFedByChoicesTakesWhatFeedsThemStraight) {
    element(77, 1, 10, "Check");
    element(77, 8, 11, "Approve");
    element(77, 12, 12, "Yes");
    element(77, 12, 13, "No");
    element(77, 8, 14, "Again");
    element(77, 1, 15, "Done");
    connector(50, 0, 10, 11);
    connector(51, 0, 11, 12);
    bytes::store_i32(last_, 64, 111);
    connector(52, 0, 11, 13);
    bytes::store_i32(last_, 64, 112);
    connector(53, 0, 12, 14);
    connector(54, 0, 13, 14);
    connector(55, 0, 14, 15);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    CSimElement* approve = top->children[1];
    CSimElement* again = top->children[4];
    std::vector<std::string> into;
    for (int32_t i = 0; i < again->IncomingCount(); ++i) {
        CSimLink* l = again->IncomingLink(i);
        into.push_back(l->sourceElement()->displayName + (l->sourceElement() == approve ? " " + std::to_string(l->targetKey) : "") +
                       (l->replacedBySplit ? " replaced" : ""));
    }
    EXPECT_EQ(into, (std::vector<std::string>{"Yes replaced", "No replaced", "Approve 111", "Approve 112"}))
        << testing::PrintToString(into);
    EXPECT_EQ(runLoaded(3), 3);
}

TEST_F(SimLoadingTest, DecisionsOfOneKeyFormAGroupAndTakeTheirSharesFromTheirChoices) {
    element(77, 8, 10, "Approve");
    bytes::store_i32(last_, 8, 5);
    element(77, 12, 11, "Yes");
    bytes::store_f32(last_, 263, 70);
    element(77, 12, 12, "No");
    bytes::store_f32(last_, 263, 30);
    element(77, 8, 16, "Approve again");
    bytes::store_i32(last_, 8, 5);
    element(77, 8, 18, "Other");
    bytes::store_i32(last_, 8, 6);
    for (int32_t key : {111, 112}) {
        add(47, 60);
        bytes::store_i32(last_, 0, key);
        std::memcpy(last_ + 4, key == 111 ? "Yes" : "No", key == 111 ? 3 : 2);
    }
    connector(50, 0, 10, 11);
    bytes::store_i32(last_, 64, 111);
    connector(51, 0, 10, 12);
    bytes::store_i32(last_, 64, 112);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    const std::vector<CSimElement*>& children = view_->processes[0]->children;
    auto* approve = static_cast<CSimDecision*>(children[0]);
    auto* again = static_cast<CSimDecision*>(children[3]);
    auto* other = static_cast<CSimDecision*>(children[4]);
    EXPECT_EQ(again->GroupRoot(), approve);
    EXPECT_EQ(approve->GroupRoot(), approve);
    EXPECT_EQ(other->GroupRoot(), other);
    // Ascending by share: "No" (30 %) first.
    ASSERT_EQ(approve->BranchCount(), 2);
    EXPECT_EQ(approve->BranchKey(0), 112);
    EXPECT_EQ(approve->BranchName(0), "No");
    EXPECT_FLOAT_EQ(approve->BranchProbability(0), 0.3f);
    EXPECT_EQ(approve->BranchKey(1), 111);
    EXPECT_FLOAT_EQ(approve->BranchProbability(1), 0.7f);
}

TEST_F(SimLoadingTest, ALoadedGoToFindsItsTargetIsDrawnWithItsLoopAndJobsLoopUntilTheyLeave) {
    // Start -> Work -> Done? -> Yes (30 %) -> Go To "AB" | No (70 %) -> Final; target "AB" -> Work.
    element(77, 1, 17, "Start");
    element(77, 1, 15, "Work");
    bytes::store_f32(last_, 263, 0.1f);
    last_[267] = 2;
    element(77, 8, 10, "Done?");
    bytes::store_i32(last_, 8, 5);
    element(77, 12, 11, "Yes");
    bytes::store_f32(last_, 263, 30);
    element(77, 12, 12, "No");
    bytes::store_f32(last_, 263, 70);
    element(77, 10, 13, "Back");
    std::memcpy(last_ + 277, "AB", 2);
    element(77, 10, 14, "Again");
    std::memcpy(last_ + 277, "AB", 2);
    for (int32_t key : {111, 112}) {
        add(47, 60);
        bytes::store_i32(last_, 0, key);
    }
    connector(50, 0, 17, 15);
    connector(51, 0, 14, 15);
    connector(52, 0, 15, 10);
    connector(53, 0, 10, 11);
    bytes::store_i32(last_, 64, 111);
    connector(54, 0, 10, 12);
    bytes::store_i32(last_, 64, 112);
    connector(55, 0, 11, 13);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    const std::vector<CSimElement*>& children = view_->processes[0]->children;
    auto* back = static_cast<CSimGoTo*>(children[5]);
    auto* target = static_cast<CSimGoTo*>(children[6]);
    EXPECT_EQ(back->role, 0);
    EXPECT_EQ(target->role, 1);
    ASSERT_EQ(back->confirmed.size(), 1u);
    EXPECT_EQ(back->confirmed[0], target);
    // The expanded diagram shows the loop and what follows it: "Work" waits for the target's input.
    for (CSimElement* c : children)
        if (c != view_->processes[0]->initialTask && c != view_->processes[0]->finalTask) {
            EXPECT_NE(view_->expandedDiagram->FindCellByElement(c), nullptr) << c->displayName;
        }
    EXPECT_EQ(runLoaded(20), 20);
    // Every job works at least once, and some more often.
    EXPECT_GT(children[1]->completed, 20);
    EXPECT_EQ(children[4]->completed, 20);  // "No": the way out, once per job
}

// A phi leaving a sub-process that nothing inside it makes runs through it: a connector from the
// sub-process's Initial Task to its Final Task carries it, fed by a connector from the main process's
// Initial Task, so the element after the sub-process gets its jobs.
TEST_F(SimLoadingTest, APhiLeavingASubProcessThatNothingInsideMakesPassesThroughIt) {
    element(77, 1, 10, "Check");
    bytes::store_f32(last_, 263, 1.0f);
    last_[267] = 2;
    element(77, 4, 11, "Shipping", 78);
    element(77, 1, 12, "Invoice");
    bytes::store_f32(last_, 263, 1.0f);
    last_[267] = 2;
    element(78, 1, 20, "Pack");
    bytes::store_f32(last_, 263, 1.0f);
    last_[267] = 2;
    ownTables_ = {16, 17};
    add(16077, 126);
    bytes::store_i32(last_, 0, 7);
    bytes::store_i32(last_, 4, 3);
    std::memcpy(last_ + 8, "Label", 5);
    // Check -> Shipping, Shipping -> Invoice carrying the label; inside Shipping only Pack.
    for (const auto& [key, phiUse, from, to] : std::vector<std::array<int32_t, 4>>{{50, 0, 10, 11}, {51, 7, 11, 12}}) {
        add(17077, 137);
        bytes::store_i32(last_, 0, key);
        bytes::store_i32(last_, 4, phiUse);
        bytes::store_i32(last_, 12, from);
        bytes::store_i32(last_, 20, to);
    }
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    CSimProcess* top = view_->processes[0];
    CSimProcess* sub = view_->processes[1];
    CSimElement* invoice = top->children[2];
    ASSERT_EQ(invoice->key(), 12);
    int32_t through = 0;
    for (CSimLink* link : sub->connectors)
        if (link->sourceElement() == sub->initialTask && link->targetElement() == sub->finalTask && link->phi != nullptr)
            ++through;
    EXPECT_EQ(through, 1);
    int32_t fed = 0;
    for (CSimLink* link : top->connectors)
        if (link->sourceElement() == top->initialTask && link->targetElement() == sub && link->phi != nullptr) ++fed;
    EXPECT_EQ(fed, 1);
    EXPECT_EQ(runLoaded(2), 2);
    EXPECT_EQ(invoice->completed, 2);
    EXPECT_EQ(sub->children[0]->completed, 2);
    // Built again for a run, the ports make no second pass-through.
    sub->BuildPorts();
    through = 0;
    for (CSimLink* link : sub->connectors)
        if (link->sourceElement() == sub->initialTask && link->targetElement() == sub->finalTask) ++through;
    EXPECT_EQ(through, 1);
}

TEST_F(SimLoadingTest, JobsRunThroughALoadedSubProcessTwiceWhenItsInstanceCountIsTwo) {
    add(64, 56);
    bytes::store_i32(last_, 0, 1);
    std::memcpy(last_ + 8, "2", 1);
    element(77, 4, 11, "Orders", 78);
    bytes::store_i32(last_, 388, 1);
    element(78, 1, 20, "Pack");
    bytes::store_f32(last_, 263, 1.0f);
    last_[267] = 2;
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    CSimElement* pack = view_->processes[1]->children[0];
    ASSERT_EQ(pack->key(), 20);
    EXPECT_EQ(runLoaded(3), 3);
    EXPECT_EQ(pack->completed, 6);
    EXPECT_EQ(view_->processes[1]->completed, 3);
}

// The order process of a user's organisation: Check -> "Payment?" splits 50/30/20 into Invoice,
// Prepayment and Cash on delivery; Prepayment ends at a Go To without target, Invoice and Cash on
// delivery both lead to the sub-process Shipping (Pick, Pack) and from it to a Stop. The passed-over
// branch reaches Shipping at once, the chosen one only when its task is done: jobs take the branches
// in their shares, and every job runs through Shipping once its chosen branch is done.
TEST_F(SimLoadingTest, TwoBranchesOfAThreeWayDecisionJoiningAtASubProcessKeepTheirJobs) {
    struct Step {
        int32_t key;
        uint8_t kind;
        const char* name;
        float hours;
    };
    const auto place = [this](int32_t process, const Step& s) {
        element(process, s.kind, s.key, s.name, s.kind == 4 ? 78 : 0);
        if (s.kind == 1) {
            bytes::store_f32(last_, 263, s.hours);
            last_[267] = 2;
        }
        if (s.kind == 8) bytes::store_i32(last_, 8, 5);
        if (s.kind == 12) bytes::store_f32(last_, 263, s.hours);
        if (s.kind == 10) std::memcpy(last_ + 277, "BES", 3);
    };
    for (const Step& s : std::vector<Step>{{10, 1, "Check", 0.5f},
                                           {11, 8, "Payment?", 0},
                                           {12, 12, "Invoice", 50},
                                           {13, 12, "Prepayment", 30},
                                           {14, 12, "Cash", 20},
                                           {15, 1, "Invoice out", 1},
                                           {16, 1, "Prepayment in", 1},
                                           {17, 1, "Cash prepared", 1},
                                           {18, 4, "Shipping", 0},
                                           {19, 10, "Back", 0},
                                           {20, 11, "Stop", 0}})
        place(77, s);
    for (const Step& s : std::vector<Step>{{30, 1, "Pick", 1}, {31, 1, "Pack", 0.5f}, {32, 11, "Stop", 0}}) place(78, s);
    for (int32_t key : {111, 112, 113}) {
        add(47, 60);
        bytes::store_i32(last_, 0, key);
    }
    ownTables_ = {17};
    for (const auto& [process, key, from, to, branch] : std::vector<std::array<int32_t, 5>>{
             {77, 50, 10, 11, 0},  {77, 51, 11, 12, 111}, {77, 52, 11, 13, 112}, {77, 53, 11, 14, 113},
             {77, 54, 12, 15, 0},  {77, 55, 13, 16, 0},   {77, 56, 14, 17, 0},   {77, 57, 15, 18, 0},
             {77, 58, 17, 18, 0},  {77, 59, 16, 19, 0},   {77, 60, 18, 20, 0},   {78, 70, 30, 31, 0},
             {78, 71, 31, 32, 0}}) {
        add(17000 + process, 137);
        bytes::store_i32(last_, 0, key);
        bytes::store_i32(last_, 12, from);
        bytes::store_i32(last_, 20, to);
        bytes::store_i32(last_, 64, branch);
    }
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    const auto named = [](CSimProcess* p, int32_t key) {
        for (CSimElement* c : p->children)
            if (c->key() == key) return c;
        return static_cast<CSimElement*>(nullptr);
    };
    CSimProcess* top = view_->processes[0];
    CSimProcess* shipping = view_->processes[1];
    EXPECT_EQ(runLoaded(200, 3), 200);
    const int32_t invoice = named(top, 15)->completed, prepayment = named(top, 16)->completed,
                  cash = named(top, 17)->completed;
    // Each branch within three standard deviations of its share of 200 jobs.
    EXPECT_NEAR(invoice, 100, 21);
    EXPECT_NEAR(prepayment, 60, 19);
    EXPECT_NEAR(cash, 40, 17);
    EXPECT_EQ(invoice + prepayment + cash, 200);
    EXPECT_EQ(named(top, 10)->completed, 200);
    // Shipping and its tasks run once for every job of the two branches that join there.
    EXPECT_EQ(named(top, 18)->completed, invoice + cash);
    EXPECT_EQ(named(shipping, 30)->completed, invoice + cash);
    EXPECT_EQ(named(shipping, 31)->completed, invoice + cash);
    // Nothing is left in service.
    for (CSimProcess* p : view_->processes)
        for (CSimElement* c : p->children) EXPECT_EQ(c->inService, 0) << c->displayName;
    // Run twice through Shipping (one repeat), each pass enters once the branches have joined.
    shipping->instanceCount = 1;
    EXPECT_EQ(runLoaded(200, 3), 200);
    EXPECT_EQ(named(top, 15)->completed, invoice);
    EXPECT_EQ(named(top, 17)->completed, cash);
    EXPECT_EQ(named(top, 18)->completed, invoice + cash);
    EXPECT_EQ(named(shipping, 30)->completed, 2 * (invoice + cash));
    EXPECT_EQ(named(shipping, 31)->completed, 2 * (invoice + cash));
}

// The stage titles the progress window took, in order (each once).
std::vector<std::string>* g_stageTitles = nullptr;
LRESULT CALLBACK RecordStageTitles(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code >= 0 && g_stageTitles != nullptr && sent != nullptr && sent->message == statrill::kTakeTexts && sent->wParam == 0) {
        // The message number is private to each class: only the progress window names a title.
        const std::string title = StatrillTitle(sent->hwnd);
        if (!title.empty() && (g_stageTitles->empty() || g_stageTitles->back() != title)) g_stageTitles->push_back(title);
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

std::vector<std::string> LoadRecordingStages(CSimulationView* view) {
    std::vector<std::string> titles;
    g_stageTitles = &titles;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, RecordStageTitles, 0, 0);
    EXPECT_EQ(LoadAndExpandProcess(view), 0);
    UnhookWindowsHookEx(hook);
    g_stageTitles = nullptr;
    EXPECT_EQ(view->progressWindow, static_cast<HWND>(0));
    return titles;
}

// With a sub-process the window's last stage is "Arrange Elements", under which the diagrams are
// untangled; the window is gone when the arrangement starts.
TEST_F(SimLoadingTest, WithASubProcessTheLastStageIsArrangeElements) {
    element(77, 4, 11, "Orders", 78);
    element(78, 1, 20, "Pack");
    const std::vector<std::string> titles = LoadRecordingStages(view_.get());
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Arrange Elements") << testing::PrintToString(titles);
    EXPECT_EQ(view_->layoutMode, 3);
}

// A process alone has nothing to arrange: its last stage is the expansion.
TEST_F(SimLoadingTest, AProcessAloneEndsWithTheExpansionStage) {
    element(77, 1, 10, "Check");
    const std::vector<std::string> titles = LoadRecordingStages(view_.get());
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Expand  Activities") << testing::PrintToString(titles);
}

TEST_F(SimLoadingTest, TheProgressWindowShowsEachStepAndIsGoneWhenLoadingEnds) {
    ASSERT_TRUE(OpenSimProgress(view_.get(), 2));
    const HWND window = view_->progressWindow;
    ASSERT_NE(window, static_cast<HWND>(0));
    EXPECT_STREQ(StatrillTitle(window), "Loading Elements");
    auto* block = static_cast<uint8_t*>(GlobalLock(view_->progressData));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bytes::load_i32(block, 182), 8421504);
    EXPECT_EQ(bytes::load_i32(block, 190), 10);
    EXPECT_EQ(bytes::load_i32(block, 194), 40);
    EXPECT_EQ(bytes::load_i32(block, 198), 250);
    EXPECT_EQ(bytes::load_text(block, 206, 101), "Expand Cases ");
    EXPECT_EQ(bytes::load_i32(block, 307), 0);
    GlobalUnlock(view_->progressData);
    SetSimProgressStage(view_.get(), "Mapping Phis", 2);
    SimProgressStep(view_.get(), 0);
    EXPECT_STREQ(StatrillTitle(window), "Mapping Phis");
    EXPECT_STREQ(StatrillItemName(window), "Mapping Phis of Process no 1  of 2 processes");
    EXPECT_FLOAT_EQ(StatrillDone(window), 0.5f);
    SimProgressStep(view_.get(), 1);
    EXPECT_STREQ(StatrillItemName(window), "Expand  Activity no 2  of 2 activities");
    EXPECT_FLOAT_EQ(StatrillDone(window), 1.0f);
    CloseSimProgress(view_.get());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(view_->progressWindow, static_cast<HWND>(0));

    element(77, 1, 10, "Check");
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    EXPECT_EQ(view_->progressWindow, static_cast<HWND>(0));
}

// A process Check (number "03" of definition 5, an exclusive demand of 2.5 clerks) -> "In stock?"
// (yes 70 %, no 30 %) -> Pack -> Ship, or Return. The 70 % case is generated as process 90 and read back.
TEST_F(SimLoadingTest, GenerateCaseProcess_WritesThePathOfTheCaseAndReadsBackTheSame) {
    add(3, 218);
    bytes::store_i32(last_, 0, 3);
    std::memset(last_ + 4, ' ', 36);
    std::memcpy(last_ + 4, "Clerk", 5);
    add(4, 21);
    bytes::store_i32(last_, 0, 5);
    bytes::store_i32(last_, 8, 3);
    bytes::store_f32(last_, 17, 4.0f);
    element(77, 1, 10, "Check");
    bytes::store_i32(last_, 8, 5);
    std::memcpy(last_ + 248, "03", 2);
    bytes::store_i32(last_, 251, 5);
    element(77, 8, 30, "In stock?");
    bytes::store_i32(last_, 259, 2);
    bytes::store_f32(last_, 263, 70.0f);
    bytes::store_f32(last_, 360, 30.0f);
    int32_t definition = 6;
    for (const char* name : {"Pack", "Return", "Ship"}) {
        element(77, 1, 25 + definition, name);
        bytes::store_i32(last_, 8, definition++);
    }
    add(18, 58);
    bytes::store_i32(last_, 0, 1);
    bytes::store_i32(last_, 4, 10);
    add(21, 47);
    bytes::store_i32(last_, 0, 1);
    bytes::store_i32(last_, 4, 10);
    bytes::store_i32(last_, 8, 1);
    bytes::store_i32(last_, 12, 3);
    bytes::store_f32(last_, 17, 2.5f);
    bytes::store_f32(last_, 21, 1.0f);
    last_[25] = 2;
    last_[27] = 1;
    // The choices: 131 "Yes" (answer 1) and 132 "No".
    for (int32_t key : {131, 132}) {
        add(47, 60);
        bytes::store_i32(last_, 0, key);
        std::memset(last_ + 4, ' ', 36);
        std::memcpy(last_ + 4, key == 131 ? "Yes" : "No", key == 131 ? 3 : 2);
        last_[49] = key == 131 ? 1 : 0;
    }
    connector(50, 0, 10, 30);
    connector(51, 0, 30, 31);
    bytes::store_i32(last_, 64, 131);
    connector(52, 0, 30, 32);
    bytes::store_i32(last_, 64, 132);
    connector(53, 0, 31, 33);
    // Process 90, the one the host makes, already holds two elements of definition 5 (inside
    // another element, so not loaded), numbered "03" and "06".
    for (const char* number : {"03", "06"}) {
        element(90, 1, 500, "Elsewhere");
        bytes::store_i32(last_, 0, 9);
        bytes::store_i32(last_, 8, 5);
        std::memcpy(last_ + 248, number, 2);
    }
    ownTables_ = {16, 17, 18, 21, 50};
    recordSizes_ = {{15, 667}, {16, 126}, {17, 137}, {18, 58}, {21, 47}, {50, 22}};
    fieldOffsets_ = {{{15, 2}, 8}, {{16, 1}, 4}};
    // Connectors and task values of process 77 move to its own tables.
    for (int32_t table : {17, 18, 21}) tables_[table * 1000 + 77] = tables_[table];
    for (int32_t table : {17, 18, 21}) tables_.erase(table);
    generatedId_ = 90;
    SetSimHostWindow(host_->window());

    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->decisions.size(), 0u);
    CSimProcess* top = view_->processes[0];
    auto* decision = static_cast<CSimDecision*>(top->children[1]);
    ASSERT_EQ(decision->key(), 30);
    // A yes/no decision of 70/30: the branches in ascending order, 0.3 then 0.7.
    ASSERT_EQ(decision->BranchCount(), 2);
    EXPECT_FLOAT_EQ(decision->BranchProbability(0), 0.3f);
    EXPECT_EQ(decision->BranchName(0), "No");
    EXPECT_FLOAT_EQ(decision->BranchProbability(1), 0.7f);
    EXPECT_EQ(decision->BranchKey(1), 131);

    TempFolder folder;
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder.file("CS1CASES")), 2);
    view_->ShowCase(0);
    EXPECT_FLOAT_EQ(view_->shownCase.probability, 70.0f);
    EXPECT_EQ(GenerateCaseProcess(view_.get(), true), 90);
    EXPECT_EQ(generatedAsked_, (std::vector<int32_t>{1}));
    EXPECT_EQ(current_, 90);

    // Elements: Check, Pack and Ship (the expansion's Initial and Final Task write nothing); Check
    // numbered "07".
    const Table& written = tables_[15090];
    std::vector<std::string> names;
    for (size_t at = 2 * 667; at + 667 <= written.bytes.size(); at += 667) {
        const uint8_t* r = written.bytes.data() + at;
        names.push_back(bytes::load_trimmed(r, 12, 36));
        EXPECT_EQ(bytes::load_i32(r, 4), static_cast<int32_t>(at / 667 - 1));
        if (names.back() == "Check") {
            EXPECT_EQ(bytes::load_text(r, 248, 2), "07");
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Check", "Pack", "Ship"}));
    // The tasks' activities, and Check's 2.5 exclusive clerks as 1 (exclusive) and 1.5 (not).
    ASSERT_EQ(tables_[18090].bytes.size(), 3u * 58u);
    EXPECT_EQ(bytes::load_i32(tables_[18090].bytes.data(), 0), 1);
    EXPECT_EQ(bytes::load_i32(tables_[18090].bytes.data(), 4), 1);
    EXPECT_EQ(bytes::load_i32(tables_[18090].bytes.data() + 58, 4), 2);
    const Table& demands = tables_[21090];
    ASSERT_EQ(demands.bytes.size(), 2u * 47u);
    const uint8_t* d = demands.bytes.data();
    EXPECT_EQ(bytes::load_i32(d, 0), 1);
    EXPECT_EQ(bytes::load_i32(d, 4), 1);
    EXPECT_EQ(bytes::load_i32(d, 8), 1);
    EXPECT_EQ(bytes::load_i32(d, 12), 3);
    EXPECT_FLOAT_EQ(bytes::load_f32(d, 17), 1.0f);
    EXPECT_EQ(d[27], 1);
    EXPECT_EQ(bytes::load_i32(d + 47, 0), 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(d + 47, 17), 1.5f);
    EXPECT_EQ(d[47 + 27], 0);
    // The case's choice: sequence 1, the decision 30, the branch 131; blanks after.
    const Table& choices = tables_[50090];
    ASSERT_EQ(choices.bytes.size(), 22u);
    EXPECT_EQ(bytes::load_i32(choices.bytes.data(), 0), 1);
    EXPECT_EQ(bytes::load_i32(choices.bytes.data(), 4), 30);
    EXPECT_EQ(bytes::load_i32(choices.bytes.data(), 8), 131);
    EXPECT_EQ(choices.bytes[12], ' ');
    EXPECT_EQ(choices.bytes[21], ' ');
    // Links between written elements: Check -> Pack through the decision, which writes nothing
    // itself and passes the link on from the element the path came from, and Pack -> Ship.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (size_t at = 0; at + 137 <= tables_[17090].bytes.size(); at += 137)
        pairs.push_back({bytes::load_i32(tables_[17090].bytes.data() + at, 12),
                         bytes::load_i32(tables_[17090].bytes.data() + at, 20)});

    // Read back through the repository: the same elements, and the links between them.
    CSimulationView again(0, 0);
    again.host.setMakesMissingBlock(true);
    again.host.setHostWindow(host_->window());
    current_ = 90;
    ASSERT_EQ(LoadAndExpandProcess(&again), 0);
    CSimProcess* reread = again.processes[0];
    std::vector<std::string> readNames;
    for (CSimElement* e : reread->children) readNames.push_back(e->displayName);
    // The loaded process wraps them in its own Initial and Final Task.
    EXPECT_EQ(readNames, (std::vector<std::string>{"Check 07", "Pack", "Ship", "Initial Task", "Final Task"}));
    std::vector<std::pair<int32_t, int32_t>> readPairs;
    for (CSimLink* l : reread->connectors)
        if (!l->addedByExpansion) readPairs.push_back({l->sourceElement()->key(), l->targetElement()->key()});
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}}));
    EXPECT_EQ(readPairs, pairs);
    again.host.setHostWindow(0);
    SetSimHostWindow(0);
}

TEST_F(SimLoadingTest, GenerateCaseProcess_CopiesTheKeptRowsOfEveryLoadedProcess) {
    element(77, 1, 10, "Check");
    element(77, 4, 11, "Orders", 78);
    element(77, 1, 12, "Pack");
    element(77, 1, 40, "Inner");
    bytes::store_i32(last_, 0, 5);  // inside another element: not loaded, so not written
    element(78, 1, 20, "Wrap");
    element(78, 1, 21, "Hidden");
    bytes::store_i32(last_, 0, 6);
    // Instance rows (table 64): 77 keys 3 and 5, 78 key 1, each naming a data field at 4.
    const struct {
        int32_t process, key, field;
    } instances[] = {{77, 3, 601}, {77, 5, 602}, {78, 1, 603}};
    for (const auto& i : instances) {
        add(64000 + i.process, 56);
        bytes::store_i32(last_, 0, i.key);
        bytes::store_i32(last_, 4, i.field);
        last_[8] = '2';
    }
    // Table-22 rows: 77 key 4, 78 key 4 again and key 5.
    const struct {
        int32_t process, key;
        uint8_t mark;
    } rows22[] = {{77, 4, 0x41}, {78, 4, 0x42}, {78, 5, 0x43}};
    for (const auto& r : rows22) {
        add(22000 + r.process, 28);
        bytes::store_i32(last_, 0, r.key);
        last_[27] = r.mark;
    }
    // Transactions (table 23, element at 4) with their entries (table 24, owner at 4): 77 has
    // transaction 7 of Check, 8 of an element not loaded and 9 of Pack; 78 has a transaction 7 too,
    // of an element not loaded: its entry must not join 77's transaction 7.
    const struct {
        int32_t process, key, element;
    } transactions[] = {{77, 7, 10}, {77, 8, 40}, {77, 9, 12}, {78, 7, 21}};
    for (const auto& t : transactions) {
        add(23000 + t.process, 81);
        bytes::store_i32(last_, 0, t.key);
        bytes::store_i32(last_, 4, t.element);
        bytes::store_i32(last_, 44, 601);
    }
    const struct {
        int32_t process, key, owner;
        float share;
    } entries[] = {{77, 1, 7, 60}, {77, 2, 8, 100}, {77, 3, 7, 40}, {77, 4, 9, 90}, {78, 1, 7, 100}};
    for (const auto& e : entries) {
        add(24000 + e.process, 37);
        bytes::store_i32(last_, 0, e.key);
        bytes::store_i32(last_, 4, e.owner);
        bytes::store_f32(last_, 13, e.share);
    }
    ownTables_ = {16, 17, 18, 21, 22, 23, 24, 50, 64};
    recordSizes_ = {{15, 667}, {16, 126}, {17, 137}, {18, 58}, {21, 47}, {22, 28}, {23, 81}, {24, 37}, {50, 22}, {64, 56}};
    fieldOffsets_ = {{{15, 2}, 8}, {{16, 1}, 4}};
    generatedId_ = 90;
    SetSimHostWindow(host_->window());

    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    TempFolder folder;
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder.file("CS1CASES")), 1);
    view_->ShowCase(0);
    const size_t before = host_->requests.size();
    ASSERT_EQ(GenerateCaseProcess(view_.get(), true), 90);

    std::map<std::string, int32_t> writtenKeys;
    const Table& written = tables_[15090];
    for (size_t at = 0; at + 667 <= written.bytes.size(); at += 667)
        writtenKeys[bytes::load_trimmed(written.bytes.data() + at, 12, 36)] = bytes::load_i32(written.bytes.data() + at, 4);
    ASSERT_TRUE(writtenKeys.count("Check") && writtenKeys.count("Pack"));

    // Table 64: one sequence from 1 in the new process, the rest of each row as it was.
    const Table& t64 = tables_[64090];
    ASSERT_EQ(t64.bytes.size(), 3u * 56u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bytes::load_i32(t64.bytes.data() + i * 56, 0), static_cast<int32_t>(i + 1)) << i;
        EXPECT_EQ(bytes::load_i32(t64.bytes.data() + i * 56, 4), instances[i].field) << i;
        EXPECT_EQ(t64.bytes[i * 56 + 8], '2') << i;
    }
    // Table 22: unchanged; a row whose key the new process already holds is not added twice.
    const Table& t22 = tables_[22090];
    ASSERT_EQ(t22.bytes.size(), 2u * 28u);
    EXPECT_EQ(bytes::load_i32(t22.bytes.data(), 0), 4);
    EXPECT_EQ(t22.bytes[27], 0x41);
    EXPECT_EQ(bytes::load_i32(t22.bytes.data() + 28, 0), 5);
    EXPECT_EQ(t22.bytes[28 + 27], 0x43);
    // Table 23: the transactions of written elements, numbered on and pointing to the new elements.
    const Table& t23 = tables_[23090];
    ASSERT_EQ(t23.bytes.size(), 2u * 81u);
    EXPECT_EQ(bytes::load_i32(t23.bytes.data(), 0), 1);
    EXPECT_EQ(bytes::load_i32(t23.bytes.data(), 4), writtenKeys["Check"]);
    EXPECT_EQ(bytes::load_i32(t23.bytes.data(), 44), 601);
    EXPECT_EQ(bytes::load_i32(t23.bytes.data() + 81, 0), 2);
    EXPECT_EQ(bytes::load_i32(t23.bytes.data() + 81, 4), writtenKeys["Pack"]);
    // Table 24: the entries of those transactions only, in their own sequence, owned by the new
    // numbers.
    const Table& t24 = tables_[24090];
    ASSERT_EQ(t24.bytes.size(), 3u * 37u);
    const struct {
        int32_t key, owner;
        float share;
    } copied[] = {{1, 1, 60}, {2, 1, 40}, {3, 2, 90}};
    for (size_t i = 0; i < std::size(copied); ++i) {
        EXPECT_EQ(bytes::load_i32(t24.bytes.data() + i * 37, 0), copied[i].key) << i;
        EXPECT_EQ(bytes::load_i32(t24.bytes.data() + i * 37, 4), copied[i].owner) << i;
        EXPECT_FLOAT_EQ(bytes::load_f32(t24.bytes.data() + i * 37, 13), copied[i].share) << i;
    }
    // Per process: its instance rows, its table-22 rows, then each transaction after its entries.
    std::vector<int32_t> order;
    for (size_t i = before; i < host_->requests.size(); ++i) {
        const RecordedRequest& r = host_->requests[i];
        if (r.operation == 201 && (r.table == 22 || r.table == 23 || r.table == 24 || r.table == 64))
            order.push_back(r.table);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{64, 64, 22, 24, 24, 23, 24, 23, 64, 22}));
    EXPECT_EQ(current_, 90);
    SetSimHostWindow(0);
}

// A kept row the repository does not add fails the generation (no process id, as when none is
// made), and no row is added after it; the half-written process is closed unsaved and the process
// current before is current again.
TEST_F(SimLoadingTest, GenerateCaseProcess_AKeptRowNotAddedFailsTheGeneration) {
    element(77, 1, 10, "Check");
    element(77, 1, 12, "Pack");
    // One kept row of each table: key at 0; the transaction's element (Check) and the entry's
    // transaction at 4.
    const struct {
        int32_t table, key, owner;
        size_t size;
    } rows[] = {{64077, 3, 0, 56}, {22077, 4, 0, 28}, {23077, 7, 10, 81}, {24077, 1, 7, 37}};
    for (const auto& r : rows) {
        add(r.table, r.size);
        bytes::store_i32(last_, 0, r.key);
        bytes::store_i32(last_, 4, r.owner);
    }
    ownTables_ = {16, 17, 18, 21, 22, 23, 24, 50, 64};
    fieldOffsets_ = {{{15, 2}, 8}, {{16, 1}, 4}};
    generatedId_ = 90;
    SetSimHostWindow(host_->window());
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    TempFolder folder;
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder.file("CS1CASES")), 1);
    view_->ShowCase(0);

    // Rows go in the order 64, 22, 24, 23; 0 is no failure.
    const struct {
        int32_t refused;
        int32_t id;
    } cases[] = {{64, 0}, {22, 0}, {24, 0}, {23, 0}, {0, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        for (auto it = tables_.begin(); it != tables_.end();) it = it->first % 1000 == 90 ? tables_.erase(it) : ++it;
        recordSizes_ = {{15, 667}, {16, 126}, {17, 137}, {18, 58}, {21, 47}, {22, 28}, {23, 81}, {24, 37}, {50, 22}, {64, 56}};
        recordSizes_.erase(c.refused);
        const size_t before = host_->requests.size();
        EXPECT_EQ(GenerateCaseProcess(view_.get(), true), c.id);
        std::vector<int32_t> added;
        for (size_t i = before; i < host_->requests.size(); ++i) {
            const RecordedRequest& r = host_->requests[i];
            if (r.operation == 201 && (r.table == 22 || r.table == 23 || r.table == 24 || r.table == 64))
                added.push_back(r.table);
        }
        const std::vector<int32_t> all = {64, 22, 24, 23};
        const auto upTo = c.refused == 0 ? all.end() : std::find(all.begin(), all.end(), c.refused) + 1;
        EXPECT_EQ(added, std::vector<int32_t>(all.begin(), upTo));
        EXPECT_EQ(closed_, c.id == 0 ? std::vector<int32_t>{90} : std::vector<int32_t>{});
        EXPECT_EQ(current_, c.id == 0 ? 77 : 90);
        closed_.clear();
        current_ = 77;
    }
    SetSimHostWindow(0);
}

// The case's choice row the repository does not add fails the generation as a kept row does: no
// process id, the kept rows are not added after it, and the half-written process is closed. Check -> "In stock?" (yes 70 %) -> Pack,
// or Return; one kept instance row.
TEST_F(SimLoadingTest, GenerateCaseProcess_AChoiceRowNotAddedFailsTheGeneration) {
    element(77, 1, 10, "Check");
    element(77, 8, 30, "In stock?");
    bytes::store_i32(last_, 259, 2);
    bytes::store_f32(last_, 263, 70.0f);
    bytes::store_f32(last_, 360, 30.0f);
    element(77, 1, 31, "Pack");
    element(77, 1, 32, "Return");
    for (int32_t key : {131, 132}) {
        add(47, 60);
        bytes::store_i32(last_, 0, key);
        std::memset(last_ + 4, ' ', 36);
        std::memcpy(last_ + 4, key == 131 ? "Yes" : "No", key == 131 ? 3 : 2);
        last_[49] = key == 131 ? 1 : 0;
    }
    connector(50, 0, 10, 30);
    connector(51, 0, 30, 31);
    bytes::store_i32(last_, 64, 131);
    connector(52, 0, 30, 32);
    bytes::store_i32(last_, 64, 132);
    tables_[17077] = tables_[17];
    tables_.erase(17);
    add(64077, 56);
    bytes::store_i32(last_, 0, 3);
    ownTables_ = {16, 17, 18, 21, 50, 64};
    fieldOffsets_ = {{{15, 2}, 8}, {{16, 1}, 4}};
    generatedId_ = 90;
    SetSimHostWindow(host_->window());
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    TempFolder folder;
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder.file("CS1CASES")), 2);
    view_->ShowCase(0);

    const struct {
        bool refused;
        int32_t id;
        std::vector<int32_t> added;  // tables 50 and 64, in order
    } cases[] = {{true, 0, {50}}, {false, 90, {50, 64}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        for (auto it = tables_.begin(); it != tables_.end();) it = it->first % 1000 == 90 ? tables_.erase(it) : ++it;
        recordSizes_ = {{15, 667}, {16, 126}, {17, 137}, {18, 58}, {21, 47}, {50, 22}, {64, 56}};
        if (c.refused) recordSizes_.erase(50);
        const size_t before = host_->requests.size();
        EXPECT_EQ(GenerateCaseProcess(view_.get(), true), c.id);
        std::vector<int32_t> added;
        for (size_t i = before; i < host_->requests.size(); ++i) {
            const RecordedRequest& r = host_->requests[i];
            if (r.operation == 201 && (r.table == 50 || r.table == 64)) added.push_back(r.table);
        }
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(closed_, c.id == 0 ? std::vector<int32_t>{90} : std::vector<int32_t>{});
        EXPECT_EQ(current_, c.id == 0 ? 77 : 90);
        closed_.clear();
        current_ = 77;
    }
    SetSimHostWindow(0);
}

TEST_F(SimLoadingTest, TheShapesOfTheDrawnDiagramGiveTheElementsTheirPlaces) {
    element(77, 1, 10, "Check");
    element(77, 8, 11, "Approve");
    element(77, 1, 12, "Ship");
    connector(50, 0, 10, 11);
    connector(51, 0, 11, 12);
    // One connector record (empty), then the shapes.
    int32_t asked = 0;
    HGLOBAL diagram = serveDiagram({{},
                                    {40, 100, 0, 0, 1, 0, 10},    // Check: row 5, column 2
                                    {200, 100, 0, 0, 1, 0, 11},   // Approve: row 5, column 10
                                    {0, 0, 0, 0, 6, 0, 12},       // a kind that places nothing
                                    {300, 60, 0, 0, 1, 100, 12},  // deleted
                                    {310, 61, 0, 0, 1, 0, 12},    // Ship: row 3, column 15
                                    {40, 100, 0, 0, 1, 0, 99}},   // no element of the process
                                   36, &asked);

    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    EXPECT_EQ(asked, 1);
    CSimProcess* top = view_->processes[0];
    ASSERT_NE(top->ownGrid, nullptr);
    const struct {
        int32_t child, row, column;
    } places[] = {{0, 5, 2}, {1, 5, 10}, {2, 3, 15}};
    for (const auto& p : places) {
        CSimElement* e = top->children[static_cast<size_t>(p.child)];
        for (CKitGrid* grid : {top->ownGrid.get(), view_->expandedDiagram.get()}) {
            const CKitCell* cell = grid->FindCellByElement(e);
            ASSERT_NE(cell, nullptr) << e->displayName;
            EXPECT_EQ(cell->row, p.row) << e->displayName;
            EXPECT_EQ(cell->column, p.column) << e->displayName;
        }
    }
    // The own grid holds the connectors of the records, not those the expansion added; the one
    // leaving the decision bends 0.4 of a column right of it.
    EXPECT_EQ(top->ownGrid->nodes()->count(), 3);
    ASSERT_EQ(top->ownGrid->links()->count(), 2);
    const CKitLink* plain = top->ownGrid->FindLinkByElements(top->children[0], top->children[1]);
    const CKitLink* fromDecision = top->ownGrid->FindLinkByElements(top->children[1], top->children[2]);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fromDecision, nullptr);
    EXPECT_FLOAT_EQ(plain->bendColumn, 100.0f);
    EXPECT_FLOAT_EQ(fromDecision->bendColumn, 10.4f);
    EXPECT_EQ(view_->ShownDiagram(), view_->expandedDiagram.get());
    // Message 190 draws them again once they are gone, and only once.
    delete plain;
    delete fromDecision;
    ASSERT_EQ(top->ownGrid->links()->count(), 0);
    JobStateRecord context(190);
    SimMessage draw{nullptr, &context, 190, 0, SimMessageData{}};
    top->HandleMessage(draw);
    top->HandleMessage(draw);
    EXPECT_EQ(top->ownGrid->links()->count(), 2);
    GlobalFree(diagram);
}

// A shape or connector highlighted in the drawn diagram (byte 22) is highlighted in the simulation:
// the element draws with the view's highlight pen, the connector takes its colour.
TEST_F(SimLoadingTest, WhatTheDrawnDiagramHighlightsIsHighlightedInTheSimulation) {
    element(77, 1, 10, "Check");
    element(77, 1, 12, "Ship");
    element(77, 1, 13, "Done");
    connector(50, 0, 10, 12);
    connector(51, 0, 12, 13);
    view_->markedPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    view_->unmarkedPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGLOBAL diagram = serveDiagram({{60, 110, 200, 110, 7, 0, 50, 1},
                                    {220, 110, 300, 110, 7, 0, 51, 0},
                                    {40, 100, 60, 120, 1, 0, 10, 1},
                                    {200, 100, 220, 120, 1, 0, 12, 0},
                                    {300, 100, 320, 120, 1, 0, 13, 0}},
                                   37);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    EXPECT_EQ(top->children[0]->highlighted, 1);
    EXPECT_EQ(top->children[1]->highlighted, 0);
    EXPECT_EQ(top->children[2]->highlighted, 0);
    int32_t seen = 0;
    for (CSimLink* link : top->connectors) {
        if (link->value != 50 && link->value != 51) continue;
        ++seen;
        EXPECT_EQ(link->colour, link->value == 50 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << link->value;
    }
    EXPECT_EQ(seen, 2);
    GlobalFree(diagram);
}

// A connector with a phi is drawn through the phi's own node, placed where the phi shape lies at
// an end of the drawn connector with the connector's key: Check -> Label -> Ship, each part bent
// before its target (100); the plain connector Ship -> Done bends so too. New display settings
// (message 89) give the own grid the view's new pen.
TEST_F(SimLoadingTest, APhiConnectorIsDrawnThroughThePhisNodeAndTheOwnGridTakesNewSettings) {
    element(77, 1, 10, "Check");
    element(77, 1, 12, "Ship");
    element(77, 1, 13, "Done");
    phiUses({{7, "Label"}});
    connector(51, 7, 10, 12);
    connector(52, 0, 12, 13);
    // Two drawn connectors with key 51 (Check to the phi shape, the phi shape to Ship), one with key
    // 52, then the shapes.
    HGLOBAL diagram = serveDiagram({{60, 110, 125, 110, 7, 0, 51},   // from Check's right edge into the phi shape
                                    {135, 110, 200, 110, 7, 0, 51},  // out of the phi shape to Ship
                                    {220, 110, 300, 110, 7, 0, 52},
                                    {40, 100, 60, 120, 1, 0, 10},    // Check: row 5, column 2
                                    {200, 100, 220, 120, 1, 0, 12},  // Ship: row 5, column 10
                                    {300, 100, 320, 120, 1, 0, 13},  // Done: row 5, column 15
                                    {125, 100, 135, 120, 6, 0, 7}},  // the phi: row 5, column 6
                                   38);

    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    ASSERT_NE(top->ownGrid, nullptr);
    CKitGrid* grid = top->ownGrid.get();
    const HPEN viewPen = view_->gridPen;
    view_->gridPen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_NE(view_->gridPen, grid->gridPen);
    JobStateRecord context(89);
    SimMessage settings{nullptr, &context, 89, 0, SimMessageData{}};
    top->HandleMessage(settings);
    EXPECT_EQ(grid->gridPen, view_->gridPen);
    CSimElement* check = top->children[0];
    CSimElement* ship = top->children[1];
    CSimElement* done = top->children[2];
    ASSERT_EQ(check->OutgoingCount(), 1);
    CSimPhi* label = check->OutgoingLink(0)->phi;
    ASSERT_NE(label, nullptr);
    const CKitCell* phiNode = grid->FindCellByElement(label);
    ASSERT_NE(phiNode, nullptr) << "the phi has no node of its own";
    EXPECT_EQ(phiNode->row, 5);
    EXPECT_EQ(phiNode->column, 6);
    EXPECT_EQ(grid->nodes()->count(), 4);
    EXPECT_EQ(grid->FindLinkByElements(check, ship), nullptr) << "drawn past the phi";
    const struct {
        const CKitElement* from;
        const CKitElement* to;
    } parts[] = {{check, label}, {label, ship}, {ship, done}};
    for (const auto& part : parts) {
        const CKitLink* drawn = grid->FindLinkByElements(part.from, part.to);
        ASSERT_NE(drawn, nullptr);
        EXPECT_FLOAT_EQ(drawn->bendColumn, 100.0f);
    }
    EXPECT_EQ(grid->links()->count(), 3);
    DeleteObject(view_->gridPen);
    view_->gridPen = viewPen;
    grid->gridPen = viewPen;
    GlobalFree(diagram);
}

// A phi that two connectors carry has one node, placed for the first of them; the second is drawn
// through it as well. (Loading gives each connector a phi of its own, so each copy gets its node.)
TEST_F(SimLoadingTest, APhiThatTwoConnectorsCarryIsPlacedOnce) {
    element(77, 1, 10, "Check");
    element(77, 1, 12, "Ship");
    element(77, 1, 13, "Done");
    phiUses({{7, "Label"}});
    connector(51, 7, 10, 12);
    connector(52, 7, 12, 13);
    HGLOBAL diagram = serveDiagram({{60, 110, 125, 110, 7, 0, 51},   // Check into the phi shape
                                    {135, 110, 200, 110, 7, 0, 51},  // out of it to Ship
                                    {220, 110, 130, 118, 7, 0, 52},  // Ship back into the phi shape
                                    {130, 102, 300, 110, 7, 0, 52},  // out of it to Done
                                    {40, 100, 60, 120, 1, 0, 10},    // Check: row 5, column 2
                                    {200, 100, 220, 120, 1, 0, 12},  // Ship: row 5, column 10
                                    {300, 100, 320, 120, 1, 0, 13},  // Done: row 5, column 15
                                    {125, 100, 135, 120, 6, 0, 7}},  // the phi: row 5, column 6
                                   39);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    CSimLink* first = nullptr;
    CSimLink* second = nullptr;
    for (CSimLink* link : top->connectors) {
        if (link->value == 51) first = link;
        if (link->value == 52) second = link;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->phi, nullptr);
    ASSERT_NE(second->phi, nullptr);
    EXPECT_NE(first->phi, second->phi);
    EXPECT_EQ(top->ownGrid->nodes()->count(), 5) << "each connector's phi has a node";

    second->phi = first->phi;
    ASSERT_TRUE(PlaceFromProcessDiagram(top));
    CKitGrid* grid = top->ownGrid.get();
    EXPECT_EQ(grid->nodes()->count(), 4);
    const CKitCell* node = grid->FindCellByElement(first->phi);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->row, 5);
    EXPECT_EQ(node->column, 6);
    CSimElement* check = top->children[0];
    CSimElement* ship = top->children[1];
    CSimElement* done = top->children[2];
    const struct {
        const CKitElement* from;
        const CKitElement* to;
    } parts[] = {{check, first->phi}, {first->phi, ship}, {ship, first->phi}, {first->phi, done}};
    for (const auto& part : parts) EXPECT_NE(grid->FindLinkByElements(part.from, part.to), nullptr);
    EXPECT_EQ(grid->links()->count(), 4);
    GlobalFree(diagram);
}

// Where the phi of the connector Check -> Ship (key 51) goes: to the phi shape at the start or the
// end of the first drawn connector with the key that touches one (its rectangle in any order; the
// node's row and column from its top and left words);
// deleted records, records of other kinds or keys and deleted phi shapes count for nothing; with no
// phi shape the connector is drawn straight.
TEST_F(SimLoadingTest, APhiTakesThePlaceOfThePhiShapeAtAnEndOfItsDrawnConnector) {
    element(77, 1, 10, "Check");
    element(77, 1, 12, "Ship");
    phiUses({{7, "Label"}});
    connector(51, 7, 10, 12);
    const DiagramRecord check{40, 100, 60, 120, 1, 0, 10};   // row 5, column 2
    const DiagramRecord ship{200, 100, 220, 120, 1, 0, 12};  // row 5, column 10
    const DiagramRecord shapeA{125, 100, 135, 120, 6, 0, 7};  // row 5, column 6
    const DiagramRecord shapeB{400, 300, 410, 310, 6, 0, 7};  // row 15, column 20
    struct Case {
        const char* what;
        std::vector<DiagramRecord> connectors;
        std::vector<DiagramRecord> phiShapes;
        int32_t row, column;  // the phi's node, -1: none
    };
    const Case cases[] = {
        {"phi shape at the start", {{130, 110, 200, 110, 7, 0, 51}}, {shapeA}, 5, 6},
        {"phi shape at the end", {{60, 110, 130, 110, 7, 0, 51}}, {shapeA}, 5, 6},
        {"the start before the end", {{402, 305, 130, 110, 7, 0, 51}}, {shapeA, shapeB}, 15, 20},
        {"phi shape drawn right to left", {{60, 110, 130, 110, 7, 0, 51}}, {{135, 140, 125, 100, 6, 0, 7}}, 7, 6},
        {"no phi shape at either end", {{60, 110, 200, 110, 7, 0, 51}}, {shapeA}, -1, -1},
        {"the phi shape deleted", {{60, 110, 130, 110, 7, 0, 51}}, {{125, 100, 135, 120, 6, 100, 7}}, -1, -1},
        {"a deleted record and another key first",
         {{60, 110, 405, 305, 7, 100, 51}, {60, 110, 405, 305, 7, 0, 52}, {405, 305, 60, 110, 1, 0, 51}, {60, 110, 130, 110, 7, 0, 51}},
         {shapeA, shapeB},
         5,
         6},
        {"the first record touching none, the next one a phi shape", {{60, 110, 200, 110, 7, 0, 51}, {60, 110, 402, 305, 7, 0, 51}}, {shapeA, shapeB}, 15, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DiagramRecord> records = c.connectors;
        records.push_back(check);
        records.push_back(ship);
        records.insert(records.end(), c.phiShapes.begin(), c.phiShapes.end());
        HGLOBAL diagram = serveDiagram(records, 35 + static_cast<int32_t>(c.connectors.size()));
        CSimulationView view(0, 0);
        view.host.setMakesMissingBlock(true);
        view.host.setHostWindow(host_->window());
        ASSERT_EQ(LoadAndExpandProcess(&view), 0);
        CSimProcess* top = view.processes[0];
        ASSERT_NE(top->ownGrid, nullptr);
        CKitGrid* grid = top->ownGrid.get();
        CSimElement* from = top->children[0];
        CSimElement* to = top->children[1];
        CSimPhi* phi = from->OutgoingLink(0)->phi;
        ASSERT_NE(phi, nullptr);
        const CKitCell* node = grid->FindCellByElement(phi);
        if (c.row < 0) {
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(grid->nodes()->count(), 2);
            EXPECT_NE(grid->FindLinkByElements(from, to), nullptr) << "drawn straight";
        } else {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->row, c.row);
            EXPECT_EQ(node->column, c.column);
            EXPECT_EQ(grid->nodes()->count(), 3);
            EXPECT_EQ(grid->FindLinkByElements(from, to), nullptr);
            EXPECT_NE(grid->FindLinkByElements(from, phi), nullptr);
            EXPECT_NE(grid->FindLinkByElements(phi, to), nullptr);
        }
        view.host.setHostWindow(0);
        GlobalFree(diagram);
    }
}

// Each element takes the place of its first live shape (row top / unit, column left / unit, places
// left of or above the diagram's corner at 0); deleted shapes, shapes of kinds that stand for no
// element (phi 6, connector 7, bundle 18) and shapes of no element of the process are not placed; a
// count beyond the host's block is read no further than the block.
TEST_F(SimLoadingTest, EachElementTakesThePlaceOfItsFirstLiveShape) {
    element(77, 1, 10, "Check");
    element(77, 1, 12, "Ship");
    element(77, 1, 13, "Done");
    const std::vector<DiagramRecord> shapes = {
        {400, 400, 420, 420, 1, 100, 10},  // Check, deleted
        {40, 100, 60, 120, 1, 0, 10},      // Check: row 5, column 2
        {500, 500, 520, 520, 1, 0, 10},    // Check again
        {0, 0, 20, 20, 18, 0, 12},         // a bundle with Ship's id
        {20, 300, 40, 320, 6, 0, 12},      // a phi with Ship's id
        {200, 100, 220, 120, 1, 0, 12},    // Ship: row 5, column 10
        {-30, -50, -10, -30, 1, 0, 13},    // Done: row 0, column 0
        {60, 60, 80, 80, 1, 0, 99},        // no element of the process
    };
    for (const int32_t beyond : {0, 10}) {
        SCOPED_TRACE(beyond);
        HGLOBAL diagram = serveDiagram(shapes, 35);
        if (beyond) {
            const int32_t count = 35 + static_cast<int32_t>(shapes.size()) + beyond;
            host_->onMessage = [this, diagram, count](UINT m, WPARAM, LPARAM lp) -> LRESULT {
                if (m == 1329) return current_;
                if (m != 1724) return 0;
                bytes::store_u32(reinterpret_cast<uint8_t*>(lp), 0, static_cast<uint32_t>(diagram));
                bytes::store_i32(reinterpret_cast<uint8_t*>(lp), 4, count);
                bytes::store_i32(reinterpret_cast<uint8_t*>(lp), 8, 35);
                return 0;
            };
        }
        CSimulationView view(0, 0);
        view.host.setMakesMissingBlock(true);
        view.host.setHostWindow(host_->window());
        ASSERT_EQ(LoadAndExpandProcess(&view), 0);
        CSimProcess* top = view.processes[0];
        ASSERT_NE(top->ownGrid, nullptr);
        CKitGrid* grid = top->ownGrid.get();
        EXPECT_EQ(grid->nodes()->count(), 3);
        const struct {
            int32_t row, column;
        } places[] = {{5, 2}, {5, 10}, {0, 0}};
        for (size_t i = 0; i < 3; ++i) {
            const CKitCell* cell = grid->FindCellByElement(top->children[i]);
            ASSERT_NE(cell, nullptr) << i;
            EXPECT_EQ(cell->row, places[i].row) << i;
            EXPECT_EQ(cell->column, places[i].column) << i;
        }
        EXPECT_EQ(view.leftOutText, "");
        view.host.setHostWindow(0);
        GlobalFree(diagram);
    }
    EXPECT_FALSE(PlaceFromProcessDiagram(nullptr));
}

// A yes/no decision (no Choice is bypassed for it) fed by a Choice without phi splits that
// connector from the Choice's source: Check, which feeds the Choice, gets a connector into the
// decision per phi that leaves it; the Choice's connector is replaced.
TEST_F(SimLoadingTest, AnIncomingSplitFromAChoiceComesFromWhatFeedsTheChoice) {
    element(77, 1, 10, "Check");
    element(77, 12, 11, "Maybe");
    element(77, 8, 12, "Approve");
    bytes::store_i32(last_, 259, 2);
    element(77, 1, 13, "Ship");
    element(77, 1, 14, "Return");
    phiUses({{7, "Label"}, {8, "Note"}});
    connector(50, 0, 10, 11);
    connector(51, 0, 11, 12);
    connector(52, 7, 12, 13);
    bytes::store_i32(last_, 64, 111);
    connector(53, 8, 12, 14);
    bytes::store_i32(last_, 64, 112);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    CSimElement* approve = top->children[2];
    ASSERT_EQ(approve->TypeId(), 8);
    std::vector<std::string> into;
    for (int32_t i = 0; i < approve->IncomingCount(); ++i) {
        CSimLink* l = approve->IncomingLink(i);
        into.push_back(l->sourceElement()->displayName + " " +
                       (l->phi != nullptr ? bytes::load_trimmed(l->phi->record.data(), 8, 36) : std::string("-")) +
                       (l->replacedBySplit ? " replaced" : ""));
    }
    EXPECT_EQ(into, (std::vector<std::string>{"Maybe - replaced", "Check Label", "Check Note"}))
        << testing::PrintToString(into);
}

// Shapes drawn but never named have no element record, so the simulation cannot run them: entering
// the run says which kinds are left out, once for the view. Deleted shapes and kinds that take no
// part in a run (annotation 13, role 14) say nothing.
TEST_F(SimLoadingTest, ShapesWithoutANameAreNamedOnceWhenTheRunIsEntered) {
    element(77, 1, 10, "Check");
    struct Shape {
        uint8_t kind, state;
        uint16_t object;
    };
    const Shape shapes[] = {{1, 0, 10}, {1, 0, 0}, {8, 0, 0}, {1, 0, 0}, {1, 100, 0}, {13, 0, 0}, {14, 0, 0}};
    const int32_t count = 36 + static_cast<int32_t>(std::size(shapes));
    HGLOBAL diagram = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(count) * 53);
    auto* d = static_cast<uint8_t*>(GlobalLock(diagram));
    bytes::store_i32(d, 16, 20);
    for (size_t i = 0; i < std::size(shapes); ++i) {
        uint8_t* shape = d + (36 + i) * 53;
        bytes::store_i32(shape, 0, 40 * static_cast<int32_t>(i));
        shape[20] = shapes[i].kind;
        shape[21] = shapes[i].state;
        bytes::store_u16(shape, 31, shapes[i].object);
    }
    GlobalUnlock(diagram);
    host_->onMessage = [&](UINT m, WPARAM, LPARAM lp) -> LRESULT {
        if (m == 1329) return current_;
        if (m != 1724) return 0;
        bytes::store_u32(reinterpret_cast<uint8_t*>(lp), 0, static_cast<uint32_t>(diagram));
        bytes::store_i32(reinterpret_cast<uint8_t*>(lp), 4, count);
        bytes::store_i32(reinterpret_cast<uint8_t*>(lp), 8, 36);
        return 0;
    };
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    const std::string said =
        "These shapes of the process have no name, so the simulation leaves them out: 2 tasks, 1 decision. Name "
        "them (Model Validation lists them as undefined items) to simulate them.";
    expectSaidOnceWhenTheRunIsEntered(said);
    GlobalFree(diagram);
}

// A sub-process shape whose sub-process was never given a process of its own has nothing to
// expand: the run leaves it out, and entering the run says so once, naming it, instead of leaving
// it out silently (its connector then ran on to the end of the process).
TEST_F(SimLoadingTest, ASubProcessWithoutAProcessIsNamedOnceWhenTheRunIsEntered) {
    element(77, 1, 10, "Receive");
    element(77, 4, 12, "Handle", 0);
    element(77, 4, 13, "Archive", 0);
    connector(50, 0, 10, 12);
    connector(51, 0, 12, 13);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    const std::string said =
        "These sub-processes have no process of their own, so the simulation leaves them out: Handle, Archive. "
        "Choose a process for each in its dialog to simulate it.";
    expectSaidOnceWhenTheRunIsEntered(said);
}

// A sub-process whose process cannot be opened (a process named in its dialog and never saved)
// has nothing to expand: the run passes the jobs through it without time instead of holding them
// there for ever (the run then completed none), and entering the run will name it (said once, as
// the sub-process without a process below).
TEST_F(SimLoadingTest, ASubProcessWhoseProcessCannotBeOpenedPassesTheJobsThroughAndIsNamed) {
    element(77, 1, 10, "Receive");
    bytes::store_f32(last_, 263, 1.0f);
    last_[267] = 2;
    element(77, 4, 11, "Handle", 78);
    element(77, 1, 12, "Reject");
    bytes::store_f32(last_, 263, 1.0f);
    last_[267] = 2;
    connector(50, 0, 10, 11);
    connector(51, 0, 11, 12);
    openAnswer_ = 1;  // the host cannot open process 78
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    EXPECT_EQ(runLoaded(3), 3);
    const std::string said =
        "These sub-processes have no process of their own, so the simulation leaves them out: Handle. "
        "Choose a process for each in its dialog to simulate it.";
    EXPECT_EQ(view_->leftOutText, said);
}

TEST_F(SimLoadingTest, WithoutADiagramFromTheHostTheWavesPlaceTheElements) {
    element(77, 1, 10, "Check");
    // A host that answers a block without records, and one whose unit is 0: no own grid.
    for (const int32_t unit : {-1, 0}) {
        HGLOBAL diagram = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 36 * 53);
        host_->onMessage = [&](UINT m, WPARAM, LPARAM lp) -> LRESULT {
            if (m == 1329) return current_;
            if (m != 1724 || unit < 0) return 0;
            bytes::store_u32(reinterpret_cast<uint8_t*>(lp), 0, static_cast<uint32_t>(diagram));
            bytes::store_i32(reinterpret_cast<uint8_t*>(lp), 4, 36);
            bytes::store_i32(reinterpret_cast<uint8_t*>(lp), 8, 35);
            return 0;
        };
        CSimulationView view(0, 0);
        view.host.setMakesMissingBlock(true);
        view.host.setHostWindow(host_->window());
        ASSERT_EQ(LoadAndExpandProcess(&view), 0);
        EXPECT_EQ(view.processes[0]->ownGrid, nullptr) << unit;
        EXPECT_NE(view.expandedDiagram->FindCellByElement(view.processes[0]->children[0]), nullptr) << unit;
        view.host.setHostWindow(0);
        GlobalFree(diagram);
    }
}

// The marking wave (22) from the main process's Initial Task enters a sub-process through its entry
// port and reaches its elements, and what follows the sub-process is reached too.
TEST_F(SimLoadingTest, TheMarkingWaveEntersASubProcessAndReachesItsElements) {
    element(77, 1, 10, "Check");
    element(77, 4, 11, "Shipping", 78);
    element(77, 1, 12, "Invoice");
    element(78, 1, 20, "Pack");
    element(78, 1, 21, "Ship");
    ownTables_ = {17};
    for (const auto& [process, key, from, to] :
         std::vector<std::array<int32_t, 4>>{{77, 50, 10, 11}, {77, 51, 11, 12}, {78, 60, 20, 21}}) {
        add(17000 + process, 137);
        bytes::store_i32(last_, 0, key);
        bytes::store_i32(last_, 12, from);
        bytes::store_i32(last_, 20, to);
    }
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    CSimProcess* top = view_->processes[0];
    CSimProcess* sub = view_->processes[1];
    JobStateRecord* context = top->initialTask->EnsureJobStateRecord(22);
    SimMessage wave{nullptr, context, 22, 6, SimMessageData{}};
    top->initialTask->HandleMessage(wave);
    view_->RunPendingMessages(9);
    for (CSimElement* e : {top->children[0], sub->children[0], sub->children[1], top->children[2]}) {
        const JobStateRecord* r = e->FindJobStateRecord(22);
        ASSERT_NE(r, nullptr) << e->displayName << " was not reached";
        EXPECT_EQ(r->state, 6) << e->displayName;
    }
    for (const auto& element : view_->elements) element->DeleteJobStateRecords();
}

TEST_F(SimLoadingTest, TheWavesPassThroughASubProcessIntoTheExpandedAndTheCaseDiagramAndTheRecords) {
    element(77, 1, 10, "Check");
    element(77, 4, 11, "Shipping", 78);
    element(77, 1, 12, "Invoice");
    element(78, 1, 20, "Pack");
    element(78, 1, 21, "Ship");
    ownTables_ = {17};
    recordSizes_ = {{15, 667}, {17, 137}, {50, 22}};
    fieldOffsets_ = {{{15, 2}, 8}};
    // Check -> Shipping -> Invoice; inside Shipping, Pack -> Ship.
    for (const auto& [process, key, from, to] :
         std::vector<std::array<int32_t, 4>>{{77, 50, 10, 11}, {77, 51, 11, 12}, {78, 60, 20, 21}}) {
        add(17000 + process, 137);
        bytes::store_i32(last_, 0, key);
        bytes::store_i32(last_, 12, from);
        bytes::store_i32(last_, 20, to);
    }
    generatedId_ = 90;
    SetSimHostWindow(host_->window());

    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    ASSERT_EQ(view_->processes.size(), 2u);
    CSimProcess* top = view_->processes[0];
    CSimProcess* sub = view_->processes[1];
    CSimElement* check = top->children[0];
    CSimElement* invoice = top->children[2];
    CSimElement* pack = sub->children[0];
    CSimElement* ship = sub->children[1];
    ASSERT_EQ(ship->key(), 21);
    // The expanded diagram: Check, then the sub-process's Pack and Ship, then Invoice, each two
    // columns on, joined in that order.
    CKitGrid* expanded = view_->expandedDiagram.get();
    int32_t column = -1;
    for (CSimElement* e : {check, pack, ship, invoice}) {
        const CKitCell* cell = expanded->FindCellByElement(e);
        ASSERT_NE(cell, nullptr) << e->displayName;
        if (column >= 0) {
            EXPECT_EQ(cell->column, column + 2) << e->displayName;
        }
        column = cell->column;
    }
    EXPECT_EQ(expanded->FindCellByElement(sub), nullptr);
    EXPECT_NE(expanded->FindLinkByElements(check, pack), nullptr);
    EXPECT_NE(expanded->FindLinkByElements(pack, ship), nullptr);
    EXPECT_NE(expanded->FindLinkByElements(ship, invoice), nullptr);

    // One case; its diagram and its generated process hold the sub-process's elements too.
    TempFolder folder;
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder.file("CS1CASES")), 1);
    view_->ShowCase(0);
    for (CSimElement* e : {check, pack, ship, invoice})
        EXPECT_NE(view_->caseDiagram->FindCellByElement(e), nullptr) << e->displayName;
    ASSERT_EQ(GenerateCaseProcess(view_.get(), true), 90);
    std::vector<std::string> names;
    const Table& written = tables_[15090];
    for (size_t at = 0; at + 667 <= written.bytes.size(); at += 667)
        names.push_back(bytes::load_trimmed(written.bytes.data() + at, 12, 36));
    EXPECT_EQ(names, (std::vector<std::string>{"Check", "Pack", "Ship", "Invoice"}));
    // Its connectors run across the sub-process's boundary as the path does: into the sub-process's
    // first element and out of its last.
    std::map<int32_t, std::string> nameOf;
    for (size_t at = 0; at + 667 <= written.bytes.size(); at += 667)
        nameOf[bytes::load_i32(written.bytes.data() + at, 4)] = bytes::load_trimmed(written.bytes.data() + at, 12, 36);
    std::vector<std::pair<std::string, std::string>> joined;
    const Table& links = tables_[17090];
    for (size_t at = 0; at + 137 <= links.bytes.size(); at += 137) {
        const auto from = nameOf.find(bytes::load_i32(links.bytes.data() + at, 12));
        const auto to = nameOf.find(bytes::load_i32(links.bytes.data() + at, 20));
        joined.emplace_back(from != nameOf.end() ? from->second : "?", to != nameOf.end() ? to->second : "?");
    }
    EXPECT_EQ(joined, (std::vector<std::pair<std::string, std::string>>{
                          {"Check", "Pack"}, {"Pack", "Ship"}, {"Ship", "Invoice"}}))
        << testing::PrintToString(joined);
    SetSimHostWindow(0);
}

// A phi takes its phi type's picture from the bitmap library (table 11 names the picture at 45,
// table 51 holds its 32 x 32 pixels from 25): one bitmap per picture, shared by the phis of that
// type; a type without a picture, or whose picture is missing, leaves the default one (none).
TEST_F(SimLoadingTest, APhiTakesItsTypesPictureFromTheBitmapLibrary) {
    element(77, 1, 10, "Check");
    element(77, 1, 11, "Approve");
    const struct {
        int32_t use, type;
    } uses[] = {{7, 5}, {8, 5}, {9, 6}, {10, 9}};
    for (const auto& u : uses) {
        add(16, 126);
        bytes::store_i32(last_, 0, u.use);
        bytes::store_i32(last_, 70, u.type);
        connector(50 + u.use, u.use, 10, 11);
    }
    const struct {
        int32_t type;
        uint16_t picture;
    } types[] = {{5, 3}, {6, 0}, {9, 4}};
    for (const auto& t : types) {
        add(11, 65);
        bytes::store_i32(last_, 0, t.type);
        bytes::store_u16(last_, 45, t.picture);
    }
    add(51, 635);
    bytes::store_i32(last_, 0, 3);
    std::memset(last_ + 25, 0xCC, 512);  // every pixel colour 12 of the palette: blue
    view_->ShowDiagram(nullptr);

    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CSimProcess* top = view_->processes[0];
    ASSERT_EQ(top->phis.size(), 4u);
    const HBITMAP picture = top->phis[0]->picture;
    ASSERT_NE(picture, 0u);
    EXPECT_EQ(top->phis[1]->picture, picture);
    EXPECT_EQ(top->phis[2]->picture, 0u);
    EXPECT_EQ(top->phis[3]->picture, 0u);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, picture);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 31}, std::pair{16, 5}})
        EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 0, 255)) << x << "," << y;
    SelectObject(dc, old);

    // Drawn in an 80-pixel cell: with the phis' fill mode 2 a phi with a picture shows it, one
    // without shows the phi shape filled red; with another fill mode every phi has the phi shape.
    HDC screen = GetDC(0);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 80, 80);
    ReleaseDC(0, screen);
    old = SelectObject(dc, canvas);
    CKitGrid* grid = view_->expandedDiagram.get();
    ASSERT_EQ(grid->cellWidth, 80);
    grid->SetOrigin(0, 0);
    const struct {
        uint8_t fillMode;
        size_t phi;
        COLORREF centre;
    } drawn[] = {{2, 0, RGB(0, 0, 255)}, {2, 2, RGB(255, 0, 0)}, {0, 0, RGB(255, 0, 0)}};
    for (const auto& d : drawn) {
        RECT all{0, 0, 80, 80};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        view_->kindDisplay[2].fillMode = d.fillMode;
        top->phis[d.phi]->DrawInCell(dc, grid, 0, 0);
        EXPECT_EQ(GetPixel(dc, 40, 40), d.centre) << static_cast<int>(d.fillMode) << " " << d.phi;
    }
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

// A decision with two Choices, "Links C" into a task and "Rechts C" into a stop: the expanded
// diagram draws each Choice's link to the element after it, which its jobs take.
TEST_F(SimLoadingTest, AChoicesLinkToTheElementAfterItIsDrawnInTheExpansion) {
    element(77, 1, 10, "Pruefen");
    element(77, 8, 11, "Richtung?");
    element(77, 12, 12, "Links C");
    element(77, 12, 13, "Rechts C");
    element(77, 1, 14, "Links");
    element(77, 11, 15, "Stop");
    element(77, 11, 16, "Ende");
    connector(50, 0, 10, 11);
    connector(51, 0, 11, 12);
    bytes::store_i32(last_, 64, 111);
    connector(52, 0, 11, 13);
    bytes::store_i32(last_, 64, 112);
    connector(53, 0, 12, 14);
    connector(54, 0, 13, 15);
    connector(55, 0, 14, 16);
    ASSERT_EQ(LoadAndExpandProcess(view_.get()), 0);
    CKitGrid* grid = view_->expandedDiagram.get();
    ASSERT_NE(grid, nullptr);
    auto named = [&](const char* name) -> CKitCell* {
        for (int32_t i = 0; i < grid->nodes()->count(); ++i) {
            CKitCell* c = grid->nodes()->at<CKitCell>(i);
            if (c->element != nullptr && static_cast<CSimElement*>(c->element)->displayName == name) return c;
        }
        return nullptr;
    };
    const std::pair<const char*, const char*> links[] = {
        {"Pruefen", "Richtung?"}, {"Richtung?", "Links C"}, {"Richtung?", "Rechts C"},
        {"Links C", "Links"},     {"Rechts C", "Stop"},     {"Links", "Ende"}};
    for (const auto& [from, to] : links) {
        CKitCell* a = named(from);
        CKitCell* b = named(to);
        ASSERT_NE(a, nullptr) << from;
        ASSERT_NE(b, nullptr) << to;
        EXPECT_NE(grid->FindLinkByCells(a, b), nullptr) << from << " -> " << to;
    }
    EXPECT_EQ(grid->links()->count(), 6);
    EXPECT_EQ(runLoaded(4), 4);
}

}  // namespace
