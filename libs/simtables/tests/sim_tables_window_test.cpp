// The simulation tables window driven as the simulation view drives it: made with the run's
// records, told the currency and the calendar, fed job results and their states, and closed. One
// window at a time; the tables filled from the records; the jobs table listed with its Average and
// Total rows; units changed from the run's seconds; the cell files private to the window.
#include "libs/simtables/job_register.h"
#include "libs/simtables/job_tree.h"
#include "libs/simtables/result_cells.h"
#include "libs/simtables/sim_tables_state.h"
#include "libs/simtables/simtables.h"
#include "libs/simtables/table_generation.h"
#include "libs/simtables/table_preferences.h"
#include "libs/simtables/value_units.h"

#include "shared/sheetgrid/sheet_grid.h"

#include "platform/testing/platform_test.h"
#include "platform/formgrid/workbook.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<UINT, WPARAM>>& ParentLog() {
    static std::vector<std::pair<UINT, WPARAM>> log;
    return log;
}

LRESULT CALLBACK EngineViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 1835 || m == 1430) ParentLog().push_back({m, wp});
    return DefWindowProcA(w, m, wp, lp);
}

// The window's own visible flag (its top-level parent stays hidden in the tests).
bool Shown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

struct Task {
    std::string name;
    int32_t total, working, aBlocked, rBlocked;
    float cost, completed, throughput;
    int32_t maxQueue, averageQueue, queueDuration;
};

struct Job {
    std::string name;
    int32_t id, parent, kind;
    std::vector<int32_t> seconds;  // cycle, process, working, A, R, transfer, external, total blocked
    float cost;
};

class SimTablesWindowTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        SetSystemLocaleForTests(0x0409);
        TablesWorkingCalendar() = WorkingCalendar{};
        TablePreferences() = SimTableSettings{};
        ParentLog().clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = EngineViewProc;
        wc.lpszClassName = "SimTablesTestView";
        RegisterClassA(&wc);
        view_ = CreateWindowExA(0, "SimTablesTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 600, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        if (IsWindow(tables_)) DestroyWindow(tables_);
        DestroyWindow(view_);
        TablesWorkingCalendar() = WorkingCalendar{};
        TablePreferences() = SimTableSettings{};
        SetSystemLocaleForTests(0);
        PlatformTest::TearDown();
    }

    // The 16-byte data block with its task and resource records.
    HGLOBAL dataBlock(const std::vector<Task>& tasks, int32_t resources = 1) {
        HGLOBAL taskBlock = GlobalAlloc(GHND, 302 * std::max<size_t>(tasks.size(), 1));
        auto* t = static_cast<uint8_t*>(GlobalLock(taskBlock));
        for (size_t i = 0; i < tasks.size(); ++i) {
            uint8_t* r = t + 302 * i;
            bytes::store_i32(r, 0, static_cast<int32_t>(i + 1));
            bytes::store_text(r, 8, 250, tasks[i].name);
            bytes::store_i32(r, 262, tasks[i].total);
            bytes::store_i32(r, 266, tasks[i].working);
            bytes::store_i32(r, 270, tasks[i].aBlocked);
            bytes::store_i32(r, 274, tasks[i].rBlocked);
            bytes::store_f32(r, 278, tasks[i].cost);
            bytes::store_f32(r, 282, tasks[i].completed);
            bytes::store_f32(r, 286, tasks[i].throughput);
            bytes::store_i32(r, 290, tasks[i].maxQueue);
            bytes::store_i32(r, 294, tasks[i].averageQueue);
            bytes::store_i32(r, 298, tasks[i].queueDuration);
        }
        GlobalUnlock(taskBlock);
        HGLOBAL resourceBlock = GlobalAlloc(GHND, 320 * static_cast<size_t>(std::max(resources, 1)));
        auto* r = static_cast<uint8_t*>(GlobalLock(resourceBlock));
        for (int32_t i = 0; i < resources; ++i) {
            uint8_t* p = r + 320 * i;
            bytes::store_i32(p, 0, i + 1);
            bytes::store_f32(p, 4, 1.5f);
            bytes::store_text(p, 16, 236, "Clerk " + std::to_string(i + 1));
            bytes::store_text(p, 252, 36, "Sales");
            bytes::store_i32(p, 296, 7200);  // busy
            bytes::store_i32(p, 300, 3600);  // idle
            bytes::store_f32(p, 304, 66.5f);
        }
        GlobalUnlock(resourceBlock);
        HGLOBAL data = GlobalAlloc(GHND, 16);
        auto* d = static_cast<uint8_t*>(GlobalLock(data));
        bytes::store_i32(d, 0, static_cast<int32_t>(tasks.size()));
        bytes::store_u32(d, 4, taskBlock);
        bytes::store_i32(d, 8, resources);
        bytes::store_u32(d, 12, resourceBlock);
        GlobalUnlock(data);
        return data;
    }
    HWND create(HGLOBAL data) {
        const int32_t rect[4] = {-5, 300, 910, 290};
        return _CreateSIMTable(view_, rect, data, 0);
    }
    void open(const std::vector<Task>& tasks = {{"Check", 120, 60, 0, 0, 5.0f, 2.0f, 6.0f, 3, 1, 30}}) {
        tables_ = create(dataBlock(tasks));
        ASSERT_NE(tables_, 0u);
    }
    // One 4024 and its 1424.
    void sendJob(const Job& job, int32_t state) {
        std::vector<uint8_t> record(364, 0);
        bytes::store_text(record.data(), 0, 236, job.name);
        bytes::store_i32(record.data(), 236, job.id);
        bytes::store_i32(record.data(), 240, job.parent);
        bytes::store_i32(record.data(), 244, job.kind);
        bytes::store_text(record.data(), 248, 40, "2026/12/15 08:00");
        bytes::store_text(record.data(), 288, 40, state == 1 ? "2026/12/15 10:00" : "**********");
        for (size_t k = 0; k < job.seconds.size() && k < 8; ++k)
            bytes::store_i32(record.data(), 328 + 4 * k, job.seconds[k]);
        bytes::store_f32(record.data(), 360, job.cost);
        SendMessageA(tables_, 4024, 0, reinterpret_cast<LPARAM>(record.data()));
        SendMessageA(tables_, 1424, static_cast<WPARAM>(job.id), state);
    }
    CSheetGrid& grid(int32_t table) { return *GridOfTable(table); }
    std::string cell(int32_t table, int32_t row, int32_t column) { return grid(table).GetCellText(row, column); }
    // Whether the cell's text, in the table's bold font, fits its column (a cell draws its text
    // from 5 pixels in and cuts what reaches its last 6).
    bool fitsItsColumn(int32_t table, int32_t row, int32_t column) {
        CSheetGrid& g = grid(table);
        const std::string text = cell(table, row, column);
        HDC dc = GetDC(view_);
        LOGFONTA look{};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof look, &look);
        look.lfHeight = g.charHeight;
        look.lfWidth = g.charWidth;
        look.lfWeight = 700;
        HFONT font = CreateFontIndirectA(&look);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(view_, dc);
        return extent.cx < g.widths[static_cast<size_t>(column - 1)] * g.charWidth - 6;
    }

    HWND view_ = 0;
    HWND tables_ = 0;
};

