// The simulation's working-time calendar over the calendar records of the repository. Every
// operation normalises the times it is given (the normaliser of sim_time.cpp) and walks the four
// periods of the days it meets; the day-by-day searches are bounded (see sim_calendar.h).
#include "libs/simulation/sim_calendar.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

namespace cal_rec = records::calendar_table;
namespace day_rec = records::calendar_day_table;

constexpr int32_t kCalendarTable = 8;
constexpr int32_t kCalendarDayTable = 9;
constexpr int32_t kDefaultCalendarKey = 1;
// Lies outside 0 to 6, the indexes of a calendar's days. GetDayPeriods puts it in before
// normalising, so the weekday it then looks up is the one the normaliser worked out.
constexpr int32_t kDummyWeekday = 7;
// Both the smallest day record accepted and the step from one special day to the next in
// specialDays; the loader and FindSpecialDay must agree on it.
constexpr size_t kCalendarDayBytes = 46;
constexpr size_t kCalendarBytes = 312;

// Seconds from midnight, so 8:30:00 gives 30600 and an end of 24:00 gives 86400.
int32_t StartSeconds(const WorkPeriod& p) { return p.startHour * 3600 + p.startMinute * 60 + p.startSecond; }
int32_t EndSeconds(const WorkPeriod& p) { return p.endHour * 3600 + p.endMinute * 60 + p.endSecond; }
// A period that ends before it starts holds no working time.
int32_t PeriodLength(const WorkPeriod& p) { return std::max(EndSeconds(p) - StartSeconds(p), 0); }
int32_t TimeOfDay(const SimTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

void SetTimeOfDay(SimTime& t, int32_t hour, int32_t minute, int32_t second) {
    t.hour = hour;
    t.minute = minute;
    t.second = second;
}

// Inside a period, the working time counts from the time given.
void StartPeriodAt(WorkPeriod& p, const SimTime& t) {
    p.startHour = t.hour;
    p.startMinute = t.minute;
    p.startSecond = t.second;
}

// A packed time: hours in the high 16 bits, minutes in the low 16 bits.
WorkPeriod PeriodFromPacked(int32_t start, int32_t end) {
    // The value 0x0008001E reads as 8:30. The shift is made unsigned so that a set top bit is not
    // spread into the hours.
    WorkPeriod p;
    p.startHour = static_cast<int32_t>(static_cast<uint32_t>(start) >> 16);
    p.startMinute = start & 0xFFFF;
    p.endHour = static_cast<int32_t>(static_cast<uint32_t>(end) >> 16);
    p.endMinute = end & 0xFFFF;
    return p;
}

// Whole hours of a packed working time: the minutes count in whole hours only.
int32_t WholeHours(int32_t packed) {
    // Seven hours and 90 minutes give 8: the 90 minutes add one hour and the 30 left over are
    // dropped.
    return (packed & 0xFFFF) / 60 + static_cast<int32_t>(static_cast<uint32_t>(packed) >> 16);
}

// Reads at most two characters and stops at the end of the pattern, so a short pattern gives a
// smaller number or 0 and nothing is read past its terminator. "0315" read at 2 gives 15.
int32_t TwoDigits(const char* pattern, size_t at) {
    const size_t length = std::strlen(pattern);
    char digits[3] = {0, 0, 0};
    for (size_t i = 0; i < 2 && at + i < length; ++i) digits[i] = pattern[at + i];
    return std::atoi(digits);
}

}  // namespace

// Places a time against a period. For 8:00 to 17:00, 7:59 gives -1, 8:00 gives 0, 12:00 gives 1,
// 17:00 gives 2 and 18:00 gives 3. The start is tested before the end, so a period of no length
// answers 0 at its one instant. The calendar walks depend on these exact values.
int32_t CompareTimeWithPeriod(const SimTime& time, const WorkPeriod& period) {
    const int32_t t = TimeOfDay(time), s = StartSeconds(period), e = EndSeconds(period);
    if (t < s) return -1;
    if (t == s) return 0;
    if (t < e) return 1;
    if (t == e) return 2;
    return 3;
}

