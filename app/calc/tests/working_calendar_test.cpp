/*
 * Checks the date arithmetic and the calendar walk that moves stamps through working time. The
 * first tests call free functions for dates, packed times and durations. The WorkingTimeTest cases
 * load a calendar into a shared instance and then ask it to resolve a day, add or subtract time,
 * or apply a schedule rule. A loaded calendar stays in its instance until another takes its place,
 * so these tests load before they ask. The later ones cover a missing calendar, a calendar without
 * working days and dates out of range.
 */
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/tests/calc_fixture.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::string Stamp(const char* text) { return std::string(text, strnlen(text, 14)); }

// DaysInMonth and DaysInYear give 1900 a 29 February, unlike NormaliseCalendarTime further down,
// which follows the century rule. A month outside 1 to 12 gives 99, more than any real length.
TEST(CalendarDates, MonthAndYearLengthsHaveNoCenturyRule) {
    struct Case { int32_t year, month, days; } cases[] = {
        {1900, 2, 29}, {2000, 2, 29}, {2023, 2, 28}, {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 99}, {2024, 0, 99}};
    for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(DaysInYear(2000), 366);
    EXPECT_EQ(DaysInYear(1900), 366);
    EXPECT_EQ(DaysInYear(2023), 365);
}

TEST(CalendarDates, PackedTimesAndDays) {
    uint8_t out[3] = {};
    // The first time is taken from the second. A negative result borrows a day and returns 1:
    // 10:30:29 less 10:31:30 is -1:01, which becomes 23:58:59. Without a borrow the return is 0.
    EXPECT_EQ(SubtractPackedTimes(PackTimeOfDay(10, 31, 30), PackTimeOfDay(10, 30, 29), out), 1);
    EXPECT_EQ(out[0], 23);
    EXPECT_EQ(out[1], 58);
    EXPECT_EQ(out[2], 59);
    EXPECT_EQ(SubtractPackedTimes(PackTimeOfDay(8, 0, 0), PackTimeOfDay(10, 30, 0), out), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 30);

    PackedDate d;
    struct Case { int32_t year; int month, day; int32_t year2; int month2, day2; } cases[] = {
        {2024, 3, 1, 2024, 2, 29}, {2024, 1, 1, 2023, 12, 31}, {2024, 5, 17, 2024, 5, 16}};
    for (const Case& c : cases) {
        PreviousCalendarDay(c.year, PackMonthDay(c.month, c.day), &d);
        EXPECT_EQ(d.year, c.year2);
        EXPECT_EQ(d.month, c.month2);
        EXPECT_EQ(d.day, c.day2);
    }
    EXPECT_EQ(DaysBetweenDates(2024, PackMonthDay(1, 31), 2024, PackMonthDay(2, 1)), 1);
    EXPECT_EQ(DaysBetweenDates(2024, PackMonthDay(2, 1), 2024, PackMonthDay(1, 31)), -1);
    EXPECT_EQ(DaysBetweenDates(2023, PackMonthDay(12, 31), 2025, PackMonthDay(1, 1)), 367);
    EXPECT_EQ(DaysBetweenDates(2025, PackMonthDay(1, 1), 2024, PackMonthDay(12, 31)), -1);
}

TEST(CalendarDates, ElapsedTimeBorrowsADay) {
    // In the first row the dates differ by 1, but 01:00 is earlier than 23:00, so the borrowed day
    // leaves 0 days and 2 hours. In the last row 2 days become 1 day and 23:59:59, past the reach
    // of 32-bit time values.
    struct Case { const char* start; const char* end; int32_t days; int hours, minutes, seconds; } cases[] = {
        {"20240131230000", "20240201010000", 0, 2, 0, 0},
        {"20240108080000", "20240109103000", 1, 2, 30, 0},
        {"20391231120000", "20400102115959", 1, 23, 59, 59},
    };
    for (const Case& c : cases) {
        int32_t days = -5;
        uint32_t time = 0;
        EXPECT_EQ(ElapsedBetweenStamps(c.start, c.end, &days, &time), c.days) << c.start;
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(time, PackTimeOfDay(c.hours, c.minutes, c.seconds)) << c.start;
    }
}

