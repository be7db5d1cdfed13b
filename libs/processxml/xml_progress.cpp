// The import's progress dialog (template 12002): shared by counting openers, driven by four
// messages, and a "Skip Validation" button that (like closing the window) asks the check to stop.
#include "libs/processxml/xml_loop_check.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>

namespace {

// Shows how far a long check has come and lets the user ask it to stop. One static state holds the
// window, its opener count and the skip flag; the setters below turn their values into messages
// for the dialog procedure, which updates the controls. Nothing here stops the work: the procedure
// raises the flag, and the running check has to poll SkipRequested. Setters called while no dialog
// is open do nothing.
constexpr int kProgressTemplate = 12002;
constexpr int kProgressBar = 12001;
constexpr int kSkipButton = 1029;
constexpr int kLine1 = 100;
constexpr int kLine2 = 200;
constexpr int kLowField = 300;
constexpr int kPercentField = 400;
constexpr int kHighField = 500;
constexpr UINT kSetLine1 = WM_USER + 50;
constexpr UINT kSetPosition = WM_USER + 100;
constexpr UINT kSetRange = WM_USER + 150;
constexpr UINT kSetLine2 = WM_USER + 200;

const DialogItem kProgressItems[] = {
    {kLine1, "Static", "", SS_SUNKEN, 7, 7, 173, 10},
    {kLine2, "Static", "", SS_SUNKEN, 7, 19, 173, 10},
    {kLowField, "Static", "", SS_SUNKEN, 7, 34, 26, 10},
    {kPercentField, "Static", "", SS_SUNKEN, 79, 34, 26, 10},
    {kHighField, "Static", "", SS_SUNKEN, 154, 34, 26, 10},
    {kProgressBar, PROGRESS_CLASSA, "", 0, 7, 49, 173, 12},
    {kSkipButton, "Button", "Skip Validation", BS_PUSHBUTTON, 64, 66, 60, 15},
};
const DialogTemplate kProgressDialog{"Progress", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 187, 87, kProgressItems,
                                     std::size(kProgressItems)};

struct ProgressState {
    HWND dialog = 0;
    int32_t openCount = 0;
    bool skip = false;
    HWND owner = 0;
};

// Built at the first call, so it is ready however early another static initialiser asks for it.
ProgressState& Progress() {
    static ProgressState state;
    return state;
}

const win32::ResetRegistration kResetProgress{[] { Progress() = ProgressState{}; }};

INT_PTR ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    // Closing does not destroy the window; it stays until CloseProgressDialog, so the handle the
    // openers hold remains valid.
    case WM_CLOSE: Progress().skip = true; return TRUE;
    case WM_COMMAND:
        // IDCANCEL is what the dialog keyboard handling sends for Escape, so that key counts as a
        // skip too.
        if (LOWORD(wParam) == kSkipButton || LOWORD(wParam) == IDCANCEL) {
            Progress().skip = true;
            return TRUE;
        }
        return FALSE;
    case kSetLine1: SetDlgItemTextA(dialog, kLine1, reinterpret_cast<const char*>(lParam)); return FALSE;
    case kSetLine2: SetDlgItemTextA(dialog, kLine2, reinterpret_cast<const char*>(lParam)); return FALSE;
    // lParam carries the low limit in its low word and the high limit in its high word, the layout
    // PBM_SETRANGE itself expects.
    case kSetRange: {
        const HWND bar = GetDlgItem(dialog, kProgressBar);
        SendMessageA(bar, PBM_SETRANGE, 0, lParam);
        SendMessageA(bar, PBM_SETSTEP, 1, 0);
        SetDlgItemTextA(dialog, kLowField, std::to_string(LOWORD(lParam)).c_str());
        SetDlgItemTextA(dialog, kHighField, std::to_string(HIWORD(lParam)).c_str());
        return FALSE;
    }
    case kSetPosition: {
        const HWND bar = GetDlgItem(dialog, kProgressBar);
        SendMessageA(bar, PBM_SETPOS, LOWORD(lParam), 0);
        // The low field doubles as the current position: the range message puts the lower limit
        // there and the first position replaces it.
        SetDlgItemTextA(dialog, kLowField, std::to_string(LOWORD(lParam)).c_str());
        const auto position = static_cast<uint32_t>(SendMessageA(bar, PBM_GETPOS, 0, 0));
        const auto upper = static_cast<uint32_t>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
        // The position is read back from the bar, which holds it within its range. The share is of
        // the upper limit and is cut, not rounded: 1 of 3 gives "33 %". An upper limit of 0 shows
        // the bare position and avoids the division.
        const std::string percent = upper != 0 ? std::to_string(static_cast<uint32_t>(static_cast<double>(position) / upper * 100)) + " %"
                                               : std::to_string(position);
        SetDlgItemTextA(dialog, kPercentField, percent.c_str());
        return FALSE;
    }
    default: return FALSE;
    }
}

void SendToDialog(UINT message, WPARAM wParam, LPARAM lParam) {
    if (Progress().dialog) SendMessageA(Progress().dialog, message, wParam, lParam);
}

}  // namespace

void SetProgressOwner(HWND owner) { Progress().owner = owner; }

HWND ProgressOwner() { return Progress().owner; }

HWND OpenProgressDialog() {
    ProgressState& state = Progress();
    if (state.dialog) {
        ++state.openCount;
        return state.dialog;
    }
    state.skip = false;
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(kProgressTemplate), kProgressDialog);
    // An owner that was never set or has since been destroyed is replaced by none.
    state.dialog = CreateDialogParamA(instance, MAKEINTRESOURCE(kProgressTemplate), IsWindow(state.owner) ? state.owner : 0,
                                      ProgressDialogProc, 0);
    state.skip = false;
    // A failed creation leaves the count at 0, so the next opener tries again.
    state.openCount = state.dialog ? 1 : 0;
    return state.dialog;
}

void CloseProgressDialog() {
    ProgressState& state = Progress();
    if (!state.dialog) return;
    // Two opens count 1, 2; the first close leaves 1 and keeps the window, the second destroys it.
    // The skip flag survives the close and is cleared when a new dialog is created.
    if (--state.openCount > 0) return;
    DestroyWindow(state.dialog);
    state.dialog = 0;
    state.openCount = 0;
}

HWND ProgressDialogWindow() { return Progress().dialog; }

// SendMessageA returns after the text is set, so the pointer into the string need not outlive the
// call.
void SetProgressLine1(const std::string& text) { SendToDialog(kSetLine1, 0, reinterpret_cast<LPARAM>(text.c_str())); }
void SetProgressLine2(const std::string& text) { SendToDialog(kSetLine2, 0, reinterpret_cast<LPARAM>(text.c_str())); }

void SetProgressRange(int32_t low, int32_t high) {
    // Both limits are cut to 16 bits to fit one lParam: 70000 would arrive as 4464.
    SendToDialog(kSetRange, 1, static_cast<LPARAM>((static_cast<uint32_t>(high) & 0xFFFF) << 16 | (static_cast<uint32_t>(low) & 0xFFFF)));
}

void SetProgressPosition(int32_t position) { SendToDialog(kSetPosition, 1, static_cast<LPARAM>(static_cast<uint32_t>(position) & 0xFFFF)); }

bool SkipRequested() { return Progress().skip; }
