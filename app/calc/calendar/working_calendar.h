// Working time on the organisation's calendars (tables 8 and 9): time stamps, date arithmetic free
// of time zones and of the 32-bit clock's range, working days with their shifts, durations, and the
// addition and subtraction of working time. Two calendar instances exist: the one of the critical
// path and the process calculation, and the one of the resource load.
#pragma once

#include "app/base/timestamp_digits.h"

#include <cstdint>

// A time stamp: "YYYYMMDDhhmmss" and a terminator. As text, stamps order in time; the empty text
// is earlier than every stamp and a text starting "9" later than every stamp.
constexpr int kStampBytes = 15;

namespace duration_unit {
constexpr uint8_t Weeks = 0;
constexpr uint8_t Days = 1;
constexpr uint8_t Hours = 2;
constexpr uint8_t Minutes = 3;
constexpr uint8_t Seconds = 4;
}  // namespace duration_unit

// Broken-down calendar time. Fields may be out of range before NormaliseCalendarTime.
struct CalendarTime {
    int64_t year = 0;
    int64_t month = 1;  // 1-12
    int64_t day = 1;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int32_t weekday = 0;  // 0 Sunday
    int32_t yearDay = 0;  // 0 for 1 January
};

// Carries seconds into minutes and so on up to years (also backwards) and fills the weekday and the
// day of the year. False, with the fields normalised, when the year lies outside 1900-9999.
bool NormaliseCalendarTime(CalendarTime& t);

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12), and back.
int64_t DayNumberOfDate(int64_t year, int64_t month, int64_t day);
void DateOfDayNumber(int64_t dayNumber, int64_t& year, int64_t& month, int64_t& day);
// 0 Sunday to 6 Saturday.
int32_t WeekdayOfDayNumber(int64_t dayNumber);

// Day 1 of the date's month at 01:00:00: where a day search that cannot go on stops.
void SetOutOfRangeDate(CalendarTime& t);

// 366 for a year divisible by 4, else 365: the century years are not exceptions.
int32_t DaysInYear(int32_t year);
// 28 or 29 (year divisible by 4) for February, 30 or 31 for the others; 99 outside 1-12.
int32_t DaysInMonth(int32_t year, int32_t month);

struct PackedDate {
    int32_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
};
// A month and day as one value: month in the low byte, day in the high byte.
constexpr uint16_t PackMonthDay(int month, int day) { return static_cast<uint16_t>((month & 0xFF) | (day << 8)); }
// A time of day: hour | minute << 8 | second << 16.
constexpr uint32_t PackTimeOfDay(int hour, int minute, int second) {
    return static_cast<uint32_t>(hour & 0xFF) | static_cast<uint32_t>((minute & 0xFF) << 8) |
           static_cast<uint32_t>((second & 0xFF) << 16);
}

// The day before; returns 0.
int32_t PreviousCalendarDay(int32_t year, uint16_t monthDay, PackedDate* out);
// b minus a as hour, minute and second bytes (borrowing, 24 hours added below 0); 1 when a day
// was borrowed, else 0.
int32_t SubtractPackedTimes(uint32_t a, uint32_t b, uint8_t* out);
void ParsePackedDateTime(const char* stamp, PackedDate* date, uint32_t* timeOfDay);
// Days from the first date to the second; -1 when the second date's year is earlier.
int32_t DaysBetweenDates(int32_t year1, uint16_t monthDay1, int32_t year2, uint16_t monthDay2);
// Elapsed calendar time from start to end: whole days (returned and written) and a time of day.
int32_t ElapsedBetweenStamps(const char* start, const char* end, int32_t* days, uint32_t* timeOfDay);
// The stamp text of the fields (15 bytes written); without time the six time digits stay empty.
void FormatStampText(const CalendarTime& t, char* out, int32_t withTime);
CalendarTime ParseStampToTm(const char* stamp);
// 1 when the stamp's year, month or day is 0 or not digits, else 0.
int32_t IsDateTextEmpty(const char* stamp);
// The current process's start stamp and duration mode (0 elapsed, 1 working); -1 when no process
// is open or it has no start date.
int32_t GetProcessStartStamp(char* stamp, uint8_t* mode);

