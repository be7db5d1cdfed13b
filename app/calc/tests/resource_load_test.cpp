/*
 * Checks how an assignment's work is laid into the hour cells of the resource load, and how those
 * cells are weighed by a role's own calendar. The tests write calendars and roles as raw records,
 * spread a load forward, backward or evenly from a fixed period start, and read the cells back
 * from HourCellTable. That table is shared and adds up across calls, so it is reset before each
 * fresh expectation. The last test covers the lookups of an assignment's stamps, duration and
 * calendar instead.
 */
#include "app/calc/critpath/resource_load.h"
#include "app/calc/tests/calc_fixture.h"

#include "app/calc/process_calculation.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kDayShiftCalendar = 60;   // Monday to Friday 08:00-17:00, no break, day 8:00
constexpr int32_t kLateCalendar = 61;       // Monday to Friday 10:15-13:30
constexpr int32_t kShiftlessCalendar = 62;  // every day working, but no shift at all
constexpr const char* kPeriod = "20240101000000";  // Monday 1 January 2024
constexpr int32_t kMonday = 7;                     // day index of Monday 8 January 2024

// The hour goes into the upper 16 bits and the minute into the lower 16, so 10:15 is 10 * 65536 +
// 15 = 655375.
constexpr int32_t LoadPacked(int h, int m) { return (h << 16) | m; }

// Builds a 312-byte calendar record with the same single shift on all seven days. The weekdays
// text has one letter per day from Sunday on, W for working and N for not. The shift is written
// for N days too, where the letter decides. Zero for both times leaves a day without a shift.
std::vector<uint8_t> LoadCalendarRecord(int32_t key, const char* weekdays, int32_t start, int32_t end) {
    std::vector<uint8_t> c(312, 0);
    bytes::store_i32(c.data(), 0, key);
    std::memcpy(c.data() + 40, weekdays, 7);
    // Each day owns four 4-byte slots, hence the stride of 16. Only the first is filled, and zeros
    // in the others mean no further shift. Monday is d = 1, so its start sits at 64 and its end at
    // 176.
    for (uint32_t d = 0; d < 7; ++d) {
        bytes::store_i32(c.data(), 48 + 16 * d, start);
        bytes::store_i32(c.data(), 160 + 16 * d, end);
    }
    bytes::store_i32(c.data(), 304, LoadPacked(8, 0));
    bytes::store_i32(c.data(), 308, LoadPacked(40, 0));
    return c;
}

// A cell as the tests state it: day index, hour of the day, load.
struct ExpectedCell {
    int32_t day;
    int32_t hour;
    float load;
};

class ResourceLoadTest : public CalcFixture {
protected:
    // The base set-up comes first because the calendars are stored through the fixture. The reset
    // drops cells left by an earlier test, since the table outlives the fixture object.
    void SetUp() override {
        CalcFixture::SetUp();
        ASSERT_EQ(addOrgRecord(8, LoadCalendarRecord(kDayShiftCalendar, "NWWWWWN", LoadPacked(8, 0), LoadPacked(17, 0))), 0);
        ASSERT_EQ(addOrgRecord(8, LoadCalendarRecord(kLateCalendar, "NWWWWWN", LoadPacked(10, 15), LoadPacked(13, 30))), 0);
        ASSERT_EQ(addOrgRecord(8, LoadCalendarRecord(kShiftlessCalendar, "WWWWWWW", 0, 0)), 0);
        ResetHourCellTable();
    }
    void TearDown() override {
        ResetHourCellTable();
        CalcFixture::TearDown();
    }
    static std::vector<HourCell> sortedCells() {
        std::vector<HourCell> cells = HourCellTable();
        std::sort(cells.begin(), cells.end(), [](const HourCell& a, const HourCell& b) { return CompareHourCells(a, b) < 0; });
        return cells;
    }
    // Cells are matched by position, so the expected ones must be listed in rising order of hour.
    // The size check leaves this helper on a mismatch and so keeps the loop from indexing past the
    // shorter list.
    static void expectCells(const std::vector<ExpectedCell>& expected) {
        const std::vector<HourCell> cells = sortedCells();
        ASSERT_EQ(cells.size(), expected.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cells[i].hourIndex, expected[i].day * 24 + expected[i].hour);
            EXPECT_EQ(cells[i].dayIndex, expected[i].day);
            EXPECT_NEAR(cells[i].load, expected[i].load, 1e-5f);
        }
    }
    static void addRole(int32_t key, int32_t calendar) {
        std::vector<uint8_t> role(218, 0);
        bytes::store_i32(role.data(), 0, key);
        std::memset(role.data() + 4, ' ', 35);
        bytes::store_i32(role.data(), 59, calendar);
        ASSERT_EQ(addOrgRecord(3, role), 0);
    }
};

