// Date serials: their parts, their texts and the reading of date texts. Days are counted with the
// civil-calendar day count of the proleptic Gregorian calendar.
#include "platform/formkit/script/script_dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace formscript::engine {
namespace {

// Days from 1 January 1970 to the day (any year, month 1 to 12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it cannot shift the other months.
    y -= m <= 2;
    // Eras are blocks of 400 years, rounded down so that yoe stays 0 to 399 for negative years:
    // year -1 is in era -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year with 1 March as 0. The 153 / 5 step yields the uneven month lengths: 1 April
    // has month index 1, and (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years. The last term moves the origin from 1 March of
    // year 0 to 1 January 1970.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. Day 11017 becomes 730485, which is era 5 with nothing left over,
// and so 1 March 2000.
void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take the leap days out of the day count before it is divided by 365; without
    // them the last days of long cycles would fall into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// Day 0 of the serials is 30 December 1899; the functions below add or subtract this to pass
// between serials and civil days.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

// The whole part of a serial is the day, and the size of its fraction is the time, whatever the
// sign: -1.25 is day -1 at 06:00, not 18:00 on day -2.
void DayAndSecond(double serial, int64_t* day, int* second) {
    double whole = std::trunc(serial);
    int64_t seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    int64_t d = static_cast<int64_t>(whole);
    // Rounding to the nearest second can reach a full day: 1.999999 gives 86400 seconds, which
    // must become midnight of day 2 and not an hour of 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++d;
    }
    *day = d;
    *second = static_cast<int>(seconds);
}

// These names serve both ways: for writing long dates and, upper-cased, for recognising month
// words in MonthOfWord.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

int64_t DayOf(double serial) {
    int64_t day = 0;
    int second = 0;
    DayAndSecond(serial, &day, &second);
    return day;
}

// It shares its rounding with DayOf, so the two results always fit together; cutting the serial
// separately could miss the carry to the next day.
int SecondOfDay(double serial) {
    int64_t day = 0;
    int second = 0;
    DayAndSecond(serial, &day, &second);
    return second;
}

DateParts SplitDate(double serial) {
    int64_t day = 0;
    int second = 0;
    DayAndSecond(serial, &day, &second);
    DateParts p;
    int64_t year = 0;
    CivilFromDays(day + kDayZero, &year, &p.month, &p.day);
    p.year = static_cast<int>(year);
    p.hour = second / 3600;
    p.minute = second / 60 % 60;
    p.second = second % 60;
    return p;
}

// Month and day may lie outside their usual ranges and carry over: year 2024, month 14, day 0
// becomes February 2025 less one day, 31 January 2025.
double DaySerial(int64_t year, int64_t month, int64_t day) {
    const int64_t months = month - 1;
    // This rounds down, so month 0 gives a carry of -1 and turns into December of the year before.
    const int64_t carry = months >= 0 ? months / 12 : -((11 - months) / 12);
    year += carry;
    month = months - carry * 12 + 1;
    return static_cast<double>(DaysFromCivil(year, month, 1) - kDayZero + (day - 1));
}

double SerialOf(int64_t day, int64_t second) {
    const double fraction = static_cast<double>(second) / 86400.0;
    // On negative days the time is subtracted, to match how DayAndSecond reads it: day -1 with
    // 21600 seconds is -1.25. The second must be below 86400.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

int DaysInMonth(int64_t year, int month) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 has 29 days in February, 1900
    // has 28.
    if (month == 2) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    // The wrap keeps the index inside the table for a month just out of range, so 0 reads as
    // December.
    return kLengths[(month - 1 + 12) % 12];
}

// 1 is Sunday and 7 Saturday; day 0 gives 7. The second remainder is needed because % can be
// negative for days before day 0.
int WeekdayOf(int64_t day) { return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1; }