// A duration in whole seconds, split into days, hours, minutes and seconds. Days and weeks count
// the whole hours of the calendar's day and week lengths.
struct DurationSeconds {
    int64_t total = 0;
    int64_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
};
DurationSeconds DurationToSeconds(float value, int32_t unit, int32_t weekHours, int32_t dayHours);
// Its whole seconds only.
int64_t DurationTotalSeconds(float value, int32_t unit, int32_t weekHours, int32_t dayHours);

// One shift of the day last resolved: start and end in seconds of the day, length in seconds.
struct ShiftEntry {
    int32_t start = 0;
    int32_t end = 0;
    int32_t length = 0;
};
struct ShiftTable {
    ShiftEntry shifts[4];
    int32_t last = -1;  // the highest shift that counts; -1 a day without shifts
};
// -1 before the shift's start, 0 at it, 1 inside, 2 at its end, 3 after it.
int32_t LocateTimeInShift(int32_t secondOfDay, const ShiftEntry& shift);

enum class CalendarInstance { CriticalPath, ResourceLoad };

// A PackedTime (hours << 16 | minutes) in seconds of the day.
int32_t PackedToSeconds(int32_t packed);
// The shift table of a working day from its four packed shift starts and ends. The last shift is
// the highest whose end has hours (critical path) or is not zero (resource load).
ShiftTable MakeShiftTable(const int32_t starts[4], const int32_t ends[4], CalendarInstance instance);
// True for a shift the working time counts: at or below the last one and of positive length.
bool ShiftCounts(const ShiftTable& table, int32_t i);

// A loaded calendar and the shift table of the day last resolved.
class WorkingCalendar {
public:
    explicit WorkingCalendar(CalendarInstance instance);

    // Loads the calendar with the key; calendar 1 when it has none; when calendar 1 is missing
    // too, the loaded calendar stays, its key reading 1.
    void Load(int32_t key);
    const uint8_t* record() const { return calendar_; }
    int32_t key() const;
    const ShiftTable& shifts() const { return shifts_; }
    // The loaded calendar's day record (46 bytes) for the date; false when it has none.
    bool FindDayRecord(const CalendarTime& date, uint8_t* record) const;
    // Moves the date by step days (+1, -1) until it is a working day and fills the shift table;
    // `moved` becomes 'Y' when it moved. -1 when the search stopped (date out of range, or no
    // working day within ten years), the date then set by SetOutOfRangeDate and the previous
    // shift table kept; else 0.
    int32_t ResolveWorkingDay(CalendarTime& date, int32_t step, char* moved);
    // The nearest working moment forward (direction 0) or backward (1); -1 when the search stopped.
    int32_t AlignToWorkingTime(CalendarTime& t, int32_t direction);
    // The stamp plus (minus) the duration counted in the shifts of working days. -1 when the day
    // search stopped (the out stamp then holds where it stopped, or the start), else 0.
    int32_t AddWorkingTime(const char* stamp, float value, int32_t unit, char* out);
    int32_t SubtractWorkingTime(const char* stamp, float value, int32_t unit, char* out);
    // Aligns the stamp (direction 0 forward, 1 backward) and, forward, applies the rule: kind 1
    // yearly "MMDD", 2 monthly "DD", 3 daily "HHMM", 4 weekly "1"-"7" (Sunday to Saturday).
    void ApplyScheduleRule(char* stamp, uint8_t ruleKind, const char* ruleText, int32_t direction);
    // Resource instance: the duration in hours of the calendar (value and unit rewritten, unit 2);
    // -1 when the calendar cannot be read.
    int32_t DurationToCalendarHours(int32_t calendarKey, float* value, uint8_t* unit);
    // The resource instance's view of a shift: start and end packed (hours << 16 | minutes) and
    // the length in minutes.
    static int32_t PackedShiftTime(int32_t secondOfDay);
    static float ShiftMinutes(const ShiftEntry& shift) { return static_cast<float>(shift.length) / 60.0f; }

private:
    int32_t dayHours() const;
    int32_t weekHours() const;
    int32_t walkForward(CalendarTime& t, int64_t seconds);
    int32_t walkBackward(CalendarTime& t, int64_t seconds);

    CalendarInstance instance_;
    uint8_t calendar_[312] = {};
    ShiftTable shifts_;
};

// The calendar of the critical path and the process calculation, and that of the resource load.
WorkingCalendar& CriticalPathCalendar();
WorkingCalendar& ResourceLoadCalendar();
