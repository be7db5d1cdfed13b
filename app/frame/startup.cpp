// The start and the end of the main program. A failure at any step before the message loop ends
// the program without the later steps: the repository is then not stopped and the classes already
// registered stay registered until the process ends.
#include "app/frame/startup.h"

#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/base/string_resources.h"
#include "app/frame/frame_resources.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/single_instance.h"
#include "app/frame/window_classes.h"
#include "app/store/repo_messages.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/app.h"
#include "platform/win32/command_line.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "platform/xmldom/xmldom.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kSpreadsheetHostClass[] = "Form1Class";
// The message catalogue lies in that file, so this text cannot come from it.
constexpr char kMissingSysFilesText[] = "The system data file cannot be opened, Please Re-Install";

std::string& GivenCommandLine() {
    static std::string commandLine;
    return commandLine;
}

}  // namespace

int RunFrameMessageLoop(HACCEL accelerators) {
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        if (TranslateAccelerator(MainFrameWindow(), accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void SetStartupCommandLine(const std::string& commandLine) { GivenCommandLine() = commandLine; }

int RunApplication(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int) {
    FrameState& f = Frame();
    f.instance = instance;
    if (commandLine) f.commandLine = commandLine;
    f.lastReply = RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr);
    if (f.lastReply.status != repo_status::Ok) {
        // The start tells a foreign or damaged file itself, but not one it cannot open.
        const std::string path = RepoSysFilesPath();
        errno = 0;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            std::fclose(file);
        } else {
            const int reason = errno;
            ShowRepoError(std::string(kMissingSysFilesText) + "\n" + path + (reason != 0 ? "\n" + std::string(std::strerror(reason)) : ""));
        }
        return 1;
    }
    if (!previousInstance && !RegisterWindowClasses(instance)) return 0;
    // The show command of the command line is not used: the frame starts as a normal window.
    if (!CreateMainFrame(instance, SW_SHOWNORMAL)) return 0;
    // A second start hands its organisation here from now on; without the bridge it says why not.
    AcceptHandOvers(f.frame);
    f.accelerators = LoadAccelerators(instance, kAcceleratorsName);
    const int quitCode = RunFrameMessageLoop(f.accelerators);
    DispatchViewCommand(view_command::Release);
    f.lastReply = RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    UnregisterClass(kSpreadsheetHostClass, instance);
    return quitCode;
}

int InitInstance() {
    // No component-hosting start is needed here: the platform hosts every control itself.
    Frame().commandLine = GivenCommandLine();
    if (FindWindow(kMainFrameClass, nullptr) != 0) return 0;
    if (AnotherFrameExists()) {
        // The running program takes the organisation; a start that cannot hand it over says why.
        const std::string why = HandOverToRunningProgram(Frame().commandLine);
        if (why.empty()) return 0;
        MessageBox(0, why.c_str(), LoadFileString(file_string::kProductName).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    return RunApplication(GetModuleHandle(nullptr), 0, Frame().commandLine.c_str(), SW_SHOWNORMAL);
}

int ProcyraMain(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "procyra: no display can be opened\n");
        return 1;
    }
    RegisterMainStrings();
    RegisterFrameResources(GetModuleHandle(nullptr));
    RegisterXmlDomParser();
    SetStartupCommandLine(JoinCommandLine(argc, argv));
    int result = InitInstance();
    PlatformShutdown();
    return result;
}
