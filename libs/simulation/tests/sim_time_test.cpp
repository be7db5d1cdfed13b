// Simulated time: the normaliser against the runtime's zone-free timegm and gmtime, whatever the
// machine's zone (Europe/Berlin and America/New_York with their skipped and repeated hours, and UTC),
// on fields in and out of range; the field-wise addition and the two texts.
#include "libs/simulation/sim_records.h"
#include "libs/simulation/sim_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <tuple>
#include <utility>

namespace {

// Pins TZ for the test and puts the previous zone back.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone) {
        if (const char* before = std::getenv("TZ")) previous_ = before, hadZone_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone() {
        if (hadZone_) setenv("TZ", previous_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string previous_;
    bool hadZone_ = false;
};

struct Fields {
    int year, month, day, hour, minute, second;
};

// Normalises the same fields both ways and compares the seconds and every field.
void ExpectAsTimegm(const Fields& f) {
    std::tm tm{};
    tm.tm_year = f.year;
    tm.tm_mon = f.month;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    const std::time_t expected = timegm(&tm);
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
const char* const kZones[] = {"Europe/Berlin", "America/New_York", "UTC"};
const Fields kAroundTheChanges[] = {
    {124, 2, 31, 1, 59, 59}, {124, 2, 31, 2, 0, 0},   {124, 2, 31, 2, 30, 0}, {124, 2, 31, 3, 0, 0},
    {124, 2, 30, 26, 30, 0}, {124, 2, 31, 1, 0, 5400}, {124, 9, 27, 1, 59, 59}, {124, 9, 27, 2, 30, 0},
    {124, 9, 27, 3, 0, 0},   {124, 9, 27, 2, 0, 0},   {124, 9, 26, 26, 30, 0}, {124, 9, 27, 0, 150, 0},
    {124, 9, 27, 2, 59, 60}, {124, 2, 31, 2, 30, 0},  {124, 14, 1, 0, 0, -1},  {124, -3, 0, 0, 0, 0},
    {70, 0, 1, 0, 0, -1},    {135, 11, 31, 23, 59, 61}, {0, 0, 1, 0, 0, 0},    {200, 0, 1, 0, 0, 0},
};

TEST(SimTimeNormaliser, AroundTheDaylightChangesAndOutOfRange_AsTimegmInEveryZone) {
    for (const char* name : kZones) {
        PinnedZone zone(name);
        SCOPED_TRACE(name);
        for (const Fields& f : kAroundTheChanges) ExpectAsTimegm(f);
    }
}

TEST(SimTimeNormaliser, RandomFields_AsTimegmInEveryZone) {
    for (const char* name : kZones) {
        PinnedZone zone(name);
        std::mt19937 random(20240331);
        std::uniform_int_distribution<int> year(88, 135), month(-3, 14), day(-3, 40), hour(-4, 30), minute(-70, 130),
            second(-70, 130);
        for (int i = 0; i < 4000; ++i)
            ExpectAsTimegm({year(random), month(random), day(random), hour(random), minute(random), second(random)});
        // Every hour of the two days of change, with their minutes.
        for (int m : {2, 9})
            for (int d : {30, 31, 26, 27})
                for (int h = 0; h < 30; ++h)
                    for (int min : {0, 1, 30, 59}) ExpectAsTimegm({124, m, d, h, min, 0});
    }
}

// Fields in range, asked as a run asks them: times a little apart, each asked again after the next
// one (the clock and a stamp in turn), through both changes of a year and back, in three zones.
TEST(SimTimeNormaliser, InRangeFieldsAskedInTurn_AsTimegm) {
    for (const char* name : kZones) {
        PinnedZone zone(name);
        std::mt19937 random(1729990800);
        std::uniform_int_distribution<int64_t> step(1, 5 * 3600);
        int64_t seconds = 1704067200;  // 1 January 2024 UTC
        Fields previous{124, 0, 1, 0, 0, 0};
        for (int i = 0; i < 4000; ++i) {
            seconds += i == 2000 ? -300 * 86400 : step(random);
            const std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            ASSERT_NE(gmtime_r(&t, &tm), nullptr);
            const Fields now{tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
            SCOPED_TRACE(std::string(name) + " " + std::to_string(seconds));
            ExpectAsTimegm(now);
            ExpectAsTimegm(previous);
            ExpectAsTimegm(now);
            previous = now;
        }
    }
}

// Seconds to fields as the runtime's zone-free conversion gives them, near and far from the changes
// of the machine's zone, one after the other as a run asks (the day's date is reused).
TEST(SimTimeNormaliser, SecondsToFields_AsGmtimeAcrossTheChanges) {
    for (const char* name : kZones) {
        PinnedZone zone(name);
        std::mt19937 random(1711846800);
        std::uniform_int_distribution<int64_t> step(1, 3 * 86400);
        int64_t seconds = 1711846800 - 40 * 86400;  // forty days before the spring change of 2024 in Berlin
        for (int i = 0; i < 3000; ++i) {
            seconds += i % 50 == 0 ? 7200 * 500 : step(random) % (i % 3 == 0 ? 5 : 86400);
            const std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            ASSERT_NE(gmtime_r(&t, &tm), nullptr);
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

// Seconds asked in turn back and forth across the first and last second of days, before 1970 too:
// each gets its own day's fields, whichever day was asked before it.
TEST(SimTimeNormaliser, SecondsToFields_AsGmtimeBackAndForthOverDayEdges) {
    const int64_t cases[] = {864005, 863999, 864000, 950399, 950400, 907200, 863999, -1, 0, -86400, -86401, -1,
                             951868799, 951868800, 951782400, 951782399, 4102444800, 4102444799, 0, 86399, 86400};
    for (const int64_t seconds : cases) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm tm{};
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        const SimTime f = SimTimeFromSeconds(seconds);
        EXPECT_EQ(std::tie(f.year, f.month, f.day, f.hour, f.minute, f.second, f.weekday, f.yearDay, f.daylight),
                  std::tie(tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday, tm.tm_yday,
                           tm.tm_isdst))
            << seconds;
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

// A time on a moment's day is read from the moment's seconds; any other time is left to the
// normaliser. Where the shortcut answers it agrees with the normaliser, in every zone.
// Two times are the same date and time of day whatever their weekday, day of the year and daylight
// flag say, and differ when any one of the other six fields does.
// As the times are and as one of them lies stored in a record (at an odd offset).
TEST(SimTimeArithmetic, SameFields_EachOfTheSixDatesAndTimesFieldsTellsTwoTimesApart_TheOtherThreeDoNot) {
    const SimTime base{7, 30, 14, 25, 2, 125, 2, 83, 0};
    const struct {
        const char* field;
        int32_t SimTime::*member;
        bool same;
    } cases[] = {
        {"second", &SimTime::second, false}, {"minute", &SimTime::minute, false}, {"hour", &SimTime::hour, false},
        {"day", &SimTime::day, false},       {"month", &SimTime::month, false},   {"year", &SimTime::year, false},
        {"weekday", &SimTime::weekday, true}, {"yearDay", &SimTime::yearDay, true}, {"daylight", &SimTime::daylight, true},
    };
    uint8_t record[40] = {};
    StoreSimTime(record, 3, base);
    EXPECT_TRUE(SameSimFields(base, base));
    EXPECT_TRUE(SameSimFieldsAt(record, 3, base));
    for (const auto& c : cases) {
        for (int32_t delta : {1, -1, 1 << 24}) {
            SimTime other = base;
            other.*c.member += delta;
            EXPECT_EQ(SameSimFields(base, other), c.same) << c.field << " " << delta;
            EXPECT_EQ(SameSimFields(other, base), c.same) << c.field << " " << delta;
            EXPECT_EQ(SameSimFieldsAt(record, 3, other), c.same) << c.field << " " << delta;
        }
    }
}

TEST(SimTimeArithmetic, ATimeOnTheMomentsDayHasTheNormalisersSeconds) {
    const Fields moments[] = {{124, 9, 27, 2, 30, 0}, {124, 2, 31, 23, 59, 59}, {124, 1, 29, 0, 0, 0}, {90, 0, 1, 12, 0, 0}};
    const struct {
        int dayMove, hour, minute, second;
        bool onTheDay;
    } times[] = {
        {0, 0, 0, 0, true},   {0, 23, 59, 59, true}, {0, 2, 30, 0, true},  {0, 3, 0, 1, true},
        {-1, 23, 59, 59, false}, {1, 0, 0, 0, false}, {0, 24, 0, 0, false}, {0, 12, 60, 0, false},
        {0, 12, 0, 60, false}, {0, -1, 0, 0, false},  {0, 0, 0, -1, false},
    };
    for (const char* zone : kZones) {
        PinnedZone pinned(zone);
        for (const Fields& m : moments) {
            SimTime at;
            at.year = m.year;
            at.month = m.month;
            at.day = m.day;
            at.hour = m.hour;
            at.minute = m.minute;
            at.second = m.second;
            const SimMoment moment = SimMomentOf(at);
            ASSERT_EQ(SimSecondsIntoDay(moment), m.hour * 3600 + m.minute * 60 + m.second);
            for (const auto& t : times) {
                SimTime time = moment.time;
                time.day += t.dayMove;
                time.hour = t.hour;
                time.minute = t.minute;
                time.second = t.second;
                SimTime normalised = time;
                const int64_t expected = NormaliseSimTime(normalised);
                int64_t seconds = -7;
                const bool answered = SimSecondsOnMomentsDay(moment, time, seconds);
                EXPECT_EQ(answered, t.onTheDay) << zone << " " << m.day << " " << t.hour << ":" << t.minute;
                EXPECT_EQ(seconds, answered ? expected : -7) << zone << " " << m.day << " " << t.hour << ":" << t.minute;
            }
        }
    }
}

// 01:00 to 04:00 on the nights the machine's clock skips or repeats an hour is three hours of
// simulated time, in every zone; and a time of the repeated hour reads back as itself.
TEST(SimTimeArithmetic, SecondsBetweenOverTheMachinesClockChangesCountsCalendarHours) {
    for (const char* name : kZones) {
        PinnedZone zone(name);
        // The changes of 2024 in Berlin (31 March, 27 October) and New York (10 March, 3 November).
        for (const auto& [month, day] : {std::pair{2, 31}, {9, 27}, {2, 10}, {10, 3}}) {
            {
                SimTime before, after;
                before.year = after.year = 124;
                before.month = after.month = month;
                before.day = after.day = day;
                before.hour = 1;
                after.hour = 4;
                SCOPED_TRACE(std::string(name) + " " + std::to_string(month + 1) + "/" + std::to_string(day));
                EXPECT_EQ(SecondsBetween(after, before), 3 * 3600);
                EXPECT_EQ(SecondsBetween(before, after), -3 * 3600);
                SimTime repeated = before;
                repeated.hour = 2;  // skipped or repeated by the machine's clock
                repeated.minute = 30;
                const int64_t seconds = NormaliseSimTime(repeated);
                const SimTime back = SimTimeFromSeconds(seconds);
                EXPECT_TRUE(SameSimFields(back, repeated));
                EXPECT_EQ(back.hour, 2);
                EXPECT_EQ(back.minute, 30);
            }
        }
    }
}

// A record's stamp of every event instant over the autumn nights the machine's clock repeats an
// hour (Berlin 27 October 2024, New York 3 November 2024), stored and read back from the record,
// names that instant again: no two instants share a stamp.
TEST(SimTimeStamps, TheRepeatedAutumnHourStoredInARecordReadsBackAsItsOwnInstant) {
    const struct {
        const char* zone;
        int64_t midnight;  // of the night, seconds since 1970
    } nights[] = {{"Europe/Berlin", 1729987200}, {"America/New_York", 1730592000}};
    for (const auto& n : nights) {
        PinnedZone zone(n.zone);
        uint8_t record[40] = {};
        for (int64_t t = n.midnight - 6 * 3600; t <= n.midnight + 12 * 3600; t += 600) {
            StoreSimTime(record, 2, SimTimeFromSeconds(t));
            SimTime loaded = LoadSimTime(record, 2);
            ASSERT_EQ(NormaliseSimTime(loaded), t) << n.zone << " " << t;
            const SimTime later = SimTimeFromSeconds(t + 3600);
            EXPECT_FALSE(SameSimFields(loaded, later)) << n.zone << " " << t;
        }
    }
}

// A stamp lies in a record as nine little-endian 32-bit integers, second to daylight flag, at any
// offset (odd ones too), the bytes around it untouched; read back it is the same nine fields.
TEST(SimTimeStamps, AStampsBytesAreItsNineFieldsLittleEndianInOrder) {
    SimTime t;
    t.second = 59;
    t.minute = 0x1234;
    t.hour = 23;
    t.day = 31;
    t.month = 11;
    t.year = 135;
    t.weekday = 6;
    t.yearDay = 0x01020304;
    t.daylight = -1;
    const uint8_t expected[36] = {59, 0, 0, 0, 0x34, 0x12, 0, 0, 23, 0, 0, 0, 31, 0, 0, 0, 11, 0, 0, 0, 135, 0, 0, 0,
                                  6, 0, 0, 0, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint32_t offset : {0u, 3u, 7u}) {
        uint8_t record[48];
        std::memset(record, 0xA5, sizeof record);
        StoreSimTime(record, offset, t);
        for (uint32_t i = 0; i < sizeof record; ++i) {
            const uint8_t want = i >= offset && i < offset + 36 ? expected[i - offset] : 0xA5;
            ASSERT_EQ(record[i], want) << "offset " << offset << " byte " << i;
        }
        const SimTime back = LoadSimTime(record, offset);
        EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0) << "offset " << offset;
    }
}

// A run starts by default at the date and time the user's clock shows: the machine's local fields
// taken once as zone-free fields, not the UTC ones (an hour early in Berlin's winter).
TEST(SimTimeNow, IsTheLocalClocksDateAndTimeInEveryZone) {
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        PinnedZone pinned(zone);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::time_t before = std::time(nullptr);
            const SimTime now = SimTimeNow();
            if (std::time(nullptr) != before) continue;  // the second turned: ask again
            std::tm local{};
            localtime_r(&before, &local);
            EXPECT_EQ(now.year, local.tm_year);
            EXPECT_EQ(now.month, local.tm_mon);
            EXPECT_EQ(now.day, local.tm_mday);
            EXPECT_EQ(now.hour, local.tm_hour);
            EXPECT_EQ(now.minute, local.tm_min);
            EXPECT_EQ(now.second, local.tm_sec);
            EXPECT_EQ(now.weekday, local.tm_wday);
            EXPECT_EQ(now.daylight, 0);
            break;
        }
    }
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
