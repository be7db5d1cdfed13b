// Simulated time is civil-day arithmetic both ways, as timegm and gmtime do: every day has 86,400
// seconds. Only SimTimeNow reads the machine's zone, once, for the fields its clock shows.
#include "libs/simulation/sim_time.h"

#include "platform/win32/strings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kNeverYear = 200;  // 2100
// Beyond these years (since 1900) a time is not converted: its fields would not fit.
constexpr int64_t kFirstYear = -1000000, kLastYear = 1000000;

// Days before each month, in common and leap years.
constexpr int kMonthStartDays[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// Days in each month, in common and leap years.
constexpr int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr bool LeapYearOf(int64_t yearsSince1900) {
    const int64_t y = yearsSince1900 + 1900;
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

constexpr int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1 January 1970 to 1 January of the year (proleptic Gregorian).
constexpr int64_t DaysBeforeYearOf(int64_t yearsSince1900) {
    const int64_t y = yearsSince1900 + 1900 - 1;
    const int64_t leapDays = FloorDivide(y, 4) - FloorDivide(y, 100) + FloorDivide(y, 400);
    const int64_t leapDaysTo1970 = 1969 / 4 - 1969 / 100 + 1969 / 400;
    return (y - 1969) * 365 + (leapDays - leapDaysTo1970);
}

// The years 1900 to 2199 from a table: every event of a run asks for them, and the divisions add up.
constexpr int32_t kTabledYears = 300;
struct YearTable {
    int64_t daysBefore[kTabledYears] = {};
    bool leap[kTabledYears] = {};
};
constexpr YearTable MakeYearTable() {
    YearTable t;
    for (int32_t y = 0; y < kTabledYears; ++y) {
        t.daysBefore[y] = DaysBeforeYearOf(y);
        t.leap[y] = LeapYearOf(y);
    }
    return t;
}
constexpr YearTable kYears = MakeYearTable();

bool IsLeapYear(int64_t yearsSince1900) {
    if (yearsSince1900 >= 0 && yearsSince1900 < kTabledYears) return kYears.leap[yearsSince1900];
    return LeapYearOf(yearsSince1900);
}

int64_t DaysBeforeYear(int64_t yearsSince1900) {
    if (yearsSince1900 >= 0 && yearsSince1900 < kTabledYears) return kYears.daysBefore[yearsSince1900];
    return DaysBeforeYearOf(yearsSince1900);
}

int32_t WeekdayOf(int64_t days) { return static_cast<int32_t>(days + 4 - FloorDivide(days + 4, 7) * 7); }  // 1 January 1970 was a Thursday

// The civil date of a day count since 1970 (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
    days += 719468;
    const int64_t era = FloorDivide(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Every field of the time of seconds since 1970.
void FieldsOfSeconds(int64_t seconds, SimTime& time) {
    // The date of the last day asked for is kept, with the second it starts at: a run asks for many
    // times of one day in turn, which need no division into days.
    static struct {
        bool known = false;
        int64_t start = 0;
        int32_t year = 0, month = 0, day = 0, weekday = 0, yearDay = 0;
    } lastDay;
    // 0 to 86,399 whatever the sign of the seconds: unsigned, its divisions need no sign correction.
    uint32_t inDay = 0;
    const uint64_t intoLastDay = static_cast<uint64_t>(seconds) - static_cast<uint64_t>(lastDay.start);
    if (lastDay.known && intoLastDay < static_cast<uint64_t>(kSecondsPerDay)) {
        inDay = static_cast<uint32_t>(intoLastDay);
    } else {
        const int64_t days = FloorDivide(seconds, kSecondsPerDay);
        inDay = static_cast<uint32_t>(seconds - days * kSecondsPerDay);
        int64_t year = 0;
        int month = 0, day = 0;
        CivilFromDays(days, year, month, day);
        lastDay.known = true;
        lastDay.start = days * kSecondsPerDay;
        lastDay.year = static_cast<int32_t>(year - 1900);
        lastDay.month = month - 1;
        lastDay.day = day;
        lastDay.weekday = WeekdayOf(days);
        lastDay.yearDay = kMonthStartDays[IsLeapYear(year - 1900) ? 1 : 0][month - 1] + day - 1;
    }
    time.second = static_cast<int32_t>(inDay % 60);
    time.minute = static_cast<int32_t>(inDay / 60 % 60);
    time.hour = static_cast<int32_t>(inDay / 3600);
    time.day = lastDay.day;
    time.month = lastDay.month;
    time.year = lastDay.year;
    time.weekday = lastDay.weekday;
    time.yearDay = lastDay.yearDay;
    time.daylight = 0;
}

// The day since 1970 and the day of the year of fields that are all in range; false when one is not.
bool DaysOfInRangeFields(const SimTime& time, int64_t& days, int32_t& yearDay) {
    if (static_cast<uint32_t>(time.second) > 59 || static_cast<uint32_t>(time.minute) > 59 ||
        static_cast<uint32_t>(time.hour) > 23 || static_cast<uint32_t>(time.month) > 11 || time.day < 1)
        return false;
    // The month asked for last is kept: a run's times lie in one month for long stretches.
    static struct {
        int32_t year = INT32_MIN, month = 0, length = 0, yearDayBefore = 0;
        int64_t daysBefore = 0;
    } last;
    if (time.year != last.year || time.month != last.month) {
        const int leap = IsLeapYear(time.year) ? 1 : 0;
        last.length = kMonthDays[leap][time.month];
        last.yearDayBefore = kMonthStartDays[leap][time.month];
        last.daysBefore = DaysBeforeYear(time.year) + last.yearDayBefore;
        last.year = time.year;
        last.month = time.month;
    }
    if (time.day > last.length) return false;
    yearDay = last.yearDayBefore + time.day - 1;
    days = last.daysBefore + time.day - 1;
    return true;
}

// The seconds since 1970 of fields in or out of range; false beyond the years a time can hold.
bool SecondsOfAnyFields(const SimTime& time, int64_t& seconds) {
    int32_t monthInYear = time.month % 12;
    const bool monthBelowZero = monthInYear < 0;
    const int64_t year = int64_t{time.year} + time.month / 12 - (monthBelowZero ? 1 : 0);
    if (monthBelowZero) monthInYear += 12;
    if (year < kFirstYear || year > kLastYear) return false;
    const int64_t days = DaysBeforeYear(year) + kMonthStartDays[IsLeapYear(year) ? 1 : 0][monthInYear] + time.day - 1;
    seconds = days * kSecondsPerDay + int64_t{time.hour} * 3600 + int64_t{time.minute} * 60 + time.second;
    return FloorDivide(seconds, kSecondsPerDay) <= DaysBeforeYear(kLastYear);
}

}  // namespace

int64_t NormaliseSimTime(SimTime& time) {
    int64_t days = 0;
    int32_t yearDay = 0;
    if (DaysOfInRangeFields(time, days, yearDay)) {
        // Most times a run normalises are in range (its clock, the stamps of its records): their
        // fields stay, the day of week and year follow.
        time.weekday = WeekdayOf(days);
        time.yearDay = yearDay;
        time.daylight = 0;
        return days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    }
    int64_t seconds = 0;
    if (!SecondsOfAnyFields(time, seconds)) return kSimTimeInvalid;
    FieldsOfSeconds(seconds, time);
    return seconds;
}

bool SimSecondsAfterInRange(const SimTime& time, int64_t seconds, int64_t& out) {
    int64_t days = 0;
    int32_t yearDay = 0;
    if (seconds < 0 || !DaysOfInRangeFields(time, days, yearDay)) return false;
    out = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second + seconds;
    return true;
}

bool SimSecondsInRange(const SimTime& time, int64_t& seconds) {
    int64_t days = 0;
    int32_t yearDay = 0;
    if (!DaysOfInRangeFields(time, days, yearDay)) return false;
    seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    return true;
}

int64_t SimSecondsAfter(const SimTime& time, int64_t seconds) {
    if (int64_t t = 0; SimSecondsAfterInRange(time, seconds, t)) return t;
    SimTime moved = time;
    AddSecondsToTime(moved, seconds);
    return NormaliseSimTime(moved);
}

SimMoment SimMomentOf(SimTime time) {
    SimMoment m;
    m.seconds = NormaliseSimTime(time);
    m.time = time;
    return m;
}

SimTime SimTimeFromSeconds(int64_t seconds) {
    SimTime time;
    FieldsOfSeconds(seconds, time);
    return time;
}

SimTime SimTimeNow() {
    // The one reading of the machine's zone: the fields the user's clock shows, taken as they are.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return SimTimeFromSeconds(static_cast<int64_t>(now));
    SimTime time;
    time.second = std::min(local.tm_sec, 59);  // a leap second is the minute's last
    time.minute = local.tm_min;
    time.hour = local.tm_hour;
    time.day = local.tm_mday;
    time.month = local.tm_mon;
    time.year = local.tm_year;
    NormaliseSimTime(time);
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

namespace {
// Six fields of any value, separators and the terminator.
constexpr size_t kAnyFieldsRoom = 80;

// The fields of a normalised time as fixed-width digits with the separators between them (none
// for 0); false, with nothing written, when a field does not fit its width or the room is short.
// Every instant of a run shows its time, so this avoids the formatted-print machinery.
bool WriteTimeDigits(const SimTime& time, char* out, size_t size, const char separators[5]) {
    const int32_t year = time.year + 1900;
    const int32_t values[5] = {time.month + 1, time.day, time.hour, time.minute, time.second};
    size_t needed = 15;
    for (int i = 0; i < 5; ++i) needed += separators[i] != 0 ? 1 : 0;
    if (size < needed || static_cast<uint32_t>(year) >= 10000) return false;
    for (int32_t v : values)
        if (static_cast<uint32_t>(v) >= 100) return false;
    // Two digits at a time from a table.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = out;
    std::memcpy(p, kPairs + 2 * (year / 100), 2);
    std::memcpy(p + 2, kPairs + 2 * (year % 100), 2);
    p += 4;
    for (int i = 0; i < 5; ++i) {
        if (separators[i] != 0) *p++ = separators[i];
        std::memcpy(p, kPairs + 2 * values[i], 2);
        p += 2;
    }
    *p = 0;
    return true;
}
}  // namespace

void FormatSimTimestamp(const SimTime& time, char* out, size_t size) {
    static const char separators[5] = {'/', '/', ' ', ':', ':'};
    if (WriteTimeDigits(time, out, size, separators)) return;
    char text[kAnyFieldsRoom];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", time.year + 1900, time.month + 1, time.day, time.hour,
                  time.minute, time.second);
    lstrcpynA(out, text, static_cast<int>(std::min<size_t>(size, sizeof text)));
}

void FormatSimDigits(const SimTime& time, char* out, size_t size) {
    static const char separators[5] = {0, 0, 0, 0, 0};
    if (WriteTimeDigits(time, out, size, separators)) return;
    char text[kAnyFieldsRoom];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", time.year + 1900, time.month + 1, time.day, time.hour,
                  time.minute, time.second);
    lstrcpynA(out, text, static_cast<int>(std::min<size_t>(size, sizeof text)));
}

SimTime SimNeverTime() {
    SimTime never;
    never.year = kNeverYear;
    NormaliseSimTime(never);
    return never;
}

bool IsSimNever(const SimTime& time) { return time.year >= kNeverYear; }
