// The normaliser of simulated time. The requested fields are read as if they were UTC; a guess of
// the zone's offset (the one found by the previous call) turns them into seconds since 1970, the
// local conversion of that guess is compared with the request, and the difference corrects the
// guess until they agree. A request inside a spring-forward gap makes the probes oscillate between
// two times; the probing then stops on the one the runtime stops on (the later standard-time probe
// after a daylight one), so the gap is skipped forward. Seconds outside 0..59 are taken as 0 or 59
// for the search and added back afterwards.
#include "libs/simulation/sim_time.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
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

// The fields as seconds since 1970 read as UTC; the day of year need not be in range.
int64_t SecondsAsUtc(int64_t year, int64_t yearDay, int64_t hour, int64_t minute, int64_t second) {
    return (DaysBeforeYear(year) + yearDay) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

struct LocalFields {
    std::tm tm{};
    bool ok = false;
};

LocalFields RuntimeLocalAt(int64_t seconds) {
    LocalFields local;
    const std::time_t t = static_cast<std::time_t>(seconds);
    local.ok = localtime_r(&t, &local.tm) != nullptr;
    return local;
}

// A stretch of time in which the zone keeps one offset and daylight flag: inside it the local
// fields follow from the seconds by arithmetic, and the runtime is asked only at its ends.
struct ZoneStretch {
    int64_t from = 0, to = 0;  // [from, to); empty when equal
    int64_t offset = 0;
    int daylight = 0;
};

ZoneStretch& Stretch() {
    static ZoneStretch stretch;
    return stretch;
}

constexpr int64_t kStretchStep = 7 * kSecondsPerDay;
constexpr int kStretchSteps = 53;  // a year either way

bool SameZone(const LocalFields& local, int64_t seconds, int64_t offset, int daylight) {
    return local.ok && local.tm.tm_isdst == daylight &&
           SecondsAsUtc(local.tm.tm_year, local.tm.tm_yday, local.tm.tm_hour, local.tm.tm_min, local.tm.tm_sec) -
                   seconds ==
               offset;
}

// The first second after `inside` (towards `outside`) that the zone differs from the stretch's.
int64_t StretchEnd(int64_t inside, int64_t outside, int64_t offset, int daylight) {
    while (inside + 1 < outside || outside + 1 < inside) {
        const int64_t middle = inside + (outside - inside) / 2;
        if (SameZone(RuntimeLocalAt(middle), middle, offset, daylight)) inside = middle;
        else outside = middle;
    }
    return outside;
}

void FindStretch(int64_t seconds, const LocalFields& local) {
    ZoneStretch s;
    s.offset = SecondsAsUtc(local.tm.tm_year, local.tm.tm_yday, local.tm.tm_hour, local.tm.tm_min, local.tm.tm_sec) - seconds;
    s.daylight = local.tm.tm_isdst;
    s.from = s.to = seconds;
    // Forward and backward in weeks until the zone changes or a year is covered, then to the second.
    int64_t probe = seconds;
    int step = 0;
    for (; step < kStretchSteps; ++step) {
        const int64_t next = probe + kStretchStep;
        if (!SameZone(RuntimeLocalAt(next), next, s.offset, s.daylight)) {
            s.to = StretchEnd(probe, next, s.offset, s.daylight);
            break;
        }
        probe = next;
    }
    if (step == kStretchSteps) s.to = probe;
    probe = seconds;
    for (step = 0; step < kStretchSteps; ++step) {
        const int64_t next = probe - kStretchStep;
        if (!SameZone(RuntimeLocalAt(next), next, s.offset, s.daylight)) {
            s.from = StretchEnd(probe, next, s.offset, s.daylight) + 1;
            break;
        }
        probe = next;
    }
    if (step == kStretchSteps) s.from = probe;
    Stretch() = s;
}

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

LocalFields LocalAt(int64_t seconds) {
    const ZoneStretch& s = Stretch();
    if (seconds < s.from || seconds >= s.to) {
        LocalFields local = RuntimeLocalAt(seconds);
        if (local.ok) FindStretch(seconds, local);
        return local;
    }
    LocalFields local;
    const int64_t wall = seconds + s.offset;
    const int64_t days = FloorDivide(wall, kSecondsPerDay);
    const int64_t inDay = wall - days * kSecondsPerDay;
    // The date of the last day asked for is kept: a run asks for many times of one day in turn.
    static struct {
        int64_t days = INT64_MIN;
        int year = 0, month = 0, day = 0, weekday = 0, yearDay = 0;
    } lastDay;
    if (days != lastDay.days) {
        int64_t year = 0;
        int month = 0, day = 0;
        CivilFromDays(days, year, month, day);
        lastDay.days = days;
        lastDay.year = static_cast<int>(year - 1900);
        lastDay.month = month - 1;
        lastDay.day = day;
        lastDay.weekday = static_cast<int>(FloorDivide(days + 4, 7) * -7 + days + 4);  // 1 January 1970 was a Thursday
        lastDay.yearDay = kMonthStartDays[IsLeapYear(year - 1900) ? 1 : 0][month - 1] + day - 1;
    }
    const int32_t inDaySeconds = static_cast<int32_t>(inDay);
    local.tm.tm_sec = inDaySeconds % 60;
    local.tm.tm_min = inDaySeconds / 60 % 60;
    local.tm.tm_hour = inDaySeconds / 3600;
    local.tm.tm_mday = lastDay.day;
    local.tm.tm_mon = lastDay.month;
    local.tm.tm_year = lastDay.year;
    local.tm.tm_wday = lastDay.weekday;
    local.tm.tm_yday = lastDay.yearDay;
    local.tm.tm_isdst = s.daylight;
    local.ok = true;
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

namespace {
// The last few normalisations by their requested fields: a run asks for the same times (its clock,
// a visit's stamp) again and again.
struct Normalised {
    int32_t requested[6];
    int64_t seconds;
    SimTime result;
};
constexpr int kRemembered = 4;
struct NormalisedMemory {
    Normalised entries[kRemembered];
    int count = 0;
    int next = 0;
};
NormalisedMemory& Remembered() {
    static NormalisedMemory memory;
    return memory;
}
bool SameRequest(const Normalised& n, const SimTime& t) {
    return n.requested[0] == t.second && n.requested[1] == t.minute && n.requested[2] == t.hour &&
           n.requested[3] == t.day && n.requested[4] == t.month && n.requested[5] == t.year;
}
int64_t NormaliseUncached(SimTime& time);
}  // namespace

namespace {
// Days in each month, in common and leap years.
constexpr int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// Further from the ends of a stretch than any two offsets of a zone lie apart, a local time names
// one instant only.
constexpr int64_t kStretchMargin = 2 * kSecondsPerDay;

// A request whose fields are in range and whose instant lies well inside the zone's current
// stretch: its fields stay, the day of week and year and the daylight flag follow by arithmetic.
// Most times a run normalises are of this kind (its clock, the stamps of its records).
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

// The instant of a wall-clock reading (seconds since 1970 read as UTC) where it lies well inside
// the zone's current stretch; false elsewhere.
bool InsideStretch(int64_t wall, int64_t& seconds) {
    const ZoneStretch& s = Stretch();
    const int64_t t = wall - s.offset;
    if (t < s.from + kStretchMargin || t >= s.to - kStretchMargin) return false;
    seconds = t;
    return true;
}

bool NormaliseInsideStretch(SimTime& time, int64_t& seconds) {
    int64_t days = 0;
    int32_t yearDay = 0;
    if (!DaysOfInRangeFields(time, days, yearDay)) return false;
    const ZoneStretch& s = Stretch();
    int64_t t = 0;
    if (!InsideStretch(days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second, t)) return false;
    time.weekday = static_cast<int32_t>(FloorDivide(days + 4, 7) * -7 + days + 4);  // 1 January 1970 was a Thursday
    time.yearDay = yearDay;
    time.daylight = s.daylight;
    seconds = t;
    return true;
}

// The last two times the stretch answered, by their fields: a run asks for its clock and a stamp
// in turn, again and again. An answer from the stretch names one instant whatever the zone's
// stretch is later, so these stay true until the zone itself changes (ResetSimTimeGuess).
struct LastInsideStretch {
    SimTime result[2];
    int64_t seconds[2] = {0, 0};
    bool valid[2] = {false, false};
    int next = 0;
};
LastInsideStretch& LastInside() {
    static LastInsideStretch last;
    return last;
}
int64_t NormaliseElsewhere(SimTime& time);
}  // namespace

int64_t NormaliseSimTime(SimTime& time) {
    LastInsideStretch& last = LastInside();
    for (int i = 0; i < 2; ++i)
        if (last.valid[i] && SameSimFields(last.result[i], time)) {
            time = last.result[i];
            return last.seconds[i];
        }
    if (int64_t seconds = 0; NormaliseInsideStretch(time, seconds)) {
        last.result[last.next] = time;
        last.seconds[last.next] = seconds;
        last.valid[last.next] = true;
        last.next ^= 1;
        return seconds;
    }
    return NormaliseElsewhere(time);
}

namespace {
// Times out of range, near a change of the zone or outside its current stretch; kept out of line
// so that the common case above stays small.
[[gnu::noinline]] int64_t NormaliseElsewhere(SimTime& time) {
    NormalisedMemory& memory = Remembered();
    for (int i = 0; i < memory.count; ++i)
        if (SameRequest(memory.entries[i], time)) {
            time = memory.entries[i].result;
            return memory.entries[i].seconds;
        }
    Normalised made{{time.second, time.minute, time.hour, time.day, time.month, time.year}, 0, {}};
    made.seconds = NormaliseUncached(time);
    if (made.seconds == kSimTimeInvalid) return made.seconds;
    made.result = time;
    memory.entries[memory.next] = made;
    memory.next = (memory.next + 1) % kRemembered;
    if (memory.count < kRemembered) ++memory.count;
    return made.seconds;
}

int64_t NormaliseUncached(SimTime& time) {
    time.daylight = -1;
    int32_t monthInYear = time.month % 12;
    const bool monthBelowZero = monthInYear < 0;
    const int64_t year = int64_t{time.year} + time.month / 12 - (monthBelowZero ? 1 : 0);
    if (monthBelowZero) monthInYear += 12;
    const int64_t yearDay = int64_t{kMonthStartDays[IsLeapYear(year) ? 1 : 0][monthInYear]} + time.day - 1;
    const int32_t searchSecond = std::clamp(time.second, 0, 59);
    const int64_t requested = SecondsAsUtc(year, yearDay, time.hour, time.minute, searchSecond);

    // Inside the zone's current stretch the answer is the request less its offset.
    if (const ZoneStretch& s = Stretch(); searchSecond == time.second && s.from < s.to) {
        const int64_t t = requested - s.offset;
        if (t >= s.from && t < s.to) {
            const LocalFields local = LocalAt(t);
            CopyFields(local.tm, time);
            return t;
        }
    }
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
}  // namespace

bool SimSecondsAfterInStretch(const SimTime& time, int64_t seconds, int64_t& out) {
    // The moved fields read as UTC are the time's read so, plus the seconds: inside the stretch, far
    // from a change of the zone, that reading names one instant, the one the normaliser finds.
    int64_t days = 0;
    int32_t yearDay = 0;
    return seconds >= 0 && DaysOfInRangeFields(time, days, yearDay) &&
           InsideStretch(days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second + seconds, out);
}

bool SimSecondsInStretch(const SimTime& time, int64_t& seconds, int64_t& wall) {
    int64_t days = 0;
    int32_t yearDay = 0;
    if (!DaysOfInRangeFields(time, days, yearDay)) return false;
    const int64_t reading = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    if (!InsideStretch(reading, seconds)) return false;
    wall = reading;
    return true;
}

int64_t SimSecondsAfter(const SimTime& time, int64_t seconds) {
    if (int64_t t = 0; SimSecondsAfterInStretch(time, seconds, t)) return t;
    SimTime moved = time;
    AddSecondsToTime(moved, seconds);
    return NormaliseSimTime(moved);
}

SimMoment SimMomentOf(SimTime time) {
    SimMoment m;
    m.seconds = NormaliseSimTime(time);
    m.time = time;
    m.wall = SimWallSeconds(time);
    return m;
}

int64_t SimWallSeconds(const SimTime& time) {
    return SecondsAsUtc(time.year, time.yearDay, time.hour, time.minute, time.second);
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

namespace {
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
    std::snprintf(out, size, "%04d/%02d/%02d %02d:%02d:%02d", time.year + 1900, time.month + 1, time.day, time.hour,
                  time.minute, time.second);
}

void FormatSimDigits(const SimTime& time, char* out, size_t size) {
    static const char separators[5] = {0, 0, 0, 0, 0};
    if (WriteTimeDigits(time, out, size, separators)) return;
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

uint32_t g_simZoneGeneration = 0;

void ResetSimTimeGuess() {
    ++g_simZoneGeneration;
    OffsetGuess() = 0;
    Stretch() = ZoneStretch{};
    Remembered() = NormalisedMemory{};
    LastInside() = LastInsideStretch{};
}
