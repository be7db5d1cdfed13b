// "CALEND", the working calendars of the organisation, with its month view "MyButtonClass". The
// view shows one month: a caption, a header row of weekday columns (working on white, off on
// teal) and the days, each coloured by the week pattern or by its exception. Columns follow the
// locale's first day of the week; the record keeps weekdays from Sunday, so every column is mapped
// to its weekday on the way in and out. Exceptions stay in the dialog's day list until the
// calendar is saved.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/orgdialogs/calendar_rules.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/cursor.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kCalendarTemplate = "CALEND";
constexpr const char* kMonthViewClass = "MyButtonClass";
constexpr int kMonthView = 1234;
constexpr int kFirstTimeEdit = 601;
constexpr int kSelectionText = 609;
constexpr int kWorking = 10;
constexpr int kNonWorking = 11;
constexpr int kAllYears = 12;
constexpr int kThisYear = 13;
constexpr int kDayHours = 733;
constexpr int kDayMinutes = 734;
constexpr int kWeekHours = 743;
constexpr int kWeekMinutes = 744;
constexpr int kReset = 3;
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2034;
constexpr int kCaptionHeight = 20;
constexpr int kHeaderBase = 100;
constexpr char kEnterFromTime[] = "Please enter from time";
constexpr COLORREF kOffColour = 0x00808000;  // red 0, green 128, blue 128
constexpr COLORREF kWorkingColour = 0x00FFFFFF;
constexpr COLORREF kCaptionColour = 0x0000FFFF;

struct CalendarDialogState {
    uint8_t record[kCalendarRecordBytes] = {};
    int32_t mode = 1;  // 1 add, 0 update
    std::vector<CalendarDayItem> days;
    CalendarDayItem workingDay;
    bool dayHasItem = false;
    int month = 1;
    int year = 2002;
    int firstColumn = 0;
    int cells[42] = {};
    int selection = -1;  // 100-106 a column, 0-41 a day
    int shift = 0;
    bool applying = false;
    HWND dialog = 0;
    // A calendar was just saved and nothing was touched since: OK closes as Cancel does (it refused
    // the empty new calendar with "name missing" before).
    bool justSaved = false;
};

CalendarDialogState& Calendar() {
    static CalendarDialogState state;
    return state;
}

int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

int WeekdayOf(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

int WeekdayOfCell(int column) { return WeekdayOfColumn(column, Calendar().shift); }

int32_t PeriodAt(const uint8_t* record, int offset, int weekday, int period) {
    return bytes::load_i32(record, static_cast<size_t>(offset + 16 * weekday + 4 * period));
}

std::string TimeText(int32_t value, bool midnight) {
    if (value == 0 && !midnight) return "";
    SYSTEMTIME t;
    // 24:00, the end of a day that runs to midnight, is shown as midnight.
    t.wHour = static_cast<WORD>((value >> 16) % 24);
    t.wMinute = static_cast<WORD>((value & 0xFFFF) == 1 && (value >> 16) == 0 ? 0 : value & 0xFFFF);
    char text[200] = "";
    FormatTimeWithPicture(t, OrgValues().timeFormat, OrgValues().timeSeparator, text);
    return text;
}

void ShowPeriods(HWND dialog, const int32_t starts[4], const int32_t ends[4]) {
    for (int p = 0; p < 4; ++p) {
        SetDlgItemTextA(dialog, kFirstTimeEdit + 2 * p, TimeText(starts[p], starts[p] == 0 && ends[p] != 0).c_str());
        SetDlgItemTextA(dialog, kFirstTimeEdit + 2 * p + 1, TimeText(ends[p], false).c_str());
    }
}

// Finds the day's item: the shown year first, then every year.
int FindDayItem(int day) {
    CalendarDialogState& s = Calendar();
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < s.days.size(); ++i)
            if (s.days[i].month == s.month && s.days[i].day == day && s.days[i].year == (pass == 0 ? s.year : 0))
                return static_cast<int>(i);
    return -1;
}

