// "CALC_AVERAGE" ("Calculate Averages"): the processes whose report files are (re)computed, the
// cumulative percentage of condition cases to cover and the start of the simulated runs.
#include "app/tables/windows/calc_average_dialog.h"

#include "app/base/message_boxes.h"
#include "app/base/typed_value_text.h"
#include "app/base/number_input.h"
#include "app/calc/calendar/working_calendar.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/date_time_entry.h"
#include "app/store/record_walks.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/case_averages.h"
#include "app/tables/windows/report_process_list.h"
#include "app/tables/windows/sim_report_file.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Asks for processes, a percentage and a start time, then runs the case averages for each chosen
// process. RunCalcAverageDialog lists the processes and lends its local state to the dialog
// procedure through g_calc; opening fills the controls from it, and OK leads to RunCalcAverage.
// There the input is checked first, then the questions about existing reports are asked, and only
// then do the runs start. The process that was current before the runs is selected again after
// them.
constexpr char kCalcAverageTemplate[] = "CALC_AVERAGE";

struct CalcAverageState {
    std::vector<ReportProcessEntry> entries;
    // The processes to preselect; a negative value preselects none.
    int32_t first = -1, second = -1;
};
// Points to a local of RunCalcAverageDialog, so it is valid only while that call runs.
// InitCalcAverage and RunCalcAverage use it without a null test.
CalcAverageState* g_calc = nullptr;

// The list must stay a multiple-selection one (LBS_EXTENDEDSEL): InitCalcAverage selects with
// LB_SETSEL, which works only on such lists, and RunCalcAverage reads the state of each item.
const DialogItem kCalcAverageItems[] = {
    {.id = 110, .kind = "Static", .caption = "Processes:"},
    {.id = calc_average_control::kProcesses, .kind = "ListBox",
     .style = LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER, .cx = 200, .cy = 80},
    {.id = 111, .kind = "Static", .caption = "Include Loops"},
    {.id = calc_average_control::kLoops, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 112, .kind = "Static", .caption = "Cumulative Percentage"},
    {.id = calc_average_control::kPercent, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 40},
    {.id = calc_average_control::kUp, .kind = "Button", .caption = ">", .style = BS_PUSHBUTTON},
    {.id = calc_average_control::kDown, .kind = "Button", .caption = "<", .style = BS_PUSHBUTTON},
    {.id = 113, .kind = "Static", .caption = "Start Time:"},
    {.id = calc_average_control::kStart, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 120},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void RegisterCalcAverageTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Calculate Averages";
    // The template refers to the item table, which has static storage and so outlives this
    // function.
    t.items = kCalcAverageItems;
    t.count = std::size(kCalcAverageItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kCalcAverageTemplate, t);
    registered = true;
}

std::string ItemText(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The whole part of the percentage edit; false when it does not read as a number.
bool ReadPercent(HWND dialog, int32_t* whole) {
    // Reads the number as a double and cuts the fraction: "99.9" gives 99, and "-0.5" gives 0,
    // which then passes the range check. The range 0 to 100 is left to the callers.
    const std::string text = ItemText(dialog, calc_average_control::kPercent);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str()) return false;
    while (*end == ' ') ++end;
    // Only spaces may follow the number, so "50%" is refused, and so are "inf" and "nan", which
    // strtod accepts. The value is then held within plus or minus 1e9, because converting a double
    // beyond the range of int32_t is undefined.
    if (*end != '\0' || !std::isfinite(value)) return false;
    *whole = static_cast<int32_t>(std::trunc(std::fmax(std::fmin(value, 1e9), -1e9)));
    return true;
}

void StepPercent(HWND dialog, int32_t step) {
    int32_t value = 0;
    if (!ReadPercent(dialog, &value)) return;
    // The step starts from the whole part: "42.7" stepped up shows 43. A result outside 0 to 100
    // leaves the edit as it is, so 100 stepped up stays 100.
    const int32_t next = value + step;
    if (next < 0 || next > 100) return;
    SetDlgItemInt(dialog, calc_average_control::kPercent, static_cast<UINT>(next), FALSE);
}

