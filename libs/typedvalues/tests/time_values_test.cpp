// Lags, dates, times and date-times without a repository: unit conversions, calendar dates and
// names, local time under pinned time zones with the daylight-saving rules, and the stored and
// long text forms.
#include "libs/typedvalues/typedvalues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Takes ownership of an output buffer: the text is copied into a string before the buffer is
// released, so call sites can pass a TextOutput result straight in. A null result shows up as
// "<null>" in a failed expectation instead of crashing the string constructor.
std::string TakeText(char* text) {
    std::string s = text ? text : "<null>";
    ReleaseTypedOutput(text);
    return s;
}

// Pins TZ for one test and puts the previous zone back.
class PinnedZone {
public:
    // The old value is copied into a string first, because setenv may invalidate the pointer that
    // getenv returned. The reset has to follow setenv, so that zone state built for the earlier TZ
    // is not carried into the test.
    explicit PinnedZone(const char* zone) {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (old) oldZone_ = old;
        setenv("TZ", zone, 1);
        ResetQuantelForTests();
    }
    // Runs at the end of the test body, before the fixture's TearDown. An unset TZ is removed
    // again rather than set to an empty string, which would be a different setting.
    ~PinnedZone() {
        if (hadZone_) setenv("TZ", oldZone_.c_str(), 1);
        else unsetenv("TZ");
        ResetQuantelForTests();
    }

private:
    // Tells a TZ that was unset from one that was set but empty; oldZone_ alone is empty in both
    // cases.
    bool hadZone_ = false;
    std::string oldZone_;
};

// Resetting on both sides of each test keeps changes to QuantelGlobals, such as a preferred lag
// unit, from leaking into the next test.
class TimeValuesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetQuantelForTests(); }
    void TearDown() override { ResetQuantelForTests(); }
};

// Unit codes run 0 week, 1 day, 2 hour, 3 minute, 4 second. The last two rows fix the longer
// units: one of unit 6 is 30 days, and one of unit 5 is 52 weeks, not 365 days.
TEST_F(TimeValuesTest, Lag_ConvertsBetweenWeeksDaysHoursAndMinutes) {
    struct Case {
        float value;
        int32_t unit, target;
        float expected;
    } cases[] = {
        {3, 1, 2, 72},           {3, 1, 0, 3.0f / 7.0f}, {2, 0, 1, 14},  {1, 0, 3, 10080},
        {90, 3, 2, 1.5f},        {36, 2, 1, 1.5f},       {5, 2, 2, 5},   {1, 2, 4, 3600},
        {1, 6, 1, 30},           {1, 5, 0, 52},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Lag(c.value, c.unit).ValueInLagUnit(c.target), c.expected) << c.value << " " << c.unit << "->" << c.target;
    }
}

TEST_F(TimeValuesTest, Lag_TextCountsAndPreferredUnit) {
    // Format 4 writes the number and a unit letter, with no trailing zeros; a zero lag drops the
    // letter as well.
    EXPECT_EQ(TakeText(Lag(3, 1).TextOutput(4)), "3D");
    EXPECT_EQ(TakeText(Lag(2.5f, 1).TextOutput(4)), "2.5D");
    EXPECT_EQ(TakeText(Lag(4, 3).TextOutput(4)), "4M");
    EXPECT_EQ(TakeText(Lag(0, 1).TextOutput(4)), "0");
    EXPECT_EQ(TakeText(Lag(14, 1).TextOutput(5)), "2");  // preferred unit week
    EXPECT_DOUBLE_EQ(Lag(14, 1).FloatOutput(), 2.0);
    // With this switch on, FloatOutput gives the value in the lag's own unit, 14 days, instead of
    // converting it to 2 preferred weeks.
    QuantelGlobals().storedValueOutput = 1;
    EXPECT_DOUBLE_EQ(Lag(14, 1).FloatOutput(), 14.0);
    QuantelGlobals().storedValueOutput = 0;
    QuantelGlobals().preferredLagUnit = 2;
    // Unit -1 adopts the preferred unit, so the global must be set before this lag is constructed.
    Lag preferred(6, static_cast<char>(-1));
    EXPECT_EQ(preferred.GetUnit(), 2);
    EXPECT_EQ(TakeText(preferred.TextOutput(4)), "6H");
    EXPECT_FLOAT_EQ(Lag(1, 1).ValueInPrefLagUnit(), 24);

    struct Count {
        float hours;
        int32_t minutes;
    } counts[] = {{1.51f, 90}, {-1.51f, -90}, {0.5f, 30}};
    // Fractions are cut toward zero, not rounded: 1.51 hours is 90.6 minutes and gives 90, and the
    // negative lag gives -90 rather than -91.
    for (const Count& c : counts) EXPECT_EQ(Lag(c.hours, 2).NoOfMinutes(), c.minutes) << c.hours;
    EXPECT_EQ(Lag(3, 1).NoOfHours(), 72);
    // Three days are 3/7 of a week, so the whole-week count is zero.
    EXPECT_EQ(Lag(3, 1).NoOfWeeks(), 0);
    EXPECT_EQ(Lag(1.5f, 2).NoOfSeconds(), 5400);
}