void BuildMonthGrid() {
    CalendarDialogState& s = Calendar();
    std::memset(s.cells, 0, sizeof s.cells);
    s.firstColumn = (WeekdayOf(s.year, s.month, 1) + s.shift) % 7;
    const int count = DaysIn(s.year, s.month);
    for (int d = 1; d <= count; ++d) {
        const int cell = s.firstColumn + d - 1;
        s.cells[cell] = s.record[40 + WeekdayOfCell(cell % 7)] == 'W' ? 1 : 3;
    }
    for (const CalendarDayItem& item : s.days) {
        if (item.month != s.month || (item.year != s.year && item.year != 0) || item.day < 1 || item.day > count) continue;
        const char kind = static_cast<char>(item.record[13]);
        s.cells[s.firstColumn + item.day - 1] = kind == 'W' ? 2 : kind == 'N' ? (item.year == 0 ? 4 : 5) : 5;
    }
}

int DayOfCell(int cell) { return cell - Calendar().firstColumn + 1; }

void RepaintView() {
    if (HWND view = GetDlgItem(Calendar().dialog, kMonthView)) InvalidateRect(view, nullptr, TRUE);
}

void SetYearButtons(HWND dialog, int state) {
    CheckDlgButton(dialog, kAllYears, state == 4 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kThisYear, state == 5 ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, kAllYears), state == 4 || state == 5);
    EnableWindow(GetDlgItem(dialog, kThisYear), state == 4 || state == 5);
}

void SetWorkingRadio(HWND dialog, bool working) {
    CheckDlgButton(dialog, kWorking, working ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kNonWorking, working ? BST_UNCHECKED : BST_CHECKED);
}

// Reads the time edits into the selection; false when they are refused (message shown).
bool ApplyPeriodEdits(HWND dialog) {
    CalendarDialogState& s = Calendar();
    if (s.selection < 0 || s.applying) return true;
    std::string texts[8];
    const char* pointers[8];
    for (int i = 0; i < 8; ++i) {
        texts[i] = org_list::Text(dialog, kFirstTimeEdit + i, 30);
        pointers[i] = texts[i].c_str();
    }
    char picture[kDatePictureBytes] = "";
    GetTimeFormatPicture(OrgValues().timeFormat, OrgValues().timeSeparator, picture);
    int32_t starts[4], ends[4], faulty = 0;
    const int32_t result = ReadCalendarPeriods(pointers, picture, starts, ends, &faulty);
    if (result != 0) {
        s.applying = true;
        if (result < 0) ShowErrorBox(dialog, kEnterFromTime, 0, MB_OK | MB_ICONSTOP);
        else ShowCatalogError(dialog, result, 0);
        SetFocus(GetDlgItem(dialog, kFirstTimeEdit + faulty));
        s.applying = false;
        return false;
    }
    ShowPeriods(dialog, starts, ends);
    if (s.selection >= kHeaderBase) {
        const int weekday = WeekdayOfCell(s.selection - kHeaderBase);
        for (int p = 0; p < 4; ++p) {
            bytes::store_i32(s.record, static_cast<size_t>(48 + 16 * weekday + 4 * p), starts[p]);
            bytes::store_i32(s.record, static_cast<size_t>(160 + 16 * weekday + 4 * p), ends[p]);
        }
        const bool working = ends[0] != 0;
        if (working != (s.record[40 + weekday] == 'W')) {
            s.record[40 + weekday] = working ? 'W' : 'N';
            BuildMonthGrid();
            SetWorkingRadio(dialog, working);
            RepaintView();
        }
        return true;
    }
    bool changed = false;
    for (int p = 0; p < 4; ++p)
        changed |= bytes::load_i32(s.workingDay.record, 14 + 4 * static_cast<size_t>(p)) != starts[p] ||
                   bytes::load_i32(s.workingDay.record, 30 + 4 * static_cast<size_t>(p)) != ends[p];
    if (!changed) return true;
    const int day = DayOfCell(s.selection);
    const int existing = FindDayItem(day);
    if (existing >= 0) s.days.erase(s.days.begin() + existing);
    CalendarDayItem item = s.workingDay;
    item.year = s.year;
    item.month = s.month;
    item.day = day;
    for (int p = 0; p < 4; ++p) {
        bytes::store_i32(item.record, 14 + 4 * static_cast<size_t>(p), starts[p]);
        bytes::store_i32(item.record, 30 + 4 * static_cast<size_t>(p), ends[p]);
    }
    item.record[13] = starts[0] != 0 ? 'W' : 'N';
    s.days.push_back(item);
    s.workingDay = item;
    s.dayHasItem = true;
    BuildMonthGrid();
    RepaintView();
    return true;
}