// The calendar used when no calendar record can be read: weekdays 1 to 5, Monday to Friday, work
// from 8:00 to 17:00, which is where 9 hours a day and 45 a week come from.
std::unique_ptr<CSimCalendar> CSimCalendar::BuiltIn() {
    auto calendar = std::make_unique<CSimCalendar>();
    calendar->key = kDefaultCalendarKey;
    calendar->hoursPerDay = 9;
    calendar->hoursPerWeek = 45;
    for (int d = 1; d <= 5; ++d) {
        calendar->days[d].letter = 'W';
        calendar->days[d].periods[0] = WorkPeriod{8, 0, 0, 17, 0, 0};
    }
    return calendar;
}

// The record must hold at least kCalendarBytes, which LoadSimCalendar checks before calling. The
// special day records must lie end to end at kCalendarDayBytes each.
std::unique_ptr<CSimCalendar> CSimCalendar::FromRecords(const uint8_t* record, std::vector<uint8_t> specialDayRecords) {
    auto calendar = std::make_unique<CSimCalendar>();
    calendar->key = bytes::load_i32(record, cal_rec::key.offset);
    calendar->hoursPerWeek = WholeHours(bytes::load_i32(record, cal_rec::week_working_time.offset));
    calendar->hoursPerDay = WholeHours(bytes::load_i32(record, cal_rec::day_working_time.offset));
    for (uint32_t d = 0; d < 7; ++d) {
        SimCalendarDay& day = calendar->days[d];
        day.letter = static_cast<char>(record[cal_rec::weekday_letters.offset + d]);
        for (uint32_t p = 0; p < 4; ++p) {
            day.periods[p] = PeriodFromPacked(bytes::load_i32(record, cal_rec::shift_start(d, p).offset),
                                              bytes::load_i32(record, cal_rec::shift_end(d, p).offset));
            // Touching periods never share an instant.
            const WorkPeriod& before = day.periods[p > 0 ? p - 1 : 0];
            // Only hours and minutes are compared, as the packed form has no seconds. With 8:00 to
            // 12:00 and 12:00 to 17:00 the second period starts at 12:00:01, so 12:00:00 belongs
            // to the first alone. Unused periods of 0:00 to 0:00 that follow one another also get
            // second 1 and so start after they end; PeriodLength counts them as 0.
            if (p > 0 && day.periods[p].startHour == before.endHour && day.periods[p].startMinute == before.endMinute)
                day.periods[p].startSecond = 1;
        }
    }
    // A last piece shorter than a record is cut off: 100 bytes make 2 records and keep 92 bytes.
    calendar->specialDayCount = static_cast<int32_t>(specialDayRecords.size() / kCalendarDayBytes);
    specialDayRecords.resize(static_cast<size_t>(calendar->specialDayCount) * kCalendarDayBytes);
    calendar->specialDays = std::move(specialDayRecords);
    return calendar;
}

// Asks for the calendar wanted, then for calendar 1 if that request fails, and falls back on
// BuiltIn last. The special days are read with the key that succeeded, so they belong to the same
// calendar as the week.
std::unique_ptr<CSimCalendar> CSimCalendar::LoadSimCalendar(const HostServiceClient& host, int32_t key) {
    FoundHostRecords found = FindHostRecordsByKey(host, kCalendarTable, 0, key);
    if (found.status != 0 && key != kDefaultCalendarKey) {
        key = kDefaultCalendarKey;
        found = FindHostRecordsByKey(host, kCalendarTable, 0, key);
    }
    // Without calendar 1 there is nothing left to ask for.
    if (found.status != 0 || found.count() == 0 || found.recordSize < kCalendarBytes) return BuiltIn();
    std::vector<uint8_t> specialDays;
    const FoundHostRecords dayRecords = FindHostRecordsByKey(host, kCalendarDayTable, 0, key);
    // Failing to read the day records is not an error for the calendar: it is then built without
    // special days.
    if (dayRecords.status == 0 && dayRecords.recordSize >= kCalendarDayBytes) {
        for (size_t i = 0; i < dayRecords.count(); ++i)
            specialDays.insert(specialDays.end(), dayRecords.record(i), dayRecords.record(i) + kCalendarDayBytes);
    }
    auto calendar = FromRecords(found.record(0), std::move(specialDays));
    // The key asked for replaces the one read from the record, so the calendar carries the key its
    // special days were found with.
    calendar->key = key;
    return calendar;
}

