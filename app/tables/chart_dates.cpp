// Chart date arithmetic, positions and cell widths on the time axis, and the time-axis labels.
#include "chart_dates.h"

#include "app/base/typed_value_text.h"

#include "platform/win32/locale.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

bool IsChartLeapYear(int32_t year) { return year % 4 == 0; }

int32_t ChartMonthLength(int32_t month, int32_t year) {
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return IsChartLeapYear(year) ? 29 : 28;
    default: return 31;
    }
}

namespace {

int32_t YearLength(int32_t year) { return IsChartLeapYear(year) ? 366 : 365; }

// Carries after a step forward: minutes into hours, hours into days, days into months, months into years.
void CarryForward(ChartDate& d) {
    if (d.minute >= 60) {
        d.minute = 0;
        ++d.hour;
    }
    if (d.hour > 23) {
        d.hour = 0;
        ++d.day;
        ++d.dayNumber;
    }
    if (d.day > ChartMonthLength(d.month, d.year)) {
        d.day = 1;
        ++d.month;
    }
    if (d.month > 12) {
        d.month = 1;
        ++d.year;
    }
}

void BorrowBack(ChartDate& d) {
    if (d.minute < 0) {
        d.minute = 59;
        --d.hour;
    }
    if (d.hour < 0) {
        d.hour = 23;
        --d.day;
        --d.dayNumber;
    }
    if (d.day <= 0) {
        d.day = ChartMonthLength(d.month <= 1 ? 12 : d.month - 1, d.month <= 1 ? d.year - 1 : d.year);
        --d.month;
    }
    if (d.month <= 0) {
        d.month = 12;
        --d.year;
    }
}

// Quarters are counted in days from the month they start in; a month that starts no quarter adds none.
int32_t QuarterDaysForward(const ChartDate& d, int32_t count) {
    int32_t m = d.month, y = d.year, days = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (m == 1) days += IsChartLeapYear(y) ? 91 : 90;
        else if (m == 4) days += 91;
        else if (m == 7 || m == 10) days += 92;
        m += 3;
        if (m > 12) {
            m = 1;
            ++y;
        }
    }
    return days;
}

int32_t QuarterDaysBack(const ChartDate& d, int32_t count) {
    int32_t m = d.month, y = d.year, days = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (m == 1 || m == 10) days += 92;
        else if (m == 4) days += IsChartLeapYear(y) ? 91 : 90;
        else if (m == 7) days += 91;
        m -= 3;
        if (m < 1) {
            m = 10;
            --y;
        }
    }
    return days;
}

int32_t DayOfYear(const ChartDate& d) {
    int32_t days = d.day - 1;
    for (int32_t m = 1; m < d.month; ++m) days += ChartMonthLength(m, d.year);
    return days;
}

}  // namespace

void AdvanceChartDate(int32_t unit, int32_t count, ChartDate* date) {
    if (!date || count <= 0) return;
    ChartDate& d = *date;
    if (unit == scale_unit::Week) {
        unit = scale_unit::Day;
        count *= 7;
    } else if (unit == scale_unit::Quarter) {
        unit = scale_unit::Day;
        count = QuarterDaysForward(d, count);
    }
    for (int32_t i = 0; i < count; ++i) {
        switch (unit) {
        case scale_unit::Minute: ++d.minute; break;
        case scale_unit::Hour: ++d.hour; break;
        case scale_unit::Day:
            ++d.day;
            ++d.dayNumber;
            break;
        case scale_unit::Month:
            d.dayNumber += ChartMonthLength(d.month, d.year);
            ++d.month;
            break;
        case scale_unit::Year:
            d.dayNumber += YearLength(d.year);
            ++d.year;
            break;
        default: return;
        }
        CarryForward(d);
    }
}

