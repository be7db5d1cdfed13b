// Lags and durations: spans of time in a unit, and spans measured against a calendar of the
// repository, whose day and week lengths are read from the calendars table at each conversion.
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/bytes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kLagTextBytes = 250;
constexpr int32_t kCalendarsTable = 8;
constexpr int32_t kCalendarsFieldCount = 9;
constexpr int32_t kCalendarCodeField = 0;
constexpr int32_t kCalendarDayField = 7;
constexpr int32_t kCalendarWeekField = 8;
constexpr int32_t kFallbackCalendar = 1;

// A unit of -1 stands for the preferred unit and is resolved at each use, so changing the setting
// also changes what existing lags with that unit mean.
int32_t PreferredOr(int32_t unit) { return unit == -1 ? QuantelGlobals().preferredLagUnit : unit; }

// Hours of one unit when a day has `day` hours and a week `week` hours (units the calendar does not
// measure: a minute is 1/60 hour, a second 1/3600, a month 30 days, a year 52 weeks).
float HoursOfLagUnit(int32_t unit, float day, float week) {
    // An unknown unit has 0 hours, which ConvertThroughHours relies on to answer 0. With an 8-hour
    // day and a 40-hour week a month is 240 hours and a year 2080.
    switch (unit) {
    case LagUnit::Week: return week;
    case LagUnit::Day: return day;
    case LagUnit::Hour: return 1.0f;
    case LagUnit::Minute: return 1.0f / 60.0f;
    case LagUnit::Second: return 1.0f / 3600.0f;
    case LagUnit::Year: return 52.0f * week;
    case LagUnit::Month: return 30.0f * day;
    default: return 0.0f;
    }
}

float ConvertThroughHours(float value, int32_t from, int32_t to, float day, float week) {
    const float target = HoursOfLagUnit(to, day, week);
    // Guards the division below against an unknown target unit. An unknown source unit also ends
    // as 0, through the product.
    if (target == 0.0f) return 0.0f;
    return value * HoursOfLagUnit(from, day, week) / target;
}

// A day or week field: unsigned 16-bit minutes at 0, unsigned 16-bit hours at 2; whole hours.
int32_t CalendarLengthHours(const char* field) {
    const uint32_t minutes = bytes::load_u16(field, 0);
    const uint32_t hours = bytes::load_u16(field, 2);
    // Minutes count only in full sixties: 7 hours and 90 minutes give 8, 7 hours and 30 minutes
    // give 7.
    return static_cast<int32_t>(hours + minutes / 60);
}

// The day and week hours of the calendar (calendar 1 when it has no record); false when the table,
// both records or a field cannot be read, or a length is 0.
bool ReadCalendarLengths(int32_t calendar, float& dayHours, float& weekHours) {
    File calendars(kCalendarsTable, kCalendarsFieldCount);
    if (!calendars.Open()) return false;
    char key[4];
    // Locate is given the code as four raw bytes, not as text.
    bytes::store_i32(key, 0, calendar);
    bool found = calendars.Locate(kCalendarCodeField, key, 0) != 0;
    // The same key buffer is reused for the fallback calendar, so a code without a record is
    // measured by calendar 1 and the caller is not told.
    if (!found) {
        bytes::store_i32(key, 0, kFallbackCalendar);
        found = calendars.Locate(kCalendarCodeField, key, 0) != 0;
    }
    bool ok = false;
    if (found) {
        char* day = calendars.GetFieldAsString(kCalendarDayField);
        char* week = calendars.GetFieldAsString(kCalendarWeekField);
        if (day && week) {
            dayHours = static_cast<float>(CalendarLengthHours(day));
            weekHours = static_cast<float>(CalendarLengthHours(week));
            // Lengths of 0 are refused because Duration::ValueInLagUnit divides by both. The
            // output arguments may already be overwritten when the result is false, so use them
            // only on true.
            ok = dayHours != 0.0f && weekHours != 0.0f;
        }
        // Both field texts are released here whether or not they could be used; the lengths were
        // copied out before.
        ReleaseTypedOutput(day);
        ReleaseTypedOutput(week);
    }
    calendars.Close();
    return ok;
}

}  // namespace

// Indexed by the unit number, so the order must follow LagUnit. Minute and month share the code
// "M", so the code alone does not identify the unit.
const char* const Lag::UnitCode[7] = {"W", "D", "H", "M", "S", "Y", "M"};

Lag& Lag::operator=(const Lag& other) {
    value_ = other.value_;
    unit_ = other.unit_;
    return *this;
}

int32_t Lag::GetUnit() const { return PreferredOr(unit_); }