TEST_F(SimTablesWindowTest, OneWindowAtATime) {
    open();
    EXPECT_EQ(create(dataBlock({})), 0u);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Error");
    EXPECT_EQ(presenter_->boxes()[0].text, "Cannot run more than one instance");
    EXPECT_TRUE(IsWindow(tables_));
    char title[32] = {};
    GetWindowTextA(tables_, title, sizeof title);
    EXPECT_STREQ(title, "PARENT OF SS");
    DestroyWindow(tables_);
    tables_ = create(dataBlock({}));
    EXPECT_NE(tables_, 0u);
    EXPECT_EQ(presenter_->boxes().size(), 1u);
}

TEST_F(SimTablesWindowTest, TheParentHearsThePaceAndTheHeightAndTheCellFilesArePrivate) {
    open();
    EXPECT_EQ(std::count(ParentLog().begin(), ParentLog().end(), std::pair<UINT, WPARAM>{1430, 0}), 1);
    RECT client{};
    GetClientRect(tables_, &client);
    EXPECT_EQ(ParentLog().back(), (std::pair<UINT, WPARAM>{1835, static_cast<WPARAM>(client.bottom)}));
    const std::string folder = SimTables().cellFolder;
    for (const char* name : {"1.tmp", "2.tmp", "3.tmp", "4.tmp", "5.tmp"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    EXPECT_EQ(std::filesystem::file_size(folder + "/1.tmp"), 6u * 13u * 272u);
    DestroyWindow(tables_);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(SimTables().currentTable, 1);
}

TEST_F(SimTablesWindowTest, TasksQueuesAndResourcesAreFilledFromTheRecordsInDays) {
    open();
    // 120 s in days of 8 hours, the name with its blank, values localised.
    EXPECT_EQ(cell(3, 1, 1), "Check ");
    EXPECT_EQ(cell(3, 1, 2), "0.00417 ");
    EXPECT_EQ(grid(3).ColumnTitle(2), "Total Duration(working d) ");
    EXPECT_EQ(cell(3, 1, 6), "5.00000 ");
    EXPECT_EQ(grid(3).ColumnTitle(6), "Total Cost ($) ");
    EXPECT_EQ(cell(4, 1, 1), "Check ");
    EXPECT_EQ(cell(4, 1, 2), "3.00000 ");
    EXPECT_EQ(cell(2, 1, 1), "Clerk 1 ");
    EXPECT_EQ(cell(2, 1, 3), "1.50 ");
    EXPECT_EQ(cell(2, 1, 5), "0.25000 ");  // 7200 s busy
    EXPECT_EQ(cell(2, 1, 7), "66.50000 ");
    // Jobs columns 7 and 8 hidden by default.
    EXPECT_EQ(grid(1).widths[6], 0);
    EXPECT_EQ(grid(1).widths[7], 0);
    EXPECT_GT(grid(1).widths[5], 0);
}

// Task, resource and unit names are shown whole: a cell draws its text from 3 pixels in and cuts
// whatever reaches its last 6 pixels, in the grid's bold font.
TEST_F(SimTablesWindowTest, TaskResourceAndUnitNamesAreShownWhole) {
    open({{"Receive order from customer", 120, 60, 0, 0, 5.0f, 2.0f, 6.0f, 3, 1, 30},
          {"Reject", 60, 60, 0, 0, 1.0f, 1.0f, 1.0f, 0, 0, 0}});
    const struct {
        int32_t table, row, column;
        const char* text;
    } names[] = {
        {3, 1, 1, "Receive order from customer "}, {3, 2, 1, "Reject "},
        {4, 1, 1, "Receive order from customer "}, {2, 1, 1, "Clerk 1 "},
        {2, 1, 2, "Sales "},
    };
    // As made, and after the currency sign the simulation view sends at once, which fits every
    // column to its title again.
    const std::string currency = "EUR   ";
    for (bool signSent : {false, true}) {
        if (signSent) SendMessageA(tables_, 1174, 0, reinterpret_cast<LPARAM>(currency.c_str()));
        for (const auto& n : names) {
            SCOPED_TRACE(std::to_string(n.table) + ": " + n.text + (signSent ? " after the currency sign" : ""));
            ASSERT_EQ(cell(n.table, n.row, n.column), n.text);
            EXPECT_TRUE(fitsItsColumn(n.table, n.row, n.column));
        }
    }
    EXPECT_GE(grid(3).widths[1], static_cast<int32_t>(std::strlen("Total Duration(d) ")) + 2) << "titles stay whole";
}

TEST_F(SimTablesWindowTest, CurrencyAndCalendarMessages) {
    open();
    const std::string pound = "EUR   ";
    SendMessageA(tables_, 1174, 0, reinterpret_cast<LPARAM>(pound.c_str()));
    EXPECT_EQ(SimTables().currency, "EUR");
    EXPECT_EQ(grid(1).ColumnTitle(12), "Total Cost (EUR) ");
    EXPECT_EQ(grid(2).ColumnTitle(10), "Total Cost (EUR) ");
    const std::string blanks = "   ";
    SendMessageA(tables_, 1174, 0, reinterpret_cast<LPARAM>(blanks.c_str()));
    EXPECT_EQ(grid(3).ColumnTitle(6), "Total Cost () ");
    struct Case {
        uint32_t hours, week;
        float perDay, perWeek;
    };
    for (const Case c : {Case{8, 40, 8.0f, 5.0f}, Case{8, 36, 8.0f, 4.5f}, Case{0, 40, 8.0f, 4.5f}}) {
        SendMessageA(tables_, 1728, 0, static_cast<LPARAM>((c.week << 16) | c.hours));
        EXPECT_FLOAT_EQ(TablesWorkingCalendar().hoursPerDay, c.perDay);
        EXPECT_FLOAT_EQ(TablesWorkingCalendar().daysPerWeek, c.perWeek);
    }
}

TEST_F(SimTablesWindowTest, RepetitionsAreNamedAsSuch) {
    open();
    const Job jobs[] = {{"Cycle No 3", 1, 0, 3, {}, 0}, {"cycle", 2, 0, 3, {}, 0}, {"Job No 3", 3, 0, 1, {}, 0}};
    for (const Job& job : jobs) sendJob(job, 1);
    ASSERT_EQ(JobRegister().size(), 3u);
    EXPECT_EQ(JobRegister()[0].name, "Repetition No 3");
    EXPECT_EQ(JobRegister()[1].name, "Repetition");
    EXPECT_EQ(JobRegister()[2].name, "Job No 3");
    EXPECT_EQ(JobRegister()[2].endDate, "2026/12/15 10:00");  // no host: the engine's text
}

// Every duration column says from the start which time it counts and in which unit: the jobs'
// cycle duration elapsed time by the clock, every other duration working time by the run's
// calendar, the throughput a number per unit of working time. They said "(d)" alone, so a job's
// three working hours could not be told from an elapsed figure of Calculate.
TEST_F(SimTablesWindowTest, EveryDurationTitleSaysWhichTimeItCountsAndItsUnit) {
    open();
    const struct {
        int32_t table, column;
        const char* title;
    } titles[] = {
        {1, 4, "Cycle Duration(elapsed d)  "},   {1, 5, "Process Duration(working d)  "},
        {1, 6, "Working Duration(working d)  "}, {1, 7, "A-Blocked(working d)  "},
        {1, 8, "R-Blocked(working d) "},         {1, 9, "Total-Blocked(working d) "},
        {1, 10, "Transfer Duration(working d)  "}, {1, 11, "External Duration(working d)  "},
        {2, 5, "Busy Duration(working d) "},     {2, 6, "Idle Time(working d) "},
        {2, 8, "RST(working d) "},               {3, 2, "Total Duration(working d) "},
        {3, 3, "Working Duration(working d) "},  {3, 4, "A-Blocked(working d) "},
        {3, 5, "R-Blocked(working d) "},         {3, 8, "Throughput(per working d) "},
        {4, 4, "Avg. Queue Duration(working d) "},
    };
    for (const auto& t : titles) EXPECT_EQ(grid(t.table).ColumnTitle(t.column), t.title) << t.table << "/" << t.column;
}

// Each table's durations are in its own unit, as the preferences file keeps them: jobs in weeks,
// resources in hours, tasks and queues in minutes. Without rows (no task, no resource) the titles are
// all that shows the unit.
TEST_F(SimTablesWindowTest, EmptyTablesTitleTheirDurationsInTheirOwnUnits) {
    TablePreferences().jobsUnit = 10;
    TablePreferences().resourcesUnit = 30;
    TablePreferences().tasksUnit = 40;
    SaveSimTablePreferences();
    TablePreferences() = SimTableSettings{};
    tables_ = create(dataBlock({}, 0));
    ASSERT_NE(tables_, 0u);
    const struct {
        int32_t table, column;
        const char* title;
    } titles[] = {
        {1, 4, "Cycle Duration(elapsed w)  "}, {1, 11, "External Duration(working w)  "},
        {2, 5, "Busy Duration(working h)  "},  {2, 6, "Idle Time(working h) "},
        {2, 8, "RST(working h) "},             {3, 2, "Total Duration(working m) "},
        {3, 8, "Throughput(per working m)  "}, {4, 4, "Avg. Queue Duration(working m)   "},
    };
    for (const auto& t : titles) EXPECT_EQ(grid(t.table).ColumnTitle(t.column), t.title) << t.table << "/" << t.column;
}

TEST_F(SimTablesWindowTest, ThreeJobsOneUnfinishedListWithAverageAndTotalOfTheFinished) {
    open();
    sendJob({"Job No 1", 1, 0, 1, {3600, 3600, 1800, 0, 0, 0, 0, 0}, 10.0f}, 1);
    sendJob({"Job No 2", 2, 0, 1, {7200, 7200, 3600, 0, 0, 0, 0, 0}, 30.0f}, 2);
    sendJob({"Job No 3", 3, 0, 1, {10800, 10800, 5400, 0, 0, 0, 0, 0}, 20.0f}, 1);
    SendMessageA(tables_, 1726, 0, 0);
    EXPECT_EQ(cell(1, 1, 1), "Job No 1 ");
    EXPECT_EQ(cell(1, 2, 1), "Job No 2 ");
    EXPECT_EQ(cell(1, 3, 1), "Job No 3 ");
    SheetCell first;
    ASSERT_TRUE(grid(1).GetCell(2, 1, &first));
    EXPECT_EQ(first.background, RGB(221, 232, 23));  // did not reach its end
    EXPECT_EQ(cell(1, 4, 1), "Average ");
    // Over jobs 1 and 3: 7200 s of cycle in calendar days, 7200 s of process in working days.
    EXPECT_EQ(cell(1, 4, 4), "0.08333 ");
    EXPECT_EQ(cell(1, 4, 5), "0.25000 ");
    EXPECT_EQ(cell(1, 4, 12), "$15.00000 ");
    EXPECT_EQ(cell(1, 5, 11), "Total ");
    EXPECT_EQ(cell(1, 5, 12), "$30.00000 ");
    EXPECT_EQ(cell(1, 6, 1), "  ");
    EXPECT_EQ(grid(1).ColumnTitle(4), "Cycle Duration(elapsed d) ");
    EXPECT_EQ(grid(1).ColumnTitle(5), "Process Duration(working d) ");
    SheetCell average;
    ASSERT_TRUE(grid(1).GetCell(4, 1, &average));
    EXPECT_EQ(average.textColour, RGB(255, 0, 0));
}

TEST_F(SimTablesWindowTest, ARunWithoutJobsEndsWithAnAverageOfZerosAndATotal) {
    open();
    SendMessageA(tables_, 1726, 0, 0);
    EXPECT_EQ(cell(1, 1, 1), "Average ");
    EXPECT_EQ(cell(1, 1, 4), "0.00000 ");
    EXPECT_EQ(cell(1, 1, 12), "$0.00000 ");
    EXPECT_EQ(cell(1, 2, 11), "Total ");
    EXPECT_EQ(cell(1, 2, 12), "$0.00000 ");
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(SimTablesWindowTest, AJobsRepetitionsAreListedUnderItAfterAUnitChange) {
    open();
    sendJob({"Job No 1", 1, 0, 1, {3600}, 1.0f}, 1);
    sendJob({"Cycle No 1", 11, 1, 3, {60}, 1.0f}, 1);
    sendJob({"Cycle No 2", 12, 1, 3, {120}, 1.0f}, 1);
    SendMessageA(tables_, 1726, 0, 0);
    EXPECT_EQ(cell(1, 1, 1), "Job No 1 ");
    EXPECT_EQ(cell(1, 2, 1), "Average ");
    ASSERT_NE(SimTables().jobTree, nullptr);
    EXPECT_EQ(SimTables().jobTree->ChildrenOf(1), (std::vector<int32_t>{11, 12}));
    // The first row naming a repetition, a change of the jobs unit lists that level again.
    TablePreferences().jobsUnit = 40;
    grid(1).SetCellText(1, 1, "Repetition No 1", true);
    RefreshJobTable(-1);
    EXPECT_EQ(cell(1, 1, 1), "Repetition No 1 ");
    EXPECT_EQ(cell(1, 2, 1), "Repetition No 2 ");
    EXPECT_EQ(cell(1, 2, 4), "2.00000 ");
    EXPECT_EQ(grid(1).ColumnTitle(4), "Cycle Duration(elapsed m) ");
    // A first row naming no job: "No Disk Space", the table stays.
    grid(1).SetCellText(1, 1, "nobody", true);
    RefreshJobTable(-1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Disk Space");
    EXPECT_EQ(cell(1, 2, 1), "Repetition No 2 ");
}

TEST_F(SimTablesWindowTest, TheAveragesOnlyFormWritesRowOneAndTheTotalCost) {
    open();
    std::vector<uint8_t> record(364, 0);
    bytes::store_i32(record.data(), 328, 28800);       // cycle: one calendar third of a day
    bytes::store_i32(record.data(), 328 + 4, 28800);   // process: one working day
    bytes::store_i32(record.data(), 328 + 28, 14400);  // total blocked
    bytes::store_f32(record.data(), 360, 2.5f);
    SendMessageA(tables_, 4024, 4, reinterpret_cast<LPARAM>(record.data()));
    EXPECT_EQ(cell(1, 1, 1), "Average ");
    // The cycle in elapsed days of 24 hours, as the listed form shows it (it came out as one
    // working day, the same figure as the process duration).
    EXPECT_EQ(cell(1, 1, 4), "0.33333 ");
    EXPECT_EQ(cell(1, 1, 5), "1.00000 ");
    EXPECT_EQ(cell(1, 1, 9), "0.50000 ");
    EXPECT_EQ(cell(1, 1, 12), "2.50000 ");
    EXPECT_EQ(cell(1, 2, 12), "10.00000 ");
    EXPECT_EQ(grid(1).ColumnTitle(4), "Cycle Duration(elapsed d) ");
    EXPECT_EQ(grid(1).ColumnTitle(5), "Process Duration(working d) ");
}

TEST_F(SimTablesWindowTest, UnitChangesComeFromTheRunsSeconds) {
    open({{"Check", 120, 60, 1, 0, 5.0f, 2.0f, 6.0f, 3, 1, 30}});
    ASSERT_TRUE(ConvertTaskTableUnit(20, 40));
    ASSERT_TRUE(ConvertQueueTableUnit(20, 40));
    EXPECT_EQ(cell(3, 1, 2), "2.00000 ");
    EXPECT_EQ(grid(3).ColumnTitle(2), "Total Duration(working m) ");
    EXPECT_EQ(cell(3, 1, 8), "360.00000 ");
    EXPECT_EQ(cell(4, 1, 4), "0.50000 ");
    // One second to weeks (shown 0.00001, 1.44 s) and back stays one second.
    ASSERT_TRUE(ConvertTaskTableUnit(40, 10));
    EXPECT_EQ(cell(3, 1, 4), "0.00001 ");
    ASSERT_TRUE(ConvertTaskTableUnit(10, 50));
    EXPECT_EQ(cell(3, 1, 4), "1.00000 ");
    // A working duration: it was titled as if counted by the clock ("(C-", column 4 in any table).
    EXPECT_EQ(grid(3).ColumnTitle(4), "A-Blocked(working s) ");
    EXPECT_EQ(grid(4).ColumnTitle(4), "Avg. Queue Duration(working m) ");
    EXPECT_EQ(grid(3).ColumnTitle(8), "Throughput(per working s) ");
    EXPECT_FALSE(ConvertTaskTableUnit(50, 66));
}

TEST_F(SimTablesWindowTest, TheToolBarSwitchesTablesAndZoomsTheCurrentOne) {
    open();
    SendMessageA(tables_, 1929, 0, 0);
    EXPECT_EQ(SimTables().currentTable, 4);
    EXPECT_TRUE(Shown(grid(4).body));
    EXPECT_FALSE(Shown(grid(1).body));
    const int32_t queuesHeight = grid(4).charHeight, jobsHeight = grid(1).charHeight;
    SendMessageA(tables_, 1927, 0, 0);
    EXPECT_EQ(grid(4).charHeight, queuesHeight + 1);
    EXPECT_EQ(grid(1).charHeight, jobsHeight);
    // The tool bar's "Act." button (id 3) asks for the tasks table.
    HWND toolBar = SimTables().toolBar;
    SendMessageA(toolBar, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(toolBar, 3)));
    EXPECT_EQ(SimTables().currentTable, 3);
    EXPECT_TRUE(Shown(grid(3).body));
    // The tool bar keeps the full width and 30 pixels when the window is sized.
    SetWindowPos(tables_, 0, 0, 0, 700, 250, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{}, bar{};
    GetClientRect(tables_, &client);
    GetClientRect(toolBar, &bar);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(bar.bottom, 30);
    EXPECT_EQ(ParentLog().back(), (std::pair<UINT, WPARAM>{1835, static_cast<WPARAM>(client.bottom)}));
}

TEST_F(SimTablesWindowTest, ExportOffersTheCurrentTable) {
    open();
    SendMessageA(tables_, 1926, 0, 0);
    presenter_->cancelFile();
    SendMessageA(tables_, 1121, 0, 0);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Export Sheet");
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST(JobTreeTest, LinksRootsChildrenAndParents) {
    CJobTree* tree = CreateJobTree();
    tree->AddJobTreeLink(0, 5);
    tree->AddJobTreeLink(5, 7);
    tree->AddJobTreeLink(5, 8);
    tree->AddJobTreeLink(7, 9);
    tree->AddJobTreeLink(5, 7);  // once only
    tree->AddJobTreeLink(5, 8);  // also when the last child
    EXPECT_EQ(tree->CollectJobTreeRoots(), (std::vector<int32_t>{5}));
    EXPECT_EQ(tree->ChildrenOf(5), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(tree->JobTreeParentId(9), 7);
    EXPECT_EQ(tree->JobTreeParentId(5), 0);
    EXPECT_EQ(tree->JobTreeParentId(42), 0);
    EXPECT_EQ(tree->FindJobTreeNode(42), -1);
    tree->AddJobTreeLink(3, 4);  // neither known: root 3 with its child 4
    tree->AddJobTreeLink(6, 4);  // a second node for 4
    EXPECT_EQ(tree->JobTreeParentId(4), 3);
    EXPECT_EQ(tree->CollectJobTreeRoots(), (std::vector<int32_t>{5, 3, 6}));
    const size_t before = tree->nodes.size();
    tree->AddJobTreeLink(0, 0);
    tree->AddJobTreeLink(5, 0);  // 5 has a node: nothing
    EXPECT_EQ(tree->nodes.size(), before);
    tree->AddJobTreeLink(10, 0);  // a new root without children
    EXPECT_EQ(tree->nodes.size(), before + 1);
    DestroyJobTree(tree);
}

// A host-services window that formats date-and-time stamps (26909) and records what it was asked.
std::vector<std::pair<int, std::string>>& FormatRequests() {
    static std::vector<std::pair<int, std::string>> requests;
    return requests;
}

// What the host gives for every stamp.
std::string& FormattedStamp() {
    static std::string text = "15.12.2026 08:00";
    return text;
}

LRESULT CALLBACK FormattingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 26909) return DefWindowProcA(window, message, wParam, lParam);
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    const auto* stamp = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 5)));
    auto* buffer = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 9)));
    FormatRequests().push_back({block[4], stamp != nullptr ? std::string(stamp, 14) : std::string()});
    if (buffer != nullptr) std::strcpy(buffer, FormattedStamp().c_str());
    return 0;
}

