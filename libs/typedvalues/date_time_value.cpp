// Date-times: a date and a moment side by side, read from and written as YYYYMMDDhhmm. A date-time
// read from text keeps the stored date for its moment too, and comparisons order by date, then by
// moment, so that != is always the negation of ==.
#include "libs/typedvalues/typedvalues.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Keeps a day number, julian_, beside a moment, count_, and has to change both together. Text is
// parsed into the day first and the moment is then built on that day. Adding or subtracting a Time
// changes the moment and derives the day from it again, while a Lag is applied to each half in
// turn. The outputs are new arrays that the caller has to release.
constexpr size_t kDateTimeTextBytes = 250;

// Stops early at the end of the text or at the first character that is not a digit, so 2x gives 2
// and no digits give 0.
uint32_t DigitsAt(const std::string& text, size_t start, size_t count) {
    uint32_t value = 0;
    for (size_t i = start; i < start + count && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return value;
}

// Pads to two digits: 7 becomes 07 and 12 stays 12.
void AppendDateTimeDigits(std::string& out, uint32_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, n > 9 ? "%2u" : "0%u", n);
    out += buffer;
}

std::string YearDigits(uint32_t year) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%4u", year);
    return buffer;
}

char* NewDateTimeText(const std::string& text) {
    char* out = new char[kDateTimeTextBytes];
    std::snprintf(out, kDateTimeTextBytes, "%s", text.c_str());
    return out;
}

}  // namespace

DateTime::DateTime() : Date(), Time() {}

DateTime::DateTime(uint32_t hour, uint32_t minute, uint32_t second) : Date(), Time(hour, minute, second) {}

DateTime::DateTime(const Time& time) : Date(time), Time(time) {}

// The moment gets the date as well, so both halves stand on the same day.
DateTime::DateTime(const Date& date, uint32_t hour, uint32_t minute, uint32_t second)
    : Date(date), Time(date, hour, minute, second) {}

DateTime::DateTime(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute, uint32_t second)
    : Date(day, month, year), Time(day, month, year, hour, minute, second) {}

// A null or a text shorter than twelve characters leaves the day number at 0.
DateTime::DateTime(const char* text) : Date(0u, 0u), Time(0u) {
    julian_ = 0;
    if (!text) return;
    // Looks at twelve bytes at most, so a fixed-width field needs no closing zero.
    const std::string stored(text, strnlen(text, 12));
    if (stored.size() < 12) return;
    // Jday takes month, day, year: 202403151430 gives 3, 15 and 2024, and below hour 14 and minute
    // 30.
    julian_ = Jday(DigitsAt(stored, 4, 2), DigitsAt(stored, 6, 2), DigitsAt(stored, 0, 4));
    count_ = Time(Date::FromDayNumber(julian_), DigitsAt(stored, 8, 2), DigitsAt(stored, 10, 2), 0).Seconds();
}

int DateTime::compare(const DateTime& o) const {
    if (julian_ != o.julian_) return julian_ < o.julian_ ? -1 : 1;
    if (count_ != o.count_) return count_ < o.count_ ? -1 : 1;
    return 0;
}

DateTime& DateTime::operator+=(const Time& time) {
    count_ += time.Seconds();
    // The cast picks the Date constructor that takes a Time; the day must follow the new count_,
    // so 23:30 plus one hour lands on the next day.
    julian_ = Date(static_cast<const Time&>(*this)).Hash();
    return *this;
}

DateTime& DateTime::operator-=(const Time& time) {
    count_ -= time.Seconds();
    julian_ = Date(static_cast<const Time&>(*this)).Hash();
    return *this;
}

DateTime& DateTime::operator+=(const Lag& lag) {
    Date::operator+=(lag);
    Time::operator+=(lag);
    return *this;
}

DateTime& DateTime::operator-=(const Lag& lag) {
    Date::operator-=(lag);
    Time::operator-=(lag);
    return *this;
}

// struct tm counts months from 0 and years from 1900, so March 2024 gives 2 and 124. Weekday, day
// of the year and the daylight flag stay 0.
void DateTime::ToTm(struct tm& out) const {
    out = tm{};
    out.tm_sec = static_cast<int>(Second());
    out.tm_min = static_cast<int>(Minute());
    out.tm_hour = static_cast<int>(Hour());
    out.tm_mday = static_cast<int>(DayOfMonth());
    out.tm_mon = static_cast<int>(Month()) - 1;
    out.tm_year = static_cast<int>(Year()) - 1900;
}

// The text form looks like 2024-03-15 14:30:00:000000, where everything after the minutes is fixed
// text.
char* DateTime::TextOutput(int32_t output) {
    if (output == OutputTypes::PlainNumber) {
        char* text = new char[kDateTimeTextBytes];
        std::snprintf(text, kDateTimeTextBytes, "%g", FloatOutput());
        return text;
    }
    std::string text = YearDigits(Year()) + "-";
    AppendDateTimeDigits(text, Month());
    text += "-";
    AppendDateTimeDigits(text, DayOfMonth());
    text += " ";
    AppendDateTimeDigits(text, Hour());
    text += ":";
    AppendDateTimeDigits(text, Minute());
    text += ":00:000000";
    return NewDateTimeText(text);
}

double DateTime::FloatOutput() { return Date::FloatOutput() + Time::FloatOutput(); }

void* DateTime::OutputValue(int32_t output) {
    if (output == OutputTypes::Text) return TextOutput(output);
    const double value = FloatOutput();
    char* copy = new char[8];
    std::memcpy(copy, &value, 8);
    return copy;
}

// Allocates a new array on each conversion. A four-digit year gives the twelve digits that the
// text constructor reads back; seconds are not written.
DateTime::operator char*() const {
    std::string text = YearDigits(Year());
    AppendDateTimeDigits(text, Month());
    AppendDateTimeDigits(text, DayOfMonth());
    AppendDateTimeDigits(text, Hour());
    AppendDateTimeDigits(text, Minute());
    return NewDateTimeText(text);
}
