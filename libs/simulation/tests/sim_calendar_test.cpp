// The simulation's working-time calendar, as tables of cases over calendar records written here
// byte by byte (table 8: letters at 40, period starts at 48 + 16 d + 4 p and ends at 160 + ..., hours
// a day at 304 and a week at 308, hours in the high and minutes in the low 16 bits; table 9: key,
// date text at 4, letter at 13, starts at 14 and ends at 30). The zone is pinned to UTC, and to
// Europe/Berlin for a working week across the change to summer time.
#include "libs/simulation/sim_calendar.h"

#include "libs/tests/recording_host.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// Minutes are not carried into hours: 7 h 90 min stays 7 in the high half and 90 in the low half,
// which the duration cases rely on. 7:45 packs to 458797.
constexpr int32_t kPacked(int hours, int minutes) { return (hours << 16) | minutes; }

// An end hour of 24 stands for the end of the day. A day has room for four of these, in both
// record kinds.
struct Period {
    int startHour, startMinute, endHour, endMinute;
};

// A table-8 record: Monday to Friday working (unless changed), no periods, 8 hours a day.
struct CalendarRecord {
    // The size ends just after the week's hours (308 + 4). The zeros make each period not filled
    // in one from 0:00 to 0:00, which counts as empty.
    std::array<uint8_t, 312> bytes{};
    explicit CalendarRecord(int32_t key = 1) {
        bytes::store_i32(bytes.data(), 0, key);
        // Seven letters without the terminator, Sunday first, so index 1 is Monday.
        std::memcpy(bytes.data() + 40, "NWWWWWN", 7);
        hours(kPacked(8, 0), kPacked(40, 0));
    }
    // Day 0 is Sunday. Day 2, period 1 puts its start at 48 + 32 + 4 = 84 and its end at 196. Give
    // at most four periods: a fifth start would land on the next day's first. Periods set earlier
    // beyond the new list stay as they were.
    CalendarRecord& day(int d, char letter, std::vector<Period> periods) {
        bytes[40 + d] = static_cast<uint8_t>(letter);
        for (size_t p = 0; p < periods.size(); ++p) {
            bytes::store_i32(bytes.data(), 48 + 16 * d + 4 * p, kPacked(periods[p].startHour, periods[p].startMinute));
            bytes::store_i32(bytes.data(), 160 + 16 * d + 4 * p, kPacked(periods[p].endHour, periods[p].endMinute));
        }
        // Returning the record lets a test chain its changes on a temporary one.
        return *this;
    }
    CalendarRecord& weekdays(std::vector<Period> periods) {
        for (int d = 1; d <= 5; ++d) day(d, 'W', periods);
        return *this;
    }
    // Both values are packed as hours and minutes, not plain hour counts.
    CalendarRecord& hours(int32_t perDay, int32_t perWeek) {
        bytes::store_i32(bytes.data(), 304, perDay);
        bytes::store_i32(bytes.data(), 308, perWeek);
        return *this;
    }
};

std::vector<uint8_t> SpecialDay(int32_t key, const char* date, char letter, std::vector<Period> periods) {
    // 46 bytes: the four ends begin at 30 and take 16. Several special days are records of this
    // size laid end to end.
    std::vector<uint8_t> r(46, 0);
    bytes::store_i32(r.data(), 0, key);
    // The eight digits fill bytes 4 to 11; byte 12 stays 0 and ends the text.
    std::memcpy(r.data() + 4, date, 8);
    r[13] = static_cast<uint8_t>(letter);
    for (size_t p = 0; p < periods.size(); ++p) {
        bytes::store_i32(r.data(), 14 + 4 * p, kPacked(periods[p].startHour, periods[p].startMinute));
        bytes::store_i32(r.data(), 30 + 4 * p, kPacked(periods[p].endHour, periods[p].endMinute));
    }
    return r;
}

// Eight working hours with a break from 12:00 to 13:00; five such days make the 40 hours that the
// default record states.
const std::vector<Period> kOfficeHours = {{8, 0, 12, 0}, {13, 0, 17, 0}};

std::unique_ptr<CSimCalendar> Office(std::vector<uint8_t> specialDays = {}) {
    // The temporary record lives until the end of this full expression, so its bytes are valid
    // while FromRecords reads them.
    return CSimCalendar::FromRecords(CalendarRecord().weekdays(kOfficeHours).bytes.data(), std::move(specialDays));
}

// Takes the year and the month (1 to 12) as people write them; the fields count years from 1900
// and months from 0, so March 2024 is stored as 124 and 2. Values out of range are carried by the
// normalising.
SimTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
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

// Takes the time by value, so that normalising it leaves the caller's time alone. The text is 19
// characters long, as in "2024/03/04 10:00:00", and fits the buffer with its terminator.
std::string Text(SimTime t) {
    NormaliseSimTime(t);
    char text[32];
    FormatSimTimestamp(t, text, sizeof text);
    return text;
}

