// Range texts of the Gantt print and the count of its chart slices.
#include "app/tables/print_range.h"

#include "platform/win32/locale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (separator.empty()) return {text};
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string LocaleText(LCTYPE type, const char* fallback) {
    char text[16] = {};
    if (GetLocaleInfoA(GetUserDefaultLCID(), type, text, sizeof text) <= 0 || !text[0]) return fallback;
    return text;
}

bool IsNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return s.find_first_not_of(' ', i) == std::string::npos;
    return true;
}

}  // namespace

int32_t ParseRangeDateTime(ChartDate* date, char* dateText, const char* timeText) {
    if (!date || !dateText) return 0;
    const std::vector<std::string> parts = SplitAt(dateText, LocaleText(LOCALE_SDATE, "/"));
    if (parts.size() != 3) return 0;
    for (const std::string& p : parts)
        if (!IsNumber(p)) return 0;
    // LOCALE_IDATE: 0 month-day-year, 1 day-month-year, 2 year-month-day.
    const int order = std::atoi(LocaleText(LOCALE_IDATE, "0").c_str());
    const int a = std::atoi(parts[0].c_str()), b = std::atoi(parts[1].c_str()), c = std::atoi(parts[2].c_str());
    int year = 0, month = 0, day = 0;
    if (order == 2) year = a, month = b, day = c;
    else if (order == 1) day = a, month = b, year = c;
    else month = a, day = b, year = c;
    int hour = 0, minute = 0;
    const std::vector<std::string> time = SplitAt(timeText ? timeText : "", LocaleText(LOCALE_STIME, ":"));
    if (!time.empty() && IsNumber(time[0])) hour = std::atoi(time[0].c_str());
    if (time.size() >= 2) {
        if (!IsNumber(time[1])) return 0;
        minute = std::atoi(time[1].c_str());
    }
    if (year <= 0 || month <= 0 || day <= 0 || hour <= 0 || minute < 0) return 0;
    if (year < 100) year += 1900;
    if (month > 12 || year < 1985 || year > 2050 || minute > 60 || hour > 24 || day > 31) return 0;
    if (day == 31 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11)) return 0;
    if (month == 2 && day > (year % 4 == 0 ? 29 : 28)) return 0;
    date->second = 0;
    date->minute = minute;
    date->hour = hour;
    date->day = day;
    date->month = month;
    date->year = year;
    std::snprintf(dateText, 13, "%04d%02d%02d%02d%02d", year, month, day, hour, minute);
    return 1;
}

int32_t GanttChartSlices(double span, int32_t unitsPerPage, int32_t firstPiece) {
    if (unitsPerPage <= 0 || span <= 0) return 0;
    const double rest = firstPiece < unitsPerPage ? span - firstPiece : span;
    return rest <= 0 ? 0 : static_cast<int32_t>(std::ceil(rest / unitsPerPage));
}