std::string DayName(int column, const char* picture) {
    SYSTEMTIME sample;
    sample.wYear = 2002;
    sample.wMonth = 1;
    sample.wDay = static_cast<WORD>(13 + column - Calendar().shift + (column < Calendar().shift ? 7 : 0));
    char text[200] = "";
    FormatDateByLocale(sample, text, picture, 0, OrgValues().dateOrder);
    return text;
}

void SelectColumn(HWND dialog, int column) {
    CalendarDialogState& s = Calendar();
    if (s.selection == kHeaderBase + column || !ApplyPeriodEdits(dialog)) return;
    s.selection = kHeaderBase + column;
    const int weekday = WeekdayOfCell(column);
    int32_t starts[4], ends[4];
    for (int p = 0; p < 4; ++p) {
        starts[p] = PeriodAt(s.record, 48, weekday, p);
        ends[p] = PeriodAt(s.record, 160, weekday, p);
    }
    ShowPeriods(dialog, starts, ends);
    SetDlgItemTextA(dialog, kSelectionText, DayName(column, "dddd").c_str());
    SetWorkingRadio(dialog, s.record[40 + weekday] == 'W');
    SetYearButtons(dialog, 0);
    RepaintView();
}

void ShowSelectedDay(HWND dialog) {
    CalendarDialogState& s = Calendar();
    const int day = DayOfCell(s.selection);
    const int index = FindDayItem(day);
    s.dayHasItem = index >= 0;
    if (index >= 0) {
        s.workingDay = s.days[static_cast<size_t>(index)];
    } else {
        s.workingDay = CalendarDayItem{};
        s.workingDay.year = s.year;
        s.workingDay.month = s.month;
        s.workingDay.day = day;
        const int weekday = WeekdayOfCell(s.selection % 7);
        s.workingDay.record[13] = s.cells[s.selection] == 1 ? 'W' : 'N';
        for (int p = 0; p < 4; ++p) {
            bytes::store_i32(s.workingDay.record, 14 + 4 * static_cast<size_t>(p), PeriodAt(s.record, 48, weekday, p));
            bytes::store_i32(s.workingDay.record, 30 + 4 * static_cast<size_t>(p), PeriodAt(s.record, 160, weekday, p));
        }
    }
    int32_t starts[4], ends[4];
    for (int p = 0; p < 4; ++p) {
        starts[p] = bytes::load_i32(s.workingDay.record, 14 + 4 * static_cast<size_t>(p));
        ends[p] = bytes::load_i32(s.workingDay.record, 30 + 4 * static_cast<size_t>(p));
    }
    ShowPeriods(dialog, starts, ends);
    SYSTEMTIME date;
    date.wYear = static_cast<WORD>(s.year);
    date.wMonth = static_cast<WORD>(s.month);
    date.wDay = static_cast<WORD>(day);
    char picture[kDatePictureBytes] = "";
    GetDateFormatPicture(OrgValues().dateStyle, OrgValues().dateOrder, OrgValues().dateSeparator, picture, 1);
    char text[200] = "";
    FormatDateByLocale(date, text, picture, 0, OrgValues().dateOrder);
    SetDlgItemTextA(dialog, kSelectionText, text);
    const int state = s.cells[s.selection];
    SetWorkingRadio(dialog, state == 1 || state == 2);
    SetYearButtons(dialog, state);
}

void SelectDay(HWND dialog, int cell) {
    CalendarDialogState& s = Calendar();
    if (s.selection == cell || s.cells[cell] == 0 || !ApplyPeriodEdits(dialog)) return;
    s.selection = cell;
    ShowSelectedDay(dialog);
    RepaintView();
}