// Saves the process's TZ variable, pins the zone to UTC for each test and puts the variable back
// afterwards, so that neither the machine's zone nor a test that pins another one changes the
// results of the next.
class SimCalendarTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Copied into a string before the pin, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* before = std::getenv("TZ")) previousZone_ = before, hadZone_ = true;
        pin("UTC");
    }
    void TearDown() override {
        // A variable that was not set must be removed again: an empty TZ would not mean the same
        // as none.
        if (hadZone_) setenv("TZ", previousZone_.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps the zone it worked out until it is told to read TZ again.
        tzset();
        PlatformTest::TearDown();
    }
    // May be called again within a test; TearDown still restores the zone saved at the start.
    void pin(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string previousZone_;
    // Tells a TZ that was set to an empty text from one that was not set at all.
    bool hadZone_ = false;
};

// 2024-03-04 is a Monday.

TEST_F(SimCalendarTest, DurationToSeconds_CountsTheCalendarsWholeWorkingHours) {
    // Units 0 to 4 are weeks, days, hours, minutes and seconds. Days and weeks are multiplied by
    // whole hours, after minutes of 60 or more are carried: 7 h 45 min gives 7, 7 h 90 min gives
    // 8. Two weeks of 37 h 30 min are therefore 2 x 37 x 3600 = 266400 seconds.
    const struct {
        int32_t perDay, perWeek;
        float amount;
        uint8_t unit;
        int32_t seconds;
    } cases[] = {
        {kPacked(8, 0), kPacked(40, 0), 1.5f, 1, 43200},    // 1.5 days of 8 hours: 5400 x 8
        {kPacked(7, 45), kPacked(40, 0), 1, 1, 25200},      // 7 h 45 min counts 7 hours
        {kPacked(7, 90), kPacked(40, 0), 1, 1, 28800},      // 7 h 90 min counts 8 hours
        {kPacked(8, 0), kPacked(37, 30), 2, 0, 2 * 3600 * 37},  // weeks count the week's whole hours
        {kPacked(8, 0), kPacked(40, 0), 2.5f, 2, 9000},
        {kPacked(8, 0), kPacked(40, 0), 1.5f, 3, 90},
        {kPacked(8, 0), kPacked(40, 0), 12.9f, 4, 12},
        {kPacked(8, 0), kPacked(40, 0), 0, 2, 0},
        {kPacked(8, 0), kPacked(40, 0), 3, 5, 0},  // a unit outside 0-4
    };
    for (const auto& c : cases) {
        auto calendar = CSimCalendar::FromRecords(CalendarRecord().hours(c.perDay, c.perWeek).bytes.data(), {});
        // The plus sign turns the byte into an int, so that a failure prints the unit as a number
        // instead of a character.
        EXPECT_EQ(calendar->DurationToSeconds(SimDuration{c.amount, c.unit}), c.seconds) << c.amount << " unit " << +c.unit;
    }
}

// Monday takes its periods from the weekday table and Tuesday, 5 March, from a special day with
// the same hours, which shows the two sources side by side.
TEST_F(SimCalendarTest, TouchingPeriods_AreOneSecondApartOnWeekdaysButNotOnSpecialDays) {
    const std::vector<Period> touching = {{8, 0, 12, 0}, {12, 0, 16, 0}};
    auto calendar = CSimCalendar::FromRecords(CalendarRecord().weekdays(touching).bytes.data(),
                                              SpecialDay(1, "20240305", 'W', touching));
    WorkPeriod periods[4];
    char status = 'N';
    SimTime monday = At(2024, 3, 4, 9);
    // The answer is the index of the day's last period, so two periods give 1.
    ASSERT_EQ(calendar->GetDayPeriods(monday, periods, status), 1);
    EXPECT_EQ(periods[1].startHour, 12);
    EXPECT_EQ(periods[1].startSecond, 1);
    SimTime special = At(2024, 3, 5, 9);
    ASSERT_EQ(calendar->GetDayPeriods(special, periods, status), 1);
    EXPECT_EQ(periods[1].startSecond, 0);
    EXPECT_EQ(status, 'N');
    // The end comes first, then the start. 8:00 to 12:00 gives 14400 seconds and 12:00:01 to 16:00
    // gives 14399, together 28799.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 4, 16), At(2024, 3, 4, 8)), 8 * 3600 - 1);
    // Both halves count in full here: 14400 + 14400 = 28800.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 5, 16), At(2024, 3, 5, 8)), 8 * 3600);
}

TEST_F(SimCalendarTest, SpecialDays_DecideTheirDate) {
    std::vector<uint8_t> days = SpecialDay(1, "20240303", 'W', {{9, 0, 11, 0}});
    // Has a period although its letter is not W, to show that the letter alone takes the day out
    // of work.
    const std::vector<uint8_t> monday = SpecialDay(1, "20240304", 'H', {{8, 0, 17, 0}});
    // The second record follows the first directly, in the same byte vector.
    days.insert(days.end(), monday.begin(), monday.end());
    auto calendar = Office(days);
    EXPECT_TRUE(calendar->IsWorkingDay(At(2024, 3, 3))) << "a W on a Sunday";
    EXPECT_FALSE(calendar->IsWorkingDay(At(2024, 3, 4))) << "another letter on a Monday";
    EXPECT_TRUE(calendar->IsWorkingDay(At(2024, 3, 5)));
    EXPECT_FALSE(calendar->IsWorkingDay(At(2024, 3, 9)));
    // One hour before the special day opens, so the next working moment is its 09:00 and not the
    // 08:00 of an office day.
    SimTime sunday = At(2024, 3, 3, 8);
    SimTime reached;
    calendar->NextWorkingMoment(sunday, reached);
    EXPECT_EQ(Text(reached), "2024/03/03 09:00:00") << "the special day's own periods";
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 3, 10), SimDuration{3, 2})), "2024/03/05 10:00:00")
        << "one hour on Sunday, the Monday off, two on Tuesday";
    calendar->ignoreCalendar = 1;
    // The same Saturday was refused above; the flag is read at the time of the call.
    EXPECT_TRUE(calendar->IsWorkingDay(At(2024, 3, 9)));
}

