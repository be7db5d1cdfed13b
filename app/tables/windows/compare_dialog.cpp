// "COMPARE": two processes' reports exported into two folders, compared by the summary library
// into one workbook, which the analysis program shows.
#include "app/tables/windows/analysis_dialogs.h"

#include "app/base/message_boxes.h"
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/analysis_start.h"
#include "app/tables/windows/calc_average_dialog.h"
#include "libs/comparo/comparo.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

namespace cc = compare_control;
constexpr char kCompareTemplate[] = "COMPARE";
constexpr char kCaption[] = "Norvik Velmora Kestrelle";

// Lives on the stack of ShowCompareReportDialog and is reached through g_compare while the modal
// dialog runs. process is the id handed to both combo boxes as the starting choice, and entries is
// the process list the combo boxes and stamps are read from. closing is set by OK and read when
// Finished arrives, because the dialog may only go away once the analysis program has reported
// back.
struct CompareState {
    int32_t process = 0;
    std::vector<ReportProcessEntry> entries;
    bool closing = false;
};
CompareState* g_compare = nullptr;
bool g_compareExported = false;  // a successful export counts for the rest of the run
// Puts the flag back to false when the registered resets run, so an export made by one test does
// not count in the next.
const win32::ResetRegistration kResetCompareExported([] { g_compareExported = false; });