bool InDateRange(double serial) {
    static const double kFirst = DaySerial(100, 1, 1);
    static const double kLast = DaySerial(9999, 12, 31) + 1;
    // The upper limit is the midnight after the last day, so all its times pass. The lower one
    // reaches below kFirst because times on a negative day are subtracted: 06:00 on the first day
    // is kFirst - 0.25.
    return std::isfinite(serial) && serial >= kFirst - 1 && serial < kLast;
}

const char* MonthName(int month) { return kMonths[(month - 1 + 12) % 12]; }
const char* DayName(int weekday) { return kDays[(weekday - 1 + 7) % 7]; }

std::string ShortDateText(double serial) {
    const DateParts p = SplitDate(serial);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%04d", p.month, p.day, p.year);
    return text;
}

std::string LongDateText(double serial) {
    const DateParts p = SplitDate(serial);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %d, %04d", DayName(WeekdayOf(DayOf(serial))), MonthName(p.month), p.day, p.year);
    return text;
}

std::string LongTimeText(double serial) {
    const DateParts p = SplitDate(serial);
    char text[32];
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 1 PM.
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", p.hour % 12 == 0 ? 12 : p.hour % 12, p.minute, p.second,
                  p.hour < 12 ? "AM" : "PM");
    return text;
}

std::string ShortTimeText(double serial) {
    const DateParts p = SplitDate(serial);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", p.hour, p.minute);
    return text;
}

std::string GeneralDateText(double serial) {
    int64_t day = 0;
    int second = 0;
    DayAndSecond(serial, &day, &second);
    // Day 0 stands for a time without a date, so it is tested first: serial 0 reads 12:00:00 AM
    // and not a date. Midnight on other days shows the date alone.
    if (day == 0) return LongTimeText(serial);
    if (second == 0) return ShortDateText(serial);
    return ShortDateText(serial) + " " + LongTimeText(serial);
}