TEST_F(SimCalendarTest, AddWorkingTime_Table) {
    auto calendar = Office();
    const struct {
        SimTime start;
        float amount;
        uint8_t unit;
        // An amount used up exactly at the end of a period stays there: 40 hours from Monday 08:00
        // reach Friday 17:00, not the Monday after.
        const char* reached;
    } cases[] = {
        {At(2024, 3, 4, 8), 2, 2, "2024/03/04 10:00:00"},
        {At(2024, 3, 4, 7), 2, 2, "2024/03/04 10:00:00"},    // before the first period
        {At(2024, 3, 4, 11), 2, 2, "2024/03/04 14:00:00"},   // across the lunch break
        {At(2024, 3, 8, 17), 1, 2, "2024/03/11 09:00:00"},   // from the end of Friday
        {At(2024, 3, 9, 10), 1, 2, "2024/03/11 09:00:00"},   // from a Saturday
        {At(2024, 3, 4, 8), 1.5f, 1, "2024/03/05 12:00:00"},  // 12 working hours over two days
        {At(2024, 3, 4, 8), 1, 0, "2024/03/08 17:00:00"},    // a week of 40 hours
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(calendar->AddWorkingTime(c.start, SimDuration{c.amount, c.unit})), c.reached) << Text(c.start);
    const SimTime start = At(2024, 3, 4, 8);
    // With an amount of 0 the start comes back unchanged.
    EXPECT_EQ(Text(calendar->AddWorkingTime(start, SimDuration{0, 2})), Text(start)) << "nothing to add";
    calendar->ignoreCalendar = 1;
    // The flag makes the Saturday count, so one hour is added directly instead of from Monday
    // 08:00.
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 9, 10), SimDuration{1, 2})), "2024/03/09 11:00:00");
}

TEST_F(SimCalendarTest, AddWorkingTime_CountsRealSecondsOverTheChangeToSummerTime) {
    // The clocks go forward on Sunday 31 March 2024, inside the weekend that the span crosses.
    pin("Europe/Berlin");
    auto calendar = Office();
    // Friday 29 March 16:00 plus two hours: one on Friday, one on Monday 1 April.
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 29, 16), SimDuration{2, 2})), "2024/04/01 09:00:00");
    // The way back has to agree: Friday 16:00 to 17:00 and Monday 08:00 to 09:00, with the lost
    // hour of Sunday left out.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 4, 1, 9), At(2024, 3, 29, 16)), 2 * 3600);
}

TEST_F(SimCalendarTest, WorkingSecondsBetween_EndBeforeStart) {
    auto calendar = Office();
    // An end before its start counts as no working time, not as a negative amount.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 4, 9), At(2024, 3, 4, 10)), 0);
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 4, 12, 30), At(2024, 3, 4, 12, 10)), 0)
        << "both in the break";
    // The last hour of Monday and the first of Tuesday; the night between adds nothing.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 5, 9), At(2024, 3, 4, 16)), 2 * 3600);
    calendar->ignoreCalendar = 1;
    // Once the calendar is ignored the answer is the plain difference, sign included.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 4, 9), At(2024, 3, 4, 10)), -3600);
}

TEST_F(SimCalendarTest, APeriodEndingAt24_CountsOnIntoTheNextDay) {
    auto calendar = CSimCalendar::BuiltIn();
    for (auto& day : calendar->days) {
        // Clears the built-in periods first, so that the one set below is the day's only one.
        day = SimCalendarDay{};
        day.letter = 'W';
        day.periods[0] = WorkPeriod{0, 0, 0, 24, 0, 0};
    }
    // 900 seconds up to midnight and 900 after it: no second may be lost or counted twice where
    // the days meet.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 5, 0, 15), At(2024, 3, 4, 23, 45)), 1800);
    // One hour of Monday, Tuesday and Wednesday whole, and one hour of Thursday.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 7, 1), At(2024, 3, 4, 23)), 2 * 86400 + 2 * 3600);
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 4, 23, 45), SimDuration{0.5f, 2})), "2024/03/05 00:15:00");
}