// Overflowing fields are carried upward in place, and weekday and yearDay are filled in. Both
// count from 0, with Sunday as weekday 0, so 3 January 2040 has 2 in each.
TEST(CalendarDates, NormaliserIsGregorianAndWide) {
    CalendarTime t;
    t.year = 2100;
    t.month = 2;
    t.day = 29;  // 2100 is no leap year in the calendar itself
    EXPECT_TRUE(NormaliseCalendarTime(t));
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    t = CalendarTime{};
    t.year = 2040;
    t.month = 1;
    t.day = 2;
    t.hour = 25;
    EXPECT_TRUE(NormaliseCalendarTime(t));
    EXPECT_EQ(t.day, 3);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.weekday, 2);  // Tuesday
    EXPECT_EQ(t.yearDay, 2);
    t = CalendarTime{};
    t.year = 9999;
    t.month = 12;
    t.day = 32;
    // The carry is written even when the date is refused, leaving year 10000 behind. A caller has
    // to look at the return value before using the fields.
    EXPECT_FALSE(NormaliseCalendarTime(t));
    EXPECT_EQ(t.year, 10000);
    t.year = 1899;
    t.day = 31;
    EXPECT_FALSE(NormaliseCalendarTime(t));
}

TEST(CalendarDates, StampTexts) {
    CalendarTime t = ParseStampToTm("20240108093005");
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.second, 5);
    char out[15];
    std::memset(out, 'x', sizeof out);
    FormatStampText(t, out, 1);
    EXPECT_STREQ(out, "20240108093005");
    FormatStampText(t, out, 0);
    EXPECT_STREQ(out, "20240108");
    EXPECT_EQ(IsDateTextEmpty("00000000000000"), 1);
    EXPECT_EQ(IsDateTextEmpty(""), 1);
    EXPECT_EQ(IsDateTextEmpty("20240100000000"), 1);
    EXPECT_EQ(IsDateTextEmpty("20240101000000"), 0);
}