TEST_F(TimeValuesTest, Lag_ArithmeticAndComparisonsInTheLeftUnit) {
    Lag day(1, 1);
    day += Lag(12, 2);
    EXPECT_FLOAT_EQ(day.GetValue(), 1.5f);
    EXPECT_EQ(day.GetUnit(), 1);
    // The right operand is converted to the left unit first: 7 days become 1 week, and 2 weeks
    // minus 1 week leaves 1.
    EXPECT_FLOAT_EQ((Lag(2, 0) - Lag(7, 1)).GetValue(), 1.0f);
    EXPECT_FLOAT_EQ((Lag(2, 2) * 3).GetValue(), 6.0f);
    // One day against hours: equal, one more, one less.
    const struct {
        float hours;
        int32_t eq, ne, lt, gt, le, ge;
    } comparisons[] = {{24, 1, 0, 0, 0, 1, 1}, {25, 0, 1, 1, 0, 1, 0}, {23, 0, 1, 0, 1, 0, 1}};
    for (const auto& c : comparisons) {
        SCOPED_TRACE(c.hours);
        const Lag day1(1, 1), hours(c.hours, 2);
        EXPECT_EQ(day1 == hours, c.eq);
        EXPECT_EQ(day1 != hours, c.ne);
        EXPECT_EQ(day1 < hours, c.lt);
        EXPECT_EQ(day1 > hours, c.gt);
        EXPECT_EQ(day1 <= hours, c.le);
        EXPECT_EQ(day1 >= hours, c.ge);
    }
    EXPECT_EQ(Lag(3, 2).Min(Lag(2, 2)).GetValue(), 2.0f);
    // Max compares lengths, not raw values: 1 day beats 3 hours although 1 is less than 3, and the
    // result keeps the winner's unit.
    EXPECT_EQ(Lag(3, 2).Max(Lag(1, 1)).GetUnit(), 1);
    Lag tie = Lag(1, 1).Min(Lag(24, 2));
    EXPECT_EQ(tie.GetUnit(), 1);  // a tie keeps this lag
    EXPECT_EQ(Lag(1, 1).Max(Lag(24, 2)).GetUnit(), 1);
    Lag converted(2, 1);
    // Changing the unit rescales the value so that the length stays the same: 2 days become 48
    // hours.
    converted.SetUnit(2);
    EXPECT_FLOAT_EQ(converted.GetValue(), 48.0f);
    EXPECT_EQ(!Lag(0, 1), 1);
}

