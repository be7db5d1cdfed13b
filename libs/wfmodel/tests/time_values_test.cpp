// KVL texts of the time values, as tables: intervals, periods, daily and weekly times (the week
// counted from the first day of the locale's week).
#include "libs/wfmodel/wfmodel.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/locale.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of cases through the setters and getKVL of three value classes, each case on a fresh
// object so that no setting carries over. Texts are compared exactly, including the trailing blank
// that interval texts keep and the daily and weekly texts lack. The event cases also set the
// system locale, because the weekday in a weekly text depends on it.
class TimeValuesTest : public PlatformTest {};

TEST_F(TimeValuesTest, Interval_NonZeroCountsLargestFirst) {
    struct Case {
        int32_t years, months, weeks, days, hours, minutes, seconds;
        const char* text;
    } cases[] = {
        {0, 0, 0, 1, 2, 0, 0, "1 DAYS 2 HOURS "},
        {0, 0, 0, 0, 0, 30, 0, "30 MINUTES "},
        {0, 0, 0, 0, 0, 0, 0, "0 SECONDS "},
        {2, 1, 3, 0, 0, 0, 9, "2 YEARS 1 MONTHS 3 WEEKS 9 SECONDS "},
        {0, 0, 0, -1, 0, 0, 0, "-1 DAYS "},
    };
    for (const Case& c : cases) {
        CTimeInterval t;
        t.years = c.years;
        t.months = c.months;
        t.weeks = c.weeks;
        t.days = c.days;
        t.hours = c.hours;
        t.minutes = c.minutes;
        t.seconds = c.seconds;
        // Zero counts are skipped and a negative count keeps its sign; "0 SECONDS " appears only
        // when nothing else was written.
        EXPECT_EQ(std::string(t.getKVL()), c.text);
    }
}

TEST_F(TimeValuesTest, Period_ByKind) {
    CTimeInterval week;
    week.weeks = 1;
    struct Case {
        char kind;
        const char* text;
    } cases[] = {{0, "1 WEEKS "}, {1, "FOREVER"}, {2, "NEVER"}, {3, ""}};
    for (const Case& c : cases) {
        CTimePeriod p;
        p.setTime(week);
        p.setContinuity(c.kind);
        EXPECT_EQ(std::string(p.getKVL()), c.text) << int(c.kind);
    }
    CTimePeriod p;
    EXPECT_EQ(p.IsValid(), 0);
    week.setValid();
    // The interval is marked valid before it is handed over, so its copy carries a 1 while the
    // period's own flag stays 0.
    p.setTime(week);
    EXPECT_EQ(p.IsValid(), 0) << "the period's own flag";
    EXPECT_EQ(p.getTime().IsValid(), 1) << "the interval is copied whole";
}

TEST_F(TimeValuesTest, Event_DailyAndWeekly) {
    struct Case {
        LCID locale;  // 0x0407 starts the week on Monday, 0x0409 on Sunday
        char periodicity, weekDay;
        int32_t hour, minute;
        const char* text;
    } cases[] = {
        {0x0409, 1, 0, 8, 30, "EVERY DAY AT 8:30"},
        {0x0409, 1, 0, 17, 5, "EVERY DAY AT 17:5"},
        {0x0409, 3, 0, 6, 0, "EVERY DAY AT 6:0"},
        {0x0409, 0, 0, 9, 0, ""},
        {0x0407, 2, 0, 9, 0, "EVERY WEEK ON MONDAY AT 9:0"},
        {0x0407, 2, 9, 9, 0, "EVERY WEEK ON WEDNESDAY AT 9:0"},
        {0x0407, 2, 14, 9, 0, "EVERY WEEK ON MONDAY AT 9:0"},
        {0x0407, 2, -1, 9, 0, "EVERY WEEK ON MONDAY AT 9:0"},
        {0x0409, 2, 0, 9, 0, "EVERY WEEK ON SUNDAY AT 9:0"},
        {0x0409, 2, 1, 9, 0, "EVERY WEEK ON MONDAY AT 9:0"},
    };
    for (const Case& c : cases) {
        // Must come before getKVL, which asks the locale for the first day at each weekly call.
        // Under 0x0407 day 9 gives 0 + 9 - 7 = 2, Wednesday, while 14 gives 7 and -1 stays -1,
        // both out of range and so Monday. Under 0x0409 day 1 gives 6 + 1 - 7 = 0, Monday.
        SetSystemLocaleForTests(c.locale);
        CTimeEvent e;
        e.setPeriodicity(c.periodicity);
        e.setWeekDay(c.weekDay);
        e.setHH(c.hour);
        e.setMM(c.minute);
        EXPECT_EQ(std::string(e.getKVL()), c.text) << int(c.weekDay);
    }
}

}  // namespace