// A calendar kept as working every moment answers by its days again once it is kept anew after
// they changed, as a run's set-up keeps them.
TEST_F(SimCalendarTest, AKeptShapeIsFoundAgainWhenTheCalendarIsKeptAnew) {
    auto calendar = CSimCalendar::BuiltIn();
    for (auto& day : calendar->days) {
        day = SimCalendarDay{};
        day.letter = 'W';
        day.periods[0] = WorkPeriod{0, 0, 0, 24, 0, 0};
    }
    // Called after the days are set, since it is the days as they stand now that are kept.
    calendar->KeepShape();
    // From 16:00 to 09:00 the next day is 17 hours, the night included.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 5, 9), At(2024, 3, 4, 16)), 17 * 3600);
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 9, 10), SimDuration{1, 2})), "2024/03/09 11:00:00");
    auto office = Office();
    std::copy(office->days, office->days + 7, calendar->days);
    // The days alone were replaced; keeping the shape again makes the answers follow them.
    calendar->KeepShape();
    // Now two hours, one on each day, instead of the 17 found above.
    EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 5, 9), At(2024, 3, 4, 16)),
              office->WorkingSecondsBetween(At(2024, 3, 5, 9), At(2024, 3, 4, 16)));
    // The same Saturday start as before, which now waits for Monday 08:00.
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 9, 10), SimDuration{1, 2})), "2024/03/11 09:00:00");
}

// A calendar that works every moment answers by plain seconds; it must answer as one whose days are
// cut into two periods (which walks the periods), also over the changes of the zone.
TEST_F(SimCalendarTest, AnAllDayCalendar_AnswersAsItsPeriodsWouldAcrossTheZoneChanges) {
    pin("Europe/Berlin");
    auto whole = CSimCalendar::BuiltIn();
    auto halves = CSimCalendar::BuiltIn();
    for (int d = 0; d < 7; ++d) {
        whole->days[d] = SimCalendarDay{};
        whole->days[d].letter = 'W';
        whole->days[d].periods[0] = WorkPeriod{0, 0, 0, 24, 0, 0};
        halves->days[d] = SimCalendarDay{};
        halves->days[d].letter = 'W';
        halves->days[d].periods[0] = WorkPeriod{0, 0, 0, 12, 0, 0};
        // The periods are set directly and not read from a record, so the second half starts at
        // 12:00:00 without the extra second of touching weekday periods. The halves add up to a
        // full day.
        halves->days[d].periods[1] = WorkPeriod{12, 0, 0, 24, 0, 0};
    }
    // Works the same days as the first calendar, but has a special day, which keeps it from
    // answering by plain seconds.
    auto walked = CSimCalendar::BuiltIn();
    std::copy(whole->days, whole->days + 7, walked->days);
    walked->specialDays = SpecialDay(1, "19990101", 'W', {{0, 0, 24, 0}});
    // Set by hand, because the special day's bytes were assigned without going through
    // FromRecords.
    walked->specialDayCount = 1;
    // The nights the machine's clock changes have as many hours to work as any other.
    EXPECT_EQ(halves->WorkingSecondsBetween(At(2024, 3, 31, 5), At(2024, 3, 30, 20)), 9 * 3600);
    EXPECT_EQ(halves->WorkingSecondsBetween(At(2024, 3, 31, 1, 17), At(2024, 3, 29, 1, 17)), 48 * 3600);
    // In the autumn ten hours pass between the same clock times, and again nine are counted.
    EXPECT_EQ(halves->WorkingSecondsBetween(At(2024, 10, 27, 5), At(2024, 10, 26, 20)), 9 * 3600);
    // Each stretch of six days starts three days before a change of the clocks and runs past it.
    for (const SimTime& around : {At(2024, 3, 28), At(2024, 10, 24)}) {
        // Steps of five hours, which share no factor with 24, so the 29 starts touch each hour of
        // the day.
        for (int hours = 0; hours < 6 * 24; hours += 5) {
            SimTime start = around;
            start.hour += hours;
            start.minute = 17;
            // Carries the added hours, up to 140, into the day and the month.
            NormaliseSimTime(start);
            for (int32_t span : {1, 1800, 5 * 3600, 2 * 86400}) {
                // Unit 4 is seconds. The longest span, 172800, is far below 2^24, so a float holds
                // it exactly.
                const SimTime wholeEnd = whole->AddWorkingTime(start, SimDuration{static_cast<float>(span), 4});
                const SimTime halvesEnd = halves->AddWorkingTime(start, SimDuration{static_cast<float>(span), 4});
                ASSERT_EQ(Text(wholeEnd), Text(halvesEnd)) << Text(start) << " + " << span;
                // Takes the end just reached back to the start, so adding and measuring are
                // compared on the same pair of times.
                ASSERT_EQ(whole->WorkingSecondsBetween(wholeEnd, start), halves->WorkingSecondsBetween(wholeEnd, start))
                    << Text(start) << " to " << Text(wholeEnd);
                // With the two times swapped the end lies before the start, and the all-day
                // calendar too must answer 0.
                ASSERT_EQ(whole->WorkingSecondsBetween(start, wholeEnd), 0);
            }
            // The seconds left in the day's period and the next working moment as a calendar of
            // the same days answers by walking them (a special day long past keeps it walking).
            SimTime wholeEnd, walkedEnd, wholeNext, walkedNext;
            // Compared with the walking calendar and not with the halves, whose periods already
            // end at noon.
            ASSERT_EQ(whole->SecondsLeftInPeriod(start, wholeEnd), walked->SecondsLeftInPeriod(start, walkedEnd))
                << Text(start);
            ASSERT_EQ(Text(wholeEnd), Text(walkedEnd)) << Text(start);
            whole->NextWorkingMoment(start, wholeNext);
            walked->NextWorkingMoment(start, walkedNext);
            ASSERT_EQ(Text(wholeNext), Text(walkedNext)) << Text(start);
        }
    }
}

