// What the organisation's list dialogs (list 401, "&New" 1, "Ne&xt" 402, "&Delete" 404, "&OK"
// 407, "&Cancel" 2) take from the layers above them, installed by the frame at start-up, and the
// small helpers they share. A service left out does nothing (the mode flag is still flipped).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

struct OrgListDialogServices {
    void (*toggleListAddMode)(HWND dialog, int32_t* mode, const char* objectName, int32_t kind) = nullptr;
    void (*updateListDialogButtons)(HWND dialog, int32_t enable, int32_t mode, int32_t kind) = nullptr;
    int32_t (*broadcastChangeNotice)(char letter) = nullptr;
    void (*setChangesPending)(bool pending) = nullptr;
    // 9999 when the user cancelled, a process id that uses the object, else 0.
    int32_t (*scanProcessesForObject)(HWND owner, int32_t kind, int32_t key) = nullptr;
    int32_t (*chooseColor)(HWND owner, COLORREF* colour) = nullptr;
    // Carries a changed object (by object kind: 10 an external entity) into every open process.
    int32_t (*propagateToOpenProcesses)(int32_t kind, int32_t key) = nullptr;
};
OrgListDialogServices SetOrgListDialogServices(const OrgListDialogServices& services);
const OrgListDialogServices& InstalledOrgListDialogServices();

namespace org_list {
constexpr int kNew = 1;
constexpr int kCancel = 2;
constexpr int kList = 401;
constexpr int kNext = 402;
constexpr int kDelete = 404;
constexpr int kApply = 406;
constexpr int kOk = 407;
constexpr int kName = 450;

// Flips Add (1) and Update (0) mode through the installed service, or by itself when none is.
void ToggleMode(HWND dialog, int32_t* mode, const char* caption);
void UpdateButtons(HWND dialog, int32_t enable, int32_t mode);
void MarkChanged();
void Broadcast();
// The control's text (at most `limit` characters).
std::string Text(HWND dialog, int id, int limit = 69);
// The selected list entry's item data, 0 without a selection.
int32_t SelectedData(HWND dialog, int id = kList);
// Shows the catalogue message (argument 0) and puts the focus on the control (0 none).
void Refuse(HWND dialog, int32_t message, int focus);
}  // namespace org_list