TEST_F(SimTablesWindowTest, DatesAreShownAsTheHostFormatsADateAndTime) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FormattingHostProc;
    wc.lpszClassName = "TablesFormattingHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "TablesFormattingHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SetCommWndTabulon(host);
    FormatRequests().clear();
    open();
    sendJob({"Job No 1", 1, 0, 1, {60}, 1.0f}, 2);
    ASSERT_EQ(FormatRequests().size(), 2u);
    EXPECT_EQ(FormatRequests()[0], (std::pair<int, std::string>{6, "20261215080000"}));
    EXPECT_EQ(FormatRequests()[1], (std::pair<int, std::string>{6, "00000000000000"}));  // "**********"
    EXPECT_EQ(JobRegister()[0].startDate, "15.12.2026 08:00");
    SetCommWndTabulon(0);
    DestroyWindow(host);
}

// The jobs table's names and the long dates the host gives are shown whole, also after the
// currency sign fits the columns to their titles again.
TEST_F(SimTablesWindowTest, JobNamesAndDatesAreShownWhole) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FormattingHostProc;
    wc.lpszClassName = "TablesLongDateHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "TablesLongDateHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SetCommWndTabulon(host);
    FormattedStamp() = "Thursday, December 17, 2026 07:57:00 PM";
    open();
    sendJob({"Job No 1", 1, 0, 1, {3600, 3600, 1800, 0, 0, 0, 0, 0}, 10.0f}, 1);
    sendJob({"Job No 12", 2, 0, 1, {7200, 7200, 3600, 0, 0, 0, 0, 0}, 30.0f}, 1);
    SendMessageA(tables_, 1726, 0, 0);
    const std::string currency = "EUR   ";
    for (bool signSent : {false, true}) {
        if (signSent) SendMessageA(tables_, 1174, 0, reinterpret_cast<LPARAM>(currency.c_str()));
        for (int32_t row : {1, 2})
            for (int32_t column : {1, 2, 3}) {
                SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column) +
                             (signSent ? " after the currency sign" : ""));
                ASSERT_FALSE(cell(1, row, column).empty());
                EXPECT_TRUE(fitsItsColumn(1, row, column)) << cell(1, row, column);
            }
    }
    EXPECT_EQ(cell(1, 2, 2), "Thursday, December 17, 2026 07:57:00 PM ");
    FormattedStamp() = "15.12.2026 08:00";
    SetCommWndTabulon(0);
    DestroyWindow(host);
}