void RewindChartDate(int32_t unit, int32_t count, ChartDate* date) {
    if (!date || count <= 0) return;
    ChartDate& d = *date;
    if (unit == scale_unit::Week) {
        unit = scale_unit::Day;
        count *= 7;
    } else if (unit == scale_unit::Quarter) {
        unit = scale_unit::Day;
        count = QuarterDaysBack(d, count);
    }
    for (int32_t i = 0; i < count; ++i) {
        switch (unit) {
        case scale_unit::Minute: --d.minute; break;
        case scale_unit::Hour: --d.hour; break;
        case scale_unit::Day:
            --d.day;
            --d.dayNumber;
            break;
        case scale_unit::Month:
            d.dayNumber -= ChartMonthLength(d.month <= 1 ? 12 : d.month - 1, d.month <= 1 ? d.year - 1 : d.year);
            --d.month;
            break;
        case scale_unit::Year:
            --d.year;
            d.dayNumber -= YearLength(d.year);
            break;
        default: return;
        }
        BorrowBack(d);
    }
}

void ChartDateFromOffset(int32_t unit, int32_t count, ChartDate* date, int32_t baseYear) {
    if (!date) return;
    *date = ChartDate{};
    date->year = baseYear;
    AdvanceChartDate(unit, count, date);
}

void DecodeChartDate(ChartDate* date, const char* packed, int32_t baseYear) {
    if (!date) return;
    auto field = [&](int at, int len) {
        int32_t v = 0;
        for (int i = 0; i < len && packed && packed[at + i]; ++i)
            if (packed[at + i] >= '0' && packed[at + i] <= '9') v = v * 10 + (packed[at + i] - '0');
        return v;
    };
    ChartDate& d = *date;
    d.year = field(0, 4);
    d.month = field(4, 2);
    d.day = field(6, 2);
    d.hour = field(8, 2);
    d.minute = field(10, 2);
    d.second = field(12, 2);
    d.dayNumber = 0;
    if (d.year < baseYear || d.month < 1 || d.month > 12) return;
    for (int32_t y = baseYear; y < d.year; ++y) d.dayNumber += YearLength(y);
    d.dayNumber += DayOfYear(d);
}

int32_t DaysInYearSpan(int32_t firstYear, int32_t endYear) {
    if (endYear < firstYear || endYear - firstYear > 88) return 0;
    int32_t days = 0;
    for (int32_t y = firstYear; y < endYear; ++y) days += YearLength(y);
    return days;
}

double DateSpanInScaleUnits(int32_t unit, int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month,
                            int32_t year, int32_t dayNumber, int32_t baseYear) {
    if (year < baseYear) return 0;
    switch (unit) {
    case scale_unit::Minute: return dayNumber * 1440.0 + hour * 60.0 + minute + second / 60.0;
    case scale_unit::Hour: return dayNumber * 24.0 + hour + minute / 60.0;
    case scale_unit::Day: return dayNumber + hour / 24.0;
    case scale_unit::Week: return dayNumber / 7.0 + hour / 168.0;
    case scale_unit::Month: return (year - baseYear) * 12.0 + (month - 1) + (day + hour / 24.0) / 30.0;
    case scale_unit::Quarter: {
        double position = 4.0 * (year - baseYear);
        ChartDate d;
        d.day = day;
        d.month = month;
        d.year = year;
        int32_t rest = DayOfYear(d);
        const int32_t lengths[4] = {IsChartLeapYear(year) ? 91 : 90, 91, 92, 92};
        int32_t q = 0;
        while (q < 4 && rest >= 90) {
            rest -= lengths[q];
            ++q;
            position += 1;
        }
        if (q < 4) position += static_cast<double>(rest) / lengths[q];
        return position;
    }
    case scale_unit::Year: return (year - baseYear) + (month + (day + hour / 24.0) / 30.0) / 12.0;
    default: return 0;
    }
}

double DateSpanInScaleUnits(int32_t unit, const ChartDate& d, int32_t baseYear) {
    return DateSpanInScaleUnits(unit, d.second, d.minute, d.hour, d.day, d.month, d.year, d.dayNumber, baseYear);
}

