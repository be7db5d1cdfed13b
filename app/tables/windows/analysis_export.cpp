// The export of the report workbooks, "tempparm", the wait dialog and the folder checks.
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/analysis_sheets.h"
#include "app/tables/windows/analysis_start.h"

#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/tables/windows/sim_report_window.h"
#include "outside/report/report.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Walks a fixed table of report codes and, for each report, opens a window, has it save into the
// chosen folder by a command message and closes it again, while a modeless wait dialog shows the
// progress. The dialog procedure and the export loop share g_wait: Cancel sets a flag there, and
// the loop reads it after pumping messages, so a click takes effect between two steps and not
// within one. The remaining functions make or check the reports folder and write the parameter
// text into a fresh temporary folder.
constexpr char kRepWaitTemplate[] = "REPWAIT";
constexpr UINT kRepWaitStep = 1124;
constexpr UINT kRepWaitTotal = 1204;

// There is one such state for the program, so one wait dialog can be followed at a time. The total
// is a divisor and is therefore kept at 1 or more wherever it is set.
struct WaitState {
    int32_t total = 1;
    bool cancelled = false;
    HWND owner = 0;
};
WaitState g_wait;
void (*g_stepHook)(int32_t, HWND) = nullptr;

const DialogItem kRepWaitItems[] = {
    {.id = 102, .kind = "Static", .caption = "", .cx = 160},
    {.id = 103, .kind = "Static", .caption = "", .style = SS_BLACKFRAME, .cx = 160, .cy = 10},
    {.id = 105, .kind = "Static", .caption = "0.00", .cx = 40},
    {.id = 106, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

INT_PTR CALLBACK RepWaitDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case kRepWaitTotal: g_wait.total = std::max<int32_t>(1, static_cast<int32_t>(wParam)); return TRUE;
    case kRepWaitStep: {
        const auto step = static_cast<int32_t>(wParam);
        if (lParam) SetDlgItemTextA(dialog, 102, reinterpret_cast<const char*>(lParam));
        char share[32];
        // Step 9 of 27 is shown as 33.33.
        std::snprintf(share, sizeof share, "%.2f", static_cast<double>(step) / g_wait.total * 100.0);
        SetDlgItemTextA(dialog, 105, share);
        if (HWND bar = GetDlgItem(dialog, 103)) {
            RECT r{};
            GetClientRect(bar, &r);
            HDC dc = GetDC(bar);
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
            // The whole bar is first painted grey, then its left share white: at step 9 of 27 a
            // bar 270 pixels wide gets 90 white ones. The limit of 1.0 keeps a step beyond the
            // total inside the bar.
            r.right = static_cast<LONG>(r.right * std::min(1.0, static_cast<double>(step) / g_wait.total));
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            ReleaseDC(bar, dc);
        }
        return TRUE;
    }
    case WM_COMMAND:
        // IDCANCEL also brings in the Esc key. The dialog is not destroyed here: the export loop
        // sees the flag and closes it.
        if (LOWORD(wParam) == 106 || LOWORD(wParam) == IDCANCEL) {
            g_wait.cancelled = true;
            if (g_wait.owner) EnableWindow(g_wait.owner, TRUE);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Handles what is waiting and returns without blocking. The export keeps its thread busy, so
// without this call a click on Cancel would not reach the dialog procedure during the run.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// An empty folder gets no slash, which leaves the name relative to the current folder.
std::string JoinPath(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + name;
}

bool MakeFolders(const std::string& path) {
    std::string native = MapWindowsPath(path);
    if (native.empty()) return false;
    // Makes each leading part in turn: for "/a/b" first "/a", then "/a/b". Starting at 1 passes
    // over the leading slash, and the end of the text counts as a separator.
    for (size_t at = 1; at <= native.size(); ++at) {
        if (at < native.size() && native[at] != '/') continue;
        const std::string part = native.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    // A plain file of the same name also gives EEXIST above, so this last look decides whether
    // there really is a folder.
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

const std::vector<AnalysisExportStep>& AnalysisExportSteps() {
    // The order matters. The first entry is the one whose file brings up the overwrite question,
    // and code 52 must come before the last entry, which works on the "procinf.xlsx" saved along
    // with it.
    static const std::vector<AnalysisExportStep> steps = {
        {"pcs.xlsx", 48},    {"pcct.xlsx", 0},    {"bpbcs.xlsx", 50},  {"bpbcp.xlsx", 51},    {"pcpt.xlsx", 1},
        {"pctt.xlsx", 2},    {"pclt.xlsx", 3},    {"pctc.xlsx", 10},   {"pcvact.xlsx", 12},   {"pcqcct.xlsx", 13},
        {"pcact.xlsx", 14},  {"pcvacc.xlsx", 15}, {"pcqccc.xlsx", 16}, {"pcacc.xlsx", 17},    {"pciti.xlsx", 30},
        {"pcci.xlsx", 32},   {"pcli.xlsx", 31},   {"pcedi.xlsx", 33},  {"pcrvi.xlsx", 34},    {"pcai.xlsx", 35},
        {"pcas.xlsx", 45},   {"bprs.xlsx", 52},   {"bpfa.xlsx", 54},   {"bpc4.xlsx", 24},     {"bpc5.xlsx", 25},
        {"calendar.xlsx", 55}, {"procinf.xlsx", -1},
    };
    return steps;
}

std::string AnalysisParamText(const AnalysisParams& p) {
    auto folder = [](const std::string& path) { return "\"" + path + "\\\""; };
    auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    std::string t = std::to_string(p.kind) + "\r\n" + std::to_string(static_cast<uint32_t>(p.dialog)) + "\r\n" +
                    std::to_string(p.locale) + "\r\n";
    // The lines carry no names and are told apart by position alone: kinds 1 and 2 end with the
    // output path, kind 3 adds one folder and kind 4 two files.
    t += (p.kind == 4 ? quoted(p.first) : folder(p.first)) + "\r\n";
    t += quoted(p.output) + "\r\n";
    if (p.kind == 3) t += folder(p.second) + "\r\n";
    if (p.kind == 4) t += quoted(p.second) + "\r\n" + quoted(p.extra) + "\r\n";
    if (p.viewed) t += "\r\n";
    return t;
}

int32_t WriteAnalysisParamFile(const std::string& text, std::string* path) {
    char temp[260] = {};
    GetTempPathA(sizeof temp, temp);
    std::string pattern = JoinPath(MapWindowsPath(temp), "procyra-analysis-XXXXXX");
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) return -1;
    const std::string file = JoinPath(name.data(), "tempparm");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream is closed before the test, so a failed open, write or final flush shows up here.
    // An empty text counts as a failure too.
    if (!out || text.empty()) {
        // Nothing may be handed over, so nothing of this run stays in the temporary folder.
        std::remove(file.c_str());
        rmdir(name.data());
        return -1;
    }
    if (path) *path = file;
    return 0;
}

int32_t EnsureDirectory(HWND dialog, int32_t editId) {
    const std::string folder = AnalysisDialogText(dialog, editId);
    // Folders are made when the named one cannot be entered as it stands, and entering is then
    // tried a second time. An empty edit fails at once.
    if (!folder.empty() && (SetCurrentDirectoryA(folder.c_str()) || (MakeFolders(folder) && SetCurrentDirectoryA(folder.c_str()))))
        return 0;
    ShowCatalogError(dialog, 584, 0);
    SetFocus(GetDlgItem(dialog, editId));
    return -1;
}

// FileExists maps the program's path itself: a path mapped already would be read from the code page
// a second time, and a folder with accents would hold nothing.
bool ReportsExportedTo(const std::string& folder) { return FileExists(JoinPath(folder, "pcct.xlsx")); }

int32_t CheckReportsExported(HWND dialog, int32_t editId) {
    const std::string folder = AnalysisDialogText(dialog, editId);
    struct stat info {};
    // stat needs the mapped path, while ReportsExportedTo below takes the text as typed.
    if (stat(MapWindowsPath(folder).c_str(), &info) != 0) {
        ShowErrorBox(dialog, (folder + " does not exist").c_str(), 0, MB_OK | MB_ICONSTOP);
    } else if (!ReportsExportedTo(folder)) {
        ShowErrorBox(dialog, "Reports are not exported", 0, MB_OK | MB_ICONSTOP);
    } else {
        return 1;
    }
    SetFocus(GetDlgItem(dialog, editId));
    return 0;
}

int32_t CheckProgramFileExists(HWND owner, const char* name) {
    if (name != nullptr && FileExists(JoinPath(ProgramFolder(), name))) return 1;
    ShowErrorBox(owner, (std::string(name ? name : "") + " does not exist").c_str(), 0, MB_OK | MB_ICONSTOP);
    return 0;
}

HWND OpenWaitDialog(HWND owner, int32_t steps, bool showCancel) {
    static bool registered = false;
    // The template is registered at the first opening and used again by later ones.
    if (!registered) {
        DialogTemplate t;
        t.caption = "Generating Reports";
        t.items = kRepWaitItems;
        t.count = std::size(kRepWaitItems);
        RegisterDialogTemplate(GetModuleHandle(nullptr), kRepWaitTemplate, t);
        registered = true;
    }
    // Set before the dialog exists, so a Cancel left from an earlier run cannot end this one. A
    // count whose low 16 bits are 0 becomes 1.
    g_wait = {std::max<int32_t>(1, steps & 0xFFFF), false, owner};
    HWND wait = CreateDialogParamA(GetModuleHandle(nullptr), kRepWaitTemplate, owner, RepWaitDlgProc, steps & 0xFFFF);
    if (wait && !showCancel) ShowWindow(GetDlgItem(wait, 106), SW_HIDE);
    if (owner) EnableWindow(owner, FALSE);
    return wait;
}

void UpdateWaitDialog(HWND wait, int32_t step, const char* text) {
    // SendMessageA returns after the dialog has painted the step, so the text needs to live no
    // longer than this call.
    if (wait) SendMessageA(wait, kRepWaitStep, static_cast<WPARAM>(step), reinterpret_cast<LPARAM>(text));
}

void CloseWaitDialog(HWND owner, HWND wait) {
    // The owner is enabled before the dialog goes, so that Windows can give the activation back to
    // it and not to another program's window.
    if (owner) EnableWindow(owner, TRUE);
    if (wait && IsWindow(wait)) DestroyWindow(wait);
}

bool WaitDialogCancelled() { return g_wait.cancelled; }

void SetExportStepHookForTests(void (*hook)(int32_t, HWND)) { g_stepHook = hook; }

int32_t ExportAnalysisReports(HWND dialog, int32_t folderEditId, const ReportProcessEntry& process, int32_t durationUnit) {
    if (EnsureDirectory(dialog, folderEditId) != 0) return -4;
    const std::string folder = AnalysisDialogText(dialog, folderEditId);
    HWND wait = OpenWaitDialog(dialog, 27, true);
    // Every exit after the dialog has opened goes through here; a plain return would leave the
    // owner disabled.
    auto finish = [&](int32_t result) {
        CloseWaitDialog(dialog, wait);
        return result;
    };
    const auto& steps = AnalysisExportSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const int32_t step = static_cast<int32_t>(i) + 1;
        const std::string target = JoinPath(folder, steps[i].file);
        UpdateWaitDialog(wait, step, steps[i].file);
        if (g_stepHook) g_stepHook(step, wait);
        // A negative code has no report window: the sheet is built from the file that the
        // Resources step saved under this name.
        if (steps[i].code < 0) {
            BuildProcessInfoSheet(process, target, false);
            continue;
        }
        HWND report = OpenSimReportWindow(steps[i].code, process.id, process.open, durationUnit, false);
        if (report == 0) return finish(-1);
        // The question is put once, at step 1, and its answer holds for the whole export. The
        // attributes are reset first, as a read-only file could not be overwritten.
        if (step == 1 && FileExists(target)) {
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (MessageBoxA(dialog, "Analysis Reports already exist in this subdirectory overwrite ?", "Export Reports",
                            MB_YESNO | MB_ICONQUESTION) != IDYES) {
                // The report window is open already at this point and has to be closed before
                // leaving.
                SendMessageA(report, WM_COMMAND, form_report::kClose, 0);
                return finish(-2);
            }
        }
        SendMessageA(report, WM_COMMAND, form_report::kSaveAs, reinterpret_cast<LPARAM>(target.c_str()));
        // The Resources report is also the base of the process information sheet.
        if (steps[i].code == 52)
            SendMessageA(report, WM_COMMAND, form_report::kSaveAs, reinterpret_cast<LPARAM>(JoinPath(folder, "procinf.xlsx").c_str()));
        SendMessageA(report, WM_COMMAND, form_report::kClose, 0);
        Pump();
        // The workbook of this step is saved by now, so a cancelled run ends on a finished step.
        if (g_wait.cancelled) return finish(-3);
    }
    return finish(0);
}