// Needs a normalised time, since the date is compared as text: year 124, month 2, day 5 becomes
// "20240305". The records are searched in order and the first match wins. The caller owns the copy
// returned; null means an ordinary day.
std::unique_ptr<SimCalendarDay> CSimCalendar::FindSpecialDay(const SimTime& time) const {
    if (specialDayCount == 0) return nullptr;
    char date[40];
    std::snprintf(date, sizeof date, "%04d%02d%02d", time.year + 1900, time.month + 1, time.day);
    for (int32_t i = 0; i < specialDayCount; ++i) {
        const uint8_t* r = specialDays.data() + static_cast<size_t>(i) * kCalendarDayBytes;
        if (std::strncmp(reinterpret_cast<const char*>(r + day_rec::date.offset), date, day_rec::date.width) != 0)
            continue;
        auto day = std::make_unique<SimCalendarDay>();
        day->letter = static_cast<char>(r[day_rec::working.offset]);
        for (uint32_t p = 0; p < 4; ++p)
            day->periods[p] = PeriodFromPacked(bytes::load_i32(r, day_rec::shift_starts.offset + 4 * p),
                                               bytes::load_i32(r, day_rec::shift_ends.offset + 4 * p));
        return day;
    }
    return nullptr;
}

bool CSimCalendar::IsWorkingDay(SimTime time) const {
    NormaliseSimTime(time);
    if (ignoreCalendar) return true;
    // A special day decides alone, in both directions: it can close a working weekday or open one
    // that is otherwise free.
    if (auto special = FindSpecialDay(time)) return special->letter == 'W';
    return days[time.weekday].letter == 'W';
}

// Moves the time on to the first working day, its own day included, and copies that day's periods.
// Returns the index of the last period used, -1 for a working day without periods, or
// kNoWorkingDay when the search limit is reached. The status becomes 'Y' when the day changed and
// is not set back, so callers start it at 'N'. The time of day is not reset to the new day's
// start.
int32_t CSimCalendar::GetDayPeriods(SimTime& time, WorkPeriod periods[4], char& status) const {
    for (int32_t advanced = 0;; ++advanced) {
        time.weekday = kDummyWeekday;
        NormaliseSimTime(time);
        if (IsWorkingDay(time)) break;
        if (advanced >= kDaySearchLimit) return kNoWorkingDay;
        ++time.day;
        status = 'Y';
    }
    if (auto special = FindSpecialDay(time)) std::copy(special->periods, special->periods + 4, periods);
    else std::copy(days[time.weekday].periods, days[time.weekday].periods + 4, periods);
    // An end hour of 0 marks an unused period. The search runs from the last one down, so periods
    // before the index returned may still be empty, and callers that walk them must cope with a
    // length of 0.
    for (int32_t p = 3; p >= 0; --p)
        if (periods[p].endHour != 0) return p;
    return -1;
}

// Also passes over working days that have no periods, so the answer is 0 to 3 or kNoWorkingDay. A
// caller that sees 'Y' must take the day from its first period, as the time of day still comes
// from the original day.
int32_t CSimCalendar::DayWithPeriods(SimTime& time, WorkPeriod periods[4], char& status) const {
    int32_t n = GetDayPeriods(time, periods, status);
    for (int32_t days = 0; n == -1; ++days) {
        if (days >= kDaySearchLimit) return kNoWorkingDay;
        ++time.day;
        status = 'Y';
        n = GetDayPeriods(time, periods, status);
    }
    return n;
}