int32_t ScaleCellWidth(const ChartDate& d, int32_t lower, int32_t upper, int32_t pixels, int32_t baseYear) {
    using namespace scale_unit;
    const int32_t c = d.dayNumber - DaysInYearSpan(baseYear, d.year);
    const int32_t monthLeft = ChartMonthLength(d.month, d.year) - d.day + 1;
    const int32_t yearLeft = YearLength(d.year) - c;
    const int32_t leap = IsChartLeapYear(d.year) ? 1 : 0;
    int32_t quarterLeft = 0;
    for (int32_t end : {90, 181, 273, 365}) {
        if (c < end + leap) {
            quarterLeft = end + leap - c;
            break;
        }
    }
    const int32_t weekDay = ((d.dayNumber % 7) + 7) % 7;
    // Days left in the upper cell, shared by the minute, hour, day and week rows of the table.
    auto byDays = [&](int32_t days) -> int32_t {
        switch (lower) {
        case Minute: return (days * 1440 - 60 * d.hour - d.minute) * pixels;
        case Hour: return (days * 24 - d.hour) * pixels;
        case Day: return days * pixels;
        case Week: return days * pixels / 7;
        default: return -1;
        }
    };
    switch (upper) {
    case Minute: return lower == Minute ? pixels : 2;
    case Hour:
        if (lower == Minute) return (60 - d.minute) * pixels;
        return lower == Hour ? pixels : 2;
    case Day:
        if (lower == Minute) return (1440 - 60 * d.hour - d.minute) * pixels;
        if (lower == Hour) return (24 - d.hour) * pixels;
        return lower == Day ? pixels : 2;
    case Week:
        if (lower == Minute) return (10080 - 60 * d.hour - 1440 * weekDay - d.minute) * pixels;
        if (lower == Hour) return (168 - 24 * weekDay - d.hour) * pixels;
        if (lower == Day) return (7 - weekDay) * pixels;
        return lower == Week ? pixels : 2;
    case Month:
        if (lower == Month) return pixels;
        if (lower <= Week) return byDays(monthLeft);
        return 2;
    case Quarter:
        if (lower == Month) return (3 - (d.month - 1) % 3) * pixels;
        if (lower == Quarter) return pixels;
        if (lower <= Week) return byDays(quarterLeft);
        return 2;
    case Year:
        if (lower == Month) return (13 - d.month) * pixels;
        if (lower == Quarter) return (4 - (d.month - 1) / 3) * pixels;
        if (lower == Year) return pixels;
        if (lower <= Week) return byDays(yearLeft);
        return 2;
    default: return 2;
    }
}

int32_t AlignToScaleCell(ChartDate* date, int32_t upper, int32_t lower) {
    using namespace scale_unit;
    if (!date) return 0;
    ChartDate& d = *date;
    int32_t daysBack = -1;  // days back to the start of the upper cell, where the cell is day-based
    switch (upper) {
    case Day: daysBack = 0; break;
    case Week: daysBack = ((d.dayNumber % 7) + 7) % 7; break;
    case Month: daysBack = d.day - 1; break;
    case Quarter: {
        ChartDate start = d;
        start.day = 1;
        start.month = (d.month - 1) / 3 * 3 + 1;
        daysBack = DayOfYear(d) - DayOfYear(start);
        if (lower == Month) {
            const int32_t months = d.month - start.month;
            RewindChartDate(Month, months, &d);
            return months;
        }
        break;
    }
    case Year:
        daysBack = DayOfYear(d);
        if (lower == Month || lower == Quarter) {
            const int32_t months = d.month - 1;
            RewindChartDate(Month, months, &d);
            return lower == Month ? months : months / 3;
        }
        break;
    case Hour:
        if (lower != Minute) return 0;
        {
            const int32_t minutes = d.minute;
            RewindChartDate(Minute, minutes, &d);
            return minutes;
        }
    default: return 0;
    }
    if (upper == Day && lower >= Day) return 0;
    if (upper == Week && lower >= Week) return 0;
    if (lower > Week) return 0;
    const int32_t minutes = d.minute, hours = d.hour;
    switch (lower) {
    case Minute:
        RewindChartDate(Minute, minutes, &d);
        RewindChartDate(Hour, hours, &d);
        RewindChartDate(Day, daysBack, &d);
        return minutes + 60 * hours + 1440 * daysBack;
    case Hour:
        RewindChartDate(Hour, hours, &d);
        RewindChartDate(Day, daysBack, &d);
        return hours + 24 * daysBack;
    default:
        RewindChartDate(Day, daysBack, &d);
        return daysBack;
    }
}