// Ids 110 and 111 are matched as plain numbers in CompareDlgProc, so a change here has to be made
// there too. The two stamp texts start empty and are filled by ShowStamps.
const DialogItem kCompareItems[] = {
    {.id = 120, .kind = "Static", .caption = "First Process"},
    {.id = cc::kFirstProcess, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 200},
    {.id = cc::kFirstStamp, .kind = "Static", .caption = "", .cx = 140},
    {.id = 121, .kind = "Static", .caption = "Reports Directory"},
    {.id = cc::kFirstFolder, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = 122, .kind = "Static", .caption = "Second Process"},
    {.id = cc::kSecondProcess, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 200},
    {.id = cc::kSecondStamp, .kind = "Static", .caption = "", .cx = 140},
    {.id = 123, .kind = "Static", .caption = "Reports Directory"},
    {.id = cc::kSecondFolder, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = 124, .kind = "Static", .caption = "Duration Unit"},
    {.id = 112, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 125, .kind = "Static", .caption = "Decimals"},
    {.id = 109, .kind = "Edit", .style = WS_BORDER, .cx = 30},
    {.id = 110, .kind = "Button", .caption = ">", .style = BS_PUSHBUTTON},
    {.id = 111, .kind = "Button", .caption = "<", .style = BS_PUSHBUTTON},
    {.id = 115, .kind = "Static", .caption = "Output File"},
    {.id = cc::kOutput, .kind = "Edit", .style = WS_BORDER | ES_AUTOHSCROLL, .cx = 240},
    {.id = 132, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = cc::kCalcAverage, .kind = "Button", .caption = "&Calc. Average", .style = BS_PUSHBUTTON},
    {.id = cc::kExport, .kind = "Button", .caption = "Export Reports", .style = BS_PUSHBUTTON},
    {.id = cc::kGenView, .kind = "Button", .caption = "Gen/View Output", .style = BS_PUSHBUTTON},
    {.id = cc::kView, .kind = "Button", .caption = "View Output", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// Called after anything that can change a stamp: at the start, after a new choice in either combo
// box and after the averages dialog.
void ShowStamps(HWND dialog) {
    ShowAnalysisReportStamp(dialog, cc::kFirstProcess, cc::kFirstStamp, g_compare->entries);
    ShowAnalysisReportStamp(dialog, cc::kSecondProcess, cc::kSecondStamp, g_compare->entries);
}

void Init(HWND dialog) {
    SetWindowTextA(dialog, "Comparison Report");
    FillAnalysisProcessCombo(dialog, cc::kFirstProcess, g_compare->entries, g_compare->process);
    FillAnalysisProcessCombo(dialog, cc::kSecondProcess, g_compare->entries, g_compare->process);
    // The second folder is the first with its last character replaced by 2.
    std::string first = AnalysisOrgPath("reports1");
    std::string second = first;
    // back() needs a non-empty string. A path ending in "reports1" gives one ending in "reports2",
    // so the folder name must keep its digit last.
    second.back() = '2';
    SetDlgItemTextA(dialog, cc::kFirstFolder, first.c_str());
    SetDlgItemTextA(dialog, cc::kSecondFolder, second.c_str());
    SetDlgItemTextA(dialog, cc::kOutput, AnalysisOrgPath("output/compare.xlsx").c_str());
    InitAnalysisCommonControls(dialog);
    // Comes after both combo boxes are filled, because the stamps depend on the processes chosen
    // in them.
    ShowStamps(dialog);
}

// The caller passes the message because OK and the other buttons word it differently. On a bad
// path the focus goes back to the output field and the caller must stop.
bool ValidOutput(HWND dialog, const char* text) {
    if (IsValidAnalysisPath(AnalysisDialogText(dialog, cc::kOutput))) return true;
    MessageBoxA(dialog, text, kCaption, MB_OK | MB_ICONSTOP);
    SetFocus(GetDlgItem(dialog, cc::kOutput));
    return false;
}

// Exported in this run, or the reports of both processes are in their folders from an earlier run.
bool Exported(HWND dialog) {
    // The folders are looked at only while nothing has been exported in this run. In that case
    // both must hold reports; one alone is not enough.
    return g_compareExported || (ReportsExportedTo(AnalysisDialogText(dialog, cc::kFirstFolder)) &&
                                 ReportsExportedTo(AnalysisDialogText(dialog, cc::kSecondFolder)));
}

// Checks the first folder before the second and stops at the first bad one, so the user sees one
// message and the focus lands on the field it is about.
bool ValidFolders(HWND dialog) {
    for (int id : {cc::kFirstFolder, cc::kSecondFolder}) {
        if (IsValidAnalysisPath(AnalysisDialogText(dialog, id))) continue;
        MessageBoxA(dialog, "Invalide Directory", kCaption, MB_OK | MB_ICONSTOP);
        SetFocus(GetDlgItem(dialog, id));
        return false;
    }
    return true;
}

void ShowNote(HWND dialog) {
    MessageBoxA(dialog, "You should Calc. Average First Then Export Reports ", "Note", MB_OK | MB_ICONINFORMATION);
}

// "Export Reports": the first process into the first folder, the second into the second.
void Export(HWND dialog) {
    if (!ValidFolders(dialog)) return;
    const ReportProcessEntry* first = SelectedAnalysisProcess(dialog, cc::kFirstProcess, g_compare->entries);
    const ReportProcessEntry* second = SelectedAnalysisProcess(dialog, cc::kSecondProcess, g_compare->entries);
    if (first == nullptr || second == nullptr) {
        ShowErrorBox(dialog, "Select a Process", 0, MB_OK | MB_ICONSTOP);
        return;
    }
    // Copies are handed to the exports, so they do not depend on g_compare->entries staying
    // unchanged while the exports run.
    const ReportProcessEntry a = *first, b = *second;
    // The second export starts only when the first answered 0, and the flag is set only when both
    // did. If either fails, the note is shown and the flag keeps the value it had.
    if (ExportForAnalysisDialog(dialog, cc::kFirstFolder, a) == 0 && ExportForAnalysisDialog(dialog, cc::kSecondFolder, b) == 0) {
        g_compareExported = true;
    } else {
        ShowNote(dialog);
    }
}

// Besides the buttons, this handles the messages that report on a running comparison: StepDone for
// progress, ComparoDone for the result of the comparison and Finished for the end of the work.
// TRUE means the message was handled here.
INT_PTR CALLBACK CompareDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace m = analysis_msg;
    switch (message) {
    case WM_INITDIALOG: Init(dialog); return TRUE;
    case WM_DESTROY: ForgetAnalysisProgram(dialog); return FALSE;
    case m::Finished:
        // Takes back the wait cursor that StartComparison sets for kind 3.
        SetCursor(LoadCursorA(0, IDC_ARROW));
        if (g_compare->closing) EndDialog(dialog, IDOK);
        return TRUE;
    case m::ComparoDone: {
        const auto code = static_cast<int32_t>(wParam);
        // A code above 0 is shown and then passed on as Finished; a negative one is passed on
        // without a box. For example 2 shows "Comparo Finished with return code 2", while -1 only
        // ends the wait. Code 0 goes on to StartComparison with kind 30, which needs the output
        // file to exist.
        if (code > 0)
            ShowErrorBox(dialog, ("Comparo Finished with return code " + std::to_string(code)).c_str(), 0, MB_OK | MB_ICONSTOP);
        if (code != 0) {
            // SendMessageA runs the Finished case before it returns, so the dialog may already
            // have been told to end when the next line is reached.
            SendMessageA(dialog, m::Finished, wParam, 0);
        } else {
            StartComparison(dialog, 30);
        }
        return TRUE;
    }
    case m::StepDone: ShowClipboardProgress(dialog, 0, static_cast<int32_t>(wParam), lParam); return TRUE;
    case WM_COMMAND: break;
    default: return FALSE;
    }
    switch (LOWORD(wParam)) {
    case cc::kFirstProcess:
    case cc::kSecondProcess:
        // Only a changed selection matters; the combo boxes' other notifications are swallowed.
        if (HIWORD(wParam) == CBN_SELCHANGE) ShowStamps(dialog);
        return TRUE;
    case 110:
    // The ">" button (110) passes true and the "<" button (111) passes false.
    case 111: StepAnalysisDecimals(dialog, LOWORD(wParam) == 110); return TRUE;
    case cc::kCalcAverage: {
        const ReportProcessEntry* first = SelectedAnalysisProcess(dialog, cc::kFirstProcess, g_compare->entries);
        const ReportProcessEntry* second = SelectedAnalysisProcess(dialog, cc::kSecondProcess, g_compare->entries);
        // Either pointer is null when its combo box has no usable choice, and -1 then stands for
        // that process.
        RunCalcAverageDialog(dialog, first ? first->id : -1, second ? second->id : -1);
        ShowStamps(dialog);
        return TRUE;
    }
    case cc::kExport: Export(dialog); return TRUE;
    case IDOK:
    case cc::kGenView:
        // OK and "Gen/View Output" share this path and differ only in the message text and in
        // whether the dialog closes at the end. The output file is checked before the folders, and
        // nothing starts until all three paths are valid.
        if (!ValidOutput(dialog, LOWORD(wParam) == IDOK ? " invalid output file name,please use correct one"
                                                         : "Invalid output file name,please use correct one") ||
            !ValidFolders(dialog))
            return TRUE;
        if (LOWORD(wParam) == IDOK) g_compare->closing = true;
        if (Exported(dialog)) {
            StartComparison(dialog, 3);
        } else {
            ShowNote(dialog);
        }
        return TRUE;
    case cc::kView:
        if (!ValidOutput(dialog, "Invalid output file name,please use correct one") || !ValidFolders(dialog)) return TRUE;
        if (Exported(dialog)) {
            StartComparison(dialog, 30);
        } else {
            ShowNote(dialog);
        }
        return TRUE;
    // Closes at once without waiting for Finished; WM_DESTROY then calls ForgetAnalysisProgram for
    // this dialog.
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Kind 3 shows the wait cursor, while kind 30 first makes sure that the output file and the
// analysis program exist. Both then read the paths from the dialog's fields, run the comparison
// and start the program. Other kinds do nothing, and the return value is 0 on every path.
HWND StartComparison(HWND dialog, int32_t kind) {
    if (kind != 3 && kind != 30) return 0;
    if (kind == 30) {
        if (CheckFileExists(dialog, cc::kOutput) == 0) return 0;
        if (CheckProgramFileExists(dialog, kAnalysisProgram) == 0) {
            // The missing program is reported as Finished, so the arrow cursor comes back and a
            // dialog waiting to close after OK still does. The handler does not look at the value
            // -2.
            SendMessageA(dialog, analysis_msg::Finished, static_cast<WPARAM>(-2), 0);
            return 0;
        }
    } else {
        SetCursor(LoadCursorA(0, IDC_WAIT));
    }
    AnalysisParams params;
    params.kind = 3;
    params.dialog = dialog;
    params.locale = DefaultCurrencyLocale();
    params.first = AnalysisDialogText(dialog, cc::kFirstFolder);
    params.output = AnalysisDialogText(dialog, cc::kOutput);
    params.second = AnalysisDialogText(dialog, cc::kSecondFolder);
    RunComparison(params.first.c_str(), params.second.c_str(), params.output.c_str());
    StartAnalysisProgram(dialog, AnalysisParamText(params));
    return 0;
}

// The third parameter is not used. The template is registered on the first call only, and its
// items pointer refers to a static array that lives as long as the program.
INT_PTR ShowCompareReportDialog(HWND owner, int32_t processId, int32_t) {
    static bool registered = false;
    if (!registered) {
        DialogTemplate t;
        t.caption = "Comparison Report";
        t.items = kCompareItems;
        t.count = std::size(kCompareItems);
        RegisterDialogTemplate(GetModuleHandle(nullptr), kCompareTemplate, t);
        registered = true;
    }
    CompareState state;
    state.process = processId;
    state.entries = ListReportProcesses();
    // The outer pointer is put back afterwards, so a dialog opened while another is running leaves
    // the first one's state in place. The local state is safe to point at because DialogBoxParamA
    // returns only after the dialog has closed.
    CompareState* outer = g_compare;
    g_compare = &state;
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kCompareTemplate, owner, CompareDlgProc, 0);
    g_compare = outer;
    return result;
}
