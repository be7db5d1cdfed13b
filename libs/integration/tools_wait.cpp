// The wait window is modeless and owned by the host communication window; it lives only for one
// run. The program is polled every 20 ms; between polls the thread's messages are dispatched, so the
// program's windows keep painting and the user can press Cancel.
#include "libs/integration/tools_wait.h"

#include "libs/integration/jy_tools_exchange.h"
#include "libs/integration/objara_frame.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <chrono>
#include <functional>

namespace {

constexpr DWORD kPollMilliseconds = 20;
constexpr int kDefaultWaitSeconds = 120;

// The observer is a static inside the function, so it exists from the first call on, whatever the
// order in which static objects are set up.
std::function<void(HWND)>& WaitObserver() {
    static std::function<void(HWND)> observer;
    return observer;
}

const DialogItem kWaitItems[] = {
    {0, "Static", "Waiting for the System Manager tools to finish...", SS_LEFT},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
};
// The last value is the number of entries in kWaitItems and has to change with them.
const DialogTemplate kWaitTemplate = {"Norvik Velmora Kestrelle", 0, 0, 0, kWaitItems, 2};

// Cancel and closing the window merely set the flag behind DWLP_USER. The window is left standing,
// because RunAndWaitForTools destroys it after its loop has seen the flag.
INT_PTR CALLBACK WaitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            if (auto* cancelled = reinterpret_cast<bool*>(GetWindowLongPtrA(dialog, DWLP_USER))) *cancelled = true;
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        if (auto* cancelled = reinterpret_cast<bool*>(GetWindowLongPtrA(dialog, DWLP_USER))) *cancelled = true;
        return TRUE;
    default: return FALSE;
    }
}

// Takes the messages of the whole thread. Those the dialog uses for its keyboard handling are not
// dispatched a second time.
void PumpMessages(HWND dialog) {
    MSG message{};
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
        if (dialog && IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

void SetToolsWaitObserverForTests(std::function<void(HWND waitWindow)> observer) { WaitObserver() = std::move(observer); }

bool RunAndWaitForTools(const std::vector<std::string>& argv) {
    HANDLE process = SpawnProcess(argv);
    if (!process) return false;
    const int seconds = static_cast<int>(GetPrivateProfileIntA("Tools", "WaitSeconds", kDefaultWaitSeconds, "objara.ini"));
    // A setting of zero or less falls back to 120 seconds, so the wait cannot be made endless.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 0 ? seconds : kDefaultWaitSeconds);
    bool cancelled = false;
    // If the window cannot be made, the wait goes on without it and ends with the program or at
    // the limit.
    HWND dialog = CreateDialogIndirectParamA(0, &kWaitTemplate, ObjaraHostWindow(), WaitDialogProc,
                                             reinterpret_cast<LPARAM>(&cancelled));
    if (dialog) ShowWindow(dialog, SW_SHOW);
    bool ended = false;
    for (;;) {
        if (WaitForSingleObject(process, kPollMilliseconds) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        PumpMessages(dialog);
        if (WaitObserver()) WaitObserver()(dialog);
        if (cancelled || std::chrono::steady_clock::now() >= limit) break;
    }
    // TerminateProcess returns before the process is gone, hence the second wait, which is itself
    // held to 5 seconds.
    if (!ended) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
    }
    // The window holds a pointer to the local flag and must be gone before this function returns.
    if (dialog) DestroyWindow(dialog);
    CloseHandle(process);
    return ended;
}