void AlignChartDateForward(ChartDate* date, int32_t unit) {
    using namespace scale_unit;
    if (!date || unit < Hour || unit > Year) return;
    ChartDate& d = *date;
    while (d.minute != 0) AdvanceChartDate(Minute, 1, &d);
    if (unit >= Day)
        while (d.hour != 0) AdvanceChartDate(Hour, 1, &d);
    auto untilDay = [&](auto done) {
        for (int guard = 0; guard < 400 && !done(); ++guard) AdvanceChartDate(Day, 1, &d);
    };
    switch (unit) {
    case Week: untilDay([&] { return ((d.dayNumber % 7) + 7) % 7 == 0; }); break;
    case Month: untilDay([&] { return d.day == 1; }); break;
    case Quarter: untilDay([&] { return d.day == 1 && (d.month - 1) % 3 == 0; }); break;
    case Year: untilDay([&] { return d.day == 1 && d.month == 1; }); break;
    default: break;
    }
    if (unit >= Quarter) d.second = 0;
}

ChartLocaleFlags& ChartLocale() {
    static ChartLocaleFlags flags;
    return flags;
}

void LoadChartLocaleFlags() {
    char text[8] = {};
    ChartLocaleFlags& f = ChartLocale();
    f.dateOrder = 3;
    if (GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_IDATE, text, sizeof text) > 0) {
        const int order = std::atoi(text);
        f.dateOrder = order == 0 ? 3 : order == 1 ? 2 : order == 2 ? 1 : 3;
    }
    text[0] = 0;
    f.twelveHour = GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_ITIME, text, sizeof text) > 0 && text[0] == '0';
}

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A date picture: dddd, ddd, dd, MMMM, MMM, yyyy, yy, gg (the era: none in the Gregorian calendar),
// hh, tt, text in single quotes; anything else as it stands.
std::string FormatPicture(const std::tm& t, const char* picture) {
    std::string out;
    for (const char* p = picture; *p;) {
        auto run = [&](char c) {
            int n = 0;
            while (p[n] == c) ++n;
            return n;
        };
        char buffer[16];
        if (*p == '\'') {
            ++p;
            while (*p && *p != '\'') out += *p++;
            if (*p) ++p;
            continue;
        }
        int n = 0;
        switch (*p) {
        case 'd':
            n = run('d');
            if (n >= 4) out += kDayNames[t.tm_wday];
            else if (n == 3) out += std::string(kDayNames[t.tm_wday], 3);
            else {
                std::snprintf(buffer, sizeof buffer, n == 2 ? "%02d" : "%d", t.tm_mday);
                out += buffer;
            }
            break;
        case 'M':
            n = run('M');
            if (n >= 4) out += kMonthNames[t.tm_mon];
            else if (n == 3) out += std::string(kMonthNames[t.tm_mon], 3);
            else {
                std::snprintf(buffer, sizeof buffer, n == 2 ? "%02d" : "%d", t.tm_mon + 1);
                out += buffer;
            }
            break;
        case 'y':
            n = run('y');
            std::snprintf(buffer, sizeof buffer, n >= 4 ? "%04d" : "%02d", n >= 4 ? t.tm_year + 1900 : (t.tm_year + 1900) % 100);
            out += buffer;
            break;
        case 'g':
            n = run('g');
            // No era text in the Gregorian calendar: the blank after the era goes with it.
            if (p[n] == ' ') ++n;
            break;
        case 'h':
            n = run('h');
            std::snprintf(buffer, sizeof buffer, "%02d", ChartLocale().twelveHour ? (t.tm_hour + 11) % 12 + 1 : t.tm_hour);
            out += buffer;
            break;
        case 't':
            n = run('t');
            out += t.tm_hour < 12 ? "AM" : "PM";
            break;
        default:
            out += *p;
            n = 1;
            break;
        }
        p += n;
    }
    return out;
}