// An impossible date has day number 0, which covers 29 February 1900, since a century year is a
// leap year only when divisible by 400. A two-digit year falls in the 1900s: 99 gives the number
// for 1 March 1999.
TEST_F(TimeValuesTest, Date_DayNumbersOfCalendarDates) {
    struct Case {
        uint32_t month, day, year, expected;
    } cases[] = {
        {1, 1, 1901, 2415386}, {2, 29, 1900, 0},       {2, 29, 2000, 2451604}, {2, 30, 2004, 0},
        {13, 1, 2004, 0},      {1, 0, 2004, 0},        {12, 31, 1999, 2451544}, {3, 1, 99, 2451239},
    };
    for (const Case& c : cases) EXPECT_EQ(Date::Jday(c.month, c.day, c.year), c.expected) << c.month << "/" << c.day << "/" << c.year;

    const Date leap(29u, 2u, 4u);
    EXPECT_EQ(leap.Year(), 1904u);
    EXPECT_EQ(leap.Month(), 2u);
    EXPECT_EQ(leap.DayOfMonth(), 29u);
    // The two-argument form takes a day of the year and a year. In leap year 2004, day 60 is 31
    // January days plus 29, hence 29 February.
    const Date day60(60u, 2004u);
    EXPECT_EQ(day60.Month(), 2u);
    EXPECT_EQ(day60.DayOfMonth(), 29u);
    EXPECT_EQ(day60.Day(), 60u);
    EXPECT_EQ(Date(1u, 0u).Hash(), 2415387u);  // year 0 counts from 1 January 1901
    // Returns the day of the year on which the month starts. March starts on day 61 in a leap year
    // (31 + 29 + 1) and on day 60 otherwise; a month number outside the calendar gives 0.
    EXPECT_EQ(Date(1u, 3u, 2004u).FirstDayOfMonth(), 61u);
    EXPECT_EQ(Date(1u, 3u, 2003u).FirstDayOfMonth(), 60u);
    EXPECT_EQ(Date(1u, 3u, 2003u).FirstDayOfMonth(13), 0u);
    EXPECT_EQ(Date::DaysInYear(1900), 365u);
    EXPECT_EQ(Date::DaysInYear(2000), 366u);
}

TEST_F(TimeValuesTest, Date_StoredTextAndOutputs) {
    EXPECT_EQ(Date("20040229").IsValid(), 1);
    EXPECT_EQ(Date("20030229").IsValid(), 0);
    EXPECT_EQ(Date("2004022").IsValid(), 0);  // short text: no date
    // Only the first eight characters are read, so trailing text does no harm, while a shorter
    // text yields an invalid date.
    EXPECT_EQ(Date("20040507junk").Hash(), Date(7u, 5u, 2004u).Hash());

    Date may(7u, 5u, 2004u);
    EXPECT_EQ(TakeText(may.TextOutput(4)), "2004-05-07");
    EXPECT_EQ(TakeText(static_cast<char*>(may)), "20040507");
    EXPECT_EQ(TakeText(Date(15u, 11u, 2004u).TextOutput(0)), "2004-11-15");

    Date first1900(1u, 1u, 1900u);
    EXPECT_DOUBLE_EQ(first1900.FloatOutput(), 2.0);
    EXPECT_EQ(TakeText(first1900.TextOutput(5)), "2");
    // The serial is an unsigned day count with 30 December 1899 as 0, so the day before wraps to
    // 4294967295 rather than giving -1.
    EXPECT_DOUBLE_EQ(Date(29u, 12u, 1899u).FloatOutput(), 4294967295.0);
    // OutputValue hands over a buffer holding an 8-byte double. It is copied out with memcpy
    // before the release, after which the buffer must not be read.
    void* serial = may.OutputValue(0);
    double value = 0;
    std::memcpy(&value, serial, 8);
    ReleaseTypedOutput(serial);
    EXPECT_DOUBLE_EQ(value, 38114.0);
}

