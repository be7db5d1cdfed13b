#include "libs/simtables/value_units.h"

#include "libs/currency/currency.h"
#include "platform/win32/strings.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPerSixty = 1.0 / 60.0;
constexpr double kPerSixtySingle = static_cast<double>(static_cast<float>(1.0 / 60.0));
constexpr size_t kLongestLocalised = 16;

double FromSeconds(int16_t unit, double seconds, double perSixty, double hoursPerDay, double daysPerWeek) {
    const double m = seconds * perSixty;
    const double h = m * perSixty;
    switch (unit) {
    case display_unit::weeks: return h / hoursPerDay / daysPerWeek;
    case display_unit::days: return h / hoursPerDay;
    case display_unit::hours: return h;
    case display_unit::minutes: return m;
    case display_unit::seconds: return seconds;
    default: return 0.0;
    }
}

}  // namespace

WorkingCalendar& TablesWorkingCalendar() {
    static WorkingCalendar calendar;
    return calendar;
}

bool SetWorkingCalendarWord(uint32_t packed) {
    const uint32_t perDay = packed & 0xFFFFu;
    const uint32_t perWeek = packed >> 16;
    if (perDay == 0 || perWeek == 0) return false;
    TablesWorkingCalendar().hoursPerDay = static_cast<float>(perDay);
    TablesWorkingCalendar().daysPerWeek = static_cast<float>(perWeek) / static_cast<float>(perDay);
    return true;
}

double SecondsToWorkUnit(int16_t unit, float seconds) {
    const WorkingCalendar& c = TablesWorkingCalendar();
    return FromSeconds(unit, seconds, kPerSixty, c.hoursPerDay, c.daysPerWeek);
}

double SecondsToWorkUnitSingle(int16_t unit, float seconds) {
    const WorkingCalendar& c = TablesWorkingCalendar();
    return FromSeconds(unit, seconds, kPerSixtySingle, c.hoursPerDay, c.daysPerWeek);
}

double SecondsToCalendarUnit(int16_t unit, float seconds) { return FromSeconds(unit, seconds, kPerSixty, 24.0, 7.0); }

double WorkUnitToSeconds(int16_t unit, double value) {
    const WorkingCalendar& c = TablesWorkingCalendar();
    const double m = value * 60.0;
    const double h = m * 60.0;
    switch (unit) {
    case display_unit::weeks: return h * c.hoursPerDay * c.daysPerWeek;
    case display_unit::days: return h * c.hoursPerDay;
    case display_unit::hours: return h;
    case display_unit::minutes: return m;
    case display_unit::seconds: return value;
    default: return 0.0;
    }
}

void AppendUnitLetter(int16_t unit, std::string& text) {
    switch (unit) {
    case display_unit::weeks: text += 'w'; break;
    case display_unit::days: text += 'd'; break;
    case display_unit::hours: text += 'h'; break;
    case display_unit::minutes: text += 'm'; break;
    case display_unit::seconds: text += 's'; break;
    case display_unit::percent: text += '%'; break;
    default: break;
    }
}

std::string FormatValue(float value) {
    char printed[400];
    std::snprintf(printed, sizeof printed, "%0.5f", static_cast<double>(std::fabs(value)));
    const std::string sign = value < 0.0f ? "-" : "";
    if (std::string(printed).size() > kLongestLocalised) return sign + printed;
    // The localiser reformats a text that begins with a digit; the magnitude is given, the sign
    // put back after, so a negative duration is not shown as 0.
    char localised[64] = {};
    lstrcpynA(localised, printed, sizeof localised);
    if (_NumConvSet(std::fabs(value), localised, sizeof localised, 5, 0) == 0) return sign + printed;
    return sign + localised;
}

bool IsTimeUnit(int16_t unit) {
    return unit == display_unit::weeks || unit == display_unit::days || unit == display_unit::hours ||
           unit == display_unit::minutes || unit == display_unit::seconds;
}