// A run asks with its clock as a moment (the normalised time with its seconds): the answers are the
// time-valued ones normalised, for every kind of calendar, in both zones, over the changes, the
// answers a kept shape gives inline among them.
TEST_F(SimCalendarTest, AMomentsAnswersAreTheTimeAnswersNormalised) {
    // Three kinds are compared: one that works all day, one with office hours and a break, and one
    // that ignores its calendar.
    auto whole = CSimCalendar::BuiltIn();
    for (int d = 0; d < 7; ++d) {
        whole->days[d] = SimCalendarDay{};
        whole->days[d].letter = 'W';
        whole->days[d].periods[0] = WorkPeriod{0, 0, 0, 24, 0, 0};
    }
    auto office = Office();
    auto ignoring = Office();
    ignoring->ignoreCalendar = 1;
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        pin(zone);
        for (CSimCalendar* calendar : {whole.get(), office.get(), ignoring.get()}) {
            // The answers are taken first as the calendar stands and then again after its shape is
            // kept.
            for (bool kept : {false, true}) {
                if (kept) calendar->KeepShape();
                // The third stretch begins on 30 December at 20:00 and so runs over the end of the
                // year as well.
                for (const SimTime& around : {At(2024, 3, 28), At(2024, 10, 24), At(2024, 12, 30, 20)}) {
                    for (int hours = 0; hours < 6 * 24; hours += 7) {
                        SimTime start = around;
                        start.hour += hours;
                        // One minute before the hour, so that a span of 1800 seconds carries into
                        // the next hour from each start.
                        start.minute = 59;
                        start.second = hours % 60;
                        NormaliseSimTime(start);
                        const SimMoment moment = SimMomentOf(start);
                        // NormaliseSimTime changes its argument and returns its seconds, so it is
                        // given a copy.
                        SimTime copy = start;
                        ASSERT_EQ(moment.seconds, NormaliseSimTime(copy));
                        // From nothing up to two days and 7 seconds; 59 stays just short of a full
                        // minute.
                        for (int32_t span : {0, 1, 59, 1800, 5 * 3600, 2 * 86400 + 7}) {
                            const SimDuration d{static_cast<float>(span), 4};
                            SimTime end = calendar->AddWorkingTime(start, d);
                            // The moment's form returns seconds, the other a time; normalising the
                            // time gives the seconds to compare.
                            ASSERT_EQ(calendar->AddWorkingTimeAt(moment, d), NormaliseSimTime(end)) << Text(start) << " + " << span;
                            SimTime moved = start;
                            AddSecondsToTime(moved, span);
                            SimTime movedCopy = moved;
                            // Plain seconds after the start, without regard to the calendar, have
                            // to match the fields moved by the same amount.
                            ASSERT_EQ(SimSecondsAfter(start, span), NormaliseSimTime(movedCopy)) << Text(start) << " + " << span;
                            // Working seconds to the moment from times before, at and after it.
                            SimTime earlier = start;
                            // Left without normalising on purpose of the check: the seconds field
                            // may go far below 0, and both calls must read such a time alike.
                            earlier.second -= span;
                            // The last of these lies after the moment whenever the span is not 0,
                            // so the case of an end before its start is compared too.
                            for (const SimTime& from : {earlier, start, moved}) {
                                ASSERT_EQ(calendar->WorkingSecondsSince(moment, from),
                                          calendar->WorkingSecondsBetween(start, from))
                                    << Text(from) << " to " << Text(start);
                            }
                            // None from the moment's own instant, in working time or not: a run
                            // measures nothing from a stamp of its clock.
                            ASSERT_EQ(calendar->WorkingSecondsSince(moment, start), 0) << Text(start);
                        }
                        // Begins as the start, so if the call leaves it alone the check below
                        // expects the start's own seconds.
                        SimTime end = start;
                        // A value that no time in this test has, so the check below also shows
                        // that the call filled it in.
                        int64_t endSeconds = -1;
                        ASSERT_EQ(calendar->SecondsLeftInPeriodAt(moment, endSeconds), calendar->SecondsLeftInPeriod(start, end))
                            << Text(start);
                        ASSERT_EQ(endSeconds, NormaliseSimTime(end)) << Text(start);
                    }
                }
            }
        }
    }
}

