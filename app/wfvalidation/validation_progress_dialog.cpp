// The progress dialog "Progress": modeless over the frame, sent (never posted) its texts so that
// each shows before the task goes on. Cancel only ends the dialog; the task does not look at it.
#include "app/wfvalidation/validation_progress.h"

#include "app/base/frame_state.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace {

namespace vp = validation_progress;

// The dialog object: the window and its bar, held while the dialog is open.
struct ValidationProgressDlg {
    HWND window = 0;
    HWND bar = 0;
};

std::unique_ptr<ValidationProgressDlg>& OpenProgress() {
    static std::unique_ptr<ValidationProgressDlg> open;
    return open;
}

const win32::ResetRegistration kResetValidationProgress([] { OpenProgress().reset(); });

const DialogItem kProgressItems[] = {
    {.id = vp::kCaptionText, .kind = "Static"},
    {.id = vp::kStepText, .kind = "Static"},
    {.id = vp::kBar, .kind = PROGRESS_CLASSA},
    {.id = vp::kLowerBound, .kind = "Static"},
    {.id = vp::kPercentage, .kind = "Static", .style = SS_CENTER},
    {.id = vp::kUpperBound, .kind = "Static", .style = SS_RIGHT},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void RegisterProgressTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Progress";
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 220;
    t.items = kProgressItems;
    t.count = std::size(kProgressItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), MAKEINTRESOURCE(vp::kTemplate), t);
    registered = true;
}

void SetNumber(HWND dialog, int id, long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    SetDlgItemTextA(dialog, id, text);
}

INT_PTR CALLBACK ValidationProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND bar = GetDlgItem(dialog, vp::kBar);
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case vp::kSetCaption:
        SetDlgItemTextA(dialog, vp::kCaptionText, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case vp::kSetRange: {
        const auto lower = static_cast<long>(LOWORD(static_cast<DWORD>(lParam)));
        const auto upper = static_cast<long>(HIWORD(static_cast<DWORD>(lParam)));
        SendMessageA(bar, PBM_SETPOS, 0, 0);
        SendMessageA(bar, PBM_SETRANGE, 0, lParam);
        SendMessageA(bar, PBM_SETSTEP, wParam, 0);
        SetNumber(dialog, vp::kLowerBound, lower);
        SetNumber(dialog, vp::kUpperBound, upper);
        return TRUE;
    }
    case vp::kStep: {
        SendMessageA(bar, PBM_STEPIT, 0, 0);
        SetDlgItemTextA(dialog, vp::kStepText, reinterpret_cast<const char*>(lParam));
        const long position = static_cast<long>(SendMessageA(bar, PBM_GETPOS, 0, 0));
        const long upper = static_cast<long>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
        const long shown = upper == 0 ? position : position * 100 / upper;
        char text[32];
        std::snprintf(text, sizeof text, "%ld %%", shown);
        SetDlgItemTextA(dialog, vp::kPercentage, text);
        return TRUE;
    }
    case WM_COMMAND:
        // Cancel hides the dialog; the task goes on and closes it as usual.
        if (LOWORD(wParam) == IDCANCEL) ShowWindow(dialog, SW_HIDE);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void OpenValidationProgressDialog(const char* text, int32_t steps) {
    CloseValidationProgressDialog();
    RegisterProgressTemplate();
    HWND frame = FindWindowA("OruWClass", nullptr);
    auto dlg = std::make_unique<ValidationProgressDlg>();
    dlg->window = CreateDialogParamA(GetModuleHandle(nullptr), MAKEINTRESOURCE(vp::kTemplate), frame,
                                     ValidationProgressDlgProc, 0);
    if (!dlg->window) return;
    dlg->bar = GetDlgItem(dlg->window, vp::kBar);
    ShowWindow(dlg->window, SW_SHOW);
    OpenProgress() = std::move(dlg);
    HWND window = OpenProgress()->window;
    SendMessageA(window, vp::kSetCaption, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    SendMessageA(window, vp::kSetRange, 1, static_cast<LPARAM>(static_cast<DWORD>(steps & 0xFFFF) << 16));
}

void SetValidationProgressText(const char* text) {
    if (!OpenProgress()) return;
    SendMessageA(OpenProgress()->window, vp::kStep, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CloseValidationProgressDialog() {
    if (!OpenProgress()) return;
    if (IsWindow(OpenProgress()->window)) DestroyWindow(OpenProgress()->window);
    OpenProgress().reset();
}

HWND ValidationProgressDialog() { return OpenProgress() ? OpenProgress()->window : 0; }
