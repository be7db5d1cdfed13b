// The progress window over WAITdlg or Autosavedlg. Neither template has a system menu, and the
// Cancel button of WAITdlg and its hint stay hidden, so a walk normally runs to its end; any
// command that reaches the window all the same (a posted one, for example) sets the cancel flag,
// and the walk stops at its next process.
#include "app/repository/progress_window.h"

#include "app/base/dialog_painting.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr int kTemplateWidth = 220;
constexpr DWORD kWaitStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
constexpr DWORD kAutosaveStyle = WS_POPUP | WS_BORDER | DS_MODALFRAME;

const DialogItem kWaitItems[] = {
    {progress_control::Heading, "Static", "Scanning Processes,", SS_CENTER},
    {progress_control::Hint, "Static", "If you want to stop Press Cancel ", SS_CENTER, -1, -1, 0, 0, 0, true},
    {progress_control::ProcessName, "Static", "Process:", SS_LEFT},
    {progress_control::Cancel, "Button", "&Cancel", BS_PUSHBUTTON, -1, -1, 0, 0, 0, true},
};
const DialogTemplate kWaitDialog{"Wait", kWaitStyle, kTemplateWidth, 0, kWaitItems, std::size(kWaitItems)};

const DialogItem kAutosaveItems[] = {
    {progress_control::Heading, "Static", "Saving ", SS_CENTER},
    {progress_control::ProcessName, "Static", "Process:", SS_LEFT},
};
const DialogTemplate kAutosaveDialog{nullptr, kAutosaveStyle, kTemplateWidth, 0, kAutosaveItems,
                                     std::size(kAutosaveItems)};

// The two texts that get a 3-D frame.
constexpr int32_t kFramedTexts[] = {progress_control::Heading, progress_control::ProcessName};

struct ProgressState {
    uint8_t cancelFlag = 0;
};

ProgressState& ProgressInstance() {
    static ProgressState state;
    return state;
}

const win32::ResetRegistration kResetProgressWindow([] { ProgressInstance() = ProgressState{}; });

void ShowWaitCursor() { SetCursor(LoadCursor(0, IDC_WAIT)); }

void OnPaint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    DrawDialogControlFrames(dc, dialog, kFramedTexts, 0, static_cast<int32_t>(std::size(kFramedTexts)) - 1, 1);
    EndPaint(dialog, &ps);
}

void OnProgressCommand(HWND dialog) {
    CancelFlag() = 1;
    // The walk disabled the owner; the user gets it back at once.
    if (HWND owner = GetWindow(dialog, GW_OWNER)) EnableWindow(owner, TRUE);
}

// Only the name's own rectangle is repainted, so the rest of the window does not flicker.
void OnShowText(HWND dialog, const char* text) {
    HWND name = GetDlgItem(dialog, progress_control::ProcessName);
    if (!name) return;
    SetWindowTextA(name, text ? text : "");
    RECT r;
    GetWindowRect(name, &r);
    MapScreenRectToClient(dialog, &r);
    InvalidateRect(dialog, &r, FALSE);
    UpdateWindow(dialog);
}

void RegisterProgressTemplates(HINSTANCE instance) {
    RegisterDialogTemplate(instance, kWaitTemplate, kWaitDialog);
    RegisterDialogTemplate(instance, kAutosaveTemplate, kAutosaveDialog);
}

}  // namespace

uint8_t& CancelFlag() { return ProgressInstance().cancelFlag; }

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CancelFlag() = 0;
        ShowWaitCursor();
        return TRUE;
    case WM_PAINT: OnPaint(dialog); return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return 0;  // the system's colours
    case WM_COMMAND: OnProgressCommand(dialog); return TRUE;
    case kProgressShowText: OnShowText(dialog, reinterpret_cast<const char*>(lParam)); return 0;
    default: return FALSE;
    }
}

HWND OpenProgressWindow(HWND owner, const char* templateName) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterProgressTemplates(instance);
    HWND progress = CreateDialogParam(instance, templateName, owner, ProgressDlgProc, 0);
    if (!progress) return 0;
    ShowWindow(progress, SW_SHOWNORMAL);
    UpdateWindow(progress);
    ShowWaitCursor();
    return progress;
}

void ShowProgressText(HWND progress, const char* text) {
    if (progress && IsWindow(progress)) SendMessage(progress, kProgressShowText, 0, reinterpret_cast<LPARAM>(text));
}

void CloseProgressWindow(HWND progress) {
    if (progress && IsWindow(progress)) DestroyWindow(progress);
}

void PumpPendingMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program's own loop must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
