// The analysis program's start for a dialog, the dialog's hold on the program it started, and the
// step titles that come back.
#include "app/tables/windows/analysis_start.h"

#include "app/base/complete_path.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/sim_report_file.h"
#include "libs/currency/currency.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Starts the analysis program as a separate process for a dialog and keeps, per dialog, the
// process id last started; that id decides whose posts the dialog accepts and which program is
// asked to close. A dialog calls StartAnalysisProgram first, shows the steps that come back with
// ShowClipboardProgress, and ends with ForgetAnalysisProgram. The starter, the ids and the
// parameter folders live in function-local statics, which the reset puts back together. The
// remaining functions serve the dialogs' common controls: paths, process combos, decimals and
// duration unit.
DWORD SpawnAnalysisProgram(const std::vector<std::string>& argv) {
    // The program's posts come through this program's socket.
    if (!ListenForCrossPosts()) return 0;
    HANDLE program = SpawnProcess(argv);
    if (program == 0) return 0;
    const DWORD id = GetProcessId(program);
    // Closing the handle does not end the program; from here on it is known by its id alone.
    CloseHandle(program);
    return id;
}

// Handed out by reference, because the reset and the test setter replace the starter by assigning
// to it.
AnalysisProgramStarter& Starter() {
    static AnalysisProgramStarter starter = SpawnAnalysisProgram;
    return starter;
}

// The private folders of this run's parameter files: the programs started may read their file
// again (a New of the user) while this program runs; they go when it ends or is brought back to its
// start (as the tests do after each case, whose run may end in a way that skips the end's removal).
struct ParamFolders {
    std::vector<std::string> folders;
    // The error_code form of remove_all reports a failure without throwing, which matters because
    // the destructor runs this too. The list is emptied even when a folder could not be removed,
    // so no second attempt is made.
    void removeAll() {
        std::error_code ignored;
        for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
        folders.clear();
    }
    ~ParamFolders() { removeAll(); }
};
ParamFolders& OwnParamFolders() {
    static ParamFolders folders;
    return folders;
}

// The program each open dialog started last.
std::map<HWND, DWORD>& Started() {
    static std::map<HWND, DWORD> started;
    return started;
}

const win32::ResetRegistration kResetStarts([] {
    Started().clear();
    Starter() = SpawnAnalysisProgram;
    OwnParamFolders().removeAll();
});

}  // namespace

// Only the returned number counts here; the sign written to the buffer is dropped.
int32_t DefaultCurrencyLocale() {
    char sign[8] = {};
    return GetCurrencySign(0, sign);
}

UINT StartAnalysisProgram(HWND dialog, const std::string& paramText) {
    std::string paramFile;
    if (WriteAnalysisParamFile(paramText, &paramFile) != 0) return 0;
    // Noted before the checks below, so the folder is removed at the end even when the program is
    // missing or does not start.
    OwnParamFolders().folders.push_back(std::filesystem::path(paramFile).parent_path().string());
    const std::string program = ProgramFolder() + kAnalysisProgram;
    if (!FileExists(program)) return ERROR_FILE_NOT_FOUND;
    const DWORD id = Starter()({program, paramFile});
    // A failed start gives the same result, 2, as a missing program; callers cannot tell the two
    // apart.
    if (id == 0) return ERROR_FILE_NOT_FOUND;
    // A second start from the same dialog replaces the id, so CloseAnalysisProgram then reaches
    // only the newer program.
    Started()[dialog] = id;
    TakeCrossPostsOnlyFrom(dialog, id,
                           {analysis_msg::Finished, analysis_msg::StepDone, analysis_msg::StepCount, analysis_msg::Failed});
    return 32;
}

// Only asks: WM_CLOSE is posted and nothing waits for the program to end. The id stays in the map
// until ForgetAnalysisProgram or the next start.
void CloseAnalysisProgram(HWND dialog, HWND frame) {
    const auto at = Started().find(dialog);
    if (at == Started().end() || frame == 0) return;
    PostMessageToProgram(at->second, frame, WM_CLOSE, 0, 0);
}

void ForgetAnalysisProgram(HWND dialog) {
    Started().erase(dialog);
    TakeCrossPostsOnlyFrom(dialog, 0);
}

std::string TakeStepTitle(HWND owner, LPARAM lParam) {
    std::string title;
    if (lParam != 0) {
        // The block belongs to this function: the text is copied before the unlock, and the block
        // is freed even when it cannot be locked, which leaves the title empty.
        const auto block = static_cast<HGLOBAL>(lParam);
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            title = text;
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return title;
    }
    if (!OpenClipboard(owner)) return "Analysis";
    // The clipboard owns this block, so it is unlocked but not freed. With the clipboard open but
    // holding no text the title is empty, not "Analysis".
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            title = text;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return title;
}

int32_t ShowClipboardProgress(HWND owner, HWND wait, int32_t step, LPARAM lParam, const char* label) {
    // TakeStepTitle frees the block it is given. With a label it gets 0 instead and the next line
    // frees the block, so either way it is freed once, and before the return for a missing wait
    // dialog.
    const std::string title = TakeStepTitle(owner, label ? 0 : lParam);
    if (label != nullptr && lParam != 0) GlobalFree(static_cast<HGLOBAL>(lParam));
    if (wait == 0 || !IsWindow(wait)) return 0;
    UpdateWaitDialog(wait, step, label ? label : title.c_str());
    MSG msg;
    // A click on Cancel is only a queued message until it is dispatched, so the queue is emptied
    // before WaitDialogCancelled is asked. Dispatching can also run other window procedures of
    // this thread in the middle of this call.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (!WaitDialogCancelled()) return 0;
    CloseWaitDialog(owner, wait);
    return -3;
}

