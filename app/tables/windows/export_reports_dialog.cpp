// "IMPROVEMENT": "Export Reports" writes a process's 27 report workbooks into a reports folder;
// "Process Cases Reports" and "Summary Reports" then hand them to the analysis program (the summary
// workbook first made by the summary library) and follow its progress.
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/analysis_start.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/calc/costs/process_cost_comparison.h"
#include "app/objectpages/process_services.h"
#include "app/tables/windows/calc_average_dialog.h"
#include "app/tables/windows/sim_report_file.h"
#include "libs/comparo/comparo.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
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
    HWND wait = 0;         // the progress dialog of a running report
    bool closing = false;  // OK started the report: its end ends the dialog
};
ImprovementState* g_improvement = nullptr;
bool g_exported = false;  // a successful export counts for the rest of the run
const win32::ResetRegistration kResetExported([] { g_exported = false; });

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
    {.id = ic::kFileType, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = ic::kCalcAverage, .kind = "Button", .caption = "&Calc. Average", .style = BS_PUSHBUTTON},
    {.id = ic::kExport, .kind = "Button", .caption = "Export Reports", .style = BS_PUSHBUTTON},
    {.id = ic::kGenView, .kind = "Button", .caption = "Gen/View Output", .style = BS_PUSHBUTTON},
    {.id = ic::kView, .kind = "Button", .caption = "View Output", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

const ReportProcessEntry* Selected(HWND dialog) { return SelectedAnalysisProcess(dialog, ic::kProcess, g_improvement->entries); }

void ShowStamp(HWND dialog) { ShowAnalysisReportStamp(dialog, ic::kProcess, ic::kStamp, g_improvement->entries); }

void Init(HWND dialog) {
    const int32_t mode = g_improvement->mode;
    SetWindowTextA(dialog, mode == 0 ? "Export Reports" : mode == 1 ? "Process Cases Reports" : "Summary Reports");
    FillAnalysisProcessCombo(dialog, ic::kProcess, g_improvement->entries, g_improvement->process);
    SetDlgItemTextA(dialog, ic::kFolder, AnalysisOrgPath("reports").c_str());
    SetDlgItemTextA(dialog, ic::kOutput, AnalysisOrgPath(mode == 1 ? "output/BPCases.xlsx" : "output/summary.xlsx").c_str());
    InitAnalysisCommonControls(dialog);
    if (mode == 0) {
        for (int id : {ic::kOutput, 115, ic::kFileType, ic::kGenView, ic::kView}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    } else if (mode == 1) {
        ShowWindow(GetDlgItem(dialog, ic::kView), SW_HIDE);
    }
    ShowStamp(dialog);
}

void ShowNote(HWND dialog) {
    MessageBoxA(dialog, "You should Calc. Average First Then Export Reports ", "Note", MB_OK | MB_ICONINFORMATION);
}

// "Export Reports": 0 when the 27 workbooks were written.
int32_t Export(HWND dialog) {
    const ReportProcessEntry* e = Selected(dialog);
    if (e == nullptr) {
        ShowErrorBox(dialog, "Select a Process", 0, MB_OK | MB_ICONSTOP);
        return -1;
    }
    // The process information sheet reads the process's cost records: brought up to date first.
    const ReportProcessEntry process = *e;
    ComputeProcessTotals(process.id);
    const int32_t result = ExportForAnalysisDialog(dialog, ic::kFolder, process);
    if (result == 0) {
        g_exported = true;
        // Where the workbooks went, which the reports that follow read.
        const std::string text = "The " + std::to_string(AnalysisExportSteps().size()) + " report workbooks of " + process.name +
                                 " were written to " + AnalysisDialogText(dialog, ic::kFolder) + ".";
        ShowInfoBox(dialog, text.c_str(), 0, MB_OK | MB_ICONINFORMATION);
    } else if (result == -1) {
        ShowNote(dialog);
    }
    return result;
}

// The output name and the reports folder as the buttons that hand them on need them.
bool ValidOutput(HWND dialog) {
    if (IsValidAnalysisPath(AnalysisDialogText(dialog, ic::kOutput))) return true;
    MessageBoxA(dialog, "Invalid output file name,please use correct name", "Norvik Velmora Kestrelle", MB_OK | MB_ICONSTOP);
    SetFocus(GetDlgItem(dialog, ic::kOutput));
    return false;
}

bool ValidFolder(HWND dialog) {
    if (IsValidAnalysisPath(AnalysisDialogText(dialog, ic::kFolder))) return true;
    MessageBoxA(dialog, "Invalide Directory", "Norvik Velmora Kestrelle", MB_OK | MB_ICONSTOP);
    SetFocus(GetDlgItem(dialog, ic::kFolder));
    return false;
}

void Finish(HWND dialog, WPARAM wParam, LPARAM lParam);

}  // namespace

HWND StartSummary(HWND dialog, int32_t mode) {
    namespace m = analysis_msg;
    if (mode == 0) {
        SendMessageA(dialog, m::Finished, 0, Export(dialog) == 0 ? 0 : 1);
        return 0;
    }
    if (mode != 1 && mode != 2 && mode != 20) return 0;
    const std::string folder = AnalysisDialogText(dialog, ic::kFolder);
    const std::string output = AnalysisDialogText(dialog, ic::kOutput);
    HWND wait = 0;
    if (mode == 1) {
        if (CheckReportsExported(dialog, ic::kFolder) == 0) return 0;
        if (CheckProgramFileExists(dialog, kAnalysisProgram) == 0) {
            SendMessageA(dialog, m::Finished, static_cast<WPARAM>(-2), 0);
            return 0;
        }
        wait = OpenWaitDialog(dialog, 16, true);
        if (g_improvement) g_improvement->wait = wait;
    } else if (mode == 20) {
        if (CheckFileExists(dialog, ic::kOutput) == 0) return 0;
        if (CheckProgramFileExists(dialog, kAnalysisProgram) == 0) {
            SendMessageA(dialog, m::Finished, static_cast<WPARAM>(-2), 0);
            return 0;
        }
    }
    SetCursor(LoadCursorA(0, IDC_WAIT));
    SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The summary workbook is made first, for the program to show; the process cases report reads
    // the reports themselves.
    if (mode != 1) RunSummary(folder.c_str(), output.c_str());
    AnalysisParams params;
    params.kind = mode == 1 ? 1 : 2;
    params.dialog = dialog;
    params.locale = DefaultCurrencyLocale();
    params.first = folder;
    params.output = output;
    params.viewed = mode == 20;
    StartAnalysisProgram(dialog, AnalysisParamText(params));
    return wait;
}

namespace {

// 1194: the report has ended (wParam -2: the program was not started; lParam 1: the export failed).
void Finish(HWND dialog, WPARAM, LPARAM lParam) {
    SetCursor(LoadCursorA(0, IDC_ARROW));
    CloseWaitDialog(dialog, g_improvement->wait);
    g_improvement->wait = 0;
    if (lParam == 1) {
        ShowErrorBox(dialog, "Export cannot complete", 0, MB_OK | MB_ICONSTOP);
        g_improvement->closing = false;
    } else if (g_improvement->closing) {
        EndDialog(dialog, IDOK);
    }
}

INT_PTR CALLBACK ImprovementDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace m = analysis_msg;
    switch (message) {
    case WM_INITDIALOG: Init(dialog); return TRUE;
    case WM_DESTROY: ForgetAnalysisProgram(dialog); return FALSE;
    case m::Finished: Finish(dialog, wParam, lParam); return TRUE;
    case m::ComparoDone: {
        CloseWaitDialog(dialog, g_improvement->wait);
        g_improvement->wait = 0;
        const auto code = static_cast<int32_t>(wParam);
        if (code > 0)
            ShowErrorBox(dialog, ("Comparo Finished with return code " + std::to_string(code)).c_str(), 0, MB_OK | MB_ICONSTOP);
        if (code != 0) {
            SendMessageA(dialog, m::Finished, wParam, 0);
        } else {
            g_improvement->wait = StartSummary(dialog, g_improvement->mode * 10);
        }
        return TRUE;
    }
    case m::StepDone:
        if (ShowClipboardProgress(dialog, g_improvement->wait, static_cast<int32_t>(wParam), lParam) == -3) g_improvement->wait = 0;
        SetForegroundWindow(dialog);
        return TRUE;
    case WM_COMMAND: break;
    default: return FALSE;
    }
    switch (LOWORD(wParam)) {
    case ic::kProcess:
        if (HIWORD(wParam) == CBN_SELCHANGE) ShowStamp(dialog);
        return TRUE;
    case ic::kUp:
    case ic::kDown: StepAnalysisDecimals(dialog, LOWORD(wParam) == ic::kUp); return TRUE;
    case ic::kCalcAverage: {
        const ReportProcessEntry* e = Selected(dialog);
        RunCalcAverageDialog(dialog, e ? e->id : -1, -1);
        ShowStamp(dialog);
        return TRUE;
    }
    case ic::kExport: Export(dialog); return TRUE;
    case IDOK:
    case ic::kGenView:
    case ic::kView: {
        const int32_t mode = g_improvement->mode;
        if (mode == 0) {
            if (LOWORD(wParam) == IDOK && Export(dialog) == 0) EndDialog(dialog, IDOK);
            return TRUE;
        }
        // The analysis program reads the exported workbooks.
        if (!ValidOutput(dialog)) return TRUE;
        // Reports exported by an earlier run of the program, still in the folder, count too: the
        // note asked for them again at every start.
        if (!g_exported && !ReportsExportedTo(AnalysisDialogText(dialog, ic::kFolder))) {
            ShowNote(dialog);
            return TRUE;
        }
        if (!ValidFolder(dialog)) return TRUE;
        if (LOWORD(wParam) == ic::kView) {
            g_improvement->wait = StartSummary(dialog, mode * 10);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) g_improvement->closing = true;
        g_improvement->wait = StartSummary(dialog, mode);
        return TRUE;
    }
    case IDCANCEL:
        CloseWaitDialog(dialog, g_improvement->wait);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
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