TEST_F(TimeValuesTest, Date_WeekdaysNamesAndArithmetic) {
    EXPECT_EQ(Date(17u, 5u, 2004u).WeekDay(), 1u);
    EXPECT_STREQ(Date(17u, 5u, 2004u).NameOfDay(), "Monday");
    EXPECT_STREQ(Date(17u, 5u, 2004u).NameOfMonth(), "May");
    const Date sunday(23u, 5u, 2004u);
    // Previous counts the date itself: a Sunday asked for weekday 7 returns itself. Otherwise it
    // steps back, so Thursday 20 May asked for weekday 5 gives Friday 14 May.
    EXPECT_EQ(sunday.Previous(7u).Hash(), sunday.Hash());
    EXPECT_EQ(Date(20u, 5u, 2004u).Previous("monday").Hash(), Date(17u, 5u, 2004u).Hash());
    EXPECT_EQ(Date(20u, 5u, 2004u).Previous(5u).Hash(), Date(14u, 5u, 2004u).Hash());

    // Names match by prefix regardless of case, and the last match wins: "S" is Sunday rather than
    // Saturday, "T" Thursday rather than Tuesday, "JU" July and "MA" May. No match gives 0.
    struct Name {
        const char* text;
        uint32_t day, month;
    } names[] = {{"mon", 1, 0}, {"S", 7, 9}, {"T", 4, 0}, {"JU", 0, 7}, {"MA", 0, 5}, {"", 7, 12}, {"xyz", 0, 0}};
    for (const Name& n : names) {
        EXPECT_EQ(Date::DayOfWeek(n.text), n.day) << n.text;
        EXPECT_EQ(Date::IndexOfMonth(n.text), n.month) << n.text;
    }
    EXPECT_EQ(Date(1u, "xyz", 2004u).IsValid(), 0);
    EXPECT_EQ(Date(1u, "feb", 2004u).Hash(), Date(1u, 2u, 2004u).Hash());
    EXPECT_EQ(Date::DayName(8), nullptr);
    EXPECT_EQ(Date::MonthName(0), nullptr);

    Date d(28u, 2u, 2004u);
    // Only whole days of a lag move a date: 1.9 days adds one day, from 28 to 29 February.
    EXPECT_EQ((d + Lag(1.9f, 1)).DayOfMonth(), 29u);
    EXPECT_EQ((d + Lag(2, 0)).Hash() - d.Hash(), 14u);
    EXPECT_EQ((d + 2).Month(), 3u);
    // The difference of two dates is unsigned, so subtracting a later date wraps: -1 appears as
    // 4294967295.
    EXPECT_EQ(Date(1u, 1u, 2004u) - Date(2u, 1u, 2004u), 4294967295u);
    EXPECT_EQ((d + Duration(3, 1, 1)).Hash(), d.Hash());
    EXPECT_EQ(Date(1u, 1u, 2004u) < Date(2u, 1u, 2004u), 1);
    EXPECT_EQ(Date(2u, 1u, 2004u).Between(Date(1u, 1u, 2004u), Date(3u, 1u, 2004u)), 1);
}

TEST_F(TimeValuesTest, Time_DaylightSavingRulesInEasternTime) {
    PinnedZone zone("EST5EDT");
    EXPECT_EQ(QuantelZone().offsetWest, 18000);
    // Counts are seconds since 1 January 1901 UTC. The two years straddle the rule change from the
    // last Sunday in April to the first Sunday, and 02:00 standard time here is 07:00 UTC.
    EXPECT_EQ(Time::BeginDST(1986), 2692422000u);  // 27 April 1986 02:00
    EXPECT_EQ(Time::BeginDST(1987), 2722057200u);  // 5 April 1987 02:00
    EXPECT_EQ(Time::EndDST(2004), 3276655200u);    // 31 October 2004 01:00 standard time

    EXPECT_EQ(Time(4u, 4u, 2004u, 2u, 30u, 0u).Seconds(), 0u);  // the skipped hour
    const Time afterSkip(4u, 4u, 2004u, 3u, 30u, 0u);
    EXPECT_EQ(afterSkip.Seconds(), 3258516600u);
    // Local hours test daylight saving on the count minus the offset, so the first daylight hours
    // of the day still read as standard time.
    EXPECT_EQ(afterSkip.Hour(), 2u);
    EXPECT_EQ(afterSkip.Minute(), 30u);

    const Time utc0730(3258516600u);
    // IsDST tests the unshifted count, so this moment is daylight time even though Hour on the
    // same count reads 2.
    EXPECT_EQ(utc0730.IsDST(), 1);
    EXPECT_EQ(utc0730.HourGMT(), 7u);

    const Time repeated(31u, 10u, 2004u, 1u, 30u, 0u);
    EXPECT_EQ(repeated.Seconds(), 3276657000u);  // the standard-time occurrence
    EXPECT_EQ(repeated.IsDST(), 0);
    // The count less 18000 is 3276639000, still below EndDST(2004) at 3276655200, so an hour is
    // added and 01:30 prints as 02:30.
    EXPECT_EQ(TakeText(static_cast<char*>(repeated)), "0230");  // the same shifted test, at the end

    const Time evening(17u, 5u, 2004u, 18u, 0u, 0u);
    EXPECT_EQ(evening.Hour(), 18u);
    // The float form is the local time as a fraction of a day, 18/24 here.
    EXPECT_NEAR(Time(evening).FloatOutput(), 0.75000002, 1e-7);
    EXPECT_EQ(Date(evening).Hash(), Date(17u, 5u, 2004u).Hash());
    EXPECT_EQ(Time(17u, 5u, 2004u, 0u, 0u, 0u).FloatOutput(), 0.0);
    EXPECT_EQ(TakeText(Time(evening).TextOutput(5)), "0.75");
}