void ReplaceDayItem(char kind, int year, bool templatePeriods, bool keepPeriods) {
    CalendarDialogState& s = Calendar();
    const int day = DayOfCell(s.selection);
    const int existing = FindDayItem(day);
    CalendarDayItem item = s.workingDay;
    if (existing >= 0) s.days.erase(s.days.begin() + existing);
    item.year = year;
    item.month = s.month;
    item.day = day;
    item.record[13] = static_cast<uint8_t>(kind);
    if (!keepPeriods) {
        for (int p = 0; p < 4; ++p) {
            bytes::store_i32(item.record, 14 + 4 * static_cast<size_t>(p), templatePeriods ? bytes::load_i32(s.record, 272 + 4 * static_cast<size_t>(p)) : 0);
            bytes::store_i32(item.record, 30 + 4 * static_cast<size_t>(p), templatePeriods ? bytes::load_i32(s.record, 288 + 4 * static_cast<size_t>(p)) : 0);
        }
    }
    s.days.push_back(item);
    s.workingDay = item;
}

void OnWorkingChoice(HWND dialog, bool working) {
    CalendarDialogState& s = Calendar();
    if (s.selection < 0) return;
    if (s.selection >= kHeaderBase) {
        const int weekday = WeekdayOfCell(s.selection - kHeaderBase);
        s.record[40 + weekday] = working ? 'W' : 'N';
        for (int p = 0; p < 4; ++p) {
            int32_t start = 0, end = 0;
            if (working) {
                start = bytes::load_i32(s.record, 272 + 4 * static_cast<size_t>(p));
                end = bytes::load_i32(s.record, 288 + 4 * static_cast<size_t>(p));
            }
            bytes::store_i32(s.record, static_cast<size_t>(48 + 16 * weekday + 4 * p), start);
            bytes::store_i32(s.record, static_cast<size_t>(160 + 16 * weekday + 4 * p), end);
        }
        const int column = s.selection - kHeaderBase;
        s.selection = -1;
        SelectColumn(dialog, column);
    } else {
        const int day = DayOfCell(s.selection);
        const int existing = FindDayItem(day);
        if (working) {
            if (existing >= 0) s.days.erase(s.days.begin() + existing);
            if (s.record[40 + WeekdayOfCell(s.selection % 7)] != 'W') ReplaceDayItem('W', s.year, true, false);
        } else {
            ReplaceDayItem('N', s.year, false, false);
        }
        BuildMonthGrid();
        ShowSelectedDay(dialog);
    }
    BuildMonthGrid();
    RepaintView();
}

void OnYearChoice(HWND dialog, bool allYears) {
    CalendarDialogState& s = Calendar();
    if (s.selection < 0 || s.selection >= kHeaderBase) return;
    const int state = s.cells[s.selection];
    if (allYears && state == 5) ReplaceDayItem('N', 0, false, true);
    else if (!allYears && state == 4) ReplaceDayItem('N', s.year, false, true);
    BuildMonthGrid();
    ShowSelectedDay(dialog);
    RepaintView();
}

void ShowRecordTimes(HWND dialog) {
    const uint8_t* r = Calendar().record;
    char text[16];
    const int32_t day = bytes::load_i32(r, 304), week = bytes::load_i32(r, 308);
    std::snprintf(text, sizeof text, "%02d", day >> 16);
    SetDlgItemTextA(dialog, kDayHours, text);
    std::snprintf(text, sizeof text, "%02d", day & 0xFFFF);
    SetDlgItemTextA(dialog, kDayMinutes, text);
    std::snprintf(text, sizeof text, "%02d", week >> 16);
    SetDlgItemTextA(dialog, kWeekHours, text);
    std::snprintf(text, sizeof text, "%02d", week & 0xFFFF);
    SetDlgItemTextA(dialog, kWeekMinutes, text);
}

void FillCalendarList(HWND dialog) {
    SendDlgItemMessageA(dialog, org_list::kList, LB_RESETCONTENT, 0, 0);
    for (const CalendarListEntry& e : ListCalendars()) {
        const LRESULT at = SendDlgItemMessageA(dialog, org_list::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        if (at >= 0) SendDlgItemMessageA(dialog, org_list::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), e.id);
    }
}

