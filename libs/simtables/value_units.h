// Durations of the result tables in the unit the user chose per table, under the run's working
// calendar or the plain one, and values as text in the system locale's number format.
#pragma once

#include <cstdint>
#include <string>

// Display units (16-bit codes kept in the preferences).
namespace display_unit {
constexpr int16_t weeks = 10;
constexpr int16_t days = 20;
constexpr int16_t hours = 30;
constexpr int16_t minutes = 40;
constexpr int16_t seconds = 50;
constexpr int16_t percent = 66;  // a letter only
}  // namespace display_unit

// Weeks, days, hours, minutes or seconds.
bool IsTimeUnit(int16_t unit);

// The run's working calendar (8 hours a day, 5 days a week until set).
struct WorkingCalendar {
    float hoursPerDay = 8.0f;
    float daysPerWeek = 5.0f;
};
WorkingCalendar& TablesWorkingCalendar();
// The calendar message's word: low 16 bits working hours per day, high 16 bits working hours per
// week. A word with no hours a day (or none a week) is ignored: false.
bool SetWorkingCalendarWord(uint32_t packed);

// 0 for a code that is not a time unit.
double SecondsToWorkUnit(int16_t unit, float seconds);
double SecondsToCalendarUnit(int16_t unit, float seconds);
double WorkUnitToSeconds(int16_t unit, double value);
// The form the throughput of the tasks table is converted with: 1/60 rounded to single precision.
double SecondsToWorkUnitSingle(int16_t unit, float seconds);

// Appends the unit's letter; nothing for other codes.
void AppendUnitLetter(int16_t unit, std::string& text);

// "%0.5f" rewritten in the system locale's number format; a negative value keeps its sign, a
// value of more than 16 characters stays as printed.
std::string FormatValue(float value);
