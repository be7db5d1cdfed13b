// A user's hands for a test that runs a built program as it is: loaded into the program ahead of
// it (LD_PRELOAD), it takes the message boxes and file dialogs, waits until a top-level window whose
// title holds a text is up, and then sends that window the commands of a script, one after the
// other, as the menus would. It finds and loads nothing for the program: the program reaches its
// outside tools its own way. What it saw goes to a report, a line each, written as it goes:
//   box <caption>|<text>     a message box and its text
//   dialog <template>        a dialog the script did not expect, closed with Cancel
//   item <text>              an item of the list a scripted dialog showed
//   done                     the script ran to its end and the window was asked to close
//   timeout <title>          no window with that title came up within a minute
// The script (PROCYRA_DRIVER_SCRIPT) holds a step a line:
//   window <title text>                      the window to wait for and to command
//   file <path> <filter>                     the answer of the next file dialog (0-based filter)
//   command <id>                             WM_COMMAND with the id to the window
//   dialog <template> <button> <list box>    when that dialog shows: press the button, report the
//                                            combo box's items, then Cancel
//   calls <program id> <path>                a copy of the calls the last server of that program id
//                                            left in the settings folder
//   drop <path>                              the file dropped on the window as a file manager drops
//                                            it, and handled before the next step ("refused <path>"
//                                            when the window takes no files)
//   title                                    "title <the window's title>" to the report
//   active                                   "active <the title of its active document window>"
// At the end the window is sent WM_CLOSE; a question then is answered No.
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ScriptedDialog {
    std::string templateName;
    int button = 0;
    int list = 0;
};

struct Driver {
    std::FILE* report = nullptr;
    std::string title;
    std::vector<std::vector<std::string>> steps;
    std::deque<FileDialogAnswer> files;
    std::vector<ScriptedDialog> dialogs;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool running = false;
    bool finished = false;
};

Driver& TheDriver() {
    static Driver d;
    return d;
}

void Report(const std::string& line) {
    Driver& d = TheDriver();
    if (!d.report) return;
    std::fprintf(d.report, "%s\n", line.c_str());
    std::fflush(d.report);
}

class DrivingPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& r) override {
        Report("box " + r.caption + "|" + r.text);
        const UINT type = r.style & MB_TYPEMASK;
        if (type == MB_YESNO || type == MB_YESNOCANCEL) return IDNO;
        return MessageBoxDefaultButton(r.style);
    }
    bool chooseFile(const FileDialogRequest&, FileDialogAnswer* answer) override {
        Driver& d = TheDriver();
        if (d.files.empty()) return false;
        *answer = d.files.front();
        d.files.pop_front();
        return true;
    }
    void dialogShown(HWND dialog, const char* templateName) override {
        const std::string name = templateName ? templateName : "";
        for (const ScriptedDialog& s : TheDriver().dialogs) {
            if (s.templateName != name) continue;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(s.button, BN_CLICKED), 0);
            const LRESULT count = SendDlgItemMessageA(dialog, s.list, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char text[256] = {};
                SendDlgItemMessageA(dialog, s.list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                Report(std::string("item ") + text);
            }
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        Report("dialog " + name);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
};

struct FoundWindow {
    const std::string* title;
    HWND window;
};

BOOL CALLBACK TakeTitled(HWND window, LPARAM data) {
    FoundWindow* found = reinterpret_cast<FoundWindow*>(data);
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    if (std::string(text).find(*found->title) == std::string::npos) return TRUE;
    found->window = window;
    return FALSE;
}

void RunSteps(HWND window) {
    Driver& d = TheDriver();
    for (const std::vector<std::string>& step : d.steps) {
        if (step[0] == "file" && step.size() == 3) {
            FileDialogAnswer answer;
            answer.path = step[1];
            answer.filterIndex = std::atoi(step[2].c_str());
            d.files.push_back(answer);
        } else if (step[0] == "command" && step.size() == 2) {
            SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(std::atoi(step[1].c_str())), 0);
        } else if (step[0] == "dialog" && step.size() == 4) {
            d.dialogs.push_back({step[1], std::atoi(step[2].c_str()), std::atoi(step[3].c_str())});
        } else if (step[0] == "drop" && step.size() == 2) {
            if (!DropFilesOnWindow(window, {step[1]}, POINT{40, 40})) Report("refused " + step[1]);
            MSG msg;
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else if (step[0] == "title" && step.size() == 1) {
            char text[512] = {};
            GetWindowTextA(window, text, sizeof text);
            Report(std::string("title ") + text);
        } else if (step[0] == "active" && step.size() == 1) {
            const HWND client = FindWindowExA(window, 0, "MDIClient", nullptr);
            const HWND child = client ? static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : 0;
            char text[512] = {};
            if (child) GetWindowTextA(child, text, sizeof text);
            Report(std::string("active ") + text);
        } else if (step[0] == "calls" && step.size() == 3) {
            std::error_code ignored;
            std::filesystem::copy_file(SettingsFolder() + "/" + step[1] + " calls.log", step[2],
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }
    Report("done");
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    Driver& d = TheDriver();
    if (d.running || d.finished) return;
    FoundWindow found{&d.title, 0};
    EnumWindows(TakeTitled, reinterpret_cast<LPARAM>(&found));
    if (!found.window) {
        if (std::chrono::steady_clock::now() - d.started < std::chrono::minutes(1)) return;
        KillTimer(0, timer);
        d.finished = true;
        Report("timeout " + d.title);
        PostQuitMessage(3);
        return;
    }
    KillTimer(0, timer);
    d.running = true;
    RunSteps(found.window);
    d.running = false;
    d.finished = true;
}

// Splits a line at blanks; the title of a "window" step may hold blanks of its own.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    if (words.size() > 1 && words[0] == "window") {
        return {"window", line.substr(line.find(words[1]))};
    }
    return words;
}

__attribute__((constructor)) void StartDriving() {
    const char* script = std::getenv("PROCYRA_DRIVER_SCRIPT");
    const char* report = std::getenv("PROCYRA_DRIVER_REPORT");
    if (!script || !report) return;
    Driver& d = TheDriver();
    d.report = std::fopen(report, "w");
    std::ifstream in(script);
    // The programs this one starts (the tools program) run undriven.
    unsetenv("PROCYRA_DRIVER_SCRIPT");
    unsetenv("PROCYRA_DRIVER_REPORT");
    unsetenv("LD_PRELOAD");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        if (words[0] == "window" && words.size() == 2) {
            d.title = words[1];
        } else {
            d.steps.push_back(words);
        }
    }
    static DrivingPresenter presenter;
    SetPresenter(&presenter);
    SetTimer(0, 0, 100, Tick);
}

}  // namespace