// Leaves the time at midnight of the day found; callers set the period's start themselves. The
// status is dropped because the day has changed in any case.
int32_t CSimCalendar::NextDayWithPeriods(SimTime& time, WorkPeriod periods[4]) const {
    // From midnight: a time left at the end of a period that closes at 24:00 would otherwise carry
    // into the day after and skip it.
    SetTimeOfDay(time, 0, 0, 0);
    ++time.day;
    NormaliseSimTime(time);
    char status = 'N';
    return DayWithPeriods(time, periods, status);
}

SimTime CSimCalendar::AddWorkingTime(SimTime start, SimDuration duration) const {
    int64_t remaining = DurationToSeconds(duration);
    // A duration of zero gives the start back as it came, neither normalised nor moved into
    // working time.
    if (remaining == 0) return start;
    if (remaining > 0 && AlwaysWorking()) {
        // Every day is one period of 24 hours: the time goes on by plain seconds.
        NormaliseSimTime(start);
        AddSecondsToTime(start, remaining);
        return start;
    }
    if (ignoreCalendar) {
        AddSecondsToTime(start, remaining);
        NormaliseSimTime(start);
        return start;
    }
    char status = 'N';
    SimTime day = start;
    WorkPeriod periods[4];
    int32_t n = DayWithPeriods(day, periods, status);
    int32_t first = 0;
    // Only when the day has not changed does the time of day matter. A time in a gap begins with
    // the next period, a time inside a period shortens it, and a time at or past an end goes on to
    // the following period.
    if (n != kNoWorkingDay && status == 'N') {
        first = -1;
        for (int32_t p = 0; p <= n && first < 0; ++p) {
            const int32_t c = CompareTimeWithPeriod(day, periods[p]);
            if (c == -1 || c == 0) first = p;
            if (c == 1) {
                first = p;
                StartPeriodAt(periods[p], day);
            }
        }
        // The time lies at or after the end of the last period, so counting begins with the next
        // day.
        if (first < 0) {
            first = 0;
            n = NextDayWithPeriods(day, periods);
        }
    }
    // Counts successive days whose periods all have no length. A day with working time starts the
    // count again, so a long duration is not cut short, but a calendar that never works cannot
    // loop forever.
    for (int32_t idleDays = 0; n != kNoWorkingDay && idleDays <= kDaySearchLimit; ++idleDays) {
        bool worked = false;
        for (int32_t p = first; p <= n; ++p) {
            const int32_t length = PeriodLength(periods[p]);
            worked = worked || length > 0;
            // With periods 8:00 to 12:00 and 13:00 to 17:00, 10:00 plus 5 hours uses 7200 seconds
            // of the first and ends 10800 into the second, at 16:00. Because equality counts,
            // 10:00 plus 2 hours ends at 12:00 and not at 13:00.
            if (length >= remaining) {
                SetTimeOfDay(day, periods[p].startHour, periods[p].startMinute, periods[p].startSecond);
                AddSecondsToTime(day, remaining);
                return day;
            }
            remaining -= length;
        }
        if (worked) idleDays = 0;
        first = 0;
        n = NextDayWithPeriods(day, periods);
    }
    return SimNeverTime();
}