TEST_F(TimeValuesTest, Time_ZoneWithoutDaylightSavingAndTexts) {
    PinnedZone zone("JST-9");
    // A POSIX TZ value counts hours west of UTC, so "JST-9" lies nine hours east and the offset is
    // negative.
    EXPECT_EQ(QuantelZone().offsetWest, -32400);
    const Time noon(1u, 6u, 2004u, 12u, 0u, 0u);
    EXPECT_EQ(noon.Seconds(), 3263511600u);
    EXPECT_EQ(noon.IsDST(), 0);
    const Time winter(1u, 1u, 2004u, 12u, 0u, 0u);
    EXPECT_EQ(winter.Hour(), 12u);
    EXPECT_EQ(winter.HourGMT(), 3u);

    const Time early("0930");
    EXPECT_EQ(early.Hour(), 9u);
    EXPECT_EQ(early.Minute(), 30u);
    EXPECT_EQ(Date(early).Hash(), Date().Hash());
    EXPECT_EQ(TakeText(Time(early).TextOutput(4)), "0930");
    // The first two digits are the hour and the rest the minutes: "930" means 93 hours and 0
    // minutes. Counted from today's midnight that is three days and 21 hours.
    EXPECT_EQ(Time("930").Seconds(), Time(Date() + 3, 21u, 0u, 0u).Seconds());
    EXPECT_EQ(Time("9").IsValid(), 0);

    Time moved(noon);
    moved += Lag(90, 3);
    EXPECT_EQ(moved.Seconds() - noon.Seconds(), 5400u);
    moved -= Lag(1, 2);
    EXPECT_EQ(moved.Seconds() - noon.Seconds(), 1800u);
    EXPECT_EQ((noon + 60).Minute(), 1u);
    EXPECT_EQ(noon < moved, 1);
}

TEST_F(TimeValuesTest, Time_MomentsTheCountCannotHoldAreRefused) {
    PinnedZone zone("JST-9");
    // The error text stays until it is cleared, so it is cleared before each case whose message is
    // checked.
    ClearTimeRangeError();
    EXPECT_EQ(Time(1u, 1u, 2040u, 0u, 0u, 0u).Seconds(), 0u);
    EXPECT_STREQ(LastTimeRangeError(), "The time lies outside the range from 1 January 1901 to 5 February 2037.");
    ClearTimeRangeError();
    EXPECT_EQ(Time(1u, 1u, 1901u, 0u, 0u, 0u).Seconds(), 0u);  // before 1901 in UTC
    EXPECT_STRNE(LastTimeRangeError(), "");
    ClearTimeRangeError();
    // The unsigned 32-bit count runs out early on 6 February 2037 UTC, so noon on the 5th still
    // fits.
    EXPECT_NE(Time(5u, 2u, 2037u, 12u, 0u, 0u).Seconds(), 0u);
    EXPECT_STREQ(LastTimeRangeError(), "");
    Time last(4294967000u);
    // The sum 4294970600 exceeds the 32-bit maximum of 4294967295. It becomes 0, the refused
    // value, instead of wrapping round to 3304, a moment in 1901.
    last += 3600;
    EXPECT_EQ(last.Seconds(), 0u);
    EXPECT_EQ(Time::MaxDate.Hash(), Date(5u, 2u, 2037u).Hash());
    EXPECT_EQ(Time::RefDate.Hash(), 2415386u);
}