TEST_F(SimTablesWindowTest, AResourceMovementOutsideTheLimitsDrawsNothing) {
    open();
    HGLOBAL block = GlobalAlloc(GHND, 26);  // no items
    SendMessageA(tables_, 1426, static_cast<WPARAM>(block), 0);
    SendMessageA(tables_, 1426, 0, 0);
    EXPECT_EQ(GlobalSize(block), 26u);  // the view's block, not freed
    GlobalFree(block);
    EXPECT_TRUE(IsWindow(tables_));
}

// The events table is the one the user types into: a click opens the editor on its cell, the next
// click writes the text there; the other tables make no editor.
TEST_F(SimTablesWindowTest, TheEventsTableIsEditedInPlace) {
    open();
    CSheetGrid& events = grid(5);
    const int pitch = events.RowPitch();
    const int firstWidth = events.widths[0] * events.charWidth;
    SendMessageA(events.body, WM_LBUTTONDOWN, 0, MAKELPARAM(4, 4));  // row 1, column 1
    ASSERT_NE(events.editor, HWND{0});
    SendMessageA(events.editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Arrival"));
    SendMessageA(events.body, WM_LBUTTONDOWN, 0, MAKELPARAM(firstWidth + 4, pitch + 4));  // row 2, column 2
    EXPECT_EQ(cell(5, 1, 1), "Arrival ");
    EXPECT_EQ(events.editedRow, 2);
    EXPECT_EQ(events.editedColumn, 2);
    for (int32_t table = 1; table <= 4; ++table) {
        SendMessageA(grid(table).body, WM_LBUTTONDOWN, 0, MAKELPARAM(4, 4));
        EXPECT_EQ(grid(table).editor, HWND{0}) << table;
    }
}

// The preferences dialog as the user works it.
class PreferBoxTest : public SimTablesWindowTest {
protected:
    void command(HWND dialog, int id, WORD code = BN_CLICKED) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    std::string item(HWND dialog, int index) {
        char text[300] = {};
        SendMessageA(GetDlgItem(dialog, 3), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

TEST_F(PreferBoxTest, AHiddenJobsColumnIsShownAndSavedAsTenThenHiddenAgain) {
    open();
    std::vector<std::string> items;
    presenter_->onDialog("PREFERBOX", [&](HWND dialog) {
        command(dialog, 80);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 80), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 20), static_cast<UINT>(BST_CHECKED));
        SendMessageA(GetDlgItem(dialog, 3), LB_SETCURSEL, 6, 0);
        items.push_back(item(dialog, 6));
        command(dialog, 13);  // Show/Hide
        items.push_back(item(dialog, 6));
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 3), LB_GETCURSEL, 0, 0), 6);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Escape: still open
        EXPECT_TRUE(IsWindow(dialog));
        command(dialog, IDOK);
    });
    SendMessageA(tables_, 1122, 0, 0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], "A-Blocked(working d)  \t(Hidden)");
    EXPECT_EQ(items[1], "A-Blocked(working d)  \t(Shown)");
    std::string saved = settings_.read("pref32.val");
    ASSERT_EQ(saved.size(), 78u);
    EXPECT_EQ(bytes::load_i16(saved.data(), 2 + 6 * 2), 10);
    EXPECT_EQ(grid(1).widths[6], 10);
    presenter_->onDialog("PREFERBOX", [&](HWND dialog) {
        SendMessageA(GetDlgItem(dialog, 3), LB_SETCURSEL, 6, 0);
        command(dialog, 3, LBN_DBLCLK);  // a double click toggles too
        command(dialog, IDOK);
    });
    SendMessageA(tables_, 1122, 0, 0);
    saved = settings_.read("pref32.val");
    EXPECT_EQ(bytes::load_i16(saved.data(), 2 + 6 * 2), 0);
}

