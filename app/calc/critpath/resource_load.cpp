// Work is counted in minutes of the remaining duration and placed hour by hour through the
// shifts of the resolved working days; every clock hour a shift touches is filled, so a shift that
// starts or ends inside an hour is offered exactly its minutes there.
#include "app/calc/critpath/resource_load.h"

#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

namespace load_element {
constexpr int32_t kTable = 15;
constexpr int32_t kKeyIndex = 1;
constexpr size_t kFunction = 251;
// A duration is a float with its unit byte four bytes on, 263 and 267 here and 360 and 364 for the
// working one, so each pair must move together.
constexpr size_t kElapsedDuration = 263;
constexpr size_t kElapsedUnit = 267;
constexpr size_t kCalendar = 268;
constexpr size_t kEarliestStart = 286;
constexpr size_t kEarliestFinish = 301;
constexpr size_t kWorkingDuration = 360;
constexpr size_t kWorkingUnit = 364;
constexpr size_t kBytes = 667;
}  // namespace load_element

constexpr int32_t kLoadResourceTable = 3;
constexpr size_t kLoadResourceCalendar = 59;
constexpr int32_t kMinutesPerDay = 1440;
// Days in a row without any working minute end a walk: a calendar whose working days have no
// shifts would otherwise be walked for ever.
constexpr int32_t kLoadIdleDayLimit = 3660;
// Repeated subtraction of fractions can leave a tiny remainder; less than a millionth of a minute
// counts as finished, so it opens no further hour.
constexpr double kLoadWorkEpsilon = 1e-6;

// One table for the whole program. Successive spreads add to the same cells until
// ResetHourCellTable empties it.
std::vector<HourCell>& HourCellStore() {
    static std::vector<HourCell> cells;
    return cells;
}

// Cells stand in the order in which they were first needed, not by hour. The returned reference
// holds only until the next cell is added, because the vector may then move its contents.
HourCell& FindOrAddHourCell(int32_t hourIndex) {
    std::vector<HourCell>& cells = HourCellStore();
    for (HourCell& c : cells) {
        if (c.hourIndex == hourIndex) return c;
    }
    cells.emplace_back();
    cells.back().hourIndex = hourIndex;
    return cells.back();
}

// One placement run: the work still to place (minutes), the role-hours per worked hour, and the
// period it is placed in.
struct LoadWalk {
    double remaining = 0.0;
    float weight = 0.0f;
    CalendarTime periodStart;
};

