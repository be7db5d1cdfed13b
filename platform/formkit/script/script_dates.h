// Dates as the language holds them: a serial of days since 30 December 1899 with the time of day
// as the fraction (for days before that one the fraction still counts forward from midnight), the
// parts of a serial, the US-English texts of dates and times, and the reading of date texts.
#pragma once

#include <cstdint>
#include <string>

namespace formscript::engine {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// The whole day a serial falls on, counted from 30 December 1899 (negative before it).
int64_t DayOf(double serial);
// Seconds into that day (0 to 86399), rounded to the second.
int SecondOfDay(double serial);
DateParts SplitDate(double serial);
// The serial of a day; months and days past their range carry into the next year or month
// (month 13 is January of the next year, day 0 the last day of the month before).
double DaySerial(int64_t year, int64_t month, int64_t day);
// The serial of a whole day number and seconds into it, as the language stores them.
double SerialOf(int64_t day, int64_t second);
int DaysInMonth(int64_t year, int month);
// 1 Sunday to 7 Saturday.
int WeekdayOf(int64_t day);
// Whether a serial lies in the years 100 to 9999.
bool InDateRange(double serial);

const char* MonthName(int month);  // 1 "January"
const char* DayName(int weekday);  // 1 "Sunday"

std::string ShortDateText(double serial);  // 1/5/2024
std::string LongDateText(double serial);   // Friday, January 5, 2024
std::string LongTimeText(double serial);   // 3:04:05 PM
std::string ShortTimeText(double serial);  // 15:04
// The date, the time or both as CStr shows a date: a time of 0 shows the date alone, a date of
// 30 December 1899 the time alone.
std::string GeneralDateText(double serial);

// Reads a date, a time, or a date followed by a time: 1/5/2024, 2024-01-05, 5 January 2024,
// January 5, 2024, Jan 5 2024, 15:04, 3:04:05 PM; two-digit years 00 to 29 are 2000 to 2029.
bool ParseDateText(const std::string& text, double* serial);

}  // namespace formscript::engine
