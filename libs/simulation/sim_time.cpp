// The normaliser of simulated time. The requested fields are read as if they were UTC; a guess of
// the zone's offset (the one found by the previous call) turns them into seconds since 1970, the
// local conversion of that guess is compared with the request, and the difference corrects the
// guess until they agree. A request inside a spring-forward gap makes the probes oscillate between
// two times; the probing then stops on the one the runtime stops on (the later standard-time probe
// after a daylight one), so the gap is skipped forward. Seconds outside 0..59 are taken as 0 or 59
// for the search and added back afterwards.
#include "libs/simulation/sim_time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kConversionProbes = 6;
constexpr int32_t kNeverYear = 200;  // 2100

// Days before each month, in common and leap years.
constexpr int kMonthStartDays[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool IsLeapYear(int64_t yearsSince1900) {
    const int64_t y = yearsSince1900 + 1900;
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1 January 1970 to 1 January of the year (proleptic Gregorian).
int64_t DaysBeforeYear(int64_t yearsSince1900) {
    const int64_t y = yearsSince1900 + 1900 - 1;
    const int64_t leapDays = FloorDivide(y, 4) - FloorDivide(y, 100) + FloorDivide(y, 400);
    const int64_t leapDaysTo1970 = 1969 / 4 - 1969 / 100 + 1969 / 400;
    return (y - 1969) * 365 + (leapDays - leapDaysTo1970);
}

// The fields as seconds since 1970 read as UTC; the day of year need not be in range.
int64_t SecondsAsUtc(int64_t year, int64_t yearDay, int64_t hour, int64_t minute, int64_t second) {
    return (DaysBeforeYear(year) + yearDay) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

struct LocalFields {
    std::tm tm{};
    bool ok = false;
};

LocalFields LocalAt(int64_t seconds) {
    LocalFields local;
    const std::time_t t = static_cast<std::time_t>(seconds);
    local.ok = localtime_r(&t, &local.tm) != nullptr;
    return local;
}

int64_t& OffsetGuess() {
    static int64_t guess = 0;
    return guess;
}

void CopyFields(const std::tm& tm, SimTime& time) {
    time.second = tm.tm_sec;
    time.minute = tm.tm_min;
    time.hour = tm.tm_hour;
    time.day = tm.tm_mday;
    time.month = tm.tm_mon;
    time.year = tm.tm_year;
    time.weekday = tm.tm_wday;
    time.yearDay = tm.tm_yday;
    time.daylight = tm.tm_isdst;
}

}  // namespace

int64_t NormaliseSimTime(SimTime& time) {
    time.daylight = -1;
    int32_t monthInYear = time.month % 12;
    const bool monthBelowZero = monthInYear < 0;
    const int64_t year = int64_t{time.year} + time.month / 12 - (monthBelowZero ? 1 : 0);
    if (monthBelowZero) monthInYear += 12;
    const int64_t yearDay = int64_t{kMonthStartDays[IsLeapYear(year) ? 1 : 0][monthInYear]} + time.day - 1;
    const int32_t searchSecond = std::clamp(time.second, 0, 59);
    const int64_t requested = SecondsAsUtc(year, yearDay, time.hour, time.minute, searchSecond);

    int64_t t = requested + OffsetGuess();
    int64_t previous = t, beforePrevious = t;
    bool previousWasDaylight = false;
    LocalFields local;
    for (int probes = kConversionProbes;;) {
        local = LocalAt(t);
        if (!local.ok) return kSimTimeInvalid;
        const int64_t difference =
            requested - SecondsAsUtc(local.tm.tm_year, local.tm.tm_yday, local.tm.tm_hour, local.tm.tm_min, local.tm.tm_sec);
        if (difference == 0) break;
        const bool daylight = local.tm.tm_isdst > 0;
        if (t == beforePrevious && t != previous && (local.tm.tm_isdst < 0 || previousWasDaylight <= daylight)) break;
        if (--probes == 0) return kSimTimeInvalid;
        beforePrevious = previous;
        previous = t;
        t += difference;
        previousWasDaylight = daylight;
    }
    OffsetGuess() = t - requested;
    if (searchSecond != time.second) {
        t += int64_t{time.second} - searchSecond;
        local = LocalAt(t);
        if (!local.ok) return kSimTimeInvalid;
    }
    CopyFields(local.tm, time);
    return t;
}

SimTime SimTimeFromSeconds(int64_t seconds) {
    SimTime time;
    const LocalFields local = LocalAt(seconds);
    if (local.ok) CopyFields(local.tm, time);
    return time;
}

int64_t SecondsBetween(SimTime a, SimTime b) { return NormaliseSimTime(a) - NormaliseSimTime(b); }

void AddSecondsToTime(SimTime& time, int64_t seconds) {
    time.second += static_cast<int32_t>(seconds % 60);
    if (time.second >= 60) {
        time.second -= 60;
        ++time.minute;
    }
    const int64_t minutes = seconds / 60;
    time.minute += static_cast<int32_t>(minutes % 60);
    if (time.minute >= 60) {
        time.minute -= 60;
        ++time.hour;
    }
    const int64_t hours = minutes / 60;
    time.hour += static_cast<int32_t>(hours % 24);
    if (time.hour >= 24) {
        time.hour -= 24;
        ++time.day;
    }
    time.day += static_cast<int32_t>(hours / 24);
}

void FormatSimTimestamp(const SimTime& time, char* out, size_t size) {
    std::snprintf(out, size, "%04d/%02d/%02d %02d:%02d:%02d", time.year + 1900, time.month + 1, time.day, time.hour,
                  time.minute, time.second);
}

void FormatSimDigits(const SimTime& time, char* out, size_t size) {
    std::snprintf(out, size, "%04d%02d%02d%02d%02d%02d", time.year + 1900, time.month + 1, time.day, time.hour,
                  time.minute, time.second);
}

SimTime SimNeverTime() {
    SimTime never;
    never.year = kNeverYear;
    NormaliseSimTime(never);
    return never;
}

bool IsSimNever(const SimTime& time) { return time.year >= kNeverYear; }

void ResetSimTimeGuess() { OffsetGuess() = 0; }