TEST(CalendarDates, TimestampDigitsAreUtc) {
    char stamp[15];
    std::memset(stamp, 'x', sizeof stamp);
    MakeTimestampDigits(stamp);
    ASSERT_EQ(std::strlen(stamp), 14u);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[40];
    std::snprintf(day, sizeof day, "%04d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    // The stamp is made before the clock is read here, so midnight could pass between the two. In
    // the first minute of a UTC day the comparison is therefore left out.
    if (utc.tm_hour != 0 || utc.tm_min != 0) {
        EXPECT_EQ(std::string(stamp, 8), day);
    }
}

TEST(CalendarDurations, SecondsCountWholeHoursOfDayAndWeek) {
    // The last two arguments of the call are the hours of a week and of a day. With 7 hours a day,
    // 1.5 days are 10.5 hours or 37800 seconds. Part of a second is cut off, and an unknown unit
    // such as 9 gives 0.
    struct Case { float value; int32_t unit; int64_t seconds; } cases[] = {
        {1.5f, 1, 37800}, {1.0f, 0, 37 * 3600}, {2.5f, 2, 9000}, {1.5f, 3, 90}, {59.9f, 4, 59}, {1.0f, 9, 0}};
    for (const Case& c : cases) EXPECT_EQ(DurationToSeconds(c.value, c.unit, 37, 7).total, c.seconds) << c.unit;
    // The split uses days of 24 hours, not the 8 working hours passed in, so 26.5 hours are 1 day,
    // 2 hours and 30 minutes.
    const DurationSeconds d = DurationToSeconds(26.5f, 2, 40, 8);
    EXPECT_EQ(d.days, 1);
    EXPECT_EQ(d.hours, 2);
    EXPECT_EQ(d.minutes, 30);
    EXPECT_EQ(d.seconds, 0);
}

TEST(CalendarDurations, LocateTimeInShift) {
    // Start, end and length in seconds. Both edges have results of their own, 0 and 2, apart from
    // 1 for the inside.
    const ShiftEntry shift{8 * 3600, 16 * 3600, 8 * 3600};
    struct Case { int32_t time, where; } cases[] = {
        {7 * 3600, -1}, {8 * 3600, 0}, {12 * 3600, 1}, {16 * 3600, 2}, {17 * 3600, 3}};
    for (const Case& c : cases) EXPECT_EQ(LocateTimeInShift(c.time, shift), c.where);
}

class WorkingTimeTest : public CalcFixture {};

TEST_F(WorkingTimeTest, AddAndSubtractCountOnlyShifts) {
    // An amount that runs out at a shift's end stays there, so 08:00 + 8 hours is 16:00, but zero
    // from 16:00 moves on to the next morning. In the split calendar 11:30 + 1 hour takes 30
    // minutes up to 12:00 and 30 from 13:00. The short day counts as 7 hours, so 1.5 days are 10.5
    // hours: 8 on Monday and 2.5 on Tuesday.
    struct Case { int32_t calendar; const char* from; float value; int32_t unit; bool add; const char* to; } cases[] = {
        {kOfficeCalendar, "20240108080000", 8, 2, true, "20240108160000"},    // ends at the shift's end
        {kOfficeCalendar, "20240108180000", 1, 2, true, "20240109090000"},    // after hours
        {kSplitCalendar, "20240108123000", 1, 2, true, "20240108140000"},     // in the lunch gap
        {kSplitCalendar, "20240108113000", 1, 2, true, "20240108133000"},     // across the gap
        {kOfficeCalendar, "20240109070000", 1, 2, false, "20240108150000"},   // before the first shift
        {kOfficeCalendar, "20240108160000", 0, 2, true, "20240109080000"},    // zero: the next working moment
        {kOfficeCalendar, "20240119150000", 2, 2, true, "20240122090000"},    // over the weekend
        {kOfficeCalendar, "20240109150000", 2, 2, true, "20240111090000"},    // over Wednesday's holiday
        {kSplitCalendar, "20240110150000", 3, 2, true, "20240112090000"},     // another calendar's holiday
        {kOfficeCalendar, "20240113090000", 1, 2, true, "20240114110000"},    // the working Sunday
        {kOfficeCalendar, "20240115090000", 2, 2, false, "20240114110000"},   // back into it
        {kOfficeCalendar, "20240109090000", -1, 2, true, "20240109080000"},   // a lead counts back
        {kOfficeCalendar, "20240108080000", 2, 1, true, "20240109160000"},    // days of 8 hours
        {kShortDayCalendar, "20240108080000", 1.5f, 1, true, "20240109103000"},  // 1.5 x 7 hours
        {kOfficeCalendar, "20391230080000", 16, 2, true, "20400102160000"},   // past 2038
    };
    for (const Case& c : cases) {
        WorkingCalendar& calendar = CriticalPathCalendar();
        calendar.Load(c.calendar);
        char out[15] = {};
        const int32_t status = c.add ? calendar.AddWorkingTime(c.from, c.value, c.unit, out)
                                     : calendar.SubtractWorkingTime(c.from, c.value, c.unit, out);
        EXPECT_EQ(status, 0) << c.from;
        EXPECT_EQ(Stamp(out), c.to) << c.calendar << " " << c.from << (c.add ? " + " : " - ") << c.value;
    }
}

TEST_F(WorkingTimeTest, ScheduleRules) {
    // Kinds 1 to 4 are yearly, monthly, daily and weekly. Weekdays in a rule count from 1 for
    // Sunday. The first row goes from Tuesday the 16th to Sunday the 21st, which is free, and is
    // then aligned to Monday 08:00. The 5th asked for on 8 January is already past and becomes 5
    // February. With direction 1 the rule is ignored and the stamp goes back to the last shift's
    // end.
    struct Case { const char* from; uint8_t kind; const char* rule; int32_t direction; const char* to; } cases[] = {
        {"20240116090000", 4, "1", 0, "20240122080000"},   // weekly Sunday: then Monday's first shift
        {"20240116090000", 4, "3", 0, "20240116090000"},   // its own weekday
        {"20240116090000", 4, "9", 0, "20240116090000"},   // no weekday
        {"20240108080000", 3, "1000", 0, "20240108100000"},  // daily at 10:00
        {"20240108120000", 3, "1000", 0, "20240109100000"},  // tomorrow at 10:00
        {"20240108080000", 2, "05", 0, "20240205080000"},  // monthly on the 5th: next month
        {"20240108080000", 2, "08", 0, "20240108080000"},
        {"20240108080000", 1, "0101", 0, "20250101080000"},  // yearly 1 January, a Wednesday
        {"20240106120000", 0, "", 0, "20240108080000"},    // no rule: aligned forward
        {"20240106120000", 1, "0101", 1, "20240105160000"},  // backward: aligned backward only
    };
    for (const Case& c : cases) {
        CriticalPathCalendar().Load(kOfficeCalendar);
        char stamp[15] = {};
        std::strcpy(stamp, c.from);
        CriticalPathCalendar().ApplyScheduleRule(stamp, c.kind, c.rule, c.direction);
        EXPECT_EQ(Stamp(stamp), c.to) << c.from << " kind " << int(c.kind) << " " << c.rule;
    }
}

TEST_F(WorkingTimeTest, AligningBackToMidnightWritesTheNextDay) {
    // Monday to Friday 08:00-24:00: Friday's shift ends where Saturday begins.
    std::vector<uint8_t> late(312, 0);
    bytes::store_i32(late.data(), 0, 54);
    std::memcpy(late.data() + 40, "NWWWWWN", 7);
    for (uint32_t d = 0; d < 7; ++d) {
        bytes::store_i32(late.data(), 48 + 16 * d, 8 << 16);
        // Hour 24 is a valid packed end, but a stamp has no 24:00, so Friday's end has to be
        // written as Saturday 00:00.
        bytes::store_i32(late.data(), 160 + 16 * d, 24 << 16);
    }
    ASSERT_EQ(addOrgRecord(8, late), 0);
    CriticalPathCalendar().Load(54);
    char stamp[15] = "20240113120000";
    CriticalPathCalendar().ApplyScheduleRule(stamp, 0, "", 1);
    EXPECT_EQ(Stamp(stamp), "20240113000000");
    char out[15] = {};
    CriticalPathCalendar().SubtractWorkingTime("20240113120000", 0, 2, out);
    EXPECT_EQ(Stamp(out), "20240113000000");
}

TEST_F(WorkingTimeTest, DayRecordsOfTheLoadedCalendarOnly) {
    WorkingCalendar& calendar = CriticalPathCalendar();
    calendar.Load(kOfficeCalendar);
    CalendarTime sunday = ParseStampToTm("20240114000000");
    char moved = 0;
    ASSERT_EQ(calendar.ResolveWorkingDay(sunday, 1, &moved), 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(calendar.shifts().last, 0);
    EXPECT_EQ(calendar.shifts().shifts[0].start, 10 * 3600);
    EXPECT_EQ(calendar.shifts().shifts[0].length, 2 * 3600);
    // The search changes the date itself and sets moved to Y once it leaves the given day.
    // Direction -1 takes Wednesday's holiday back to Tuesday the 9th.
    CalendarTime wednesday = ParseStampToTm("20240110000000");
    ASSERT_EQ(calendar.ResolveWorkingDay(wednesday, -1, &moved), 0);
    EXPECT_EQ(moved, 'Y');
    EXPECT_EQ(wednesday.day, 9);
    calendar.Load(kSplitCalendar);
    // The same Sunday is free in the split calendar and moves on to Monday. Neither the office
    // calendar's day record nor its shifts may linger after the new Load.
    CalendarTime other = ParseStampToTm("20240114000000");
    moved = 0;
    ASSERT_EQ(calendar.ResolveWorkingDay(other, 1, &moved), 0);
    EXPECT_EQ(other.day, 15);
    EXPECT_EQ(calendar.shifts().last, 1);
}

TEST_F(WorkingTimeTest, MissingCalendarFallsBackToCalendarOne) {
    std::vector<uint8_t> first;
    {
        const int32_t one = 1;
        RepoTableLock lock(8, 0);
        ASSERT_EQ(FindFirstRecord(8, 0, &one, first), 0);
    }
    WorkingCalendar& calendar = CriticalPathCalendar();
    // With the idle calendar loaded first, the bytes of calendar 1 can come only from the fallback
    // in the next call.
    calendar.Load(kIdleCalendar);
    calendar.Load(999);
    EXPECT_EQ(std::memcmp(calendar.record(), first.data(), 312), 0);
    {
        RepoTableLock lock(8, 0);
        ASSERT_EQ(RunRepoRequest(repo_op::Delete, 8, 1, 0, first.data()).status, 0);
    }
    calendar.Load(kIdleCalendar);
    calendar.Load(999);  // no calendar 1 either: the loaded one stays, reading key 1
    // Key and record part here: the key reads 1 while the weekday letters are still the idle
    // calendar's. key() alone does not tell which record is in use.
    EXPECT_EQ(calendar.key(), 1);
    EXPECT_EQ(std::memcmp(calendar.record() + 40, "NNNNNNN", 7), 0);
}

TEST_F(WorkingTimeTest, CalendarWithoutWorkingDayEndsBothSearches) {
    for (WorkingCalendar* calendar : {&CriticalPathCalendar(), &ResourceLoadCalendar()}) {
        calendar->Load(kIdleCalendar);
        CalendarTime t = ParseStampToTm("20240108090000");
        EXPECT_EQ(calendar->ResolveWorkingDay(t, 1, nullptr), -1);
        // A failed search leaves day 1 and hour 1 in the date, so the original date is lost after
        // -1.
        EXPECT_EQ(t.day, 1);
        EXPECT_EQ(t.hour, 1);
        char out[15] = {};
        EXPECT_EQ(calendar->AddWorkingTime("20240108090000", 1, 2, out), -1);
        EXPECT_EQ(calendar->SubtractWorkingTime("20240108090000", 1, 2, out), -1);
    }
}

TEST_F(WorkingTimeTest, OutOfRangeDateStopsTheSearch) {
    WorkingCalendar& calendar = CriticalPathCalendar();
    calendar.Load(kOfficeCalendar);
    CalendarTime t = ParseStampToTm("99991231170000");
    t.day += 1;
    EXPECT_EQ(calendar.ResolveWorkingDay(t, 1, nullptr), -1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 1);
    char out[15] = {};
    // The shift leaves 1 hour after 15:00, and the other 7 would need the year 10000. The call
    // fails and gives back the starting stamp, not a half-finished one.
    EXPECT_EQ(calendar.AddWorkingTime("99991231150000", 8, 2, out), -1);
    EXPECT_EQ(Stamp(out), "99991231150000");
}

TEST_F(WorkingTimeTest, ResourceInstanceOpensItsTablesItself) {
    // Gives back the fixture's lock on table 9, so the holiday below is found only if this
    // instance opens the day records itself. The member is then changed so that it no longer
    // stands for a held lock.
    ReleaseRepoTable(dayLock_, 9, 1);
    dayLock_ = repo_lock::AlreadyReady;
    WorkingCalendar& calendar = ResourceLoadCalendar();
    calendar.Load(kOfficeCalendar);
    CalendarTime wednesday = ParseStampToTm("20240110000000");
    char moved = 0;
    ASSERT_EQ(calendar.ResolveWorkingDay(wednesday, 1, &moved), 0);
    EXPECT_EQ(wednesday.day, 11);  // the holiday found without the caller's index
    EXPECT_EQ(WorkingCalendar::PackedShiftTime(calendar.shifts().shifts[0].end), (16 << 16));
    EXPECT_FLOAT_EQ(WorkingCalendar::ShiftMinutes(calendar.shifts().shifts[0]), 480.0f);

    struct Case { float value; uint8_t unit; float hours; } cases[] = {
        {2, 1, 16}, {1, 0, 40}, {90, 3, 1.5f}, {3, 2, 3}, {7200, 4, 2}};
    for (const Case& c : cases) {
        float value = c.value;
        uint8_t unit = c.unit;
        ASSERT_EQ(calendar.DurationToCalendarHours(kOfficeCalendar, &value, &unit), 0);
        EXPECT_FLOAT_EQ(value, c.hours);
        EXPECT_EQ(unit, 2);
    }
    float value = 1;
    uint8_t unit = 1;
    // The critical path instance counts this same day as 7 hours in the addition test above, so
    // the two instances turn days into different amounts of work.
    ASSERT_EQ(calendar.DurationToCalendarHours(kShortDayCalendar, &value, &unit), 0);
    EXPECT_FLOAT_EQ(value, 7.5f);  // the resource instance keeps the minutes
    // There is no fallback to calendar 1 here, unlike in Load.
    EXPECT_EQ(calendar.DurationToCalendarHours(777, &value, &unit), -1);
}

}  // namespace