// 02:22:25 on 29 October 2023, the hour Berlin's clocks repeat, is one time of the run's calendar:
// a stamp of it reads back as itself, and 01:45:23 lies 2,222 s before it, as the moment and as
// its fields alike.
TEST_F(SimCalendarTest, AnAllDayCalendarCountsTheRepeatedHourOnce) {
    pin("Europe/Berlin");
    auto whole = CSimCalendar::BuiltIn();
    for (int d = 0; d < 7; ++d) {
        whole->days[d] = SimCalendarDay{};
        whole->days[d].letter = 'W';
        whole->days[d].periods[0] = WorkPeriod{0, 0, 0, 24, 0, 0};
    }
    whole->KeepShape();
    // Berlin's clocks show this time twice in that night, so the zone alone could not tell which
    // of the two is meant.
    const SimTime stamp = At(2023, 10, 29, 2, 22, 25);
    // Counting from the start of 1970 by the fields gives the time's seconds without asking the
    // zone.
    const int64_t seconds = SecondsBetween(stamp, At(1970, 1, 1, 0));
    EXPECT_EQ(seconds, 1698546145);  // 2023-10-29 02:22:25 read as UTC
    // The way back from the seconds must give the same fields and not slip by an hour.
    const SimTime fields = SimTimeFromSeconds(seconds);
    ASSERT_EQ(Text(fields), "2023/10/29 02:22:25");
    // Put together by hand from the fields and seconds, to be compared with what SimMomentOf makes
    // of the same stamp.
    const SimMoment moment{fields, seconds};
    // 37 minutes and 2 seconds: 37 x 60 + 2 = 2222.
    EXPECT_EQ(whole->WorkingSecondsSince(moment, At(2023, 10, 29, 1, 45, 23)), 2222);
    EXPECT_EQ(whole->WorkingSecondsSince(SimMomentOf(stamp), At(2023, 10, 29, 1, 45, 23)), 2222);
    // Across the repeated hour: 1 h 22 min 58 s by the clock is 4978, and the extra hour is not
    // added.
    EXPECT_EQ(whole->WorkingSecondsBetween(At(2023, 10, 29, 3, 45, 23), stamp), 4978);
}

TEST_F(SimCalendarTest, MovesToWorkingTime_AndTheSecondsLeftInAPeriod) {
    auto calendar = Office();
    const struct {
        SimTime time;
        // False where the time already lies in a period, and it is then left as it is. Otherwise
        // it goes to the start of the next period, on the same day after the break or on the next
        // working day.
        bool moved;
        const char* at;
    } cases[] = {
        {At(2024, 3, 4, 9), false, "2024/03/04 09:00:00"},
        {At(2024, 3, 4, 12, 30), true, "2024/03/04 13:00:00"},
        {At(2024, 3, 4, 18), true, "2024/03/05 08:00:00"},
        {At(2024, 3, 9, 10), true, "2024/03/11 08:00:00"},
    };
    for (const auto& c : cases) {
        SimTime t = c.time;
        EXPECT_EQ(calendar->MoveToWorkingTime(t), c.moved) << c.at;
        EXPECT_EQ(Text(t), c.at);
    }
    SimTime end;
    // Measured to the end of the current period, the break at 12:00, and not to the end of the
    // day.
    EXPECT_EQ(calendar->SecondsLeftInPeriod(At(2024, 3, 4, 11, 30), end), 1800);
    EXPECT_EQ(Text(end), "2024/03/04 12:00:00");
    // Neither the break nor a Saturday has a period to measure, so 0 seconds are left.
    EXPECT_EQ(calendar->SecondsLeftInPeriod(At(2024, 3, 4, 12, 30), end), 0);
    EXPECT_EQ(calendar->SecondsLeftInPeriod(At(2024, 3, 9, 10), end), 0);
}

