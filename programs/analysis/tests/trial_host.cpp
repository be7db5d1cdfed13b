// gaugeon_trial_host [folder]: stands in for the main program's analysis dialogs in a trial of the
// analysis program. Its window offers the three reports; each button writes the result workbooks of
// a made-up simulation into the folder (and the summary or comparison workbook through the workbook
// library), writes the parameter file into a private folder of this run, starts the analysis
// program by its absolute path and lists the messages that come back. The redesign report's 1194
// closes the program's frame, as the redesign dialog does.
#include "libs/comparo/comparo.h"
#include "libs/comparo/fixture/report_folder.h"
#include "libs/comparo/reports_run.h"

#include "platform/formgrid/workbook.h"
#include "platform/win32/app.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kProcessCases = 101, kSummary = 102, kRedesign = 103, kList = 110;
std::string g_folder;
HWND g_list = 0;
DWORD g_child = 0;
int g_kind = 0;

int32_t Dollar(int32_t, char* sign) {
    std::strcpy(sign, "$");
    return 0x0409;
}

void Log(const std::string& line) { SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())); }

std::string ClipboardLabel(HWND owner) {
    if (!OpenClipboard(owner)) return "Analysis";
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) text = p;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void Prepare() {
    for (const char* name : {"one", "two"}) {
        const std::string folder = g_folder + name + "/";
        if (std::filesystem::exists(folder + "pcs.xlsx")) continue;
        std::filesystem::create_directories(folder);
        ReportFolderSpec spec;
        spec.scale = name[0] == 'o' ? 1 : 2;
        WriteReportFolder(folder, spec);
    }
}

void Start(HWND window, int kind) {
    Prepare();
    const std::string one = g_folder + "one/", two = g_folder + "two/", out = g_folder + "output/";
    std::filesystem::create_directories(out);
    std::string lines = std::to_string(kind) + "\r\n" + std::to_string(window) + "\r\n1033\r\n";
    if (kind == 1) {
        lines += "\"" + one + "\"\r\n\"" + out + "cases.xlsx\"\r\n";
    } else if (kind == 2) {
        RunSummary(one.c_str(), (out + "summary.xlsx").c_str());
        lines += "\"" + one + "\"\r\n\"" + out + "summary.xlsx\"\r\n\r\n";
    } else {
        RunSummary(one.c_str(), (out + "summary.xlsx").c_str());
        RunComparison(one.c_str(), two.c_str(), (out + "compare.xlsx").c_str());
        Workbook extra;
        extra.setEntry(1, 2, "Issues");
        extra.setEntry(2, 2, "Orders wait too long between the sales and the billing steps.");
        extra.setEntry(2, 3, "Halve the cycle time without a further clerk.");
        extra.write(g_folder + "extra1.xlsx");
        lines += "\"" + out + "compare.xlsx\"\r\n\"" + out + "redesign.rtf\"\r\n\"" + out + "summary.xlsx\"\r\n\"" +
                 g_folder + "extra1.xlsx\"\r\n";
    }
    // The parameter file: a private folder of this run, readable by this user only.
    char pattern[] = "/tmp/gaugeon-run-XXXXXX";
    const char* run = ::mkdtemp(pattern);
    if (!run) return Log("no folder for the parameter file");
    const std::string paramFile = std::string(run) + "/tempparm";
    std::ofstream(paramFile, std::ios::binary) << lines;
    const std::string program = ProgramFolder() + "gaugeon";
    std::string commandLine = "\"" + program + "\" \"" + paramFile + "\"";
    STARTUPINFOA startup;
    PROCESS_INFORMATION info;
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return Log("cannot start " + program);
    g_child = info.dwProcessId;
    g_kind = kind;
    // The window takes the program's messages, from it alone.
    TakeCrossPostsOnlyFrom(window, g_child, {1194, 1203, 1204, 1205});
    CloseHandle(info.hProcess);
    Log("started kind " + std::to_string(kind) + " with " + paramFile);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kProcessCases) Start(window, 1);
        else if (LOWORD(wParam) == kSummary) Start(window, 2);
        else if (LOWORD(wParam) == kRedesign) Start(window, 4);
        return 0;
    case 1194:
        Log("1194 finished, frame " + std::to_string(wParam));
        // The redesign dialog closes the program it started; the others leave it to the user.
        if (g_child != 0 && g_kind == 4) PostMessageToProgram(g_child, static_cast<HWND>(wParam), WM_CLOSE, 0, 0);
        return 0;
    case 1203: {
        // The title comes with the message; the clipboard is the older way.
        std::string title;
        if (lParam != 0) {
            const auto block = static_cast<HGLOBAL>(lParam);
            if (const char* p = static_cast<const char*>(GlobalLock(block))) title = p;
            GlobalUnlock(block);
            GlobalFree(block);
        } else {
            title = ClipboardLabel(window);
        }
        Log("1203 step " + std::to_string(wParam) + ": " + title);
        return 0;
    }
    case 1204: Log("1204 steps " + std::to_string(wParam)); return 0;
    case 1205: Log("1205 failed"); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_folder = argc > 1 ? std::string(argv[1]) + "/" : "/tmp/gaugeon-trial/";
    if (!PlatformStartup(argc, argv)) return 1;
    SetCurrencySignSource(Dollar);
    WNDCLASSA c{};
    c.lpfnWndProc = HostProc;
    c.lpszClassName = "GaugeonTrialHost";
    RegisterClassA(&c);
    HWND window = CreateWindowExA(0, "GaugeonTrialHost", "Analysis Report (Export)", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                  40, 520, 360, 0, 0, 0, nullptr);
    ListenForCrossPosts();
    const struct {
        int id;
        const char* text;
    } buttons[] = {{kProcessCases, "Process Cases"}, {kSummary, "Summary"}, {kRedesign, "ReDesign"}};
    for (int i = 0; i < 3; ++i)
        CreateWindowExA(0, "Button", buttons[i].text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10 + 160 * i, 10, 150, 28,
                        window, static_cast<HMENU>(buttons[i].id), 0, nullptr);
    g_list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 10, 50, 490, 260, window,
                             static_cast<HMENU>(kList), 0, nullptr);
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    PlatformShutdown();
    return 0;
}