void StartNewCalendar(HWND dialog) {
    CalendarDialogState& s = Calendar();
    NewCalendarRecord(s.record, 0);
    s.days.clear();
    SetDlgItemTextA(dialog, org_list::kName, "");
    ShowRecordTimes(dialog);
    s.selection = -1;
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, "Calendar");
    BuildMonthGrid();
    SelectColumn(dialog, 0);
}

void OnCalendarSelected(HWND dialog) {
    CalendarDialogState& s = Calendar();
    const int32_t id = org_list::SelectedData(dialog);
    if (id == 0 || ReadCalendar(id, s.record) != 0) return;
    if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, "Calendar");
    SendDlgItemMessageA(dialog, org_list::kList, LB_SETCURSEL, SendDlgItemMessageA(dialog, org_list::kList, LB_GETCURSEL, 0, 0), 0);
    char name[37] = {};
    std::memcpy(name, s.record + 4, 35);
    TrimName(name, 35);
    SetDlgItemTextA(dialog, org_list::kName, name);
    ShowRecordTimes(dialog);
    LoadCalendarDays(id, s.days);
    s.selection = -1;
    BuildMonthGrid();
    SelectColumn(dialog, 0);
}

bool SaveCalendar(HWND dialog) {
    CalendarDialogState& s = Calendar();
    if (!ApplyPeriodEdits(dialog)) return false;
    char name[70] = {};
    std::strncpy(name, org_list::Text(dialog, org_list::kName).c_str(), 69);
    const int length = TrimName(name, 69);
    int32_t result = length == 0 ? 2 : length >= 36 ? 3 : 0;
    if (result == 0) {
        PadWithBlanks(name, 35);
        result = CheckCalendarName(name, s.mode == 1 ? 0 : bytes::load_i32(s.record, 0));
    }
    if (result) {
        org_list::Refuse(dialog, result, org_list::kName);
        return false;
    }
    int32_t day = 0, week = 0;
    result = CheckCalendarWorkingTime(org_list::Text(dialog, kDayHours).c_str(), org_list::Text(dialog, kDayMinutes).c_str(),
                                      org_list::Text(dialog, kWeekHours).c_str(), org_list::Text(dialog, kWeekMinutes).c_str(),
                                      &day, &week);
    if (result == 0) result = CheckCalendarDayFlags(s.record);
    if (result) {
        org_list::Refuse(dialog, result, result == 225 ? kWeekHours : result == 224 ? kDayHours : 0);
        return false;
    }
    std::memcpy(s.record + 4, name, 36);
    bytes::store_i32(s.record, 304, day);
    bytes::store_i32(s.record, 308, week);
    const int32_t status = StoreCalendar(s.record, s.mode == 1, s.days);
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::MarkChanged();
    FillCalendarList(dialog);
    return true;
}

