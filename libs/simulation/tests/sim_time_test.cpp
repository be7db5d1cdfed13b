// Simulated time: the normaliser against the runtime's own mktime (with the daylight flag at -1),
// in a zone with daylight saving (Europe/Berlin: the hour skipped in March and the hour repeated in
// October) and in UTC, on fields in and out of range; the field-wise addition and the two texts.
#include "libs/simulation/sim_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {

// Pins TZ for the test and puts the previous zone back.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone) {
        if (const char* before = std::getenv("TZ")) previous_ = before, hadZone_ = true;
        setenv("TZ", zone, 1);
        tzset();
        // Both normalisers start from the same guess of the offset.
        ResetSimTimeGuess();
        std::tm tm{};
        tm.tm_year = 124;
        tm.tm_mon = 0;
        tm.tm_mday = 15;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        mktime(&tm);
        SimTime t;
        t.year = 124;
        t.day = 15;
        t.hour = 12;
        NormaliseSimTime(t);
    }
    ~PinnedZone() {
        if (hadZone_) setenv("TZ", previous_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        ResetSimTimeGuess();
    }

private:
    std::string previous_;
    bool hadZone_ = false;
};

struct Fields {
    int year, month, day, hour, minute, second;
};

// Normalises the same fields both ways and compares the seconds and every field.
void ExpectAsMktime(const Fields& f) {
    std::tm tm{};
    tm.tm_year = f.year;
    tm.tm_mon = f.month;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    const std::time_t expected = mktime(&tm);
    SimTime t;
    t.year = f.year;
    t.month = f.month;
    t.day = f.day;
    t.hour = f.hour;
    t.minute = f.minute;
    t.second = f.second;
    t.daylight = 0;
    const int64_t seconds = NormaliseSimTime(t);
    const std::string at = std::to_string(f.year + 1900) + "-" + std::to_string(f.month + 1) + "-" + std::to_string(f.day) +
                           " " + std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" + std::to_string(f.second);
    ASSERT_EQ(seconds, static_cast<int64_t>(expected)) << at;
    EXPECT_EQ(t.second, tm.tm_sec) << at;
    EXPECT_EQ(t.minute, tm.tm_min) << at;
    EXPECT_EQ(t.hour, tm.tm_hour) << at;
    EXPECT_EQ(t.day, tm.tm_mday) << at;
    EXPECT_EQ(t.month, tm.tm_mon) << at;
    EXPECT_EQ(t.year, tm.tm_year) << at;
    EXPECT_EQ(t.weekday, tm.tm_wday) << at;
    EXPECT_EQ(t.yearDay, tm.tm_yday) << at;
    EXPECT_EQ(t.daylight, tm.tm_isdst) << at;
}

// Around both changes of 2024 in Berlin (31 March 02:00 -> 03:00, 27 October 03:00 -> 02:00), in
// the order that exercises the guess carried from one call to the next.
const Fields kAroundTheChanges[] = {
    {124, 2, 31, 1, 59, 59}, {124, 2, 31, 2, 0, 0},   {124, 2, 31, 2, 30, 0}, {124, 2, 31, 3, 0, 0},
    {124, 2, 30, 26, 30, 0}, {124, 2, 31, 1, 0, 5400}, {124, 9, 27, 1, 59, 59}, {124, 9, 27, 2, 30, 0},
    {124, 9, 27, 3, 0, 0},   {124, 9, 27, 2, 0, 0},   {124, 9, 26, 26, 30, 0}, {124, 9, 27, 0, 150, 0},
    {124, 9, 27, 2, 59, 60}, {124, 2, 31, 2, 30, 0},  {124, 14, 1, 0, 0, -1},  {124, -3, 0, 0, 0, 0},
    {70, 0, 1, 0, 0, -1},    {135, 11, 31, 23, 59, 61}, {0, 0, 1, 0, 0, 0},    {200, 0, 1, 0, 0, 0},
};

TEST(SimTimeNormaliser, AroundTheDaylightChanges_AsMktimeInBerlin) {
    PinnedZone zone("Europe/Berlin");
    for (const Fields& f : kAroundTheChanges) ExpectAsMktime(f);
}

TEST(SimTimeNormaliser, FieldsOutOfRange_AsMktimeInUtc) {
    PinnedZone zone("UTC");
    for (const Fields& f : kAroundTheChanges) ExpectAsMktime(f);
}

TEST(SimTimeNormaliser, RandomFields_AsMktimeInBothZones) {
    for (const char* name : {"Europe/Berlin", "UTC"}) {
        PinnedZone zone(name);
        std::mt19937 random(20240331);
        std::uniform_int_distribution<int> year(88, 135), month(-3, 14), day(-3, 40), hour(-4, 30), minute(-70, 130),
            second(-70, 130);
        for (int i = 0; i < 4000; ++i)
            ExpectAsMktime({year(random), month(random), day(random), hour(random), minute(random), second(random)});
        // Every hour of the two days of change, with their minutes.
        for (int m : {2, 9})
            for (int d : {30, 31, 26, 27})
                for (int h = 0; h < 30; ++h)
                    for (int min : {0, 1, 30, 59}) ExpectAsMktime({124, m, d, h, min, 0});
    }
}

