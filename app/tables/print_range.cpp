// Range texts of the Gantt print and the count of its chart slices.
#include "app/tables/print_range.h"

#include "app/base/message_boxes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
    // Hours run from midnight (0), so the dialog's own preset "0:0" is a time; an empty one is not.
    if (time.empty() || !IsNumber(time[0])) return 0;
    hour = std::atoi(time[0].c_str());
    if (time.size() >= 2) {
        if (!IsNumber(time[1])) return 0;
        minute = std::atoi(time[1].c_str());
    }
    if (year <= 0 || month <= 0 || day <= 0 || hour < 0 || minute < 0) return 0;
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
    char text[64];  // the checks above leave twelve digits; the room takes any numbers
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", year, month, day, hour, minute);
    lstrcpynA(dateText, text, 13);
    return 1;
}

std::string FormatRangeDate(const ChartDate& d) {
    const std::string sep = LocaleText(LOCALE_SDATE, "/");
    const int order = std::atoi(LocaleText(LOCALE_IDATE, "0").c_str());
    const int a = order == 2 ? d.year : order == 1 ? d.day : d.month;
    const int b = order == 2 ? d.month : order == 1 ? d.month : d.day;
    const int c = order == 2 ? d.day : d.year;
    return std::to_string(a) + sep + std::to_string(b) + sep + std::to_string(c);
}

namespace {

namespace prd = print_range_dialog;

struct RangeRequest {
    ChartDate* start;
    ChartDate* end;
    int32_t scale, baseYear;
};

const DialogItem kRangeItems[] = {
    {.id = 105, .kind = "Static", .caption = "Start Date"},
    {.id = prd::kStartDate, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
    {.id = 106, .kind = "Static", .caption = "Time"},
    {.id = prd::kStartTime, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
    {.id = 107, .kind = "Static", .caption = "End Date"},
    {.id = prd::kEndDate, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
    {.id = 108, .kind = "Static", .caption = "Time"},
    {.id = prd::kEndTime, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
    {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = WS_TABSTOP},
};

void RegisterRangeTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Print Range";
    t.cx = 180;
    t.items = kRangeItems;
    t.count = std::size(kRangeItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "RANGE", t);
    registered = true;
}

std::string RangeTime(const ChartDate& d) { return std::to_string(d.hour) + LocaleText(LOCALE_STIME, ":") + std::to_string(d.minute); }

// Reads and checks one date and time of the dialog; false after the message, the focus on its date.
bool ReadRangeDate(HWND dialog, int dateId, int timeId, int32_t baseYear, ChartDate* out) {
    char date[31] = {}, time[11] = {};
    GetDlgItemTextA(dialog, dateId, date, sizeof date);
    GetDlgItemTextA(dialog, timeId, time, sizeof time);
    ChartDate parsed;
    if (!ParseRangeDateTime(&parsed, date, time)) {
        ShowErrorBox(dialog, "Not a valid format", 0, MB_OK | MB_ICONSTOP);
        SetFocus(GetDlgItem(dialog, dateId));
        return false;
    }
    DecodeChartDate(out, date, baseYear);
    return true;
}

INT_PTR CALLBACK RangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* request = reinterpret_cast<RangeRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        request = reinterpret_cast<RangeRequest*>(lParam);
        SetDlgItemTextA(dialog, prd::kStartDate, FormatRangeDate(*request->start).c_str());
        SetDlgItemTextA(dialog, prd::kStartTime, RangeTime(*request->start).c_str());
        SetDlgItemTextA(dialog, prd::kEndDate, FormatRangeDate(*request->end).c_str());
        SetDlgItemTextA(dialog, prd::kEndTime, RangeTime(*request->end).c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK && request) {
            ChartDate start, end;
            if (!ReadRangeDate(dialog, prd::kStartDate, prd::kStartTime, request->baseYear, &start)) return TRUE;
            if (!ReadRangeDate(dialog, prd::kEndDate, prd::kEndTime, request->baseYear, &end)) return TRUE;
            if (DateSpanInScaleUnits(request->scale, end, request->baseYear) < DateSpanInScaleUnits(request->scale, start, request->baseYear)) {
                ShowErrorBox(dialog, "End date should be grater than Start Date", 0, MB_OK | MB_ICONSTOP);
                SetFocus(GetDlgItem(dialog, prd::kEndDate));
                return TRUE;
            }
            *request->start = start;
            *request->end = end;
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int32_t AskPrintRange(HWND owner, ChartDate* start, ChartDate* end, int32_t scale, int32_t baseYear) {
    if (!start || !end) return 0;
    RegisterRangeTemplate();
    RangeRequest request{start, end, scale, baseYear};
    return static_cast<int32_t>(DialogBoxParamA(GetModuleHandle(nullptr), "RANGE", owner, RangeDlgProc,
                                                reinterpret_cast<LPARAM>(&request)));
}
