// KVL texts of the time values. The day of a weekly time is counted from the first day of the week
// of the user's locale, as the settings dialogs show the days.
#include "libs/wfmodel/time_values.h"

#include "platform/win32/locale.h"
#include "platform/win32/strings.h"

#include <cstdlib>
#include <string>

namespace {

std::string Decimal(int32_t value) { return std::to_string(value); }

// 0 Monday to 6 Sunday, as the locale reports it.
int FirstDayOfWeek() {
    char text[8] = "";
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, text, sizeof text) <= 0) return 0;
    return std::atoi(text);
}

const char* WeekDayName(int day) {
    static const char* const kDays[] = {"MONDAY ", "TUESDAY ", "WEDNESDAY ", "THURSDAY ",
                                        "FRIDAY ", "SATURDAY ", "SUNDAY "};
    return day >= 0 && day <= 6 ? kDays[day] : kDays[0];
}

}  // namespace

void CTimeInterval::reset() {
    years = months = weeks = days = hours = minutes = seconds = 0;
    valid_ = 0;
}

CString CTimeInterval::getKVL() const {
    const struct {
        int32_t count;
        const char* unit;
    } parts[] = {{years, " YEARS "},   {months, " MONTHS "},   {weeks, " WEEKS "},    {days, " DAYS "},
                 {hours, " HOURS "},   {minutes, " MINUTES "}, {seconds, " SECONDS "}};
    std::string text;
    for (const auto& part : parts)
        if (part.count != 0) text += Decimal(part.count) + part.unit;
    if (text.empty()) text = "0 SECONDS ";
    return CString(text.c_str());
}

void CTimePeriod::reset() {
    continuity_ = 0;
    valid_ = 0;
    time_.reset();
}

CString CTimePeriod::getKVL() const {
    switch (continuity_) {
    case 0: return time_.getKVL();
    case 1: return "FOREVER";
    case 2: return "NEVER";
    default: return "";
    }
}

void CTimeEvent::reset() {
    periodicity_ = 0;
    weekDay_ = 0;
    hour_ = 0;
    minute_ = 0;
}

CString CTimeEvent::getKVL() const {
    if (periodicity_ == 0) return "";
    std::string text = "EVERY ";
    if (periodicity_ == 2) {
        int day = FirstDayOfWeek() + weekDay_;
        if (day > 6) day -= 7;
        text += std::string("WEEK ON ") + WeekDayName(day);
    } else {
        text += "DAY ";
    }
    text += "AT " + Decimal(hour_) + ":" + Decimal(minute_);
    return CString(text.c_str());
}