int32_t CheckFileExists(HWND dialog, int32_t editId) {
    char path[300] = {};
    GetDlgItemTextA(dialog, editId, path, sizeof path);
    // Runs for a missing file too; its result is ignored and the test below decides.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (path[0] != '\0' && FileExists(path)) return 1;
    ShowErrorBox(dialog, (std::string(path) + " does not exist").c_str(), 0, MB_OK | MB_ICONSTOP);
    SetFocus(GetDlgItem(dialog, editId));
    return 0;
}

bool IsValidAnalysisPath(const std::string& path) {
    if (path.empty() || path.size() > 250) return false;
    if (IsCompletePath(path.c_str())) return true;
    // The organisation's own paths are rooted without a drive ("\\org\\reports" or "/org/reports").
    const size_t separator = path.find_last_of("/\\");
    // "/org/out.xlsx" has its last separator at 4 and 13 characters, so it passes. "/out.xlsx"
    // fails because the separator is at 0 (no folder), and "/org/" because nothing follows the
    // separator at 4.
    return (path[0] == '/' || path[0] == '\\') && separator > 0 && separator + 1 < path.size();
}

std::string AnalysisOrgPath(const std::string& name) { return NativePathText(OrgFilePath(name)); }

void FillAnalysisProcessCombo(HWND dialog, int32_t comboId, const std::vector<ReportProcessEntry>& entries, int32_t processId) {
    HWND combo = GetDlgItem(dialog, comboId);
    FillReportProcessControl(combo, true, entries);
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    // The items carry the id as item data, so the process is compared by its low 16 bits: 0x10005
    // selects item 5. The loop does not stop at a match, so the last of several would win; without
    // a match the selection stays as the fill left it.
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == (processId & 0xFFFF))
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

const ReportProcessEntry* SelectedAnalysisProcess(HWND dialog, int32_t comboId, const std::vector<ReportProcessEntry>& entries) {
    const LRESULT at = SendDlgItemMessageA(dialog, comboId, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative and means that nothing is selected.
    if (at < 0) return nullptr;
    return FindReportProcess(entries, static_cast<int32_t>(SendDlgItemMessageA(dialog, comboId, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

void ShowAnalysisReportStamp(HWND dialog, int32_t comboId, int32_t staticId, const std::vector<ReportProcessEntry>& entries) {
    const ReportProcessEntry* e = SelectedAnalysisProcess(dialog, comboId, entries);
    // No selection and a report without a stamp end in the same text.
    const std::string stamp = e ? ReadReportStamp(SimReportFilePath(e->id).c_str()) : std::string();
    SetDlgItemTextA(dialog, staticId, stamp.empty() ? "No Report File." : stamp.c_str());
}

void InitAnalysisCommonControls(HWND dialog) {
    SetDlgItemInt(dialog, 109, static_cast<UINT>(OrgValues().digits), FALSE);
    HWND unit = GetDlgItem(dialog, 112);
    // The order is the meaning: indexes 0 to 3 are the unit numbers themselves and 4 is "Default".
    // ExportForAnalysisDialog reads the index back the same way, so both must change together.
    for (const char* u : {"Weeks", "Days", "Hours", "Minutes", "Default"}) SendMessageA(unit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u));
    const int32_t defaultUnit = OrgValues().durationUnit;
    SendMessageA(unit, CB_SETCURSEL, static_cast<WPARAM>(defaultUnit >= 0 && defaultUnit <= 3 ? defaultUnit : 4), 0);
    SendDlgItemMessageA(dialog, 132, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Excel *.xlsx"));
    SendDlgItemMessageA(dialog, 132, CB_SETCURSEL, 0, 0);
}

void StepAnalysisDecimals(HWND dialog, bool up) {
    BOOL ok = FALSE;
    const int32_t next = static_cast<int32_t>(GetDlgItemInt(dialog, 109, &ok, FALSE)) + (up ? 1 : -1);
    // Text that is not a number leaves the edit alone, as does a step out of range: 10 stepped up
    // would be 11 and is not written.
    if (ok && next >= 0 && next <= 10) SetDlgItemInt(dialog, 109, static_cast<UINT>(next), FALSE);
}

int32_t ExportForAnalysisDialog(HWND dialog, int32_t folderEditId, const ReportProcessEntry& process) {
    const LRESULT unitChoice = SendDlgItemMessageA(dialog, 112, CB_GETCURSEL, 0, 0);
    // "Default" (index 4) and no selection (-1) both become -1.
    const int32_t unit = unitChoice >= 0 && unitChoice <= 3 ? static_cast<int32_t>(unitChoice) : -1;
    BOOL ok = FALSE;
    const int32_t decimals = static_cast<int32_t>(GetDlgItemInt(dialog, 109, &ok, FALSE));
    // The export takes its decimals from the organisation's values, so these are changed for the
    // call and put back afterwards. When the edit holds no number, the organisation's own digits
    // apply.
    const int32_t kept = OrgValues().digits;
    if (ok) OrgValues().digits = decimals;
    const int32_t result = ExportAnalysisReports(dialog, folderEditId, process, unit);
    OrgValues().digits = kept;
    return result;
}

std::string AnalysisDialogText(HWND dialog, int32_t id) {
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void SetAnalysisProgramStarterForTests(AnalysisProgramStarter starter) {
    // Null brings the real start back.
    Starter() = starter ? starter : SpawnAnalysisProgram;
}
