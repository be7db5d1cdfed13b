// Calendar dates as Julian day numbers: construction from numbers, names and the stored text
// YYYYMMDD, calendar arithmetic, names, and the text and serial forms.
#include "libs/typedvalues/typedvalues.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr size_t kDateTextBytes = 250;
constexpr uint32_t kDayNumberOf1901 = 2415386;  // 1 January 1901
constexpr uint32_t kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Ordinal day on which each month starts in a common year; FirstDayOfMonth adds the leap day from
// March on.
constexpr uint32_t kFirstDayOfMonth[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
const char* const kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
// LastNameMatching raises only the caller's text to upper case, so the tables it searches must
// already be in capitals.
const char* const kDayNamesUpper[7] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
const char* const kMonthNamesUpper[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                          "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// The 1-based number of the last name whose first strlen(text) characters match, any case.
uint32_t LastNameMatching(const char* text, const char* const* names, uint32_t count) {
    if (!text) return 0;
    const size_t n = std::strlen(text);
    // The scan runs from the end, so a prefix shared by several names picks the later one: "J"
    // gives 7 (July), "Ma" gives 5 (May) and "T" gives 4 (Thursday). An empty text matches the
    // last name.
    for (uint32_t i = count; i-- > 0;) {
        // A text longer than the name cannot match, and skipping it here keeps the loop below from
        // reading past the name's end.
        if (std::strlen(names[i]) < n) continue;
        bool same = true;
        for (size_t k = 0; k < n && same; ++k)
            same = std::toupper(static_cast<unsigned char>(text[k])) == static_cast<unsigned char>(names[i][k]);
        if (same) return i + 1;
    }
    return 0;
}

// A decimal number at the start of the text, stopping at the first non-digit.
uint32_t LeadingNumber(const std::string& text) {
    uint32_t value = 0;
    // A text that does not begin with a digit gives 0, and "12x4" gives 12.
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

void AppendTwoDigits(std::string& out, uint32_t n) {
    char buffer[16];
    // Pads to two digits, so 7 becomes "07" and 12 stays "12".
    std::snprintf(buffer, sizeof buffer, n > 9 ? "%2u" : "0%u", n);
    out += buffer;
}

char* NewDateText(const std::string& text) {
    // The array comes from new char[] and belongs to the caller; snprintf cuts the text to the
    // buffer and terminates it.
    char* out = new char[kDateTextBytes];
    std::snprintf(out, kDateTextBytes, "%s", text.c_str());
    return out;
}

}  // namespace

Date::Date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, while Jday takes months from 1 and full years.
    julian_ = Jday(static_cast<uint32_t>(local.tm_mon + 1), static_cast<uint32_t>(local.tm_mday),
                   static_cast<uint32_t>(local.tm_year + 1900));
}

Date::Date(uint32_t day, uint32_t year) {
    // With a year, day 1 is 1 January, and the day is not checked against the year's length, so
    // 366 in a common year is 1 January of the next. Without a year the count starts one lower:
    // day 0 is 1 January 1901.
    julian_ = year == 0 ? kDayNumberOf1901 + day : Jday(12, 31, year - 1) + day;
}

Date::Date(uint32_t day, const char* monthName, uint32_t year) : julian_(Jday(IndexOfMonth(monthName), day, year)) {}

Date::Date(uint32_t day, uint32_t month, uint32_t year) : julian_(Jday(month, day, year)) {}

Date::Date(const char* text) {
    if (!text) return;
    // Reads at most eight characters, so a longer text needs no terminator within reach and its
    // tail is ignored. "20000301" splits into year 2000, month 3, day 1; a shorter text leaves
    // julian_ at its initial value.
    const std::string stored(text, strnlen(text, 8));
    if (stored.size() < 8) return;
    julian_ = Jday(LeadingNumber(stored.substr(4, 2)), LeadingNumber(stored.substr(6, 2)), LeadingNumber(stored.substr(0, 4)));
}

Date::Date(const Time& time) {
    if (time.Seconds() == 0) return;
    // Integer division drops the time of day, leaving whole local days counted from 1 January
    // 1901.
    julian_ = time.LocalSecs() / Time::SECONDS_IN_DAY + kDayNumberOf1901;
}

Date Date::FromDayNumber(uint32_t dayNumber) {
    // The two unsigned zeros select the day-and-year constructor, which does not read the clock;
    // its result is replaced at once. The given number is stored unchecked.
    Date d(0u, 0u);
    d.julian_ = dayNumber;
    return d;
}

uint32_t Date::Jday(uint32_t month, uint32_t day, uint32_t year) {
    // Two-digit years mean the 1900s. This comes before the validity check so that the leap rule
    // sees the real year: year 0 becomes 1900, which has no 29 February.
    if (year < 100) year += 1900;
    // An impossible date gives day number 0 instead of rolling over into the next month.
    if (!DayWithinMonth(month, day, year)) return 0;
    // Years are counted from March, which puts the leap day at the end: January and February
    // belong to the year before.
    const uint32_t y = year - (month < 3 ? 1 : 0);
    const uint32_t c = y / 100;
    const uint32_t ya = y % 100;
    // Adds the days of whole centuries, of the years within the century, of the months since
    // March, and the day. For 1 March 2000, c is 20 and ya is 0: 730485 + 0 + 0 + 1 + 1721119 =
    // 2451605.
    return (146097 * c) / 4 + (1461 * ya) / 4 + (153 * month - 457 + (month < 3 ? 1836 : 0)) / 5 + day + 1721119;
}

int32_t Date::LeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

uint32_t Date::DaysInYear(uint32_t year) { return LeapYear(year) ? 366 : 365; }

int32_t Date::DayWithinMonth(uint32_t month, uint32_t day, uint32_t year) {
    // The month must pass its check before it is used as an index into the table of lengths.
    if (day < 1 || !AssertIndexOfMonth(month)) return 0;
    const uint32_t length = kDaysPerMonth[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
    return day <= length ? 1 : 0;
}

const char* Date::DayName(uint32_t weekday) { return AssertWeekDayNumber(weekday) ? kDayNames[weekday - 1] : nullptr; }
const char* Date::MonthName(uint32_t month) { return AssertIndexOfMonth(month) ? kMonthNames[month - 1] : nullptr; }
uint32_t Date::DayOfWeek(const char* name) { return LastNameMatching(name, kDayNamesUpper, 7); }
uint32_t Date::IndexOfMonth(const char* name) { return LastNameMatching(name, kMonthNamesUpper, 12); }

void Date::Mdy(uint32_t& month, uint32_t& day, uint32_t& year) const {
    // Undoes Jday by peeling off centuries, then years, then months from March. Day number 2451605
    // gives y = 20, d = 0, m = 0 and day 1, which is 1 March 2000. The arithmetic is unsigned, so
    // the day number must lie above 1721119.
    uint32_t j = 4 * (julian_ - 1721119);
    const uint32_t y = (j - 1) / 146097;
    j = ((j - 1 - 146097 * y) / 4) * 4;
    const uint32_t d = (j + 3) / 1461;
    j = ((j + 7 - 1461 * d) / 4) * 5;
    const uint32_t m = (j - 3) / 153;
    day = ((j - 3) % 153 + 5) / 5;
    year = 100 * y + d;
    // m counts from March as 0, so 10 and 11 are January and February of the following calendar
    // year.
    if (m > 9) {
        month = m - 9;
        ++year;
    } else {
        month = m + 3;
    }
}

// Day of the year, counted from 31 December of the year before: 1 March 2000 gives 2451605 -
// 2451544 = 61.
uint32_t Date::Day() const { return julian_ - Jday(12, 31, Year() - 1); }
uint32_t Date::DayOfMonth() const { uint32_t m, d, y; Mdy(m, d, y); return d; }
uint32_t Date::Month() const { uint32_t m, d, y; Mdy(m, d, y); return m; }
uint32_t Date::Year() const { uint32_t m, d, y; Mdy(m, d, y); return y; }
// Numbers Monday 1 to Sunday 7, the order of kDayNames. For 2451605 the inner remainder is 3 and
// the result 3, a Wednesday.
uint32_t Date::WeekDay() const { return ((julian_ + 1) % 7 + 6) % 7 + 1; }

uint32_t Date::FirstDayOfMonth(uint32_t month) const {
    if (!AssertIndexOfMonth(month)) return 0;
    return kFirstDayOfMonth[month - 1] + (month > 2 && Leap() ? 1 : 0);
}

Date Date::Previous(uint32_t weekday) const {
    const uint32_t d = WeekDay() - 1;
    const uint32_t t = weekday - 1;
    // Finds the latest such weekday on or before this date, so asking for the date's own weekday
    // returns the date itself. From a Wednesday (d = 2), Friday (t = 4) lies later in the week,
    // and -2 + 4 - 7 goes back five days. The weekday must be 1 to 7.
    return FromDayNumber(julian_ - d + t - (d < t ? 7 : 0));
}

Date& Date::operator+=(const Lag& lag) {
    // Part days are cut towards zero, so a lag of 36 hours moves one day. The cast through int32_t
    // lets a negative lag wrap in unsigned arithmetic and move the date backwards.
    julian_ += static_cast<uint32_t>(static_cast<int32_t>(lag.ValueInLagUnit(LagUnit::Day)));
    return *this;
}

Date& Date::operator-=(const Lag& lag) {
    julian_ -= static_cast<uint32_t>(static_cast<int32_t>(lag.ValueInLagUnit(LagUnit::Day)));
    return *this;
}

char* Date::TextOutput(int32_t output) {
    if (output == OutputTypes::PlainNumber) {
        char* text = new char[kDateTextBytes];
        std::snprintf(text, kDateTextBytes, "%g", FloatOutput());
        return text;
    }
    uint32_t m, d, y;
    Mdy(m, d, y);
    char year[16];
    std::snprintf(year, sizeof year, "%4u", y);
    std::string text = std::string(year) + "-";
    AppendTwoDigits(text, m);
    text += "-";
    AppendTwoDigits(text, d);
    return NewDateText(text);
}

// Serial number on which 1 January 1900 is 2; 1 March 2000 is 2451605 - 2415021 + 2 = 36586.
double Date::FloatOutput() { return static_cast<double>(julian_ - Jday(1, 1, 1900) + 2u); }

void* Date::OutputValue(int32_t output) {
    if (output == OutputTypes::Text) return TextOutput(output);
    const double value = FloatOutput();
    // Any output other than Text is the eight raw bytes of a double, with no terminator, in an
    // array the caller owns.
    char* copy = new char[8];
    std::memcpy(copy, &value, 8);
    return copy;
}

Date::operator char*() const {
    uint32_t m, d, y;
    Mdy(m, d, y);
    char year[16];
    std::snprintf(year, sizeof year, "%4u", y);
    // The form without separators, such as "20000301", which the constructor from text reads back.
    std::string text = year;
    AppendTwoDigits(text, m);
    AppendTwoDigits(text, d);
    return NewDateText(text);
}
