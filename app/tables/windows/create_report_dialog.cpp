// "CREATE_REPORT" ("Weighted Average Reports"): a process, a report group and one or more reports,
// each opened as a report window over the process's report file.
#include "app/tables/windows/sim_report_window.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/tables/windows/calc_average_dialog.h"
#include "app/tables/windows/report_kinds.h"
#include "app/tables/windows/report_process_list.h"
#include "app/tables/windows/sim_report_file.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

namespace cr = create_report_control;
constexpr char kCreateReportTemplate[] = "CREATE_REPORT";

// Filled by ShowSimReportDialog before the dialog opens. code and process only decide what is
// selected at the start; afterwards the controls hold the user's choice, and entries is used to
// look up the chosen process.
struct CreateReportState {
    std::vector<ReportProcessEntry> entries;
    int32_t code = 0;
    int32_t process = 0;
};
CreateReportState* g_report = nullptr;

// The report list has LBS_EXTENDEDSEL, so its selection is read and set item by item with
// LB_GETSEL and LB_SETSEL. The process list allows one choice and is read with LB_GETCURSEL.
// Neither list has a sort style.
const DialogItem kCreateReportItems[] = {
    {.id = 120, .kind = "Static", .caption = "Process Type"},
    {.id = cr::kProcessType, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 200},
    {.id = 121, .kind = "Static", .caption = "Processes"},
    {.id = cr::kProcesses, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER, .cx = 200, .cy = 60},
    {.id = cr::kOpenState, .kind = "Static", .caption = "", .cx = 60},
    {.id = cr::kStamp, .kind = "Static", .caption = "", .cx = 120},
    {.id = cr::kCalcAverages, .kind = "Button", .caption = "Calc. Averages", .style = BS_PUSHBUTTON},
    {.id = 122, .kind = "Static", .caption = "Report Group"},
    {.id = cr::kGroup, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 123, .kind = "Static", .caption = "Reports"},
    {.id = cr::kReports, .kind = "ListBox", .style = LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, .cx = 200, .cy = 80},
    {.id = 124, .kind = "Static", .caption = "Duration Unit"},
    {.id = cr::kUnit, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 125, .kind = "Static", .caption = "Decimals"},
    {.id = cr::kDecimals, .kind = "Edit", .style = WS_BORDER, .cx = 30},
    {.id = cr::kUp, .kind = "Button", .caption = ">", .style = BS_PUSHBUTTON},
    {.id = cr::kDown, .kind = "Button", .caption = "<", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// The static flag limits registration to the first call, however often the dialog is opened.
void RegisterCreateReportTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Weighted Average Reports";
    t.items = kCreateReportItems;
    t.count = std::size(kCreateReportItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kCreateReportTemplate, t);
    registered = true;
}

// Reads the id kept as item data of the selected line and looks it up in entries. The answer is 0
// when no line is selected or the id is unknown, so callers treat 0 as "no process".
int32_t SelectedProcess(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, cr::kProcesses, LB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    const auto id = static_cast<int32_t>(SendDlgItemMessageA(dialog, cr::kProcesses, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    const ReportProcessEntry* e = FindReportProcess(g_report->entries, id);
    return e ? e->id : 0;
}

void ShowProcessState(HWND dialog) {
    const int32_t id = SelectedProcess(dialog);
    const ReportProcessEntry* e = FindReportProcess(g_report->entries, id);
    SetDlgItemTextA(dialog, cr::kOpenState, e == nullptr ? "" : e->open ? "Opened." : "Closed.");
    // Id 0 skips the file altogether. An empty stamp, whether for that reason or because none
    // could be read, is shown as "No Report File.".
    const std::string stamp = id ? ReadReportStamp(SimReportFilePath(id).c_str()) : std::string();
    SetDlgItemTextA(dialog, cr::kStamp, stamp.empty() ? "No Report File." : stamp.c_str());
}

// The list is emptied before the group is checked, so a group outside the table leaves it empty.
// Each line carries its report code as item data, which RunReports reads back.
void FillReports(HWND dialog, int32_t group, int32_t entry) {
    HWND list = GetDlgItem(dialog, cr::kReports);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const auto& groups = SimReportGroups();
    if (group < 0 || group >= static_cast<int32_t>(groups.size())) return;
    for (const SimReportGroupEntry& e : groups[static_cast<size_t>(group)].entries) {
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), e.code);
    }
    // The list is unsorted, so an entry's place in its group is also its line number. The test
    // matters because LB_SETSEL takes -1 to mean every line, which would select the whole group.
    if (entry >= 0) SendMessageA(list, LB_SETSEL, TRUE, entry);
}

void InitCreateReport(HWND dialog) {
    SetDlgItemInt(dialog, cr::kDecimals, static_cast<UINT>(OrgValues().digits), FALSE);
    HWND unit = GetDlgItem(dialog, cr::kUnit);
    for (const char* u : {"Weeks", "Days", "Hours", "Minutes", "Default"}) SendMessageA(unit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u));
    const int32_t defaultUnit = OrgValues().durationUnit;
    SendMessageA(unit, CB_SETCURSEL, static_cast<WPARAM>(defaultUnit >= 0 && defaultUnit <= 3 ? defaultUnit : 4), 0);
    // The kind of the processes listed (3) goes with the entry, not into its text, which showed it
    // as "Business Process 3".
    const LRESULT type = SendDlgItemMessageA(dialog, cr::kProcessType, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>("Business Process"));
    SendDlgItemMessageA(dialog, cr::kProcessType, CB_SETITEMDATA, static_cast<WPARAM>(type), 3);
    SendDlgItemMessageA(dialog, cr::kProcessType, CB_SETCURSEL, 0, 0);
    HWND processes = GetDlgItem(dialog, cr::kProcesses);
    FillReportProcessControl(processes, false, g_report->entries);
    const LRESULT count = SendMessageA(processes, LB_GETCOUNT, 0, 0);
    // Only the low 16 bits of the wanted process are compared with the item data, so 0x10005
    // selects the line whose data is 5. With no match nothing is selected here.
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<int32_t>(SendMessageA(processes, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == (g_report->process & 0xFFFF))
            SendMessageA(processes, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    HWND groups = GetDlgItem(dialog, cr::kGroup);
    for (const SimReportGroup& g : SimReportGroups()) SendMessageA(groups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.text));
    // Group 0 and entry 0 are the starting values handed to SimReportDialogStart, which is given
    // the addresses to replace them for the requested code.
    int32_t group = 0, entry = 0;
    SimReportDialogStart(g_report->code, &group, &entry);
    SendMessageA(groups, CB_SETCURSEL, static_cast<WPARAM>(group), 0);
    FillReports(dialog, group, entry);
    // Selecting a line by message sends no LBN_SELCHANGE, so the state and stamp have to be filled
    // in explicitly here.
    ShowProcessState(dialog);
}

// Moves the decimals by one within 0 to 10. An unreadable field or a result outside the range
// changes nothing: at 10 a step up would give 11 and is ignored. From a typed 12 neither button
// moves, since 11 and 13 are both outside.
void StepDecimals(HWND dialog, int32_t step) {
    BOOL ok = FALSE;
    const int32_t value = static_cast<int32_t>(GetDlgItemInt(dialog, cr::kDecimals, &ok, FALSE));
    const int32_t next = value + step;
    if (!ok || next < 0 || next > 10) return;
    SetDlgItemInt(dialog, cr::kDecimals, static_cast<UINT>(next), FALSE);
}

// Opens the selected reports in list order; false when one could not be opened (or none chosen).
bool RunReports(HWND dialog) {
    const int32_t process = SelectedProcess(dialog);
    // Without a process or a group it gives up silently; only an empty report selection gets a
    // message.
    if (process == 0 || SendDlgItemMessageA(dialog, cr::kGroup, CB_GETCURSEL, 0, 0) < 0) return false;
    HWND list = GetDlgItem(dialog, cr::kReports);
    // The codes are collected before the first window opens, so the reports to open are fixed even
    // if the list changes meanwhile.
    std::vector<int32_t> codes;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            codes.push_back(static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    if (codes.empty()) {
        ShowErrorBox(dialog, "No Report is Selected", 0, MB_OK | MB_ICONSTOP);
        return false;
    }
    const LRESULT unitChoice = SendDlgItemMessageA(dialog, cr::kUnit, CB_GETCURSEL, 0, 0);
    const int32_t unit = unitChoice >= 0 && unitChoice <= 3 ? static_cast<int32_t>(unitChoice) : -1;
    BOOL ok = FALSE;
    const int32_t decimals = static_cast<int32_t>(GetDlgItemInt(dialog, cr::kDecimals, &ok, FALSE));
    const ReportProcessEntry* e = FindReportProcess(g_report->entries, process);
    for (int32_t code : codes) {
        // The dialog's decimals hold for the report only.
        const int32_t kept = OrgValues().digits;
        // An empty or unreadable decimals field leaves ok false, and the report then opens with
        // the organisation's own decimals.
        if (ok) OrgValues().digits = decimals;
        const HWND report = OpenSimReportWindow(code, process, e && e->open, unit, true);
        // Restored before the result is checked, so a report that fails to open does not leave the
        // changed decimals behind for the rest of the program.
        OrgValues().digits = kept;
        // Stops at the first failure. Reports opened before it stay open, and the dialog stays
        // too, because OK closes it only on true.
        if (report == 0) return false;
    }
    return true;
}

INT_PTR CALLBACK CreateReportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        InitCreateReport(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    // A new group refills the report list and selects its first report.
    case cr::kGroup:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            FillReports(dialog, static_cast<int32_t>(SendDlgItemMessageA(dialog, cr::kGroup, CB_GETCURSEL, 0, 0)), 0);
        return TRUE;
    case cr::kProcesses:
        if (HIWORD(wParam) == LBN_SELCHANGE) ShowProcessState(dialog);
        return TRUE;
    case cr::kReports:
        // A double click opens the selected reports but keeps the dialog open, whatever the
        // result.
        if (HIWORD(wParam) == LBN_DBLCLK) RunReports(dialog);
        return TRUE;
    case cr::kCalcAverages:
        // This dialog works on a single process, so -1 is passed for the second. The state is
        // shown again afterwards because the calculation may have given the process a new report
        // file.
        RunCalcAverageDialog(dialog, SelectedProcess(dialog), -1);
        ShowProcessState(dialog);
        return TRUE;
    case cr::kUp: StepDecimals(dialog, 1); return TRUE;
    case cr::kDown: StepDecimals(dialog, -1); return TRUE;
    case IDOK:
        if (RunReports(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// The process list is read afresh on each call. g_report points at the local state only while the
// modal dialog runs and then returns to its former value, so a nested call does not disturb the
// outer dialog.
INT_PTR ShowSimReportDialog(HWND owner, int32_t code, int32_t processId) {
    RegisterCreateReportTemplate();
    CreateReportState state;
    state.entries = ListReportProcesses();
    state.code = code;
    state.process = processId;
    CreateReportState* outer = g_report;
    g_report = &state;
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kCreateReportTemplate, owner, CreateReportDlgProc, 0);
    g_report = outer;
    return result;
}
