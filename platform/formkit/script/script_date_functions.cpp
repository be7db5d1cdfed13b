// The date functions: DateAdd, DateDiff and DatePart over the intervals yyyy, q, m, y, d, w, ww,
// h, n and s; FormatDateTime; and the parts Year to Second and Weekday. DateDiff counts the
// boundaries of the interval crossed between its dates, as the language does.
#include "platform/formkit/script/script_builtins.h"

#include "platform/formkit/script/script_dates.h"
#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_values.h"

#include <cmath>

namespace formscript::engine {
namespace {

using Kind = Value::Kind;

// DateAdd treats day_of_year, day and weekday alike, as plain days. DatePart tells all three
// apart, and DateDiff counts weekday in spans of seven days.
enum class Interval { year, quarter, month, day_of_year, day, weekday, week, hour, minute, second };

Interval IntervalArg(BuiltinCall& c, size_t i) {
    // Lower-casing makes the interval case-blind, so M and m both mean month; minutes are n.
    const std::string text = Lower(ToText(c.args[i], c.line));
    struct Named {
        const char* text;
        Interval interval;
    };
    static const Named kIntervals[] = {{"yyyy", Interval::year},   {"q", Interval::quarter},  {"m", Interval::month},
                                       {"y", Interval::day_of_year}, {"d", Interval::day},    {"w", Interval::weekday},
                                       {"ww", Interval::week},     {"h", Interval::hour},     {"n", Interval::minute},
                                       {"s", Interval::second}};
    // The whole text must match, so y is not taken for yyyy, nor w for ww, whatever the order of
    // the rows.
    for (const Named& n : kIntervals)
        if (text == n.text) return n.interval;
    // No value is returned after this, so the function relies on Invalid not coming back.
    c.Invalid();
}

// The first day of the week argument: 1 Sunday to 7 Saturday; 0 (the system's) is Sunday.
int FirstDayArg(BuiltinCall& c, size_t i) {
    if (!c.Has(i)) return 1;
    const int32_t day = ToLong(c.args[i], c.line);
    if (day < 0 || day > 7) c.Invalid();
    return day == 0 ? 1 : day;
}

// The first week of the year argument: 1 the week of 1 January, 2 the first with four days,
// 3 the first whole week; 0 (the system's) is 1.
int FirstWeekArg(BuiltinCall& c, size_t i) {
    if (!c.Has(i)) return 1;
    const int32_t week = ToLong(c.args[i], c.line);
    if (week < 0 || week > 3) c.Invalid();
    return week == 0 ? 1 : week;
}

// The days from the start of the week (by firstDay) to the day.
int64_t DaysIntoWeek(int64_t day, int firstDay) { return (WeekdayOf(day) - firstDay + 7) % 7; }

Value DateAdd(BuiltinCall& c) {
    const Interval interval = IntervalArg(c, 0);
    // The count is widened to 64 bits before it is multiplied: 3600 times a large Long would
    // overflow 32 bits.
    const int64_t n = ToLong(c.args[1], c.line);
    // A Null date gives Null, but only after the interval and the count have been read, so a bad
    // interval still fails.
    if (c.args[2].kind == Kind::null) return Value::Null();
    const double serial = ToDate(c.args[2], c.line);
    const DateParts p = SplitDate(serial);
    const int64_t day = DayOf(serial);
    const int64_t second = SecondOfDay(serial);
    int64_t months = 0, days = 0, seconds = 0;
    switch (interval) {
    case Interval::year: months = 12 * n; break;
    case Interval::quarter: months = 3 * n; break;
    case Interval::month: months = n; break;
    case Interval::day_of_year:
    case Interval::day:
    case Interval::weekday: days = n; break;
    case Interval::week: days = 7 * n; break;
    case Interval::hour: seconds = 3600 * n; break;
    case Interval::minute: seconds = 60 * n; break;
    case Interval::second: seconds = n; break;
    }
    double result = 0;
    // Adding zero months takes the other branch with nothing to add and gives the same date and
    // time back.
    if (months != 0) {
        // The same day of the month, or the month's last day when it has fewer.
        const int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
        // Months are counted from year 0 and divided with rounding down, so that the month below
        // lands in 1 to 12 for negative totals too. 31 January 2023 plus one month is 24277: year
        // 2023, month 2, and the day is cut to 28.
        const int64_t year = total >= 0 ? total / 12 : -((-total + 11) / 12);
        const int month = static_cast<int>(total - year * 12) + 1;
        // The year is checked before it is used to build a serial.
        if (year < 100 || year > 9999) c.Invalid();
        const int dayOfMonth = std::min(p.day, DaysInMonth(year, month));
        result = SerialOf(static_cast<int64_t>(DaySerial(year, month, dayOfMonth)), second);
    } else {
        // Day and second are joined into one count of seconds, which lets hours, minutes and
        // seconds carry over midnight in either direction.
        const int64_t total = (day * 86400 + second) + days * 86400 + seconds;
        // This rounds down, so the second left over is always 0 to 86399, as SerialOf needs: a
        // total of -1 gives day -1 and second 86399.
        const int64_t newDay = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
        result = SerialOf(newDay, total - newDay * 86400);
    }
    if (!InDateRange(result)) c.Invalid();
    return Value::Date(result);
}

// The week of the year a day is in, counted as firstDay and firstWeek say.
int WeekOfYear(int64_t day, int year, int firstDay, int firstWeek) {
    const auto weekOneStart = [&](int y) {
        const int64_t jan1 = static_cast<int64_t>(DaySerial(y, 1, 1));
        const int64_t start = jan1 - DaysIntoWeek(jan1, firstDay);  // the week holding 1 January
        if (firstWeek == 1) return start;
        // Take 1 January 2021, a Friday, with weeks from Monday: the week starts four days earlier
        // and holds three days of the new year. Rule 2 wants four, so week one starts on 4
        // January.
        const int64_t daysOfYearInIt = 7 - (jan1 - start);
        if (firstWeek == 2) return daysOfYearInIt >= 4 ? start : start + 7;
        return jan1 == start ? start : start + 7;
    };
    int64_t start = weekOneStart(year);
    // Days before week one belong to the last week of the year before: under the same rules 1
    // January 2021 is week 53 of 2020. At the other end, late December can fall in week one of the
    // next year, except under rule 1, where it stays in its own year as week 53 or 54.
    if (day < start) start = weekOneStart(year - 1);
    else if (firstWeek != 1 && day >= weekOneStart(year + 1)) start = weekOneStart(year + 1);
    return static_cast<int>((day - start) / 7 + 1);
}

Value DatePart(BuiltinCall& c) {
    const Interval interval = IntervalArg(c, 0);
    if (c.args[1].kind == Kind::null) return Value::Null();
    const double serial = ToDate(c.args[1], c.line);
    // Both arguments are read whatever the interval, so a bad value fails even where it would not
    // be used.
    const int firstDay = FirstDayArg(c, 2), firstWeek = FirstWeekArg(c, 3);
    const DateParts p = SplitDate(serial);
    const int64_t day = DayOf(serial);
    int part = 0;
    switch (interval) {
    case Interval::year: part = p.year; break;
    case Interval::quarter: part = (p.month - 1) / 3 + 1; break;
    case Interval::month: part = p.month; break;
    // 1 January counts as 1, hence the added one.
    case Interval::day_of_year: part = static_cast<int>(day - static_cast<int64_t>(DaySerial(p.year, 1, 1))) + 1; break;
    case Interval::day: part = p.day; break;
    // The number is relative to firstDay: with weeks from Monday, Monday is 1 and Sunday is 7.
    case Interval::weekday: part = static_cast<int>(DaysIntoWeek(day, firstDay)) + 1; break;
    case Interval::week: part = WeekOfYear(day, p.year, firstDay, firstWeek); break;
    case Interval::hour: part = p.hour; break;
    case Interval::minute: part = p.minute; break;
    case Interval::second: part = p.second; break;
    }
    return Value::Integer(static_cast<int16_t>(part));
}

// Floor division, for counting boundaries before and after day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The result is positive when the second date is the later one. Null in either date gives Null
// before the first-day argument is looked at.
Value DateDiff(BuiltinCall& c) {
    const Interval interval = IntervalArg(c, 0);
    if (c.args[1].kind == Kind::null || c.args[2].kind == Kind::null) return Value::Null();
    const double first = ToDate(c.args[1], c.line), second = ToDate(c.args[2], c.line);
    const int firstDay = FirstDayArg(c, 3);
    const DateParts a = SplitDate(first), b = SplitDate(second);
    const int64_t dayA = DayOf(first), dayB = DayOf(second);
    // SecondOfDay runs forward from midnight on days before day 0 as well, so these totals keep
    // the true order of moments.
    const int64_t secA = dayA * 86400 + SecondOfDay(first), secB = dayB * 86400 + SecondOfDay(second);
    int64_t diff = 0;
    switch (interval) {
    // Only the year numbers count: 31 December to 1 January is 1, though a single day has passed.
    case Interval::year: diff = b.year - a.year; break;
    // Each date becomes a running quarter number, so November to February gives 1 across the
    // year's end.
    case Interval::quarter: diff = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3); break;
    case Interval::month: diff = (static_cast<int64_t>(b.year) * 12 + b.month) - (static_cast<int64_t>(a.year) * 12 + a.month); break;
    case Interval::day_of_year:
    case Interval::day: diff = dayB - dayA; break;
    // This counts full spans of seven days, rounded toward zero, and not week boundaries: 10 days
    // give 1 and -10 give -1.
    case Interval::weekday: diff = (dayB - dayA) / 7; break;
    case Interval::week:
        // Each day is moved back to the start of its week, so the difference counts week starts
        // crossed. From day 0, a Saturday, to day 1 with weeks from Sunday: -6 and 1 divide down
        // to -1 and 0, which gives 1.
        diff = FloorDiv(dayB - DaysIntoWeek(dayB, firstDay), 7) - FloorDiv(dayA - DaysIntoWeek(dayA, firstDay), 7);
        break;
    // 10:59:59 to 11:00:00 counts as 1. Rounding down matters around day 0, where plain division
    // would merge the hours on either side of zero into one.
    case Interval::hour: diff = FloorDiv(secB, 3600) - FloorDiv(secA, 3600); break;
    case Interval::minute: diff = FloorDiv(secB, 60) - FloorDiv(secA, 60); break;
    case Interval::second: diff = secB - secA; break;
    }
    // The difference is passed on without a cast to 32 bits, because seconds can outgrow them: a
    // hundred years is over three billion.
    return NumberValue(static_cast<double>(diff), Value::Numeric::long_);
}

// FormatDateTime(date[, format]): 0 general, 1 long date, 2 short date, 3 long time, 4 short time.
Value FormatDateTime(BuiltinCall& c) {
    // Null is an error here, while the other functions in the table give Null for a Null date.
    if (c.args[0].kind == Kind::null) Fail(c.line, error_number::kNullUse);
    const double serial = ToDate(c.args[0], c.line);
    const int32_t format = c.Has(1) ? ToLong(c.args[1], c.line) : 0;
    switch (format) {
    case 0: return Value::Text(GeneralDateText(serial));
    case 1: return Value::Text(LongDateText(serial));
    case 2: return Value::Text(ShortDateText(serial));
    case 3: return Value::Text(LongTimeText(serial));
    case 4: return Value::Text(ShortTimeText(serial));
    default: c.Invalid();
    }
}

// The member pointer picks which field of the split date to return, so Year to Second share one
// treatment of Null and one conversion.
Value PartOf(BuiltinCall& c, int DateParts::*part) {
    if (c.args[0].kind == Kind::null) return Value::Null();
    return Value::Integer(static_cast<int16_t>(SplitDate(ToDate(c.args[0], c.line)).*part));
}
Value Year(BuiltinCall& c) { return PartOf(c, &DateParts::year); }
Value Month(BuiltinCall& c) { return PartOf(c, &DateParts::month); }
Value Day(BuiltinCall& c) { return PartOf(c, &DateParts::day); }
Value Hour(BuiltinCall& c) { return PartOf(c, &DateParts::hour); }
Value Minute(BuiltinCall& c) { return PartOf(c, &DateParts::minute); }
Value Second(BuiltinCall& c) { return PartOf(c, &DateParts::second); }

Value Weekday(BuiltinCall& c) {
    if (c.args[0].kind == Kind::null) return Value::Null();
    // The date is converted before the first-day argument is read. A Saturday with weeks from
    // Monday gives (7 - 2 + 7) % 7 + 1 = 6.
    const int64_t day = DayOf(ToDate(c.args[0], c.line));
    return Value::Integer(static_cast<int16_t>(DaysIntoWeek(day, FirstDayArg(c, 1)) + 1));
}

// DateDiff, DatePart, FormatDateTime and Weekday have optional arguments at the end; their bodies
// must test these with Has or through the argument helpers.
const Builtin kDateBuiltins[] = {
    {"dateadd", "DateAdd", 3, 3, DateAdd},
    {"datediff", "DateDiff", 3, 5, DateDiff},
    {"datepart", "DatePart", 2, 4, DatePart},
    {"formatdatetime", "FormatDateTime", 1, 2, FormatDateTime},
    {"year", "Year", 1, 1, Year},
    {"month", "Month", 1, 1, Month},
    {"day", "Day", 1, 1, Day},
    {"hour", "Hour", 1, 1, Hour},
    {"minute", "Minute", 1, 1, Minute},
    {"second", "Second", 1, 1, Second},
    {"weekday", "Weekday", 1, 2, Weekday},
};

}  // namespace

std::span<const Builtin> DateBuiltins() { return kDateBuiltins; }

}  // namespace formscript::engine
