// Moments as seconds since 1901 UTC, converted to and from local time with the C runtime's zone
// offset and fixed daylight-saving rules. A local time the 32-bit count cannot hold is refused
// (the time is 0 and LastTimeRangeError says why) rather than wrapped.
#include "libs/typedvalues/typedvalues.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr size_t kTimeTextBytes = 250;
// 4294967296, the first value that no longer fits the unsigned 32-bit count.
constexpr int64_t kCountLimit = int64_t{1} << 32;

struct TimeRangeState {
    std::string lastError;
};

// Built on first use, so a Time constructed during static initialisation can already record an
// error.
TimeRangeState& TimeRange() {
    static TimeRangeState state;
    return state;
}

// 0 and the message when the count cannot hold the moment.
uint32_t CheckedCount(int64_t seconds) {
    // Zero is refused as well, since a count of 0 stands for a refused time. A success does not
    // clear an earlier message; that stays until ClearTimeRangeError.
    if (seconds > 0 && seconds < kCountLimit) return static_cast<uint32_t>(seconds);
    TimeRange().lastError = "The time lies outside the range from 1 January 1901 to 5 February 2037.";
    return 0;
}

// Pads to two digits: 7 becomes "07" and 12 stays "12".
void AppendTimeDigits(std::string& out, uint32_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, n > 9 ? "%2u" : "0%u", n);
    out += buffer;
}

// Local date and time to the count.
uint32_t LocalToCount(const Date& date, uint32_t hour, uint32_t minute, uint32_t second) {
    // An invalid date gives 0 without a message, unlike a count out of range.
    if (!date.IsValid()) return 0;
    int64_t s0 = ((int64_t{date.Hash()} * 24 + hour) * 60 + minute) * 60 + second -
                 int64_t{Time::RefDate.Hash()} * 86400 - 3600;
    if (s0 != 0) s0 += QuantelZone().offsetWest;
    // Both candidates must fit, as the choice below may return either one.
    if (CheckedCount(s0) == 0 || CheckedCount(s0 + 3600) == 0) return 0;
    const uint32_t s1 = static_cast<uint32_t>(s0 + 3600);
    // s0 is the moment if the clock shows daylight time, s1 an hour later if it shows standard
    // time. With no zone offset, 12:00 gives 11:00 and 12:00. Both inside the daylight period: s0
    // is returned. Only s0 inside, as at 01:30 on the autumn change, an hour that occurs twice:
    // the later, standard one is taken.
    if (Time::IsDSTAt(static_cast<uint32_t>(s0))) return Time::IsDSTAt(s1) ? s1 - 3600 : s1;
    // Only s1 inside the daylight period means the clock skipped this local time in spring, as
    // with 02:30 on the day of the change. It gives 0 and sets no message.
    return Time::IsDSTAt(s1) ? 0 : s1;
}

struct QuantelZoneLoader {
    QuantelZoneLoader() { LoadQuantelTimeZone(); }
};

}  // namespace

QuantelTimeZone& QuantelZone() {
    static QuantelTimeZone zone;
    return zone;
}

void LoadQuantelTimeZone() {
    // tzset must run first, as it fills timezone and daylight. timezone counts seconds west of
    // UTC, so five hours west is 18000, and it is added to local time to reach UTC.
    tzset();
    QuantelZone().offsetWest = static_cast<int32_t>(timezone);
    QuantelZone().observesDst = daylight ? 1 : 0;
}

// The pointer leads into the shared message and holds only until that is next changed or cleared.
const char* LastTimeRangeError() { return TimeRange().lastError.c_str(); }
void ClearTimeRangeError() { TimeRange().lastError.clear(); }

// The zone is read when the library loads, before the reference dates are used.
static const QuantelZoneLoader kZoneAtLoad;
const Date Time::RefDate(0u, 0u);
const Date Time::MaxDate(49709u, 0u);

Time::Time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C runtime counts months from 0 and years from 1900, hence the two corrections.
    const Date today(static_cast<uint32_t>(local.tm_mday), static_cast<uint32_t>(local.tm_mon + 1),
                     static_cast<uint32_t>(local.tm_year + 1900));
    count_ = LocalToCount(today, static_cast<uint32_t>(local.tm_hour), static_cast<uint32_t>(local.tm_min),
                          static_cast<uint32_t>(local.tm_sec));
}

Time::Time(uint32_t hour, uint32_t minute, uint32_t second) : count_(LocalToCount(Date(), hour, minute, second)) {}

Time::Time(const Date& date, uint32_t hour, uint32_t minute, uint32_t second)
    : count_(LocalToCount(date, hour, minute, second)) {}

Time::Time(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute, uint32_t second)
    : count_(LocalToCount(Date(day, month, year), hour, minute, second)) {}

