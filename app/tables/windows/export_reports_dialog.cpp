// "IMPROVEMENT": "Export Reports" writes a process's 27 report workbooks into a reports folder;
// "Process Cases Reports" and "Summary Reports" then hand them to the analysis program.
#include "app/tables/windows/analysis_export.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/calc/costs/process_cost_comparison.h"
#include "app/documents/organisation_files.h"
#include "app/tables/windows/calc_average_dialog.h"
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

namespace ic = improvement_control;
constexpr char kImprovementTemplate[] = "IMPROVEMENT";

struct ImprovementState {
    int32_t mode = 0;
    int32_t process = 0;
    std::vector<ReportProcessEntry> entries;
};
ImprovementState* g_improvement = nullptr;
bool g_exported = false;  // a successful export counts for the rest of the run

const DialogItem kImprovementItems[] = {
    {.id = 120, .kind = "Static", .caption = "Process"},
    {.id = ic::kProcess, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 200},
    {.id = ic::kStamp, .kind = "Static", .caption = "", .cx = 140},
    {.id = 121, .kind = "Static", .caption = "Reports Directory"},
    {.id = ic::kFolder, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = 122, .kind = "Static", .caption = "Duration Unit"},
    {.id = ic::kUnit, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 123, .kind = "Static", .caption = "Decimals"},
    {.id = ic::kDecimals, .kind = "Edit", .style = WS_BORDER, .cx = 30},
    {.id = ic::kUp, .kind = "Button", .caption = ">", .style = BS_PUSHBUTTON},
    {.id = ic::kDown, .kind = "Button", .caption = "<", .style = BS_PUSHBUTTON},
    {.id = 115, .kind = "Static", .caption = "Output File"},
    {.id = ic::kOutput, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = ic::kCalcAverage, .kind = "Button", .caption = "&Calc. Average", .style = BS_PUSHBUTTON},
    {.id = ic::kExport, .kind = "Button", .caption = "Export Reports", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

const ReportProcessEntry* Selected(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, ic::kProcess, CB_GETCURSEL, 0, 0);
    if (at < 0) return nullptr;
    return FindReportProcess(g_improvement->entries,
                             static_cast<int32_t>(SendDlgItemMessageA(dialog, ic::kProcess, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

void ShowStamp(HWND dialog) {
    const ReportProcessEntry* e = Selected(dialog);
    const std::string stamp = e ? ReadReportStamp(SimReportFilePath(e->id).c_str()) : std::string();
    SetDlgItemTextA(dialog, ic::kStamp, stamp.empty() ? "No Report File." : stamp.c_str());
}

void Init(HWND dialog) {
    const int32_t mode = g_improvement->mode;
    SetWindowTextA(dialog, mode == 0 ? "Export Reports" : mode == 1 ? "Process Cases Reports" : "Summary Reports");
    HWND combo = GetDlgItem(dialog, ic::kProcess);
    FillReportProcessControl(combo, true, g_improvement->entries);
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == (g_improvement->process & 0xFFFF))
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SetDlgItemTextA(dialog, ic::kFolder, OrgFilePath("reports").c_str());
    SetDlgItemTextA(dialog, ic::kOutput, OrgFilePath(mode == 1 ? "output/BPCases.xlsx" : "output/summary.xlsx").c_str());
    SetDlgItemInt(dialog, ic::kDecimals, static_cast<UINT>(OrgValues().digits), FALSE);
    HWND unit = GetDlgItem(dialog, ic::kUnit);
    for (const char* u : {"Weeks", "Days", "Hours", "Minutes", "Default"}) SendMessageA(unit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u));
    const int32_t defaultUnit = OrgValues().durationUnit;
    SendMessageA(unit, CB_SETCURSEL, static_cast<WPARAM>(defaultUnit >= 0 && defaultUnit <= 3 ? defaultUnit : 4), 0);
    if (mode == 0) {
        ShowWindow(GetDlgItem(dialog, ic::kOutput), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, 115), SW_HIDE);
    }
    ShowStamp(dialog);
}

// "Export Reports": 0 when the 27 workbooks were written.
int32_t Export(HWND dialog) {
    const ReportProcessEntry* e = Selected(dialog);
    if (e == nullptr) {
        ShowErrorBox(dialog, "Select a Process", 0, MB_OK | MB_ICONSTOP);
        return -1;
    }
    const LRESULT unitChoice = SendDlgItemMessageA(dialog, ic::kUnit, CB_GETCURSEL, 0, 0);
    const int32_t unit = unitChoice >= 0 && unitChoice <= 3 ? static_cast<int32_t>(unitChoice) : -1;
    BOOL ok = FALSE;
    const int32_t decimals = static_cast<int32_t>(GetDlgItemInt(dialog, ic::kDecimals, &ok, FALSE));
    const int32_t kept = OrgValues().digits;
    if (ok) OrgValues().digits = decimals;
    const int32_t result = ExportAnalysisReports(dialog, ic::kFolder, *e, unit);
    OrgValues().digits = kept;
    if (result == 0) g_exported = true;
    else if (result == -1) MessageBoxA(dialog, "You should Calc. Average First Then Export Reports ", "Note", MB_OK | MB_ICONINFORMATION);
    return result;
}

INT_PTR CALLBACK ImprovementDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        Init(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case ic::kProcess:
        if (HIWORD(wParam) == CBN_SELCHANGE) ShowStamp(dialog);
        return TRUE;
    case ic::kUp:
    case ic::kDown: {
        BOOL ok = FALSE;
        const int32_t next = static_cast<int32_t>(GetDlgItemInt(dialog, ic::kDecimals, &ok, FALSE)) + (LOWORD(wParam) == ic::kUp ? 1 : -1);
        if (ok && next >= 0 && next <= 10) SetDlgItemInt(dialog, ic::kDecimals, static_cast<UINT>(next), FALSE);
        return TRUE;
    }
    case ic::kCalcAverage: {
        const ReportProcessEntry* e = Selected(dialog);
        RunCalcAverageDialog(dialog, e ? e->id : -1, -1);
        ShowStamp(dialog);
        return TRUE;
    }
    case ic::kExport: Export(dialog); return TRUE;
    case IDOK:
        if (g_improvement->mode == 0) {
            if (Export(dialog) == 0) EndDialog(dialog, IDOK);
            return TRUE;
        }
        // The analysis program reads the exported workbooks.
        if (!g_exported) {
            MessageBoxA(dialog, "You should Calc. Average First Then Export Reports ", "Note", MB_OK | MB_ICONINFORMATION);
            return TRUE;
        }
        if (CheckReportsExported(dialog, ic::kFolder) != 0) CheckProgramFileExists(dialog, "gaugeon");
        return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR ShowExportReportsDialog(HWND owner, int32_t processId, int32_t mode) {
    static bool registered = false;
    if (!registered) {
        DialogTemplate t;
        t.caption = "Export Reports";
        t.items = kImprovementItems;
        t.count = std::size(kImprovementItems);
        RegisterDialogTemplate(GetModuleHandle(nullptr), kImprovementTemplate, t);
        registered = true;
    }
    ImprovementState state;
    state.mode = mode;
    state.process = processId;
    state.entries = ListReportProcesses();
    ImprovementState* outer = g_improvement;
    g_improvement = &state;
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kImprovementTemplate, owner, ImprovementDlgProc, 0);
    g_improvement = outer;
    return result;
}