// The start the runs take by default: the organisation's working start (the start time of calendar
// 1) on the first of its working weekdays from today on. The present minute made every case's cycle
// time count the night or the weekend before the first shift, and nothing said so.
std::string DefaultRunStart() {
    namespace cal = records::calendar_table;
    char date[16] = {};
    char time[8] = {};
    GetTodayDateStamp(date);
    GetDefaultStartTime(time);
    // Cuts a number out of the date text: four digits of year from 0, two of month from 4, two of
    // day from 6.
    const auto digits = [&](int at, int count) { return std::atoi(std::string(date + at, static_cast<size_t>(count)).c_str()); };
    int64_t day = DayNumberOfDate(digits(0, 4), digits(4, 2), digits(6, 2));
    std::vector<std::vector<uint8_t>> calendars;
    // Without calendar 1, or with a record too short to hold its fields, the day stays today.
    if (FindRecordsLocked(cal::table.number, cal::key_index, 1, calendars) && !calendars.empty() &&
        calendars[0].size() >= cal::size.bytes) {
        // One letter per weekday, 'W' for a working one, looked up by weekday number. With 'W' at
        // 0 to 4 only and today at 5, the day moves on twice, to weekday 0; when today is a
        // working day it does not move.
        const std::string letters = bytes::load_text(calendars[0].data(), cal::weekday_letters.offset, 7);
        // A week without a working day keeps today; the search never goes past a week.
        if (letters.find('W') != std::string::npos)
            for (int moved = 0; moved < 7 && static_cast<size_t>(WeekdayOfDayNumber(day)) < letters.size() &&
                                letters[static_cast<size_t>(WeekdayOfDayNumber(day))] != 'W';
                 ++moved)
                ++day;
    }
    int64_t year = 0, month = 0, dayOfMonth = 0;
    // The search counts in day numbers, so a move past the end of a month or year comes out right
    // when turned back into a date.
    DateOfDayNumber(day, year, month, dayOfMonth);
    char stamp[32] = {};
    // Eight digits of date and at most six characters of time, 14 in all: day 5 of month 2 at
    // "083000" ends in "0205083000".
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%.6s", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(dayOfMonth), time);
    return stamp;
}

void InitCalcAverage(HWND dialog) {
    HWND list = GetDlgItem(dialog, calc_average_control::kProcesses);
    FillReportProcessControl(list, false, g_calc->entries);
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto id = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // The sign is tested before the mask, because -1 & 0xFFFF is 65535 and could match a real
        // item.
        if ((g_calc->first >= 0 && id == (g_calc->first & 0xFFFF)) || (g_calc->second >= 0 && id == (g_calc->second & 0xFFFF)))
            SendMessageA(list, LB_SETSEL, TRUE, i);
    }
    const std::string stamp = DefaultRunStart();
    char shown[300] = {};
    // The user may leave this text untouched, so it has to be in a form that ReadDateTimeEntry can
    // read back on OK.
    FormatTypedValueForOutput(10, stamp.c_str(), shown, 0);
    SetDlgItemTextA(dialog, calc_average_control::kStart, shown);
    SetDlgItemInt(dialog, calc_average_control::kPercent, 100, FALSE);
}