Time::Time(const char* text) {
    // Fewer than two characters leave the time unset; strnlen looks no further than it needs to.
    if (!text || strnlen(text, 2) < 2) return;
    const std::string hhmm(text);
    uint32_t hour = 0, minute = 0;
    for (size_t i = 0; i < 2 && hhmm[i] >= '0' && hhmm[i] <= '9'; ++i) hour = hour * 10 + static_cast<uint32_t>(hhmm[i] - '0');
    // Minutes are read from the third character on, whatever ended the hours. "0930" gives 9 and
    // 30, and so does "9:30", where the colon stops the hours at one digit.
    for (size_t i = 2; i < hhmm.size() && i < 12 && hhmm[i] >= '0' && hhmm[i] <= '9'; ++i)
        minute = minute * 10 + static_cast<uint32_t>(hhmm[i] - '0');
    count_ = LocalToCount(Date(), hour, minute, 0);
}

// Reads the hour as standard time. It cannot go through LocalToCount, which asks IsDSTAt, which in
// turn needs the limits built here: that would recurse without end.
uint32_t Time::BuildLocal(const Date& date, uint32_t hour) {
    return (date - RefDate) * SECONDS_IN_DAY + hour * SECONDS_IN_HOUR + static_cast<uint32_t>(QuantelZone().offsetWest);
}

uint32_t Time::BeginDST(uint32_t year) {
    Date begin;
    if (year >= 1987) begin = Date(31u, 3u, year).Previous(7u) + 7;
    else if (year == 1974) begin = Date(6u, 1u, year);
    else if (year == 1975) begin = Date(23u, 2u, year);
    else begin = Date(30u, 4u, year).Previous(7u);
    return BuildLocal(begin, 2);
}

// Hour 1 is standard time, the moment when a clock on daylight time shows 2.
uint32_t Time::EndDST(uint32_t year) { return BuildLocal(Date(31u, 10u, year).Previous(7u), 1); }

int32_t Time::IsDSTAt(uint32_t seconds) {
    if (!QuantelZone().observesDst) return 0;
    const uint32_t year = Date::FromDayNumber(seconds / SECONDS_IN_DAY + RefDate.Hash()).Year();
    // The first second of the period counts as daylight time, the end no longer does.
    return BeginDST(year) <= seconds && seconds < EndDST(year) ? 1 : 0;
}

uint32_t Time::LocalSecs() const {
    const uint32_t v = count_ - static_cast<uint32_t>(QuantelZone().offsetWest);
    return IsDSTAt(v) ? v + SECONDS_IN_HOUR : v;
}

Time& Time::operator+=(int32_t seconds) {
    // Summed in 64 bits, so a result below zero or past the limit is seen and becomes 0 with a
    // message instead of wrapping.
    count_ = CheckedCount(int64_t{count_} + seconds);
    return *this;
}

Time& Time::operator-=(int32_t seconds) {
    count_ = CheckedCount(int64_t{count_} - seconds);
    return *this;
}

Time& Time::operator+=(const Lag& lag) {
    // The lag is taken in minutes and cut to whole seconds: 1.5 minutes adds 90.
    count_ = CheckedCount(int64_t{count_} + static_cast<int64_t>(lag.ValueInLagUnit(LagUnit::Minute) * 60.0f));
    return *this;
}

Time& Time::operator-=(const Lag& lag) {
    count_ = CheckedCount(int64_t{count_} - static_cast<int64_t>(lag.ValueInLagUnit(LagUnit::Minute) * 60.0f));
    return *this;
}

char* Time::TextOutput(int32_t output) {
    if (output != OutputTypes::PlainNumber) return operator char*();
    char* text = new char[kTimeTextBytes];
    std::snprintf(text, kTimeTextBytes, "%g", FloatOutput());
    return text;
}

// The time of day as a fraction of a day, from hours and minutes alone: 12:00 gives about 0.5,
// 18:30 about 0.7708. Date and seconds play no part.
double Time::FloatOutput() {
    const float minutes = static_cast<float>(Minute()) * 0.016666668f;
    return static_cast<double>((static_cast<float>(Hour()) + minutes) * 0.041666668f);
}

void* Time::OutputValue(int32_t output) {
    if (output == OutputTypes::Text) return TextOutput(output);
    const double value = FloatOutput();
    // Unlike the 4-byte values of the plain numbers, this buffer holds a full 8-byte double.
    char* copy = new char[8];
    std::memcpy(copy, &value, 8);
    return copy;
}

// Four digits without a separator, such as "0905". Each call allocates a new buffer that the
// caller must release, unlike the String conversion of the same form.
Time::operator char*() const {
    std::string text;
    AppendTimeDigits(text, Hour());
    AppendTimeDigits(text, Minute());
    char* out = new char[kTimeTextBytes];
    std::snprintf(out, kTimeTextBytes, "%s", text.c_str());
    return out;
}