const char* const kQuarterNames[4] = {"1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"};

}  // namespace

bool FormatTimeAxisLabel(int32_t, int32_t minute, int32_t hour, int32_t day, int32_t month, int32_t year, int32_t,
                         int32_t unit, int32_t style, std::string* label) {
    if (!label) return false;
    std::tm t{};
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_isdst = -1;
    if (std::mktime(&t) == static_cast<std::time_t>(-1)) return false;
    const std::string blank(41, ' ');
    char buffer[64];
    if (unit == style && (unit == 0 || unit == 100)) {
        // The whole date (0) or date and time (100) as the program shows typed values.
        char stamp[32], text[128] = {};
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute, 0);
        FormatTypedValue(unit == 0 ? 4 : 6, stamp, text, static_cast<int32_t>(sizeof text));
        *label = text;
        return true;
    }
    if (style == 0) {
        *label = " ";
        return true;
    }
    const int32_t order = ChartLocale().dateOrder;
    const bool orderKnown = order >= 1 && order <= 3;
    const int32_t quarter = (t.tm_mon) / 3;
    const char* dayPictures[7] = {nullptr, "dddd", "ddd", "ddd  dd", order == 1 ? "dd  MMM" : "MMM dd", "MMM dd, gg yy",
                                  "dd'/'MMM'/' gg yyyy"};
    *label = blank;
    switch (unit) {
    case scale_unit::Minute:
        if (style == 1) *label = std::to_string(t.tm_min);
        else if (style == 2) {
            std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, 0);
            *label = buffer;
        }
        break;
    case scale_unit::Hour:
        if (style == 1) *label = FormatPicture(t, ChartLocale().twelveHour ? "hh tt" : "hh");
        else if (style == 2) *label = FormatPicture(t, "MMM dd ") + FormatPicture(t, ChartLocale().twelveHour ? "hh tt" : "hh");
        break;
    case scale_unit::Day:
    case scale_unit::Week:
        if (style == 1) {
            *label = std::to_string(unit == scale_unit::Day ? t.tm_mday : t.tm_yday / 7 + 1);
        } else if (style >= 2 && style <= 7) {
            if (style == 5 && !orderKnown) break;
            *label = FormatPicture(t, dayPictures[style - 1]);
        }
        break;
    case scale_unit::Month:
        if (style == 1) *label = FormatPicture(t, "MMMM");
        else if (style == 2) *label = FormatPicture(t, "MMM");
        else if ((style == 3 || style == 4) && orderKnown) {
            const bool full = style == 3;
            *label = FormatPicture(t, order == 3 ? (full ? "gg yyyy, MMM" : "gg yy, MMM") : (full ? "MMM, gg yyyy" : "MMM, gg yy"));
        }
        break;
    case scale_unit::Quarter:
        if (style == 1) *label = kQuarterNames[quarter];
        else if (style == 2) *label = "Qtr " + std::to_string(quarter + 1);
        else if (style == 3) *label = "Q" + std::to_string(quarter + 1);
        else if (style == 4) *label = "Qtr " + std::to_string(quarter + 1) + ", " + FormatPicture(t, "gg yyyy");
        else if (style == 5 && orderKnown)
            *label = "Q" + std::to_string(quarter + 1) + ", " + FormatPicture(t, order == 3 ? "gg yyyy, MMM " : "MMM, gg yyyy");
        break;
    case scale_unit::Year:
        if (style == 1) *label = FormatPicture(t, "gg yyyy");
        else if (style == 2) *label = FormatPicture(t, "gg yy");
        else if (style == 3 && orderKnown) *label = FormatPicture(t, order == 3 ? "gg yyyy, dddd" : "dddd, gg yyyy");
        break;
    default: break;
    }
    return true;
}