void DeleteSelectedCalendar(HWND dialog) {
    CalendarDialogState& s = Calendar();
    const int32_t id = org_list::SelectedData(dialog);
    int32_t result = CheckCalendarDeletion(id);
    if (result == 0 && s.mode == 0) {
        if (auto scan = InstalledOrgListDialogServices().scanProcessesForObject) {
            const int32_t process = scan(dialog, 25, id);
            if (process == 9999) return;
            if (process != 0) {
                ShowCatalogError(dialog, 189, process);
                return;
            }
        }
    }
    if (result) {
        org_list::Refuse(dialog, result, 0);
        return;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    const int32_t status = DeleteCalendar(id);
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    org_list::MarkChanged();
    StartNewCalendar(dialog);
    FillCalendarList(dialog);
}

void ResetPattern(HWND dialog) {
    CalendarDialogState& s = Calendar();
    if (s.mode == 1) {
        NewCalendarRecord(s.record, 0);
    } else {
        for (int weekday = 0; weekday < 7; ++weekday) s.record[40 + weekday] = weekday == 0 || weekday == 6 ? 'N' : 'W';
    }
    s.days.clear();
    BuildMonthGrid();
    const int selected = s.selection;
    s.selection = -1;
    if (selected >= kHeaderBase) SelectColumn(dialog, selected - kHeaderBase);
    RepaintView();
}

// ---- The month view ----

void PaintMonthView(HWND view) {
    CalendarDialogState& s = Calendar();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    RECT client;
    GetClientRect(view, &client);
    const int width = (client.right - client.left) / 7;
    const int height = (client.bottom - client.top - kCaptionHeight) / 7;
    HFONT font = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "System");
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT caption{0, 0, client.right, kCaptionHeight};
    HBRUSH yellow = CreateSolidBrush(kCaptionColour);
    FillRect(dc, &caption, yellow);
    DeleteObject(yellow);
    SYSTEMTIME first;
    first.wYear = static_cast<WORD>(s.year);
    first.wMonth = static_cast<WORD>(s.month);
    first.wDay = 1;
    char text[200] = "";
    FormatYearMonthCaption(first, text, OrgValues().dateOrder);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 9, 3, text, static_cast<int>(std::strlen(text)));
    MoveToEx(dc, 0, kCaptionHeight - 1, nullptr);
    LineTo(dc, client.right, kCaptionHeight - 1);
    HBRUSH white = CreateSolidBrush(kWorkingColour);
    HBRUSH teal = CreateSolidBrush(kOffColour);
    for (int column = 0; column < 7; ++column) {
        RECT cell{column * width, kCaptionHeight, (column + 1) * width, kCaptionHeight + height};
        FillRect(dc, &cell, s.record[40 + WeekdayOfCell(column)] == 'W' ? white : teal);
        const std::string name = DayName(column, "ddd");
        TextOutA(dc, cell.left + 5, 25, name.c_str(), static_cast<int>(name.size()));
        if (s.selection == kHeaderBase + column) {
            RECT inner{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
            InvertRect(dc, &inner);
        }
    }
    for (int i = 0; i < 42; ++i) {
        RECT cell{(i % 7) * width, kCaptionHeight + (i / 7 + 1) * height, (i % 7 + 1) * width,
                  kCaptionHeight + (i / 7 + 2) * height};
        if (s.cells[i] == 0) continue;
        FillRect(dc, &cell, s.cells[i] <= 2 ? white : teal);
        char number[12];
        std::snprintf(number, sizeof number, "%2d", DayOfCell(i));
        TextOutA(dc, cell.left + 10, cell.top + 2, number, static_cast<int>(std::strlen(number)));
        if (s.selection == i) {
            RECT inner{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
            InvertRect(dc, &inner);
        }
    }
    DeleteObject(white);
    DeleteObject(teal);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(view, &ps);
}

void ScrollMonths(HWND view, int months) {
    CalendarDialogState& s = Calendar();
    int month = s.month + months, year = s.year;
    while (month > 12) month -= 12, year = year < kLastYear ? year + 1 : year;
    while (month < 1) month += 12, year = year > kFirstYear ? year - 1 : year;
    s.month = month;
    s.year = year;
    SetScrollPos(view, SB_HORZ, s.month, TRUE);
    SetScrollPos(view, SB_VERT, s.year, TRUE);
}

void AfterScroll(HWND view) {
    CalendarDialogState& s = Calendar();
    const int selected = s.selection;
    const int day = selected >= 0 && selected < kHeaderBase ? DayOfCell(selected) : 0;
    BuildMonthGrid();
    if (day > 0) {
        s.selection = s.firstColumn + std::min(day, DaysIn(s.year, s.month)) - 1;
        ShowSelectedDay(s.dialog);
    }
    InvalidateRect(view, nullptr, TRUE);
}

LRESULT CALLBACK MonthViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    CalendarDialogState& s = Calendar();
    switch (message) {
    case WM_CREATE:
        SetScrollRange(view, SB_HORZ, 1, 12, FALSE);
        SetScrollRange(view, SB_VERT, kFirstYear, kLastYear, FALSE);
        SetScrollPos(view, SB_HORZ, s.month, FALSE);
        SetScrollPos(view, SB_VERT, s.year, FALSE);
        return 0;
    case WM_PAINT: PaintMonthView(view); return 0;
    case WM_HSCROLL: {
        if (!ApplyPeriodEdits(s.dialog)) return 0;
        const int code = LOWORD(wParam);
        const int step = code == SB_LINELEFT ? -1 : code == SB_LINERIGHT ? 1 : code == SB_PAGELEFT ? -5 : code == SB_PAGERIGHT ? 5 : 0;
        if (step == 0) return 0;
        ScrollMonths(view, step);
        AfterScroll(view);
        return 0;
    }
    case WM_VSCROLL: {
        if (!ApplyPeriodEdits(s.dialog)) return 0;
        const int code = LOWORD(wParam);
        const int step = code == SB_LINEUP ? -1 : code == SB_LINEDOWN ? 1 : code == SB_PAGEUP ? -5 : code == SB_PAGEDOWN ? 5 : 0;
        if (step == 0) return 0;
        s.year = std::max(kFirstYear, std::min(kLastYear, s.year + step));
        SetScrollPos(view, SB_VERT, s.year, TRUE);
        AfterScroll(view);
        return 0;
    }
    case WM_LBUTTONUP: {
        Calendar().justSaved = false;
        RECT client;
        GetClientRect(view, &client);
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        const int width = std::max(1, static_cast<int>(client.right) / 7);
        const int height = std::max(1, static_cast<int>(client.bottom - kCaptionHeight) / 7);
        if (y < kCaptionHeight) return 0;
        const int column = std::min(6, x / width);
        const int row = (y - kCaptionHeight) / height;
        if (row == 0) SelectColumn(s.dialog, column);
        else if (row <= 6) SelectDay(s.dialog, (row - 1) * 7 + column);
        return 0;
    }
    default: return DefWindowProcA(view, message, wParam, lParam);
    }
}