bool IsSameLoadDate(const CalendarTime& a, const CalendarTime& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

int32_t LoadMinuteOfDay(const CalendarTime& t) { return static_cast<int32_t>(t.hour * 60 + t.minute); }

// Day 0 is the first day of the period and earlier dates are negative, which the spreads use as a
// sign to stop.
int32_t LoadDayIndexOf(const LoadWalk& w, const CalendarTime& date) {
    return DaysBetweenDates(static_cast<int32_t>(w.periodStart.year),
                            PackMonthDay(static_cast<int>(w.periodStart.month), static_cast<int>(w.periodStart.day)),
                            static_cast<int32_t>(date.year), PackMonthDay(static_cast<int>(date.month), static_cast<int>(date.day)));
}

// Normalised straight away, because the dates are later compared field by field.
CalendarTime LoadDateOfStamp(const char* stamp) {
    CalendarTime t = ParseStampToTm(stamp);
    NormaliseCalendarTime(t);
    return t;
}

// Loads the task's calendar and turns the duration into minutes of work; false when nothing can be
// placed (a unit the calendar cannot convert, no positive duration).
bool PrepareLoadWalk(LoadWalk& w, const char* periodStart, float duration, uint8_t unit, float share, int32_t calendarKey) {
    WorkingCalendar& calendar = ResourceLoadCalendar();
    // The calendar object is shared: the spreads take their shifts from what is loaded here, so no
    // other calendar may be loaded until the walk is over.
    calendar.Load(calendarKey);
    // Hours need no conversion. Other units are converted in the local copies of duration and
    // unit, so the caller's values stay.
    if (unit != duration_unit::Hours && calendar.DurationToCalendarHours(calendar.key(), &duration, &unit) != 0) return false;
    if (!std::isfinite(duration) || duration <= 0.0f) return false;
    w.remaining = static_cast<double>(duration) * 60.0;
    w.weight = std::trunc(share);
    w.periodStart = LoadDateOfStamp(periodStart);
    return true;
}

void SetHourCellIndexes(HourCell& cell, int32_t dayIndex, int32_t startYear) {
    cell.dayIndex = dayIndex;
    // Weeks are runs of seven days from the start of the period, not calendar weeks: day 6 is in
    // week 0 and day 7 in week 1.
    cell.weekIndex = dayIndex / 7;
    cell.monthIndex = MonthIndexOfDay(dayIndex, startYear);
    cell.quarterIndex = QuarterIndexOfDay(dayIndex, startYear);
    cell.yearIndex = YearIndexOfDay(dayIndex, startYear);
}

// Places the minutes lo..hi of the day (inside one clock hour, offered by a shift), at most the
// remaining work, in the hour's cell.
void PlaceShiftMinutes(LoadWalk& w, int32_t dayIndex, int32_t hour, int32_t lo, int32_t hi) {
    const int32_t offered = hi - lo;
    if (offered <= 0 || w.remaining <= kLoadWorkEpsilon) return;
    // The last hour of a run may be offered more than is left; only the rest is used, so the
    // remaining work cannot fall below zero.
    const double used = std::min(static_cast<double>(offered), w.remaining);
    // The hour index counts from the start of the period: hour 9 of day 2 is 2 * 24 + 9 = 57.
    HourCell& cell = FindOrAddHourCell(dayIndex * 24 + hour);
    // Load adds up over all placements in the hour: 30 minutes at weight 2 add 1 role-hour.
    cell.load += static_cast<float>(used / 60.0) * w.weight;
    // Measures the minutes offered, not those used: with 20 minutes of work left in a full hour it
    // is 1, while the load grows by a third of the weight.
    cell.peakFraction = std::max(cell.peakFraction, static_cast<float>(offered) / 60.0f);
    // Kept as minutes within the hour; the latest placement wins. HourAvailability compares it
    // with the end of the role's shift.
    cell.startMinute = static_cast<float>(lo - hour * 60);
    // A new cell has only its hour index, so the other period indexes are filled in here.
    SetHourCellIndexes(cell, dayIndex, static_cast<int32_t>(w.periodStart.year));
    w.remaining -= used;
}

// A shift's span in minutes of the day and the clock hours it touches; false for an empty shift.
bool LoadShiftSpan(const ShiftEntry& shift, int32_t& start, int32_t& end, int32_t& firstHour, int32_t& lastHour) {
    // Shift times divided by 60 give minutes of the day, and the end is exclusive. A shift from
    // 8:30 to 12:00 is 510 to 720 and touches the hours 8 to 11, since 719 / 60 is 11.
    start = shift.start / 60;
    end = shift.end / 60;
    if (end <= start) return false;
    firstHour = start / 60;
    lastHour = (end - 1) / 60;
    return true;
}

// The shift's hours from the first, from minute `from` of the day on.
void FillShiftHoursForward(LoadWalk& w, const ShiftEntry& shift, int32_t dayIndex, int32_t from) {
    int32_t start, end, firstHour, lastHour;
    if (!LoadShiftSpan(shift, start, end, firstHour, lastHour)) return;
    for (int32_t h = firstHour; h <= lastHour && w.remaining > kLoadWorkEpsilon; ++h) {
        // Hours wholly before the starting minute are passed over. With `from` at 630 the hours up
        // to 9 are skipped and hour 10 is offered from 10:30, which is 30 minutes.
        if (h < from / 60) continue;
        PlaceShiftMinutes(w, dayIndex, h, std::max({h * 60, start, from}), std::min(h * 60 + 60, end));
    }
}

// The shift's hours from the last, up to minute `to` of the day.
void FillShiftHoursBackward(LoadWalk& w, const ShiftEntry& shift, int32_t dayIndex, int32_t to) {
    int32_t start, end, firstHour, lastHour;
    if (!LoadShiftSpan(shift, start, end, firstHour, lastHour)) return;
    for (int32_t h = lastHour; h >= firstHour && w.remaining > kLoadWorkEpsilon; --h) {
        // An hour that begins at or after the limit offers nothing: with `to` at 600, hour 10 is
        // skipped and hour 9 can be used up to its end.
        if (h * 60 >= to) continue;
        PlaceShiftMinutes(w, dayIndex, h, std::max(h * 60, start), std::min({h * 60 + 60, end, to}));
    }
}

// The shift's hours inside the positions from..to (minutes of the day, either may lie outside it).
void FillShiftHoursEvenly(LoadWalk& w, const ShiftEntry& shift, int32_t dayIndex, int64_t from, int64_t to) {
    int32_t start, end, firstHour, lastHour;
    if (!LoadShiftSpan(shift, start, end, firstHour, lastHour)) return;
    for (int32_t h = firstHour; h <= lastHour; ++h) {
        // The limits count from midnight of this day and may lie days away. A task that starts on
        // day 0 at 9:00 gives `from` = 540 - 2880 = -2340 on day 2, so the shift's own start
        // decides.
        const int64_t lo = std::max<int64_t>({h * 60, start, from});
        const int64_t hi = std::min<int64_t>({h * 60 + 60, end, to});
        if (hi > lo) PlaceShiftMinutes(w, dayIndex, h, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    }
}

// The part of the clock hour that the role's calendar offers to the cell.
float HourAvailability(WorkingCalendar& calendar, CalendarTime date, int32_t hour, const HourCell& cell) {
    char moved = 0;
    // A date that had to be moved is not a working day of the role, so it offers nothing. The date
    // is passed by value, and the move stays in here.
    if (calendar.ResolveWorkingDay(date, 1, &moved) != 0 || moved == 'Y') return 0.0f;
    const ShiftTable& table = calendar.shifts();
    for (int32_t s = 0; s <= table.last && s < 4; ++s) {
        int32_t start, end, firstHour, lastHour;
        if (!LoadShiftSpan(table.shifts[s], start, end, firstHour, lastHour) || hour < firstHour || hour > lastHour) continue;
        // In the first hour the shift offers what follows its start: one from 8:30 gives 30 / 60 =
        // 0.5.
        if (hour == firstHour) return static_cast<float>(60 - start % 60) / 60.0f;
        const float endMinute = static_cast<float>(end - hour * 60);
        // In an hour that the shift leaves early, the offer runs from the cell's start minute to
        // the shift's end. An end at 45 with a start at 15 gives 0.5, and a start at or after the
        // end gives 0.
        if (endMinute < 60.0f) return cell.startMinute >= endMinute ? 0.0f : (endMinute - cell.startMinute) / 60.0f;
        // Inside the shift the role can cover all that the task's calendar offered; returning the
        // same fraction makes the later ratio 1.
        return cell.peakFraction;
    }
    return 0.0f;
}

}  // namespace

std::vector<HourCell>& HourCellTable() { return HourCellStore(); }

// Needed before an unrelated set of spreads, whose loads would otherwise be added to the old
// cells.
void ResetHourCellTable() { HourCellStore().clear(); }

int32_t CompareHourCells(const HourCell& a, const HourCell& b) { return a.hourIndex < b.hourIndex ? -1 : (a.hourIndex > b.hourIndex ? 1 : 0); }

// Day 0 is taken as the first day of startYear and the result counts from 0. With a leap year
// first, day 365 is still year 0 and day 366 is year 1. A negative day gives 0.
int32_t YearIndexOfDay(int32_t dayIndex, int32_t startYear) {
    int32_t years = 0;
    for (int32_t rest = dayIndex; rest >= DaysInYear(startYear + years); ++years) rest -= DaysInYear(startYear + years);
    return years;
}

int32_t MonthIndexOfDay(int32_t dayIndex, int32_t startYear) {
    const int32_t years = YearIndexOfDay(dayIndex, startYear);
    int32_t rest = dayIndex;
    // Takes the full years off first, leaving the day within its own year. Day 400 from 2023
    // leaves 35 in 2024, past January's 31 days, so the result is 1 + 12 = 13.
    for (int32_t y = 0; y < years; ++y) rest -= DaysInYear(startYear + y);
    int32_t month = 1;
    while (month < 12 && rest >= DaysInMonth(startYear + years, month)) rest -= DaysInMonth(startYear + years, month++);
    return month - 1 + 12 * years;
}

int32_t QuarterIndexOfDay(int32_t dayIndex, int32_t startYear) {
    const int32_t monthIndex = MonthIndexOfDay(dayIndex, startYear);
    const int32_t years = YearIndexOfDay(dayIndex, startYear);
    // Quarters count from 1, unlike months and years, which count from 0: month index 13 in year 1
    // gives 1 / 3 + 1 + 4 = 5.
    return (monthIndex - 12 * years) / 3 + 1 + 4 * years;
}

int32_t GetAssignmentTiming(int32_t elementKey, int32_t* functionKey, int32_t* calendarKey, char* startStamp,
                            char* finishStamp, float* duration, uint8_t* unit) {
    std::vector<uint8_t> element;
    {
        // The lock lives only in this block, so it is released before the process start is read.
        // If the lock or the search fails, none of the outputs is written.
        RepoTableLock lock(load_element::kTable, load_element::kKeyIndex);
        if (lock.failed() ||
            FindFirstRecord(load_element::kTable, load_element::kKeyIndex, &elementKey, element) != repo_status::Ok)
            return -1;
    }
    // A shorter record is filled up with zeros, so that the fixed offsets below stay inside the
    // buffer.
    element.resize(load_element::kBytes, 0);
    char processStart[kStampBytes] = {};
    uint8_t mode = CalculationValues().durationMode;
    // Besides reading the timing, this sets the shared duration mode to that of the process. If
    // the start cannot be read, the mode already in force decides between elapsed and working
    // duration.
    if (GetProcessStartStamp(processStart, &mode) == 0) CalculationValues().durationMode = mode;
    const bool working = CalculationValues().durationMode == 1;
    *functionKey = bytes::load_i32(element.data(), load_element::kFunction);
    *calendarKey = bytes::load_i32(element.data(), load_element::kCalendar);
    // The stamp in the record is not relied on to end in zero; the last byte is set by hand, so
    // the caller's buffers must hold kStampBytes.
    std::memcpy(startStamp, element.data() + load_element::kEarliestStart, kStampBytes - 1);
    startStamp[kStampBytes - 1] = 0;
    std::memcpy(finishStamp, element.data() + load_element::kEarliestFinish, kStampBytes - 1);
    finishStamp[kStampBytes - 1] = 0;
    *duration = bytes::load_f32(element.data(), working ? load_element::kWorkingDuration : load_element::kElapsedDuration);
    *unit = element[working ? load_element::kWorkingUnit : load_element::kElapsedUnit];
    return 0;
}

int32_t GetResourceCalendarKey(int32_t resourceKey, int32_t* calendarKey) {
    std::vector<uint8_t> resource;
    RepoTableLock lock(kLoadResourceTable, 0);
    // The size check covers all four bytes of the calendar key. On failure the caller's key is
    // left unchanged, and the lock ends with the function.
    if (lock.failed() || FindFirstRecord(kLoadResourceTable, 0, &resourceKey, resource) != repo_status::Ok ||
        resource.size() < kLoadResourceCalendar + 4)
        return -1;
    *calendarKey = bytes::load_i32(resource.data(), kLoadResourceCalendar);
    return 0;
}

void SpreadLoadForward(const char* startStamp, const char* periodStart, float duration, float share, uint8_t unit,
                       int32_t calendarKey) {
    LoadWalk w;
    if (!PrepareLoadWalk(w, periodStart, duration, unit, share, calendarKey)) return;
    WorkingCalendar& calendar = ResourceLoadCalendar();
    const CalendarTime start = LoadDateOfStamp(startStamp);
    CalendarTime day = start;
    // Ends when the work is placed or when too many days in a row have taken none; a failed day
    // search or a day before the period leaves the function at once.
    for (int32_t idle = 0; w.remaining > kLoadWorkEpsilon && idle <= kLoadIdleDayLimit;) {
        if (calendar.ResolveWorkingDay(day, 1, nullptr) != 0) return;
        const int32_t dayIndex = LoadDayIndexOf(w, day);
        if (dayIndex < 0) return;
        // The starting minute counts only if the start date itself is worked. A start on a free
        // Saturday at 14:00 that moves to Monday is filled from Monday's first shift.
        const int32_t from = IsSameLoadDate(day, start) ? LoadMinuteOfDay(start) : 0;
        const double before = w.remaining;
        const ShiftTable& table = calendar.shifts();
        for (int32_t s = 0; s <= table.last && s < 4 && w.remaining > kLoadWorkEpsilon; ++s)
            FillShiftHoursForward(w, table.shifts[s], dayIndex, from);
        // Any progress sets the count back, so the limit applies to unbroken idle days and not to
        // the length of the task.
        idle = w.remaining < before ? 0 : idle + 1;
        day.day += 1;
    }
}

void SpreadLoadBackward(const char* finishStamp, const char* periodStart, float duration, float share, uint8_t unit,
                        int32_t calendarKey) {
    LoadWalk w;
    if (!PrepareLoadWalk(w, periodStart, duration, unit, share, calendarKey)) return;
    WorkingCalendar& calendar = ResourceLoadCalendar();
    const CalendarTime finish = LoadDateOfStamp(finishStamp);
    CalendarTime day = finish;
    for (int32_t idle = 0; w.remaining > kLoadWorkEpsilon && idle <= kLoadIdleDayLimit;) {
        // Direction -1 looks for working days towards the past, the mirror of the forward spread.
        if (calendar.ResolveWorkingDay(day, -1, nullptr) != 0) return;
        const int32_t dayIndex = LoadDayIndexOf(w, day);
        // Work that would fall before the period starts is dropped; what was already placed stays
        // in the cells.
        if (dayIndex < 0) return;
        // The finish minute limits its own date only; on earlier days the whole day up to minute
        // 1440 is open.
        const int32_t to = IsSameLoadDate(day, finish) ? LoadMinuteOfDay(finish) : kMinutesPerDay;
        const double before = w.remaining;
        const ShiftTable& table = calendar.shifts();
        // Shifts are taken from last to first, so that the hours nearest the finish fill up first.
        for (int32_t s = std::min(table.last, 3); s >= 0 && w.remaining > kLoadWorkEpsilon; --s)
            FillShiftHoursBackward(w, table.shifts[s], dayIndex, to);
        idle = w.remaining < before ? 0 : idle + 1;
        day.day -= 1;
    }
}

void SpreadLoadEvenly(const char* startStamp, const char* finishStamp, const char* periodStart, float share,
                      int32_t calendarKey, float taskDuration, uint8_t taskUnit, float duration, uint8_t unit) {
    LoadWalk w;
    if (!PrepareLoadWalk(w, periodStart, duration, unit, share, calendarKey)) return;
    WorkingCalendar& calendar = ResourceLoadCalendar();
    // The task's duration is converted with the same calendar as the assignment's, so that the
    // ratio compares hours with hours.
    if (taskUnit != duration_unit::Hours && calendar.DurationToCalendarHours(calendar.key(), &taskDuration, &taskUnit) != 0)
        return;
    // The weight is divided by this value next, so zero and non-finite values must end here. An
    // assignment of 10 hours in a task of 40 gets a quarter of its weight.
    if (!std::isfinite(taskDuration) || taskDuration <= 0.0f) return;
    // Every offered minute between start and finish is worked, in the ratio of the assignment's
    // hours to the task's.
    w.weight *= static_cast<float>(w.remaining / 60.0 / static_cast<double>(taskDuration));
    // Infinite work keeps PlaceShiftMinutes from running out: each offered minute is used in full
    // and the remainder stays infinite. The finish ends the walk instead.
    w.remaining = std::numeric_limits<double>::infinity();
    const CalendarTime finish = LoadDateOfStamp(finishStamp);
    // Positions are minutes since the period's first midnight: day 3 at 10:00 is 3 * 1440 + 600 =
    // 4920. They are 64 bits wide so that long spans do not overflow.
    const int64_t endPosition = static_cast<int64_t>(LoadDayIndexOf(w, finish)) * kMinutesPerDay + LoadMinuteOfDay(finish);
    CalendarTime day = LoadDateOfStamp(startStamp);
    const int32_t startMinute = LoadMinuteOfDay(day);
    if (calendar.ResolveWorkingDay(day, 1, nullptr) != 0) return;
    const int64_t startPosition = static_cast<int64_t>(LoadDayIndexOf(w, day)) * kMinutesPerDay + startMinute;
    for (;;) {
        const int32_t dayIndex = LoadDayIndexOf(w, day);
        const int64_t dayPosition = static_cast<int64_t>(dayIndex) * kMinutesPerDay;
        // The walk is over once a day begins after the finish; a day before the period ends it as
        // well.
        if (dayIndex < 0 || dayPosition > endPosition) return;
        const ShiftTable& table = calendar.shifts();
        for (int32_t s = 0; s <= table.last && s < 4; ++s)
            FillShiftHoursEvenly(w, table.shifts[s], dayIndex, startPosition - dayPosition, endPosition - dayPosition);
        day.day += 1;
        if (calendar.ResolveWorkingDay(day, 1, nullptr) != 0) return;
    }
}

// Runs after the spreads, as it works on the cells they left, and loads the role's calendar over
// theirs. It replaces peakFraction, so a second run would weigh values already weighed. Returns -1
// with the cells unchanged when the role's calendar key cannot be read.
int32_t WeighByRoleAvailability(int32_t roleKey, const char* periodStart) {
    int32_t calendarKey = 0;
    if (GetResourceCalendarKey(roleKey, &calendarKey) != 0) return -1;
    WorkingCalendar& calendar = ResourceLoadCalendar();
    calendar.Load(calendarKey);
    const CalendarTime period = LoadDateOfStamp(periodStart);
    for (HourCell& cell : HourCellStore()) {
        CalendarTime date = period;
        date.hour = date.minute = date.second = 0;
        date.day += cell.dayIndex;
        // Taking the days off the hour index gives the clock hour: 57 on day 2 is hour 9.
        const float offered = HourAvailability(calendar, date, cell.hourIndex - 24 * cell.dayIndex, cell);
        // The role's offer relative to the task's: 0.5 against a full hour gives 0.5, while 1
        // against 0.5 gives 2 and is capped at 1 below. A zero fraction is not divided by; the
        // offer is then used as it is.
        const float ratio = cell.peakFraction == 0.0f ? offered : offered / cell.peakFraction;
        cell.peakFraction = std::min(ratio, 1.0f);
    }
    return 0;
}