// Validation, the questions about existing report files and the runs; false keeps the dialog.
bool RunCalcAverage(HWND dialog) {
    // Each failed check returns before a report is touched, and the dialog stays open for a
    // correction.
    int32_t whole = 0;
    if (!ReadPercent(dialog, &whole) || whole < 0 || whole > 100) {
        ShowErrorBox(dialog, "Wrong Percentage", 0, MB_OK | MB_ICONSTOP);
        SetFocus(GetDlgItem(dialog, calc_average_control::kPercent));
        return false;
    }
    char start[16] = {};
    const std::string typed = ItemText(dialog, calc_average_control::kStart);
    // An empty or blank entry is refused here and does not reach ReadDateTimeEntry, which fills
    // `start` and returns 0 on success.
    if (typed.find_first_not_of(' ') == std::string::npos || ReadDateTimeEntry(typed.c_str(), start) != 0) {
        ShowErrorBox(dialog, "Wrong Date/Time Format", 0, MB_OK | MB_ICONSTOP);
        SetFocus(GetDlgItem(dialog, calc_average_control::kStart));
        return false;
    }
    HWND list = GetDlgItem(dialog, calc_average_control::kProcesses);
    std::vector<ReportProcessEntry> chosen;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETSEL gives a positive value for a selected item, 0 for others and LB_ERR (negative)
        // on failure, so failures are skipped too.
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
        const auto id = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // The entries are copied, so a "No" below clears `run` in the copy and leaves the dialog's
        // list unchanged.
        if (const ReportProcessEntry* e = FindReportProcess(g_calc->entries, id)) chosen.push_back(*e);
    }
    if (chosen.empty()) {
        ShowErrorBox(dialog, "No selected processes", 0, MB_OK | MB_ICONSTOP);
        return false;
    }
    const LRESULT loopChoice = SendDlgItemMessageA(dialog, calc_average_control::kLoops, CB_GETCURSEL, 0, 0);
    // The value is the combo's index plus one: the first item gives 1, and no selection (-1) gives
    // 0.
    const int32_t loops = loopChoice >= 0 ? static_cast<int32_t>(loopChoice) + 1 : 0;
    // Taken before the runs, which may make another process current.
    const int32_t before = CurrentProcessId();
    // All questions come before the first run, so the runs are not interrupted by them. A process
    // without a report stamp is not asked about, and "No" takes out only that process. When every
    // one is refused, nothing runs and the dialog still closes.
    for (ReportProcessEntry& e : chosen) {
        const std::string path = SimReportFilePath(e.id);
        const std::string stamp = ReadReportStamp(path.c_str());
        if (stamp.empty()) continue;
        const std::string question = "Report file of " + e.name + " was previously created at " + stamp + " create it again ?";
        if (MessageBoxA(dialog, question.c_str(), "Calculate Averages", MB_YESNO | MB_ICONQUESTION) != IDYES) e.run = false;
    }
    // The choice is made: the dialog leaves the screen before the runs, so that their progress and
    // completion notes are not shown over a dialog that only waits to close.
    ShowWindow(dialog, SW_HIDE);
    namespace pr = records::process_record;
    for (const ReportProcessEntry& e : chosen) {
        if (!e.run) continue;
        uint8_t record[kProcessRecordSize] = {};
        int32_t kind = 3;
        // The open process's record is tried first and the other read only when that fails; if
        // both fail, the kind stays 3.
        if (ReadOpenProcessRecord(e.id, record) == 0 || ReadProcessRecord(e.id, record) == 0) kind = record[pr::process_kind.offset];
        RunCaseAveragesForProcess(dialog, e.id, e.open, kind, static_cast<float>(whole), loops, start);
    }
    // 0 means that no process was current before, so there is none to go back to.
    if (before != 0) SelectCurrentProcess(before);
    return true;
}

INT_PTR CALLBACK CalcAverageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitCalcAverage(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case calc_average_control::kUp: StepPercent(dialog, 1); return TRUE;
        case calc_average_control::kDown: StepPercent(dialog, -1); return TRUE;
        case IDOK:
            // The runs take place inside this call, so the dialog ends only after the last one. On
            // false it stays open with what the user typed.
            if (RunCalcAverage(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunCalcAverageDialog(HWND owner, int32_t firstProcess, int32_t secondProcess) {
    RegisterCalcAverageTemplate();
    CalcAverageState state;
    state.entries = ListReportProcesses();
    state.first = firstProcess;
    state.second = secondProcess;
    // The former pointer is kept and put back, so a dialog opened while another is running does
    // not leave the outer one with a pointer to a dead local.
    CalcAverageState* outer = g_calc;
    g_calc = &state;
    // Returns once the dialog has ended, which keeps `state` alive for as long as the dialog
    // procedure uses it. The result is IDOK after an accepted OK and 0 after Cancel.
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kCalcAverageTemplate, owner, CalcAverageDlgProc,
                                           static_cast<LPARAM>((firstProcess & 0xFFFF) | ((secondProcess & 0xFFFF) << 16)));
    g_calc = outer;
    return result;
}