TEST_F(PreferBoxTest, TheTasksUnitChangesTheQueuesTooAndTheTableIsRememberedBetweenOpenings) {
    open();
    presenter_->onDialog("PREFERBOX", [&](HWND dialog) {
        command(dialog, 82);  // Act.
        EXPECT_EQ(item(dialog, 1), "Total Duration(working d) \t(Shown)");
        command(dialog, 40);  // Minute, applied at once
        EXPECT_EQ(item(dialog, 1), "Total Duration(working m) \t(Shown)");
        command(dialog, IDOK);
    });
    SendMessageA(tables_, 1122, 0, 0);
    EXPECT_EQ(cell(3, 1, 2), "2.00000 ");
    EXPECT_EQ(cell(4, 1, 4), "0.50000 ");
    EXPECT_EQ(TablePreferences().tasksUnit, 40);
    const std::string saved = settings_.read("pref32.val");
    EXPECT_EQ(bytes::load_i16(saved.data(), 50), 40);
    EXPECT_EQ(bytes::load_i16(saved.data(), 68), 40);
    bool actChecked = false;
    presenter_->onDialog("PREFERBOX", [&](HWND dialog) {
        actChecked = IsDlgButtonChecked(dialog, 82) == BST_CHECKED && IsDlgButtonChecked(dialog, 40) == BST_CHECKED;
        command(dialog, IDOK);
    });
    SendMessageA(tables_, 1122, 0, 0);
    EXPECT_TRUE(actChecked);
}