// Outside a period, or exactly at its end, the answer is 0 and the end is the normalised time
// itself. With ignoreCalendar the end is not written, so the caller must not rely on it.
int32_t CSimCalendar::SecondsLeftInPeriod(SimTime time, SimTime& end) const {
    NormaliseSimTime(time);
    if (ignoreCalendar) return 0;
    // Taken before GetDayPeriods, which may move the time to a later day.
    end = time;
    if (AlwaysWorking()) {
        // The day's one period runs to 24:00.
        SetTimeOfDay(end, 24, 0, 0);
        return static_cast<int32_t>(SecondsBetween(end, time));
    }
    char status = 'N';
    WorkPeriod periods[4];
    const int32_t n = GetDayPeriods(time, periods, status);
    if (status == 'Y' || n == kNoWorkingDay) return 0;
    for (int32_t p = 0; p <= n; ++p) {
        const int32_t c = CompareTimeWithPeriod(time, periods[p]);
        if (c == -1 || c == 2) return 0;
        if (c == 0 || c == 1) {
            SetTimeOfDay(end, periods[p].endHour, periods[p].endMinute, periods[p].endSecond);
            return static_cast<int32_t>(SecondsBetween(end, time));
        }
    }
    return 0;
}

// A time already inside a period, or at its start, comes back normalised but otherwise unchanged.
// With the built-in calendar, Monday 18:00 becomes Tuesday 8:00. When the search finds no day, the
// result is SimNeverTime.
void CSimCalendar::NextWorkingMoment(SimTime time, SimTime& out) const {
    NormaliseSimTime(time);
    if (ignoreCalendar || AlwaysWorking()) {
        out = time;
        return;
    }
    char status = 'N';
    WorkPeriod periods[4];
    int32_t n = DayWithPeriods(time, periods, status);
    out = time;
    if (n == kNoWorkingDay) {
        out = SimNeverTime();
        return;
    }
    if (status == 'N') {
        for (int32_t p = 0; p <= n; ++p) {
            const int32_t c = CompareTimeWithPeriod(time, periods[p]);
            if (c == -1) {
                SetTimeOfDay(out, periods[p].startHour, periods[p].startMinute, periods[p].startSecond);
                return;
            }
            if (c == 0 || c == 1) return;
        }
        n = NextDayWithPeriods(time, periods);
        if (n == kNoWorkingDay) {
            out = SimNeverTime();
            return;
        }
        out = time;
    }
    SetTimeOfDay(out, periods[0].startHour, periods[0].startMinute, periods[0].startSecond);
}

// Stores the answer of FindAlwaysWorking; changes made to the days or special days afterwards do
// not reach the stored value until this is called again.
void CSimCalendar::KeepShape() { keptAlwaysWorking_ = FindAlwaysWorking() ? 1 : 0; }

// True only for a calendar without special days whose seven days each work from 0:00 to 24:00 in
// the first period and leave the other three unused. Working time is then plain elapsed time,
// which lets the other methods skip the walk over days.
bool CSimCalendar::FindAlwaysWorking() const {
    if (specialDayCount != 0 || !specialDays.empty()) return false;
    for (const SimCalendarDay& d : days) {
        if (d.letter != 'W') return false;
        const WorkPeriod& p = d.periods[0];
        if (p.startHour != 0 || p.startMinute != 0 || p.startSecond != 0 || p.endHour != 24 || p.endMinute != 0 ||
            p.endSecond != 0)
            return false;
        for (int i = 1; i < 4; ++i)
            if (d.periods[i].endHour != 0) return false;
    }
    return true;
}

