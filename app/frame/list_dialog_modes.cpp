// Buttons and captions of the object-list dialogs. The mode word belongs to the dialog (the
// caller passes its address); the routines only flip it and make the buttons follow it.
#include "app/frame/list_dialog_modes.h"

#include "app/frame/frame_host_routines.h"
#include "app/frame/host_settings.h"
#include "app/repository/list_fillers.h"
#include "app/store/repo_state.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>

namespace {

constexpr int kAddUpdate = 402;
constexpr int kDelete = 404;
constexpr int kOkButton = 407;
constexpr int kClear = 1;
constexpr int kClear2 = 999;
constexpr int kNotes = 991;
constexpr int kButton990 = 990;
constexpr int kCancel = 2;
constexpr int kControl1111 = 1111;
constexpr int kButton406 = 406;

std::string LoadCapped(UINT id, int chars) {
    char buffer[64] = {};
    LoadStringCapped(id, buffer, chars + 1);
    return buffer;
}

void Label(HWND dialog, int id, UINT stringId) {
    if (HWND button = GetDlgItem(dialog, id)) SetWindowText(button, LoadCapped(stringId, 8).c_str());
}

void Enable(HWND dialog, int id, bool enable) {
    if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, enable ? TRUE : FALSE);
}

void HideAndDisable(HWND dialog, int id) {
    if (HWND control = GetDlgItem(dialog, id)) {
        ShowWindow(control, SW_HIDE);
        EnableWindow(control, FALSE);
    }
}

void FlipMode(HWND dialog, int32_t* mode) {
    *mode = *mode == 1 ? 0 : 1;
    Label(dialog, kAddUpdate, *mode == 1 ? 875 : 876);
}

}  // namespace

void SetListDialogCaption(HWND dialog, const char* text, int32_t kind) {
    std::string caption;
    switch (kind) {
    case 0: caption = LoadCapped(890, 30); break;
    case 1: caption = LoadCapped(891, 33); break;
    case 4: caption = LoadCapped(892, 30); break;
    default: break;
    }
    caption += text != nullptr ? text : "";
    SetWindowText(dialog, caption.c_str());
}

void ToggleListAddMode(HWND dialog, int32_t* mode, const char* objectName, int32_t kind) {
    FlipMode(dialog, mode);
    SetListDialogCaption(dialog, objectName, kind);
    if (*mode == 1) SendDlgItemMessage(dialog, kObjectListControl, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    UpdateListDialogButtons(dialog, *mode == 1 ? 0 : 1, *mode, kind);
}

void SwitchListAddMode(HWND dialog, int32_t* mode, int32_t kind) {
    FlipMode(dialog, mode);
    if (*mode == 1) SendDlgItemMessage(dialog, kObjectListControl, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    UpdateListDialogButtons(dialog, *mode == 1 ? 0 : 1, *mode, kind);
}

void UpdateListDialogButtons(HWND dialog, int32_t enable, int32_t mode, int32_t kind) {
    if (!IsWindow(dialog)) return;
    Label(dialog, kOkButton, 871);
    Label(dialog, kClear, 872);
    Label(dialog, kClear2, 872);
    bool on = enable != 0;
    Enable(dialog, kNotes, on);
    Enable(dialog, kButton990, on);
    char caption[101] = {};
    GetWindowText(dialog, caption, sizeof caption);
    if (std::strstr(caption, "Currencies") == nullptr) Enable(dialog, kAddUpdate, on);
    Enable(dialog, kOkButton, on);
    Enable(dialog, kClear, on);
    Enable(dialog, kClear2, on);
    Label(dialog, kCancel, on ? 874 : 873);
    Enable(dialog, kDelete, mode == 0 && on);
    Enable(dialog, kControl1111, mode == 0 && on);
    bool readOnly = GetHostValue(1) == 0;
    if (kind == 0 && readOnly) {
        for (int id : {kAddUpdate, kDelete, kClear, kOkButton, kControl1111}) HideAndDisable(dialog, id);
    } else if (kind == 2) {
        if (!RepoServer().view.attached()) {
            for (int id : {kAddUpdate, kDelete, kClear, kOkButton}) HideAndDisable(dialog, id);
        }
        if (readOnly) HideAndDisable(dialog, kButton406);
    }
}