const char* Lag::GetUnitCode() const {
    const int32_t unit = GetUnit();
    // A unit number outside the table gives an empty text rather than a read past the array.
    return unit >= 0 && unit < 7 ? UnitCode[unit] : "";
}

Lag& Lag::Set(float value, int32_t unit) {
    value_ = value;
    unit_ = unit;
    return *this;
}

Lag& Lag::SetValue(float value) {
    // Changes the number and keeps the unit, so the span itself changes; SetUnit keeps the span
    // and changes the number.
    value_ = value;
    return *this;
}

Lag& Lag::SetUnit(int32_t unit) {
    // The value must be converted before unit_ is overwritten, since the conversion reads the old
    // unit. Two days set to hours become 48.
    value_ = ValueInLagUnit(unit);
    unit_ = unit;
    return *this;
}

float Lag::IntValueInLagUnit(int32_t target, float hoursPerDay) const {
    const int32_t from = PreferredOr(unit_);
    const int32_t to = PreferredOr(target);
    if (from == to) return value_;
    // Only whole hours per day count here; the value itself keeps its fraction.
    const float day = static_cast<float>(static_cast<int32_t>(hoursPerDay));
    // The step table below covers week, day, hour and minute. Any other unit is converted through
    // hours, with a week of seven days.
    if (from > LagUnit::Minute || to > LagUnit::Minute || from < 0 || to < 0)
        return ConvertThroughHours(value_, from, to, day, 7.0f * day);
    const float factors[3] = {7.0f, day, 60.0f};  // week->day, day->hour, hour->minute
    float v = value_;
    // Multiplies towards finer units and divides towards coarser ones, one step at a time. Two
    // weeks to hours is 2 * 7 * 24 = 336; 90 minutes to hours is 90 / 60 = 1.5.
    if (to > from) {
        for (int32_t u = from; u < to; ++u) v *= factors[u];
    } else {
        for (int32_t u = to; u < from; ++u) v /= factors[u];
    }
    return v;
}

float Lag::ValueInLagUnit(int32_t unit) const { return IntValueInLagUnit(unit, 24.0f); }
float Lag::ValueInPrefLagUnit() const { return IntValueInLagUnit(QuantelGlobals().preferredLagUnit, 24.0f); }

// The whole-number getters cut towards zero, so 36 hours are 1 day and 0 weeks.
int32_t Lag::NoOfWeeks() const { return static_cast<int32_t>(ValueInLagUnit(LagUnit::Week)); }
int32_t Lag::NoOfDays() const { return static_cast<int32_t>(ValueInLagUnit(LagUnit::Day)); }
int32_t Lag::NoOfHours() const { return static_cast<int32_t>(ValueInLagUnit(LagUnit::Hour)); }
int32_t Lag::NoOfMinutes() const { return static_cast<int32_t>(ValueInLagUnit(LagUnit::Minute)); }
int32_t Lag::NoOfSeconds() const { return static_cast<int32_t>(ValueInLagUnit(LagUnit::Minute) * 60.0f); }

char* Lag::TextOutput(int32_t output) {
    char* text = new char[kLagTextBytes];
    // Zero and the plain-number form carry no unit code. Other values print as stored with their
    // own unit, such as "1.5H", whatever the storedValueOutput setting says. The caller owns the
    // array.
    if (value_ == 0 || output == OutputTypes::PlainNumber)
        std::snprintf(text, kLagTextBytes, "%g", FloatOutput());
    else
        std::snprintf(text, kLagTextBytes, "%g%s", static_cast<double>(value_), GetUnitCode());
    return text;
}

// A nonzero storedValueOutput gives the number in the lag's own unit; otherwise it is converted to
// the preferred unit.
double Lag::FloatOutput() { return QuantelGlobals().storedValueOutput ? value_ : ValueInPrefLagUnit(); }

void* Lag::OutputValue(int32_t output) {
    if (output == OutputTypes::Text) return TextOutput(output);
    const double value = FloatOutput();
    // The caller receives eight raw bytes of a double, not a text, and owns the array.
    char* copy = new char[8];
    std::memcpy(copy, &value, 8);
    return copy;
}

float Lag::otherInMyUnit(const Lag& other) const {
    // Equal unit numbers skip the conversion; otherwise the other lag is expressed in this one's
    // unit, which arithmetic and comparisons then work in.
    return other.unit_ == unit_ ? other.value_ : other.ValueInLagUnit(unit_);
}