TEST_F(PreferBoxTest, TheJobsUnitListsTheJobsAgainInIt) {
    open();
    sendJob({"Job No 1", 1, 0, 1, {7200, 7200}, 1.0f}, 1);
    SendMessageA(tables_, 1726, 0, 0);
    presenter_->onDialog("PREFERBOX", [&](HWND dialog) {
        command(dialog, 80);
        command(dialog, 30);  // Hour
        command(dialog, IDOK);
    });
    SendMessageA(tables_, 1122, 0, 0);
    EXPECT_EQ(cell(1, 1, 1), "Job No 1 ");
    EXPECT_EQ(cell(1, 1, 5), "2.00000 ");
    EXPECT_EQ(grid(1).ColumnTitle(5), "Process Duration(working h) ");
}

// The plain statics 2, 14 and 15 are there without text and the painting frames each of them:
// grey on the left and top, white on the right and bottom, one pixel outside the control.
TEST_F(PreferBoxTest, ThePlainStaticsTwoFourteenAndFifteenStandFramedWithoutText) {
    open();
    struct Framed {
        int id;
        RECT rect;
    };
    std::vector<Framed> framed;
    RenderedImage image;
    presenter_->onDialog("PREFERBOX", [&](HWND dialog) {
        for (int id : {2, 14, 15}) {
            HWND control = GetDlgItem(dialog, id);
            ASSERT_NE(control, HWND{0}) << id;
            char text[32] = {}, kind[32] = {};
            GetWindowTextA(control, text, sizeof text);
            GetClassNameA(control, kind, sizeof kind);
            EXPECT_STREQ(text, "") << id;
            EXPECT_STREQ(kind, "Static") << id;
            RECT rect{};
            GetWindowRect(control, &rect);
            MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&rect), 2);
            EXPECT_GT(rect.right - rect.left, 100) << id;
            framed.push_back({id, rect});
        }
        image = RenderWindowToImage(dialog);
        command(dialog, IDOK);
    });
    SendMessageA(tables_, 1122, 0, 0);
    ASSERT_EQ(framed.size(), 3u);
    ASSERT_FALSE(image.empty());
    for (const Framed& f : framed) {
        SCOPED_TRACE(f.id);
        const int middle = (f.rect.left + f.rect.right) / 2;
        EXPECT_EQ(image.pixel(middle, f.rect.top - 1), RGB(128, 128, 128));
        EXPECT_EQ(image.pixel(f.rect.left - 1, f.rect.top), RGB(128, 128, 128));
        // The rectangle ends before its right and bottom: the white runs just outside it there.
        EXPECT_EQ(image.pixel(middle, f.rect.bottom), RGB(255, 255, 255));
        EXPECT_EQ(image.pixel(f.rect.right, f.rect.top), RGB(255, 255, 255));
    }
    // The rules lie between the groups and the items and between the items and the band.
    EXPECT_LT(framed[1].rect.bottom, framed[2].rect.top);
    EXPECT_LT(framed[2].rect.bottom, framed[0].rect.top);
}