TEST_F(ResourceLoadTest, ForwardAndBackwardThroughTheShifts) {
    enum class Way { Forward, Backward };
    struct Case {
        const char* name;
        Way way;
        const char* stamp;
        float duration;
        uint8_t unit;
        float share;
        int32_t calendar;
        std::vector<ExpectedCell> cells;
    };
    const int32_t M = kMonday;
    // A cell holds the part of its hour that is worked, times the share. From 10:30, 4 hours end
    // at 14:30: half of hour 10, all of 11 to 13, half of 14. A share of 1.5 gives the same cells
    // as 1, so just its whole part counts. From Monday 15:30, 1.5 hours fit before 17:00 and the
    // other 2.5 fill Tuesday 08:00-10:30. In the last case 2 of the 4 hours fall before day 0 and
    // are lost.
    const Case cases[] = {
        {"4 h from Monday 10:30, one shift 08:00-17:00", Way::Forward, "20240108103000", 4.0f, 2, 1.0f, kDayShiftCalendar,
         {{M, 10, 0.5f}, {M, 11, 1.0f}, {M, 12, 1.0f}, {M, 13, 1.0f}, {M, 14, 0.5f}}},
        {"the same backward from 12:15", Way::Backward, "20240108121500", 4.0f, 2, 1.0f, kDayShiftCalendar,
         {{M, 8, 0.75f}, {M, 9, 1.0f}, {M, 10, 1.0f}, {M, 11, 1.0f}, {M, 12, 0.25f}}},
        {"a share of 1.5 places 1 role-hour an hour", Way::Forward, "20240108103000", 4.0f, 2, 1.5f, kDayShiftCalendar,
         {{M, 10, 0.5f}, {M, 11, 1.0f}, {M, 12, 1.0f}, {M, 13, 1.0f}, {M, 14, 0.5f}}},
        {"a share of 2 doubles the load", Way::Forward, "20240108103000", 4.0f, 2, 2.0f, kDayShiftCalendar,
         {{M, 10, 1.0f}, {M, 11, 2.0f}, {M, 12, 2.0f}, {M, 13, 2.0f}, {M, 14, 1.0f}}},
        {"half a day of 8 hours is 4 hours", Way::Forward, "20240108103000", 0.5f, 1, 1.0f, kDayShiftCalendar,
         {{M, 10, 0.5f}, {M, 11, 1.0f}, {M, 12, 1.0f}, {M, 13, 1.0f}, {M, 14, 0.5f}}},
        {"the lunch break of 12:00-13:00 is skipped", Way::Forward, "20240108103000", 4.0f, 2, 1.0f, kSplitCalendar,
         {{M, 10, 0.5f}, {M, 11, 1.0f}, {M, 13, 1.0f}, {M, 14, 1.0f}, {M, 15, 0.5f}}},
        {"backward from 12:15 inside the break starts at 12:00", Way::Backward, "20240108121500", 4.0f, 2, 1.0f,
         kSplitCalendar, {{M, 8, 1.0f}, {M, 9, 1.0f}, {M, 10, 1.0f}, {M, 11, 1.0f}}},
        {"backward over the break", Way::Backward, "20240108141500", 4.0f, 2, 1.0f, kSplitCalendar,
         {{M, 9, 0.75f}, {M, 10, 1.0f}, {M, 11, 1.0f}, {M, 13, 1.0f}, {M, 14, 0.25f}}},
        {"work carries into the next day", Way::Forward, "20240108153000", 4.0f, 2, 1.0f, kDayShiftCalendar,
         {{M, 15, 0.5f}, {M, 16, 1.0f}, {M + 1, 8, 1.0f}, {M + 1, 9, 1.0f}, {M + 1, 10, 0.5f}}},
        {"a holiday is passed over", Way::Forward, "20240109140000", 4.0f, 2, 1.0f, kOfficeCalendar,
         {{M + 1, 14, 1.0f}, {M + 1, 15, 1.0f}, {M + 3, 8, 1.0f}, {M + 3, 9, 1.0f}}},
        {"backward over the holiday", Way::Backward, "20240111100000", 4.0f, 2, 1.0f, kOfficeCalendar,
         {{M + 1, 14, 1.0f}, {M + 1, 15, 1.0f}, {M + 3, 8, 1.0f}, {M + 3, 9, 1.0f}}},
        {"a start on Saturday begins on Monday", Way::Forward, "20240113120000", 2.0f, 2, 1.0f, kDayShiftCalendar,
         {{M + 7, 8, 1.0f}, {M + 7, 9, 1.0f}}},
        {"a shift starting inside an hour offers its minutes", Way::Forward, "20240108080000", 1.0f, 2, 1.0f, kLateCalendar,
         {{M, 10, 0.75f}, {M, 11, 0.25f}}},
        {"a shift ending inside an hour, backward", Way::Backward, "20240108170000", 1.0f, 2, 1.0f, kLateCalendar,
         {{M, 12, 0.5f}, {M, 13, 0.5f}}},
        {"backward work before the period start is dropped", Way::Backward, "20240101100000", 4.0f, 2, 1.0f,
         kDayShiftCalendar, {{0, 8, 1.0f}, {0, 9, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHourCellTable();
        // The call takes share before unit, while the table lists unit before share. Float and
        // uint8_t convert into each other, so swapped arguments would still compile.
        if (c.way == Way::Forward) SpreadLoadForward(c.stamp, kPeriod, c.duration, c.share, c.unit, c.calendar);
        else SpreadLoadBackward(c.stamp, kPeriod, c.duration, c.share, c.unit, c.calendar);
        expectCells(c.cells);
    }
}

// Loads that meet in an hour share one cell and are summed. Hour 10 gets 0.5 from the forward walk
// and 1.0 from the backward one, and hour 12 gets 1.0 + 0.25.
TEST_F(ResourceLoadTest, AssignmentsAddUpInTheirHours) {
    SpreadLoadForward("20240108103000", kPeriod, 4.0f, 1.0f, 2, kDayShiftCalendar);
    SpreadLoadBackward("20240108121500", kPeriod, 4.0f, 1.0f, 2, kDayShiftCalendar);
    const int32_t M = kMonday;
    expectCells({{M, 8, 0.75f}, {M, 9, 1.0f}, {M, 10, 1.5f}, {M, 11, 2.0f}, {M, 12, 1.25f}, {M, 13, 1.0f}, {M, 14, 0.5f}});
}

TEST_F(ResourceLoadTest, EvenSpreadInTheRatioOfTheDurations) {
    // The task runs 9 working hours (Monday 10:30-17:00, Tuesday 08:00-10:30); the assignment's
    // 4.5 hours are half of them.
    SpreadLoadEvenly("20240108103000", "20240109103000", kPeriod, 1.0f, kDayShiftCalendar, 9.0f, 2, 4.5f, 2);
    const int32_t M = kMonday;
    expectCells({{M, 10, 0.25f}, {M, 11, 0.5f}, {M, 12, 0.5f}, {M, 13, 0.5f}, {M, 14, 0.5f}, {M, 15, 0.5f}, {M, 16, 0.5f},
                 {M + 1, 8, 0.5f}, {M + 1, 9, 0.5f}, {M + 1, 10, 0.25f}});
    float sum = 0.0f;
    for (const HourCell& c : HourCellTable()) sum += c.load;
    EXPECT_NEAR(sum, 4.5f, 1e-4f);

    ResetHourCellTable();
    // The task duration is the divisor of that ratio, so zero has to be caught before it is used.
    SpreadLoadEvenly("20240108103000", "20240109103000", kPeriod, 1.0f, kDayShiftCalendar, 0.0f, 2, 4.5f, 2);
    EXPECT_TRUE(HourCellTable().empty());  // a task without duration has nothing to spread over
}

// One calendar has working days without shifts, the other has no working day. A walk that stopped
// only once its duration was used up would never return here, so coming back at all is part of the
// check.
TEST_F(ResourceLoadTest, WalksWithoutWorkingTimeEnd) {
    SpreadLoadForward("20240108103000", kPeriod, 4.0f, 1.0f, 2, kShiftlessCalendar);
    SpreadLoadBackward("20240108103000", kPeriod, 4.0f, 1.0f, 2, kShiftlessCalendar);
    SpreadLoadForward("20240108103000", kPeriod, 4.0f, 1.0f, 2, kIdleCalendar);
    SpreadLoadEvenly("20240108103000", "20240109103000", kPeriod, 1.0f, kIdleCalendar, 9.0f, 2, 4.5f, 2);
    EXPECT_TRUE(HourCellTable().empty());
}

TEST_F(ResourceLoadTest, PeriodIndexesOfTheCells) {
    // Day, week, month and year count from 0, the quarter from 1. The week is day / 7 from the
    // period start, not a calendar week. Months and quarters run on across years, so month 12 lies
    // in quarter 5.
    struct Case {
        int32_t day;
        int32_t week, month, quarter, year;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},      {30, 4, 0, 1, 0},    {31, 4, 1, 1, 0},     {59, 8, 1, 1, 0},  // 29 February 2024
        {60, 8, 2, 1, 0},     {90, 12, 2, 1, 0},   {91, 13, 3, 2, 0},    {365, 52, 11, 4, 0},
        {366, 52, 12, 5, 1},  {730, 104, 23, 8, 1}, {731, 104, 24, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(YearIndexOfDay(c.day, 2024), c.year);
        EXPECT_EQ(MonthIndexOfDay(c.day, 2024), c.month);
        EXPECT_EQ(QuarterIndexOfDay(c.day, 2024), c.quarter);
    }
    // New Year's Eve 2024 16:00, then the first working hour of 2025.
    SpreadLoadForward("20241231160000", kPeriod, 2.0f, 1.0f, 2, kDayShiftCalendar);
    const std::vector<HourCell> cells = sortedCells();
    ASSERT_EQ(cells.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Rows 7 and 8 are days 365 and 366, the two days this walk touches. A row inserted above
        // them would break the pairing.
        const Case& c = cases[7 + i];
        SCOPED_TRACE(c.day);
        EXPECT_EQ(cells[i].dayIndex, c.day);
        EXPECT_EQ(cells[i].weekIndex, c.week);
        EXPECT_EQ(cells[i].monthIndex, c.month);
        EXPECT_EQ(cells[i].quarterIndex, c.quarter);
        EXPECT_EQ(cells[i].yearIndex, c.year);
    }
}

TEST_F(ResourceLoadTest, RoleAvailabilityWeighsTheCells) {
    struct Case {
        const char* name;
        int32_t calendar;
        float peaks[5];  // 10:00 to 14:00 on Monday
    };
    // After weighing, peakFraction is the part of the task's time in the hour that the role can
    // cover. The role working 10:15-13:30 is there for all of 10:30-11:00, which gives 1, for half
    // of hour 13, which gives 0.5, and not in hour 14.
    const Case cases[] = {
        {"the task's own shift", kDayShiftCalendar, {1, 1, 1, 1, 1}},
        {"a role at lunch from 12:00 to 13:00", kSplitCalendar, {1, 1, 0, 1, 1}},
        {"a role without working days", kIdleCalendar, {0, 0, 0, 0, 0}},
        {"a role working 10:15-13:30", kLateCalendar, {1, 1, 1, 0.5f, 0}},
    };
    int32_t role = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Roles stay in the store during the loop, so each case takes a new key, from 21 up.
        addRole(++role, c.calendar);
        ResetHourCellTable();
        SpreadLoadForward("20240108103000", kPeriod, 4.0f, 1.0f, 2, kDayShiftCalendar);
        ASSERT_EQ(WeighByRoleAvailability(role, kPeriod), 0);
        const std::vector<HourCell> cells = sortedCells();
        ASSERT_EQ(cells.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(cells[i].peakFraction, c.peaks[i], 1e-5f) << i;
    }
    // An unreadable role changes nothing.
    ResetHourCellTable();
    SpreadLoadForward("20240108103000", kPeriod, 4.0f, 1.0f, 2, kDayShiftCalendar);
    const std::vector<HourCell> before = sortedCells();
    EXPECT_EQ(WeighByRoleAvailability(999, kPeriod), -1);
    const std::vector<HourCell> after = sortedCells();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].peakFraction, before[i].peakFraction);
    // Before weighing, the fraction is measured against the whole hour, 30 of 60 minutes. Weighing
    // by a role on the task's own shift turned this same cell into 1.
    EXPECT_NEAR(before[0].peakFraction, 0.5f, 1e-6f);  // 10:30-11:00 offered
}

// The stamps lie 4 hours apart in both modes, yet the duration is 3 or 6 hours. The mode chooses
// the duration, and the span from start to finish does not enter into it.
TEST_F(ResourceLoadTest, AssignmentTimingFollowsTheDurationMode) {
    for (uint8_t mode : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(mode));
        openProcess("20240108080000", mode);
        addTask({5, 3.0f, 1, kDayShiftCalendar, 0, 0, 77});
        std::vector<uint8_t> e = element(5);
        std::memcpy(e.data() + 286, "20240108103000", 14);
        std::memcpy(e.data() + 301, "20240108143000", 14);
        ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, e.data()).status, 0);
        int32_t function = 0, calendar = 0;
        char start[15] = {}, finish[15] = {};
        float duration = 0.0f;
        uint8_t unit = 9;
        ASSERT_EQ(GetAssignmentTiming(5, &function, &calendar, start, finish, &duration, &unit), 0);
        EXPECT_EQ(function, 77);
        EXPECT_EQ(calendar, kDayShiftCalendar);
        EXPECT_STREQ(start, "20240108103000");
        EXPECT_STREQ(finish, "20240108143000");
        EXPECT_EQ(duration, mode == 0 ? 3.0f : 6.0f);
        EXPECT_EQ(unit, 2);
        EXPECT_EQ(CalculationValues().durationMode, mode);
        EXPECT_EQ(GetAssignmentTiming(6, &function, &calendar, start, finish, &duration, &unit), -1);
    }
    int32_t calendar = 0;
    addRole(30, kLateCalendar);
    ASSERT_EQ(GetResourceCalendarKey(30, &calendar), 0);
    EXPECT_EQ(calendar, kLateCalendar);
    EXPECT_EQ(GetResourceCalendarKey(31, &calendar), -1);
}

}  // namespace
