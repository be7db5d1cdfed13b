// "REDESIGN": the redesign document of an as-is and a to-be process, written by the analysis
// program (started hidden) from the comparison and summary workbooks and the redesign sheet; the
// dialog follows its steps and closes the program when it is done.
#include "app/tables/windows/analysis_dialogs.h"

#include "app/base/message_boxes.h"
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/analysis_start.h"
#include "app/tables/windows/calc_average_dialog.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

namespace rc = redesign_control;
constexpr char kRedesignTemplate[] = "REDESIGN";
constexpr char kCaption[] = "Norvik Velmora Kestrelle";
constexpr UINT kWaitTotal = 1204;

struct RedesignState {
    int32_t process = 0;
    std::vector<ReportProcessEntry> entries;
    HWND wait = 0;
    bool closing = false;
};
RedesignState* g_redesign = nullptr;
RedesignSheetBuilder g_sheetBuilder = nullptr;

const DialogItem kRedesignItems[] = {
    {.id = 120, .kind = "Static", .caption = "As-Is Process"},
    {.id = rc::kAsIs, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 200},
    {.id = rc::kAsIsStamp, .kind = "Static", .caption = "", .cx = 140},
    {.id = 121, .kind = "Static", .caption = "To-Be Process"},
    {.id = rc::kToBe, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 200},
    {.id = rc::kToBeStamp, .kind = "Static", .caption = "", .cx = 140},
    {.id = 122, .kind = "Static", .caption = "Comparison Workbook"},
    {.id = rc::kComparison, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = 123, .kind = "Static", .caption = "Summary Workbook"},
    {.id = rc::kSummary, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = 124, .kind = "Static", .caption = "Decimals"},
    {.id = 109, .kind = "Edit", .style = WS_BORDER, .cx = 30},
    {.id = 110, .kind = "Button", .caption = ">", .style = BS_PUSHBUTTON},
    {.id = 111, .kind = "Button", .caption = "<", .style = BS_PUSHBUTTON},
    {.id = 115, .kind = "Static", .caption = "Output File"},
    {.id = rc::kOutput, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = rc::kCalcAverage, .kind = "Button", .caption = "&Calc. Average", .style = BS_PUSHBUTTON},
    {.id = rc::kGenView, .kind = "Button", .caption = "Gen/View Output", .style = BS_PUSHBUTTON},
    {.id = rc::kView, .kind = "Button", .caption = "View Output", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void ShowStamps(HWND dialog) {
    ShowAnalysisReportStamp(dialog, rc::kAsIs, rc::kAsIsStamp, g_redesign->entries);
    ShowAnalysisReportStamp(dialog, rc::kToBe, rc::kToBeStamp, g_redesign->entries);
}

void Init(HWND dialog) {
    SetWindowTextA(dialog, "Redesign Report");
    FillAnalysisProcessCombo(dialog, rc::kAsIs, g_redesign->entries, g_redesign->process);
    FillAnalysisProcessCombo(dialog, rc::kToBe, g_redesign->entries, g_redesign->process);
    SetDlgItemTextA(dialog, rc::kComparison, AnalysisOrgPath("output/compare.xlsx").c_str());
    SetDlgItemTextA(dialog, rc::kSummary, AnalysisOrgPath("output/summary.xlsx").c_str());
    SetDlgItemTextA(dialog, rc::kOutput, AnalysisOrgPath("output/redesign.rtf").c_str());
    InitAnalysisCommonControls(dialog);
    ShowStamps(dialog);
}

bool ValidOutput(HWND dialog) {
    if (IsValidAnalysisPath(AnalysisDialogText(dialog, rc::kOutput))) return true;
    MessageBoxA(dialog, "Invalid output file name,please use correct name", kCaption, MB_OK | MB_ICONSTOP);
    SetFocus(GetDlgItem(dialog, rc::kOutput));
    return false;
}

// Both workbooks there, both processes chosen, the redesign sheet built: true.
bool Prepare(HWND dialog) {
    if (CheckFileExists(dialog, rc::kComparison) == 0 || CheckFileExists(dialog, rc::kSummary) == 0) return false;
    const ReportProcessEntry* asIs = SelectedAnalysisProcess(dialog, rc::kAsIs, g_redesign->entries);
    const ReportProcessEntry* toBe = SelectedAnalysisProcess(dialog, rc::kToBe, g_redesign->entries);
    if (asIs == nullptr || toBe == nullptr) {
        ShowErrorBox(dialog, "Select a Process", 0, MB_OK | MB_ICONSTOP);
        SetFocus(GetDlgItem(dialog, rc::kComparison));
        return false;
    }
    if (g_sheetBuilder == nullptr) return true;
    BOOL ok = FALSE;
    const auto decimals = static_cast<int32_t>(GetDlgItemInt(dialog, 109, &ok, FALSE));
    // A sheet that cannot be built: the report does not start.
    return g_sheetBuilder(asIs->id, asIs->open, toBe->id, toBe->open, ok ? decimals : 2) == 0;
}

// 1194 (wParam the program's frame window, or -2 when it was not started).
void Finish(HWND dialog, WPARAM wParam) {
    SetCursor(LoadCursorA(0, IDC_ARROW));
    CloseWaitDialog(dialog, g_redesign->wait);
    g_redesign->wait = 0;
    if (static_cast<int32_t>(wParam) != -2) CloseAnalysisProgram(dialog, static_cast<HWND>(wParam));
    if (g_redesign->closing) EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK RedesignDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace m = analysis_msg;
    switch (message) {
    case WM_INITDIALOG: Init(dialog); return TRUE;
    case WM_DESTROY: ForgetAnalysisProgram(dialog); return FALSE;
    case m::Finished: Finish(dialog, wParam); return TRUE;
    case m::StepDone:
        if (ShowClipboardProgress(dialog, g_redesign->wait, static_cast<int32_t>(wParam), lParam, "ReDesign Report") == -3)
            g_redesign->wait = 0;
        return TRUE;
    case m::StepCount:
        if (g_redesign->wait) SendMessageA(g_redesign->wait, kWaitTotal, wParam, 0);
        return TRUE;
    case m::Failed:
        ShowErrorBox(dialog, "Cannot Generate Document", 0, MB_OK | MB_ICONSTOP);
        Finish(dialog, wParam);
        return TRUE;
    case WM_COMMAND: break;
    default: return FALSE;
    }
    switch (LOWORD(wParam)) {
    case rc::kAsIs:
    case rc::kToBe:
        if (HIWORD(wParam) == CBN_SELCHANGE) ShowStamps(dialog);
        return TRUE;
    case 110:
    case 111: StepAnalysisDecimals(dialog, LOWORD(wParam) == 110); return TRUE;
    case rc::kCalcAverage: {
        const ReportProcessEntry* asIs = SelectedAnalysisProcess(dialog, rc::kAsIs, g_redesign->entries);
        const ReportProcessEntry* toBe = SelectedAnalysisProcess(dialog, rc::kToBe, g_redesign->entries);
        RunCalcAverageDialog(dialog, asIs ? asIs->id : -1, toBe ? toBe->id : -1);
        ShowStamps(dialog);
        return TRUE;
    }
    case IDOK:
    case rc::kGenView:
        if (!ValidOutput(dialog) || !Prepare(dialog)) return TRUE;
        if (LOWORD(wParam) == IDOK) g_redesign->closing = true;
        g_redesign->wait = StartRedesign(dialog, 4);
        return TRUE;
    case rc::kView:
        if (ValidOutput(dialog)) StartRedesign(dialog, 40);
        return TRUE;
    case IDCANCEL:
        CloseWaitDialog(dialog, g_redesign->wait);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void SetRedesignSheetBuilder(RedesignSheetBuilder builder) { g_sheetBuilder = builder; }
bool IsRedesignSheetBuilderInstalled() { return g_sheetBuilder != nullptr; }

HWND StartRedesign(HWND dialog, int32_t kind) {
    if (kind == 40) {
        if (CheckFileExists(dialog, rc::kOutput) != 0) {
            const std::string output = AnalysisDialogText(dialog, rc::kOutput);
            OpenDocumentA(dialog, output.c_str());
        }
        return 0;
    }
    if (kind != 4) return 0;
    if (CheckFileExists(dialog, rc::kComparison) == 0 || CheckFileExists(dialog, rc::kSummary) == 0) return 0;
    if (CheckProgramFileExists(dialog, kAnalysisProgram) == 0) {
        SendMessageA(dialog, analysis_msg::Finished, static_cast<WPARAM>(-2), 0);
        return 0;
    }
    HWND wait = OpenWaitDialog(dialog, 16, true);
    AnalysisParams params;
    params.kind = 4;
    params.dialog = dialog;
    params.locale = DefaultCurrencyLocale();
    params.first = AnalysisDialogText(dialog, rc::kComparison);
    params.output = AnalysisDialogText(dialog, rc::kOutput);
    params.second = AnalysisDialogText(dialog, rc::kSummary);
    params.extra = ProgramFolder() + "extra1.xlsx";
    SetCursor(LoadCursorA(0, IDC_WAIT));
    const UINT started = StartAnalysisProgram(dialog, AnalysisParamText(params));
    if (started <= 31) {
        ShowErrorBox(dialog, ("Cannot Execute Application " + std::to_string(started)).c_str(), 0, MB_OK | MB_ICONSTOP);
        SetCursor(LoadCursorA(0, IDC_ARROW));
        CloseWaitDialog(dialog, wait);
        return 0;
    }
    return wait;
}

INT_PTR ShowRedesignReportDialog(HWND owner, int32_t processId, int32_t) {
    static bool registered = false;
    if (!registered) {
        DialogTemplate t;
        t.caption = "Redesign Report";
        t.items = kRedesignItems;
        t.count = std::size(kRedesignItems);
        RegisterDialogTemplate(GetModuleHandle(nullptr), kRedesignTemplate, t);
        registered = true;
    }
    RedesignState state;
    state.process = processId;
    state.entries = ListReportProcesses();
    RedesignState* outer = g_redesign;
    g_redesign = &state;
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kRedesignTemplate, owner, RedesignDlgProc, 0);
    g_redesign = outer;
    return result;
}