TEST_F(SimCalendarTest, AdvanceToRecurrence_Table) {
    auto calendar = Office();
    // Kind 1 takes month and day, kind 2 a day of the month, kind 3 hour and minute, and kind 4 a
    // weekday counted from 1 for Sunday. A time that already fits is not moved. A new date starts
    // at its first working moment, so 10:00 becomes 08:00. The weekday 8 and the kind 9 fit
    // nothing and change nothing.
    const struct {
        SimTime time;
        int32_t kind;
        const char* pattern;
        bool moved;
        const char* at;
    } cases[] = {
        {At(2024, 3, 5, 10), 2, "05", false, "2024/03/05 10:00:00"},  // monthly on its own day
        {At(2024, 3, 20, 10), 2, "05", true, "2024/04/05 08:00:00"},  // the 5th of next month, working
        {At(2024, 12, 20, 10), 2, "05", true, "2025/01/06 08:00:00"},  // over the year; 5 Jan is a Sunday
        {At(2024, 3, 4, 10), 1, "0304", false, "2024/03/04 10:00:00"},
        {At(2024, 3, 4, 10), 1, "0301", true, "2025/03/03 08:00:00"},   // 1 March 2025 is a Saturday
        {At(2024, 3, 4, 10), 3, "0930", true, "2024/03/05 09:30:00"},
        {At(2024, 3, 4, 10), 3, "1000", false, "2024/03/04 10:00:00"},
        {At(2024, 3, 4, 10), 3, "1500", true, "2024/03/04 15:00:00"},
        {At(2024, 3, 4, 10), 4, "4", true, "2024/03/06 08:00:00"},      // Wednesday
        {At(2024, 3, 4, 10), 4, "2", false, "2024/03/04 10:00:00"},     // it is Monday
        {At(2024, 3, 4, 10), 4, "8", false, "2024/03/04 10:00:00"},
        {At(2024, 3, 4, 10), 9, "01", false, "2024/03/04 10:00:00"},
    };
    for (const auto& c : cases) {
        // The call moves its argument in place, so the case's own time is copied.
        SimTime t = c.time;
        EXPECT_EQ(calendar->AdvanceToRecurrence(t, c.kind, c.pattern), c.moved) << c.kind << " " << c.pattern;
        EXPECT_EQ(Text(t), c.at) << c.kind << " " << c.pattern;
    }
}

TEST_F(SimCalendarTest, AFourthPeriodEndingAtHourZero_IsEmpty) {
    auto calendar = CSimCalendar::FromRecords(
        CalendarRecord().weekdays({{8, 0, 12, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {23, 0, 0, 30}}).bytes.data(), {});
    WorkPeriod periods[4];
    char status = 'N';
    SimTime monday = At(2024, 3, 4, 9);
    // 0 is the index of the first period, so neither the empty ones nor the one from 23:00 to 0:30
    // is counted.
    EXPECT_EQ(calendar->GetDayPeriods(monday, periods, status), 0);
    // Monday gives four hours up to 12:00, and the fifth comes from Tuesday 08:00. Had the last
    // period counted, Monday 23:00 would have supplied it.
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 4, 8), SimDuration{5, 2})), "2024/03/05 09:00:00");
}

TEST_F(SimCalendarTest, WithoutWorkingTime_TheSearchesEndAndAnswerNever) {
    // Two ways of having no working time: no day carries a W, or the days carry one but have no
    // periods to work in.
    const struct {
        const char* name;
        CalendarRecord record;
    } cases[] = {
        {"no working day", CalendarRecord().day(1, 'N', {}).day(2, 'N', {}).day(3, 'N', {}).day(4, 'N', {}).day(5, 'N', {})},
        {"working days without periods", CalendarRecord()},
    };
    for (const auto& c : cases) {
        auto calendar = CSimCalendar::FromRecords(c.record.bytes.data(), {});
        SimTime t = At(2024, 3, 4, 9);
        WorkPeriod periods[4];
        char status = 'N';
        const int32_t n = calendar->GetDayPeriods(t, periods, status);
        // The special result is asked for only where no day is a working day; the other case is
        // judged by the answers below.
        if (std::string(c.name) == "no working day") {
            EXPECT_EQ(n, CSimCalendar::kNoWorkingDay);
        }
        // The search for a period must give up and return the never value instead of going on
        // through the days.
        EXPECT_TRUE(IsSimNever(calendar->AddWorkingTime(At(2024, 3, 4, 9), SimDuration{1, 2}))) << c.name;
        SimTime next;
        calendar->NextWorkingMoment(At(2024, 3, 4, 9), next);
        EXPECT_TRUE(IsSimNever(next)) << c.name;
        SimTime moved = At(2024, 3, 4, 9);
        // Counts as moved, although the time it moves to is never.
        EXPECT_TRUE(calendar->MoveToWorkingTime(moved)) << c.name;
        EXPECT_TRUE(IsSimNever(moved)) << c.name;
        // Four days apart, yet no period lies between them.
        EXPECT_EQ(calendar->WorkingSecondsBetween(At(2024, 3, 8), At(2024, 3, 4)), 0) << c.name;
    }
}

// Both ends of the period have a code of their own: before it -1, at its start 0, inside 1, at its
// end 2, after it 3.
TEST_F(SimCalendarTest, CompareTimeWithPeriod_Table) {
    const WorkPeriod p{8, 0, 0, 12, 0, 0};
    const struct {
        int hour, minute;
        int32_t result;
    } cases[] = {{7, 59, -1}, {8, 0, 0}, {10, 0, 1}, {12, 0, 2}, {12, 1, 3}};
    for (const auto& c : cases) EXPECT_EQ(CompareTimeWithPeriod(At(2024, 3, 4, c.hour, c.minute), p), c.result);
}

// ---- Loading through the host ----