// The later time comes first. With ignoreCalendar the plain difference is returned and can be
// negative; otherwise an end before the start gives 0.
int64_t CSimCalendar::WorkingSecondsBetween(SimTime end, SimTime start) const {
    if (ignoreCalendar) return SecondsBetween(end, start);
    if (AlwaysWorking()) {
        // Every moment works: the seconds between.
        const int64_t seconds = NormaliseSimTime(end) - NormaliseSimTime(start);
        return seconds > 0 ? seconds : 0;
    }
    int64_t total = 0;
    char status = 'N';
    WorkPeriod periods[4];
    int32_t n = DayWithPeriods(start, periods, status);
    int32_t first = 0;
    if (n != kNoWorkingDay && status == 'N') {
        first = -1;
        for (int32_t p = 0; p <= n && first < 0; ++p) {
            const int32_t c = CompareTimeWithPeriod(start, periods[p]);
            if (c == -1 || c == 0) first = p;
            if (c == 1) {
                first = p;
                StartPeriodAt(periods[p], start);
            }
        }
        if (first < 0) {
            first = 0;
            n = NextDayWithPeriods(start, periods);
        }
    }
    // Needs no count of idle days: the start moves forward with each day until it reaches the end,
    // and the check below returns.
    while (n != kNoWorkingDay) {
        for (int32_t p = first; p <= n; ++p) {
            SetTimeOfDay(start, periods[p].startHour, periods[p].startMinute, periods[p].startSecond);
            if (SecondsBetween(start, end) >= 0) return total;
            if (PeriodLength(periods[p]) == 0) continue;
            // The period counts the seconds that pass in it, as the part past the end does.
            SimTime periodEnd = start;
            SetTimeOfDay(periodEnd, periods[p].endHour, periods[p].endMinute, periods[p].endSecond);
            total += std::max<int64_t>(SecondsBetween(periodEnd, start), 0);
            start = periodEnd;
            const int64_t past = SecondsBetween(start, end);
            // Each period is added whole and the part beyond the end taken off again. With periods
            // 8:00 to 12:00 and 13:00 to 17:00, from 10:00 to 14:00 the total reaches 7200 +
            // 14400, less 10800 past the end, which is 10800 seconds.
            if (past >= 0) return total - past;
        }
        first = 0;
        n = NextDayWithPeriods(start, periods);
    }
    return total;
}

// Gives the seconds of WorkingSecondsBetween, but uses those the moment already carries where the
// calendar needs no walk. The moment's seconds and fields must therefore describe the same time.
int64_t CSimCalendar::WorkingSecondsSince(const SimMoment& end, const SimTime& start) const {
    if (!ignoreCalendar && !AlwaysWorking()) return WorkingSecondsBetween(end.time, start);
    if (SameSimFields(start, end.time)) return 0;
    int64_t at = 0;
    // Tries the two shorter conversions first; only when both decline is a copy normalised in
    // full.
    if (!SimSecondsOnMomentsDay(end, start, at) && !SimSecondsInRange(start, at)) {
        SimTime normalised = start;
        at = NormaliseSimTime(normalised);
    }
    const int64_t seconds = end.seconds - at;
    if (ignoreCalendar) return seconds;
    // Every moment works: the seconds that pass, as walking the days' periods counts them.
    return seconds > 0 ? seconds : 0;
}

int64_t CSimCalendar::addWorkingTimeAt(const SimMoment& start, SimDuration duration) const {
    const int64_t remaining = DurationToSeconds(duration);
    if (remaining == 0) return start.seconds;
    // Both go on by plain seconds from the normalised start: from the moment's own seconds where its
    // fields are in range.
    if (remaining > 0 && (ignoreCalendar || AlwaysWorking()))
        return SimSecondsIntoDay(start) >= 0 ? start.seconds + remaining : SimSecondsAfter(start.time, remaining);
    SimTime end = AddWorkingTime(start.time, duration);
    return NormaliseSimTime(end);
}

// Returns the seconds left and gives the period's end as seconds. Where nothing is left because
// the calendar is ignored, the end is the moment itself.
int32_t CSimCalendar::secondsLeftInPeriodAt(const SimMoment& time, int64_t& endSeconds) const {
    endSeconds = time.seconds;
    if (ignoreCalendar) return 0;
    SimTime end = time.time;
    if (AlwaysWorking()) {
        // 24:00 of the day: from the moment's seconds where its time of day is in range, else read
        // from the day's midnight.
        if (const int32_t into = SimSecondsIntoDay(time); into >= 0) return LeftToMidnight(time, into, endSeconds);
        SetTimeOfDay(end, 0, 0, 0);
        if (int64_t at = 0; SimSecondsAfterInRange(end, 86400, at)) {
            endSeconds = at;
            return static_cast<int32_t>(at - time.seconds);
        }
        end = time.time;
    }
    const int32_t left = SecondsLeftInPeriod(time.time, end);
    endSeconds = NormaliseSimTime(end);
    return left;
}