namespace {

struct DateToken {
    enum class Kind { number, word, colon };
    explicit DateToken(Kind k) : kind(k) {}
    Kind kind;
    int64_t value = 0;
    // The number of digits as written, leading zeros included; the value alone could not tell 05
    // from 005, which FullYear treats differently.
    int digits = 0;
    std::string word;  // upper case
};

bool Tokens(const std::string& text, std::vector<DateToken>& out) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            DateToken t(DateToken::Kind::number);
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Longer numbers make the whole text unreadable, which also keeps the value far
                // from overflow.
                if (++t.digits > 6) return false;
                t.value = t.value * 10 + (text[i++] - '0');
            }
            out.push_back(t);
        } else if (std::isalpha(c)) {
            DateToken t(DateToken::Kind::word);
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                t.word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
            out.push_back(t);
        } else if (c == ':') {
            out.push_back(DateToken(DateToken::Kind::colon));
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ' ' || c == '\t') {
            // Separators are dropped without a token, so 3/5/2024, 3-5-2024 and 3 5 2024 read
            // alike. Characters not listed here refuse the text.
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int MonthOfWord(const std::string& word) {
    for (int m = 1; m <= 12; ++m) {
        std::string name = kMonths[m - 1];
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The full name or its first three or more letters will do: SEP and SEPT are September,
        // while MA matches nothing.
        if (word == name || (word.size() >= 3 && name.compare(0, word.size(), word) == 0)) return m;
    }
    return 0;
}

int64_t FullYear(const DateToken& t) {
    // One or two digits are placed between 1930 and 2029: 29 is 2029 and 30 is 1930. Longer
    // numbers are taken as written.
    if (t.digits <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

}  // namespace

// The serial is written only on success, so a caller must not use it after false.
bool ParseDateText(const std::string& text, double* serial) {
    std::vector<DateToken> tokens;
    if (!Tokens(text, tokens) || tokens.empty()) return false;
    // The time: hours, ':' minutes [':' seconds], and AM or PM; or hours and AM or PM.
    bool hasTime = false;
    int64_t hour = 0, minute = 0, second = 0;
    std::vector<DateToken> rest;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool clock = tokens[i].kind == DateToken::Kind::number && i + 2 < tokens.size() && tokens[i + 1].kind == DateToken::Kind::colon &&
                           tokens[i + 2].kind == DateToken::Kind::number;
        const bool bare = tokens[i].kind == DateToken::Kind::number && i + 1 < tokens.size() && tokens[i + 1].kind == DateToken::Kind::word &&
                          (tokens[i + 1].word == "AM" || tokens[i + 1].word == "PM");
        if (!clock && !bare) {
            // A colon that no clock time has taken up means a malformed text. The remaining
            // numbers and words are kept in order for the date.
            if (tokens[i].kind == DateToken::Kind::colon) return false;
            rest.push_back(tokens[i]);
            continue;
        }
        // Only one time is allowed, though it may stand before or after the date.
        if (hasTime) return false;
        hasTime = true;
        hour = tokens[i].value;
        size_t j = i + 1;
        if (clock) {
            minute = tokens[i + 2].value;
            j = i + 3;
            if (j + 1 < tokens.size() && tokens[j].kind == DateToken::Kind::colon && tokens[j + 1].kind == DateToken::Kind::number) {
                second = tokens[j + 1].value;
                j += 2;
            }
        }
        if (j < tokens.size() && tokens[j].kind == DateToken::Kind::word && (tokens[j].word == "AM" || tokens[j].word == "PM")) {
            // With AM or PM the hour must be 1 to 12, so 13 PM is refused. The remainder then
            // makes 12 AM hour 0 and 12 PM hour 12.
            if (hour < 1 || hour > 12) return false;
            hour = hour % 12 + (tokens[j].word == "PM" ? 12 : 0);
            ++j;
        }
        if (hour > 23 || minute > 59 || second > 59) return false;
        // j is the first token after the time; one is taken off because the loop adds it back.
        i = j - 1;
    }
    // The date: three numbers, or a month's name with two.
    double day = 0;
    // With no date tokens the day stays 0, so 6:00 alone gives 0.25.
    if (!rest.empty()) {
        std::vector<DateToken> numbers;
        int month = 0;
        for (const DateToken& t : rest) {
            if (t.kind == DateToken::Kind::number) {
                numbers.push_back(t);
            } else {
                // One month name at most, and no other words: a weekday's name makes the text
                // unreadable too.
                if (month != 0) return false;
                month = MonthOfWord(t.word);
                if (month == 0) return false;
            }
        }
        int64_t y = 0, m = 0, d = 0;
        if (month == 0 && numbers.size() == 3) {
            // Three or more digits, or a value above 31, cannot be a day or month, so the order is
            // year, month, day. The year is then taken as written, without FullYear.
            if (numbers[0].digits >= 3 || numbers[0].value > 31) {
                y = numbers[0].value, m = numbers[1].value, d = numbers[2].value;
            } else {
                m = numbers[0].value, d = numbers[1].value, y = FullYear(numbers[2]);
                // Month comes first unless that is impossible: 25/12/2023 is swapped to 25
                // December, while 5/6/2023 stays 6 May.
                if (m > 12 && d <= 12) std::swap(m, d);
            }
        } else if (month != 0 && numbers.size() == 2) {
            m = month;
            // The same test tells 2024 March 5 from 5 March 2024; otherwise the first number is
            // the day.
            const bool yearFirst = numbers[0].digits >= 3 || numbers[0].value > 31;
            y = FullYear(numbers[yearFirst ? 0 : 1]);
            d = numbers[yearFirst ? 1 : 0].value;
        } else {
            return false;
        }
        // The month is checked before DaysInMonth is asked, and DaySerial must come after: it
        // would carry 30 February into March where this refuses it.
        if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, static_cast<int>(m))) return false;
        day = DaySerial(y, m, d);
    } else if (!hasTime) {
        return false;
    }
    *serial = SerialOf(static_cast<int64_t>(day), hour * 3600 + minute * 60 + second);
    return true;
}

}  // namespace formscript::engine