class SimCalendarLoadTest : public SimCalendarTest {
protected:
    void SetUp() override {
        // The base comes first, so the platform and the zone are ready before the host is made.
        SimCalendarTest::SetUp();
        host_ = std::make_unique<RecordingHost>();
        client_.setMakesMissingBlock(true);
        client_.setHostWindow(host_->window());
        // Plays the host's table reads from the map below. The map is searched when a request
        // arrives, so a test can store its records after SetUp.
        host_->answer = [this](const RecordedRequest& r) {
            // The request carries its key as a token for an address, which is resolved before the
            // number is read there.
            const int32_t key = bytes::load_i32(ResolveAddressToken(r.key), 0);
            const auto it = records_.find({r.table, key});
            // Another operation, or a table and key with nothing stored, gets the reply code 23
            // and no block.
            if (r.operation != 301 || it == records_.end()) return ScriptedReply{23};
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, it->second.bytes.size());
            std::memcpy(GlobalLock(block), it->second.bytes.data(), it->second.bytes.size());
            // Unlocked before its handle goes out in the reply; the block is not freed here.
            GlobalUnlock(block);
            return ScriptedReply{0, it->second.count, 0, 0, static_cast<uint32_t>(block)};
        };
    }
    void TearDown() override {
        // The host goes before the base is torn down, in the reverse of the order they were made.
        host_.reset();
        SimCalendarTest::TearDown();
    }
    // The count is the number of records, not of bytes: two special days are 92 bytes with a count
    // of 2. Storing again under the same table and key replaces the entry.
    void store(int32_t table, int32_t key, const std::vector<uint8_t>& bytes, int32_t count) {
        records_[{table, key}] = Stored{bytes, count};
    }

    struct Stored {
        std::vector<uint8_t> bytes;
        int32_t count;
    };
    // Keyed by table and then by calendar key, so one calendar has an entry under table 8 and
    // another under table 9.
    std::map<std::pair<int32_t, int32_t>, Stored> records_;
    std::unique_ptr<RecordingHost> host_;
    HostServiceClient client_;
};

TEST_F(SimCalendarLoadTest, AKnownKey_ReadsTheCalendarAndItsSpecialDays) {
    CalendarRecord record(7);
    record.weekdays(kOfficeHours);
    store(8, 7, std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()), 1);
    std::vector<uint8_t> days = SpecialDay(7, "20240304", 'H', {});
    const std::vector<uint8_t> second = SpecialDay(7, "20240309", 'W', {{10, 0, 11, 0}});
    days.insert(days.end(), second.begin(), second.end());
    store(9, 7, days, 2);
    auto calendar = CSimCalendar::LoadSimCalendar(client_, 7);
    EXPECT_EQ(calendar->key, 7);
    EXPECT_EQ(calendar->specialDayCount, 2);
    // Both special days turn the answer of the weekday table around: a Monday off and a Saturday
    // worked.
    EXPECT_FALSE(calendar->IsWorkingDay(At(2024, 3, 4)));
    EXPECT_TRUE(calendar->IsWorkingDay(At(2024, 3, 9)));
    // The packed 8:00 of the record has been reduced to plain hours.
    EXPECT_EQ(calendar->hoursPerDay, 8);
}

TEST_F(SimCalendarLoadTest, AnUnknownKey_FallsBackToCalendarOne) {
    CalendarRecord record(1);
    record.weekdays(kOfficeHours);
    store(8, 1, std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()), 1);
    auto calendar = CSimCalendar::LoadSimCalendar(client_, 7);
    // The calendar carries the key of the record found, not the 7 that was asked for.
    EXPECT_EQ(calendar->key, 1);
    EXPECT_EQ(calendar->specialDayCount, 0) << "no special days when table 9 has none";
    EXPECT_TRUE(calendar->IsWorkingDay(At(2024, 3, 4)));
}

TEST_F(SimCalendarLoadTest, WithoutCalendarOne_StopsAskingAndUsesTheBuiltInWeek) {
    auto calendar = CSimCalendar::LoadSimCalendar(client_, 7);
    std::vector<int32_t> tables;
    for (const RecordedRequest& r : host_->requests) tables.push_back(r.table);
    // Table 9 is not asked either, since there is no record whose special days could be read.
    EXPECT_EQ(tables, (std::vector<int32_t>{8, 8})) << "the key, then calendar 1, and no more";
    EXPECT_EQ(calendar->key, 1);
    // The built-in week has nine hours a day and 45 a week, unlike the 8 and 40 of the test
    // records, so the two cannot be confused.
    EXPECT_EQ(calendar->hoursPerDay, 9);
    EXPECT_EQ(calendar->hoursPerWeek, 45);
    for (int d = 4; d <= 8; ++d) EXPECT_TRUE(calendar->IsWorkingDay(At(2024, 3, d)));
    EXPECT_FALSE(calendar->IsWorkingDay(At(2024, 3, 9)));
    EXPECT_FALSE(calendar->IsWorkingDay(At(2024, 3, 10)));
    EXPECT_EQ(Text(calendar->AddWorkingTime(At(2024, 3, 4, 16), SimDuration{2, 2})), "2024/03/05 09:00:00");
}

}  // namespace