void RegisterCalendarTemplate() {
    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MonthViewProc;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kMonthViewClass;
    RegisterClassA(&wc);
    static const DialogItem items[] = {
        {0, "Static", "Name", 0, 7, 9, 40, 10},
        {org_list::kName, "Edit", nullptr, ES_AUTOHSCROLL, 50, 7, 213, 12},
        {0, "Static", "Calendar List", 0, 7, 23, 100, 10},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 7, 33, 256, 44},
        {kMonthView, kMonthViewClass, nullptr, WS_HSCROLL | WS_VSCROLL | WS_BORDER, 7, 81, 256, 124},
        {kSelectionText, "Static", "", 0, 7, 209, 256, 10},
        {501, "Static", "From", 0, 7, 222, 50, 10},
        {502, "Static", "To", 0, 60, 222, 50, 10},
        {kFirstTimeEdit, "Edit", nullptr, ES_AUTOHSCROLL, 7, 233, 50, 12},
        {kFirstTimeEdit + 1, "Edit", nullptr, ES_AUTOHSCROLL, 60, 233, 50, 12},
        {kFirstTimeEdit + 2, "Edit", nullptr, ES_AUTOHSCROLL, 7, 248, 50, 12},
        {kFirstTimeEdit + 3, "Edit", nullptr, ES_AUTOHSCROLL, 60, 248, 50, 12},
        {kFirstTimeEdit + 4, "Edit", nullptr, ES_AUTOHSCROLL, 7, 263, 50, 12},
        {kFirstTimeEdit + 5, "Edit", nullptr, ES_AUTOHSCROLL, 60, 263, 50, 12},
        {kFirstTimeEdit + 6, "Edit", nullptr, ES_AUTOHSCROLL, 7, 278, 50, 12},
        {kFirstTimeEdit + 7, "Edit", nullptr, ES_AUTOHSCROLL, 60, 278, 50, 12},
        {kWorking, "Button", "Working", BS_AUTORADIOBUTTON | WS_GROUP, 120, 233, 70, 10},
        {kNonWorking, "Button", "Non-Working", BS_AUTORADIOBUTTON, 120, 246, 70, 10},
        {kAllYears, "Button", "All Years", BS_AUTORADIOBUTTON | WS_GROUP, 195, 233, 68, 10},
        {kThisYear, "Button", "This Year", BS_AUTORADIOBUTTON, 195, 246, 68, 10},
        {0, "Static", "Day (Hours/Mins)", 0, 120, 265, 72, 10},
        {kDayHours, "Edit", nullptr, ES_AUTOHSCROLL, 195, 263, 30, 12},
        {kDayMinutes, "Edit", nullptr, ES_AUTOHSCROLL, 230, 263, 30, 12},
        {0, "Static", "Week (Hours/Mins)", 0, 120, 280, 72, 10},
        {kWeekHours, "Edit", nullptr, ES_AUTOHSCROLL, 195, 278, 30, 12},
        {kWeekMinutes, "Edit", nullptr, ES_AUTOHSCROLL, 230, 278, 30, 12},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON, 7, 298, 40, 14},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON, 50, 298, 40, 14},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON, 93, 298, 40, 14},
        {kReset, "Button", "Re&set", BS_PUSHBUTTON, 136, 298, 40, 14},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON, 179, 298, 40, 14},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON, 222, 298, 41, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Calendar";
    dialog.cx = 270;
    dialog.cy = 318;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kCalendarTemplate, dialog);
}