// Fields in range, asked as a run asks them: times a little apart, each asked again after the next
// one (the clock and a stamp in turn), through both changes of a year and back, in three zones.
TEST(SimTimeNormaliser, InRangeFieldsAskedInTurn_AsMktime) {
    for (const char* name : {"Europe/Berlin", "America/New_York", "UTC"}) {
        PinnedZone zone(name);
        std::mt19937 random(1729990800);
        std::uniform_int_distribution<int64_t> step(1, 5 * 3600);
        int64_t seconds = 1704067200;  // 1 January 2024 UTC
        Fields previous{124, 0, 1, 0, 0, 0};
        for (int i = 0; i < 4000; ++i) {
            seconds += i == 2000 ? -300 * 86400 : step(random);
            const std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            ASSERT_NE(localtime_r(&t, &tm), nullptr);
            const Fields now{tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
            // The doubled hour of autumn names two instants; which one mktime takes depends on its
            // own history, which this walk does not follow.
            bool doubled = false;
            for (const std::time_t other : {t - 3600, t + 3600}) {
                std::tm o{};
                localtime_r(&other, &o);
                doubled |= o.tm_hour == tm.tm_hour && o.tm_min == tm.tm_min && o.tm_mday == tm.tm_mday;
            }
            if (doubled) continue;
            SCOPED_TRACE(std::string(name) + " " + std::to_string(seconds));
            ExpectAsMktime(now);
            ExpectAsMktime(previous);
            ExpectAsMktime(now);
            previous = now;
        }
    }
}

// Seconds to fields as the runtime's local conversion gives them, near and far from the changes
// of the zone, one after the other as a run asks (the stretch between two changes is reused), and
// again after a change of zone.
TEST(SimTimeNormaliser, SecondsToFields_AsLocaltimeAcrossTheChanges) {
    for (const char* name : {"Europe/Berlin", "America/New_York", "UTC"}) {
        PinnedZone zone(name);
        std::mt19937 random(1711846800);
        std::uniform_int_distribution<int64_t> step(1, 3 * 86400);
        int64_t seconds = 1711846800 - 40 * 86400;  // forty days before the spring change of 2024 in Berlin
        for (int i = 0; i < 3000; ++i) {
            seconds += i % 50 == 0 ? 7200 * 500 : step(random) % (i % 3 == 0 ? 5 : 86400);
            const std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            ASSERT_NE(localtime_r(&t, &tm), nullptr);
            const SimTime f = SimTimeFromSeconds(seconds);
            ASSERT_EQ(f.hour, tm.tm_hour) << name << " " << seconds;
            ASSERT_EQ(f.minute, tm.tm_min) << seconds;
            ASSERT_EQ(f.second, tm.tm_sec) << seconds;
            ASSERT_EQ(f.day, tm.tm_mday) << seconds;
            ASSERT_EQ(f.month, tm.tm_mon) << seconds;
            ASSERT_EQ(f.year, tm.tm_year) << seconds;
            ASSERT_EQ(f.weekday, tm.tm_wday) << seconds;
            ASSERT_EQ(f.yearDay, tm.tm_yday) << seconds;
            ASSERT_EQ(f.daylight, tm.tm_isdst) << seconds;
        }
    }
}

TEST(SimTimeArithmetic, AddSecondsCarriesOnceAndLeavesTheDayUnnormalised) {
    SimTime t;
    t.year = 124;
    t.month = 0;
    t.day = 31;
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    AddSecondsToTime(t, 1);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.day, 32) << "the day of the month is carried into, not normalised";
    SimTime u;
    u.hour = 8;
    AddSecondsToTime(u, 3 * 86400 + 2 * 3600 + 61);
    EXPECT_EQ(u.day, 4);
    EXPECT_EQ(u.hour, 10);
    EXPECT_EQ(u.minute, 1);
    EXPECT_EQ(u.second, 1);
}

TEST(SimTimeArithmetic, SecondsBetweenAcrossTheSpringChangeCountsRealSeconds) {
    PinnedZone zone("Europe/Berlin");
    SimTime before, after;
    before.year = after.year = 124;
    before.month = after.month = 2;
    before.day = after.day = 31;
    before.hour = 1;
    after.hour = 4;
    EXPECT_EQ(SecondsBetween(after, before), 2 * 3600);
    EXPECT_EQ(SecondsBetween(before, after), -2 * 3600);
}

TEST(SimTimeText, TimestampAndDigits) {
    SimTime t;
    t.year = 124;
    t.month = 2;
    t.day = 5;
    t.hour = 7;
    t.minute = 8;
    t.second = 9;
    char text[32];
    FormatSimTimestamp(t, text, sizeof text);
    EXPECT_STREQ(text, "2024/03/05 07:08:09");
    FormatSimDigits(t, text, sizeof text);
    EXPECT_STREQ(text, "20240305070809");
    // Too little room: cut as a formatted print cuts, still terminated.
    char shortText[8];
    FormatSimTimestamp(t, shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "2024/03");
}

TEST(SimTimeNever, LiesBeyondEveryRun) {
    const SimTime never = SimNeverTime();
    EXPECT_TRUE(IsSimNever(never));
    EXPECT_GT(never.year, 135);
    SimTime t;
    t.year = 135;
    EXPECT_FALSE(IsSimNever(t));
}

}  // namespace