TEST_F(TimeValuesTest, DateTime_StoredTextLongFormAndSerial) {
    PinnedZone zone("EST5EDT");
    DateTime stored("200405070905");
    EXPECT_EQ(stored.IsValid(), 1);
    EXPECT_EQ(TakeText(stored.TextOutput(4)), "2004-05-07 09:05:00:000000");
    EXPECT_EQ(TakeText(static_cast<char*>(stored)), "200405070905");
    // The stored form is twelve digits, year to minute. Further characters are ignored, and a
    // shorter text or an impossible date is invalid.
    DateTime trailing("200405070905999");
    EXPECT_EQ(trailing == stored, 1);
    // the moment lies on the stored date, not today
    EXPECT_EQ(Date(static_cast<const Time&>(stored)).Hash(), Date(7u, 5u, 2004u).Hash());
    EXPECT_EQ(stored.HashTime(), Time(7u, 5u, 2004u, 9u, 5u, 0u).Seconds());
    EXPECT_EQ(DateTime("2004050709").IsValid(), 0);
    EXPECT_EQ(DateTime("200402300905").IsValid(), 0);

    // The parts need not agree: the serial takes its day, 2, from the date part and its fraction,
    // 0.5, from the local clock time of the 2004 moment.
    DateTime noon1900(Date(1u, 1u, 1900u), Time(1u, 1u, 2004u, 12u, 0u, 0u));
    EXPECT_NEAR(noon1900.FloatOutput(), 2.5, 1e-6);
    struct tm broken{};
    stored.ToTm(broken);
    // struct tm counts years from 1900 and months from 0, so 2004 is 104 and May is 4.
    EXPECT_EQ(broken.tm_year, 104);
    EXPECT_EQ(broken.tm_mon, 4);
    EXPECT_EQ(broken.tm_mday, 7);
    EXPECT_EQ(broken.tm_hour, 9);
    EXPECT_EQ(broken.tm_min, 5);
}

TEST_F(TimeValuesTest, DateTime_ComparisonsOrderByDateThenMoment) {
    PinnedZone zone("EST5EDT");
    const DateTime nine(17u, 5u, 2004u, 9u, 0u, 0u);
    const DateTime ten(17u, 5u, 2004u, 10u, 0u, 0u);
    // Its clock time is earlier than both others, so the row against ten passes only if the date
    // counts.
    const DateTime nextDay(18u, 5u, 2004u, 8u, 0u, 0u);
    struct Case {
        const DateTime& a;
        const DateTime& b;
        int32_t lt, le, eq, ne, ge, gt;
    } cases[] = {
        {nine, ten, 1, 1, 0, 1, 0, 0},
        {ten, nine, 0, 0, 0, 1, 1, 1},
        {nine, nine, 0, 1, 1, 0, 1, 0},
        {ten, nextDay, 1, 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.lt);
        EXPECT_EQ(c.a <= c.b, c.le);
        EXPECT_EQ(c.a == c.b, c.eq);
        EXPECT_EQ(c.a != c.b, c.ne);
        EXPECT_EQ(c.a >= c.b, c.ge);
        EXPECT_EQ(c.a > c.b, c.gt);
    }
    EXPECT_EQ(nine.Max(ten) == ten, 1);
    EXPECT_EQ(ten.Min(nextDay) == ten, 1);
    EXPECT_EQ(ten.Between(nine, nextDay), 1);
}

TEST_F(TimeValuesTest, DateTime_ArithmeticMovesTheParts) {
    PinnedZone zone("EST5EDT");
    const DateTime late(17u, 5u, 2004u, 23u, 0u, 0u);
    // A plain integer moves the date part alone; the moment keeps its old count.
    DateTime later = late + 2;
    EXPECT_EQ(later.HashDate() - late.HashDate(), 2u);
    EXPECT_EQ(later.HashTime(), late.HashTime());
    // A lag adds its seconds to the moment but only its whole days to the date. Three hours past
    // 23:00 crosses midnight, yet the date part stays on 17 May.
    DateTime lagged = late + Lag(3, 2);
    EXPECT_EQ(lagged.HashTime() - late.HashTime(), 10800u);
    EXPECT_EQ(lagged.HashDate(), late.HashDate());
    DateTime byTime = late;
    // Adding a Time does carry into the date: 7200 seconds past 23:00 gives 01:00 on 18 May.
    byTime += Time(7200u);
    EXPECT_EQ(byTime.HashDate(), Date(18u, 5u, 2004u).Hash());
    EXPECT_EQ(byTime.Hour(), 1u);
    // A lag of whole days moves both parts together, by 2 days and by 2 * 86400 seconds.
    DateTime twoDays = late + Lag(2, 1);
    EXPECT_EQ(twoDays.HashDate() - late.HashDate(), 2u);
    EXPECT_EQ(twoDays.HashTime() - late.HashTime(), 172800u);
    EXPECT_EQ((late + Duration(2, 1, 1)) == late, 1);
}

}  // namespace