// A host that formats a stamp as day, month, year and time ("15.12.2026 08:00"), a text the
// export could not read as a date by itself; a stamp of zeros it leaves unformatted.
LRESULT CALLBACK DayFirstHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 26909) return DefWindowProcA(window, message, wParam, lParam);
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    const auto* stamp = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 5)));
    auto* buffer = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 9)));
    if (stamp == nullptr || buffer == nullptr || std::string(stamp, 14) == std::string(14, '0')) return 0;
    const std::string s(stamp, 14);
    const std::string text = s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4) + " " + s.substr(8, 2) + ":" + s.substr(10, 2);
    std::strcpy(buffer, text.c_str());
    return 0;
}

// The jobs table's start and end dates reach the workbook as dates, whatever form the host shows
// them in; an end the job never reached stays the text the table shows, and so do the names. The
// cost's Average and Total, shown with the currency sign in front, are numbers as the rows above.
TEST_F(SimTablesWindowTest, ExportedJobDatesAreDatesInTheWorkbook) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DayFirstHostProc;
    wc.lpszClassName = "TablesDayFirstHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "TablesDayFirstHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SetCommWndTabulon(host);
    open();
    sendJob({"Job No 1", 1, 0, 1, {3600, 3600, 1800, 0, 0, 0, 0, 0}, 10.0f}, 1);
    sendJob({"Job No 2", 2, 0, 1, {7200, 7200, 3600, 0, 0, 0, 0, 0}, 30.0f}, 2);
    SendMessageA(tables_, 1726, 0, 0);
    ASSERT_EQ(cell(1, 1, 2), "15.12.2026 08:00 ");
    TempFolder folder;
    const std::string path = folder.file("jobs.xlsx");
    presenter_->answerFile(path);
    SendMessageA(tables_, 1121, 0, 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);  // "File Exported to ..."
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    EXPECT_NE(book.format(2, 2).find("yy"), std::string::npos) << book.format(2, 2);
    EXPECT_TRUE(KeepWorkbookForCheck(path, "sim_tables_export",
                                     {{"A2", 's', "Job No 1"},
                                      {"B2", 'd', "2026-12-15 08:00:00"},
                                      {"C2", 'd', "2026-12-15 10:00:00"},
                                      {"B3", 'd', "2026-12-15 08:00:00"},
                                      {"C3", 's', "**********"},
                                      {"A4", 's', "Average"},
                                      {"L4", 'n', "10|\"$\"0.00000"},
                                      {"K5", 's', "Total"},
                                      {"L5", 'n', "10|\"$\"0.00000"}}));
    EXPECT_EQ(book.number(4, 12), 10.0);
    EXPECT_EQ(book.format(4, 12), "\"$\"0.00000");
    EXPECT_EQ(book.number(5, 12), 10.0);
    SetCommWndTabulon(0);
    DestroyWindow(host);
}

}  // namespace
