// The time range of a printed Gantt chart: the date and time texts of the range dialog parsed into a
// chart date.
#pragma once

#include "app/tables/chart_dates.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Parses a date in the locale's order and separator and a time "hour<sep>minute" (minute 0 when
// only the hour is given). 1 for a valid date and time: year 1985 to 2050 (below 100 counts from
// 1900), month 1 to 12, day within its month (every fourth year a leap year), hour 1 to 24, minute
// 0 to 60; the date text (at least 13 bytes) then holds the packed "YYYYMMDDhhmm". Else 0 and
// nothing changes.
int32_t ParseRangeDateTime(ChartDate* date, char* dateText, const char* timeText);

// A date as the range dialog shows it: day, month and year in the locale's order and separator,
// so that ParseRangeDateTime reads it back.
std::string FormatRangeDate(const ChartDate& date);

// The dialog "RANGE" ("Print Range") over `owner`: edits 101 start date, 102 start time, 103 end
// date, 104 end time. OK checks both dates ("Not a valid format") and that the end is not before
// the start in scale units ("End date should be grater than Start Date") and hands them back
// decoded with the base year; IDOK, or 0 when cancelled (the dates unchanged).
int32_t AskPrintRange(HWND owner, ChartDate* start, ChartDate* end, int32_t scale, int32_t baseYear);
namespace print_range_dialog {
constexpr int kStartDate = 101, kStartTime = 102, kEndDate = 103, kEndTime = 104;
}  // namespace print_range_dialog
