// Chart dates of the Gantt and resource requirements charts: a calendar date with a day number
// counted from 1 January of the chart's base year, moved in scale units, placed on the time axis and
// labelled. Every fourth year is a leap year here (no century rule), as the time scales lay it out.
#pragma once

#include <cstdint>
#include <string>

// Scale units of the time axis.
namespace scale_unit {
constexpr int32_t Minute = 1;
constexpr int32_t Hour = 2;
constexpr int32_t Day = 3;
constexpr int32_t Week = 4;
constexpr int32_t Month = 5;
constexpr int32_t Quarter = 6;
constexpr int32_t Year = 7;
}  // namespace scale_unit

struct ChartDate {
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 1;
    int32_t month = 1;
    int32_t year = 0;
    int32_t dayNumber = 0;  // days since 1 January of the base year
};

bool IsChartLeapYear(int32_t year);
int32_t ChartMonthLength(int32_t month, int32_t year);

// 1 January of the base year 00:00:00 advanced by `count` units.
void ChartDateFromOffset(int32_t unit, int32_t count, ChartDate* date, int32_t baseYear);
void AdvanceChartDate(int32_t unit, int32_t count, ChartDate* date);
void RewindChartDate(int32_t unit, int32_t count, ChartDate* date);
// From a packed date text "YYYYMMDDhhmmss" (element schedule dates).
void DecodeChartDate(ChartDate* date, const char* packed, int32_t baseYear);
// The date's position in units since 1 January of the base year; 0 before the base year or for a
// unit outside 1..7.
double DateSpanInScaleUnits(int32_t unit, int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month,
                            int32_t year, int32_t dayNumber, int32_t baseYear);
double DateSpanInScaleUnits(int32_t unit, const ChartDate& date, int32_t baseYear);
// Days of the years first .. end - 1; 0 when end is before first or more than 88 years after it.
int32_t DaysInYearSpan(int32_t firstYear, int32_t endYear);
// Pixels from the date to the end of its upper-unit cell, at `pixels` per lower unit.
int32_t ScaleCellWidth(const ChartDate& date, int32_t lowerUnit, int32_t upperUnit, int32_t pixels, int32_t baseYear);
// Moves the date back to the start of its upper-unit cell; answers the lower units removed (days for
// weeks under months, quarters and years).
int32_t AlignToScaleCell(ChartDate* date, int32_t upperUnit, int32_t lowerUnit);
// Moves the date forward to the start of a cell of the unit (2 to 7): the left edge of a chart after
// a change of its lower unit.
void AlignChartDateForward(ChartDate* date, int32_t unit);

// Date order of the chart labels (1, 2 or 3) and the 12-hour flag, from the program's locale settings.
struct ChartLocaleFlags {
    int32_t dateOrder = 3;
    bool twelveHour = false;
};
ChartLocaleFlags& ChartLocale();
void LoadChartLocaleFlags();

// The label of a time-axis cell; false when the date cannot be converted. A combination without a
// label answers 41 blanks.
bool FormatTimeAxisLabel(int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month, int32_t year,
                         int32_t dayNumber, int32_t unit, int32_t style, std::string* label);