// The compound operators change this lag and return a copy of it, so a further operation chained
// onto the result acts on the copy.
Lag Lag::operator+=(const Lag& other) { value_ += otherInMyUnit(other); return *this; }
Lag Lag::operator-=(const Lag& other) { value_ -= otherInMyUnit(other); return *this; }
Lag Lag::operator*=(float factor) { value_ *= factor; return *this; }
Lag Lag::operator/=(float factor) { value_ /= factor; return *this; }
// The result keeps the left operand's unit: 1 day + 12 hours is 1.5 days, while 12 hours + 1 day
// is 36 hours.
Lag Lag::operator+(const Lag& other) const { Lag l(*this); return l += other; }
Lag Lag::operator-(const Lag& other) const { Lag l(*this); return l -= other; }
Lag Lag::operator*(float factor) const { Lag l(*this); return l *= factor; }
Lag Lag::operator/(float factor) const { Lag l(*this); return l /= factor; }
// Compares floats exactly after conversion: 1 day equals 24 hours because 24 / 24 is 1, but values
// that pick up rounding on the way can differ.
int32_t Lag::operator==(const Lag& other) const { return value_ == otherInMyUnit(other) ? 1 : 0; }
int32_t Lag::operator!=(const Lag& other) const { return value_ != otherInMyUnit(other) ? 1 : 0; }
int32_t Lag::operator<(const Lag& other) const { return value_ < otherInMyUnit(other) ? 1 : 0; }
int32_t Lag::operator>(const Lag& other) const { return value_ > otherInMyUnit(other) ? 1 : 0; }
int32_t Lag::operator<=(const Lag& other) const { return value_ <= otherInMyUnit(other) ? 1 : 0; }
int32_t Lag::operator>=(const Lag& other) const { return value_ >= otherInMyUnit(other) ? 1 : 0; }

// Compares in the other lag's unit but returns one of the operands unconverted, in its own unit; a
// tie returns this lag.
Lag Lag::Max(const Lag& other) const { return ValueInLagUnit(other.unit_) < other.value_ ? other : *this; }
Lag Lag::Min(const Lag& other) const { return ValueInLagUnit(other.unit_) > other.value_ ? other : *this; }

Duration& Duration::operator=(const Duration& other) {
    Lag::operator=(other);
    calendar_ = other.calendar_;
    // Copying the flag along with the code lets the copy go on following the default calendar.
    useDefaultCalendar_ = other.useDefaultCalendar_;
    return *this;
}

Duration Duration::FromRecord(const void* record) {
    Duration d;
    d.value_ = bytes::load_f32(record, Duration_Type::kValue);
    d.unit_ = bytes::load_i8(record, Duration_Type::kUnit);
    d.calendar_ = bytes::load_i32(record, Duration_Type::kCalendar);
    // The calendar in the record is taken literally, whereas assignment from a Duration_Type goes
    // through Set, where -1 selects the default calendar.
    d.useDefaultCalendar_ = 0;
    return d;
}

void Duration::ToRecord(void* record) const {
    bytes::store_f32(record, Duration_Type::kValue, value_);
    // Writes the resolved unit and calendar, so a duration that follows the settings is fixed in
    // the record to the settings of this moment.
    bytes::store_i8(record, Duration_Type::kUnit, static_cast<int8_t>(GetUnit()));
    bytes::store_i32(record, Duration_Type::kCalendar, GetCalendarCode());
}

Duration::operator Duration_Type() const {
    Duration_Type record;
    ToRecord(record.data);
    return record;
}

Duration& Duration::operator=(const Duration_Type& record) {
    return Set(bytes::load_f32(record.data, Duration_Type::kValue), bytes::load_i8(record.data, Duration_Type::kUnit),
               bytes::load_i32(record.data, Duration_Type::kCalendar));
}

Duration& Duration::SetCalendar(int32_t calendar) {
    // -1 makes the duration follow the default calendar. The code stored on the next line is then
    // just a snapshot, because GetCalendarCode reads the current setting while the flag is set.
    useDefaultCalendar_ = calendar == -1 ? 1 : 0;
    calendar_ = calendar == -1 ? QuantelGlobals().defaultCalendar : calendar;
    return *this;
}

int32_t Duration::GetCalendarCode() const { return useDefaultCalendar_ ? QuantelGlobals().defaultCalendar : calendar_; }

Duration& Duration::Set(float value, int32_t unit, int32_t calendar) {
    Lag::Set(value, unit);
    return SetCalendar(calendar);
}