// Returns true when the time had to be moved and false when it was already in a period or the
// calendar is ignored; it is normalised either way. With periods 8:00 to 12:00 and 13:00 to 17:00,
// 12:00 moves to 13:00.
bool CSimCalendar::MoveToWorkingTime(SimTime& time) const {
    NormaliseSimTime(time);
    if (ignoreCalendar) return false;
    char status = 'N';
    WorkPeriod periods[4];
    int32_t n = DayWithPeriods(time, periods, status);
    if (n == kNoWorkingDay) {
        time = SimNeverTime();
        return true;
    }
    if (status == 'N') {
        for (int32_t p = 0; p <= n; ++p) {
            const int32_t c = CompareTimeWithPeriod(time, periods[p]);
            if (c == -1) {
                SetTimeOfDay(time, periods[p].startHour, periods[p].startMinute, periods[p].startSecond);
                return true;
            }
            if (c == 0 || c == 1) return false;
        }
        n = NextDayWithPeriods(time, periods);
        if (n == kNoWorkingDay) {
            time = SimNeverTime();
            return true;
        }
    }
    SetTimeOfDay(time, periods[0].startHour, periods[0].startMinute, 0);
    return true;
}

// Moves the time to the next match of the pattern and from there into working time. All the work
// is done on a copy, so a false answer, given when the time already matches or the kind or pattern
// is not usable, leaves the caller's time untouched.
bool CSimCalendar::AdvanceToRecurrence(SimTime& time, int32_t kind, const char* pattern) const {
    if (pattern == nullptr) return false;
    SimTime t = time;
    NormaliseSimTime(t);
    switch (kind) {
    case 1: {  // yearly: month and day
        // Months count from 0 in the time but from 1 in the pattern: "0315" is month 2, day 15.
        // Asked on 10 April, it gives 15 March of the next year.
        const int32_t month = TwoDigits(pattern, 0) - 1, day = TwoDigits(pattern, 2);
        if (month < t.month) ++t.year;
        else if (month == t.month) {
            if (day == t.day) return false;
            if (day < t.day) ++t.year;
        }
        t.month = month;
        t.day = day;
        SetTimeOfDay(t, 0, 0, 0);
        break;
    }
    case 2: {  // monthly: the day
        const int32_t day = TwoDigits(pattern, 0);
        if (day == t.day) return false;
        // The month goes on only when the day has passed: "05" on 20 December makes month 12,
        // which wraps to month 0 of the next year.
        if (day < t.day && ++t.month > 11) {
            t.month = 0;
            ++t.year;
        }
        t.day = day;
        SetTimeOfDay(t, 0, 0, 0);
        break;
    }
    case 3: {  // daily: hour and minute
        const int32_t hour = TwoDigits(pattern, 0), minute = TwoDigits(pattern, 2);
        if (hour < t.hour) ++t.day;
        else if (hour == t.hour) {
            // Seconds are not looked at, so 8:30:45 already matches "0830". At 9:00 the same
            // pattern gives 8:30 on the next day.
            if (minute == t.minute) return false;
            if (minute < t.minute) ++t.day;
        }
        SetTimeOfDay(t, hour, minute, 0);
        break;
    }
    case 4: {  // weekly: "1" Sunday to "7" Saturday
        if (pattern[0] < '1' || pattern[0] > '7') return false;
        const int32_t weekday = pattern[0] - '1';
        if (weekday == t.weekday) return false;
        // Adding 7 keeps the difference from going negative: from Friday (5) to Monday (1) it is
        // (1 - 5 + 7) % 7, or 3 days.
        t.day += (weekday - t.weekday + 7) % 7;
        SetTimeOfDay(t, 0, 0, 0);
        break;
    }
    default: return false;
    }
    // Also normalises the copy, which the day steps above may have carried past the end of a
    // month.
    MoveToWorkingTime(t);
    time = t;
    return true;
}