bool CloseCalendar(HWND dialog) {
    const int32_t status = CloseCalendarTables();
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::Broadcast();
    EndDialog(dialog, IDCANCEL);
    return true;
}

INT_PTR CALLBACK CalendDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    CalendarDialogState& s = Calendar();
    switch (message) {
    case WM_INITDIALOG: {
        s.dialog = dialog;
        s.justSaved = false;
        const int32_t status = OpenCalendarTables();
        if (status != 0) {
            ShowCatalogError(dialog, 0, status);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        SetWindowTextA(dialog, "Calendar");
        s.mode = 1;
        SetDlgItemTextA(dialog, org_list::kNext, "&Add");
        FillCalendarList(dialog);
        StartNewCalendar(dialog);
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id != org_list::kOk && id != org_list::kCancel &&
            (code == EN_CHANGE || code == BN_CLICKED || code == LBN_SELCHANGE))
            s.justSaved = false;
        switch (id) {
        case org_list::kList:
            if (HIWORD(wParam) == LBN_SELCHANGE) OnCalendarSelected(dialog);
            return TRUE;
        case org_list::kNew:
            SetDlgItemTextA(dialog, org_list::kName, "");
            bytes::store_i32(s.record, 0, 0);
            if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, "Calendar");
            return TRUE;
        case org_list::kNext:
            if (SaveCalendar(dialog)) {
                StartNewCalendar(dialog);
                s.justSaved = true;
            }
            return TRUE;
        case org_list::kOk:
            if (s.justSaved || SaveCalendar(dialog)) CloseCalendar(dialog);
            return TRUE;
        case org_list::kDelete: DeleteSelectedCalendar(dialog); return TRUE;
        case kReset: ResetPattern(dialog); return TRUE;
        case org_list::kCancel: CloseCalendar(dialog); return TRUE;
        case kWorking:
        case kNonWorking:
            if (HIWORD(wParam) == BN_CLICKED) OnWorkingChoice(dialog, id == kWorking);
            return TRUE;
        case kAllYears:
        case kThisYear:
            if (HIWORD(wParam) == BN_CLICKED) OnYearChoice(dialog, id == kAllYears);
            return TRUE;
        default:
            if (id >= kFirstTimeEdit && id < kFirstTimeEdit + 8 && HIWORD(wParam) == EN_KILLFOCUS) {
                const int to = GetDlgCtrlID(GetFocus());
                if (!(to >= kFirstTimeEdit && to < kFirstTimeEdit + 8) && to != org_list::kCancel && to != org_list::kDelete)
                    ApplyPeriodEdits(dialog);
            }
            return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

int32_t RunCalendarDialog(HWND owner) {
    RegisterCalendarTemplate();
    CalendarDialogState& s = Calendar();
    s = CalendarDialogState{};
    s.shift = CalendarColumnShift(LocaleFirstDayOfWeek());
    SYSTEMTIME now;
    GetSystemTime(&now);
    s.month = now.wMonth;
    s.year = std::max(kFirstYear, std::min(kLastYear, static_cast<int>(now.wYear)));
    DialogBoxParamA(0, kCalendarTemplate, owner, CalendDlgProc, 0);
    CloseCalendarTables();  // when the dialog was ended without its Cancel
    s = CalendarDialogState{};
    return 0;
}