float Duration::ValueInLagUnit(int32_t unit) const {
    const int32_t from = PreferredOr(unit_);
    const int32_t to = PreferredOr(unit);
    if (from == to) return value_;
    // With both unit numbers at Hour or above the calendar is not read. The 7-hour day passed here
    // has no part in steps between hours, minutes and seconds.
    if (from >= LagUnit::Hour && to >= LagUnit::Hour) return IntValueInLagUnit(to, 7.0f);
    float hd = 0, hw = 0;
    // An unreadable calendar gives 0, which the caller cannot tell from a span of no length.
    if (!ReadCalendarLengths(GetCalendarCode(), hd, hw)) return 0.0f;
    const float v = value_;
    // From hours or a later unit, the valid targets still left are week and day, so one divisor
    // serves those cases. With a 40-hour week, 20 hours are 0.5 weeks.
    const float target = to == LagUnit::Week ? hw : hd;
    switch (from) {
    case LagUnit::Week:
        // Weeks and days are related through the calendar's hours, not by seven: with 8-hour days
        // and 40-hour weeks, 2 weeks are 2 * 40 / 8 = 10 days.
        if (to == LagUnit::Day) return v * hw / hd;
        if (to == LagUnit::Hour) return v * hw;
        if (to == LagUnit::Minute) return v * 60.0f * hw;
        break;
    case LagUnit::Day:
        if (to == LagUnit::Week) return v * hd / hw;
        if (to == LagUnit::Hour) return v * hd;
        if (to == LagUnit::Minute) return v * hd * 60.0f;
        break;
    case LagUnit::Hour: return v / target;
    case LagUnit::Minute: return v / 60.0f / target;
    case LagUnit::Second: return v / 60.0f / 60.0f / target;
    case LagUnit::Month: return v * (30.0f * hd) / target;
    case LagUnit::Year: return v * (52.0f * hw) / target;
    default: return 0.0f;
    }
    // Reached from week or day when the target is a second, month or year: 2 days of 8 hours are
    // 57600 seconds.
    return ConvertThroughHours(v, from, to, hd, hw);
}

float Duration::ValueInPrefLagUnit() const { return ValueInLagUnit(QuantelGlobals().preferredLagUnit); }

Duration Duration::operator+=(const Duration& other) {
    // The resolved codes are compared, so a duration on the default calendar matches one that
    // names the same calendar outright.
    if (other.GetCalendarCode() == GetCalendarCode()) {
        value_ += other.ValueInLagUnit(GetUnit());
    } else {
        // Days of two calendars differ in length, so both spans are added in minutes and the sum
        // is turned back under this duration's calendar and unit. One 8-hour day plus one 24-hour
        // day is 480 + 1440 = 1920 minutes, or 4 days of 8 hours.
        const float minutes = ValueInLagUnit(LagUnit::Minute) + other.ValueInLagUnit(LagUnit::Minute);
        value_ = Duration(minutes, static_cast<int32_t>(LagUnit::Minute), GetCalendarCode()).ValueInLagUnit(GetUnit());
    }
    return *this;
}

Duration Duration::operator-=(const Duration& other) {
    if (other.GetCalendarCode() == GetCalendarCode()) {
        value_ -= other.ValueInLagUnit(GetUnit());
    } else {
        // Takes the same way through minutes as the addition, for the same reason.
        const float minutes = ValueInLagUnit(LagUnit::Minute) - other.ValueInLagUnit(LagUnit::Minute);
        value_ = Duration(minutes, static_cast<int32_t>(LagUnit::Minute), GetCalendarCode()).ValueInLagUnit(GetUnit());
    }
    return *this;
}

Duration Duration::operator+(const Duration& other) const { Duration d(*this); return d += other; }
Duration Duration::operator-(const Duration& other) const { Duration d(*this); return d -= other; }

// Comparisons take the sign of a difference, so they follow the calendar rules of operator-= and
// may read the calendars table. Equality needs a difference of exactly 0.
int32_t Duration::operator==(const Duration& other) const { return (*this - other).value_ == 0 ? 1 : 0; }
int32_t Duration::operator!=(const Duration& other) const { return operator==(other) ? 0 : 1; }
int32_t Duration::operator>(const Duration& other) const { return (*this - other).value_ > 0 ? 1 : 0; }
// Built from the two tests above, so one call can carry out two subtractions.
int32_t Duration::operator<(const Duration& other) const { return !operator>(other) && !operator==(other) ? 1 : 0; }
int32_t Duration::operator>=(const Duration& other) const { return operator>(other) || operator==(other) ? 1 : 0; }
int32_t Duration::operator<=(const Duration& other) const { return operator>(other) ? 0 : 1; }

// The difference is taken in the other duration's unit and calendar; a tie returns this duration.
Duration Duration::Max(const Duration& other) const { return (other - *this).value_ > 0 ? other : *this; }
Duration Duration::Min(const Duration& other) const { return (other - *this).value_ < 0 ? other : *this; }
