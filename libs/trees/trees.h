// Exports of the tree dialogs library (Arborell) that the main program calls: modal tree dialogs
// over the repository data of the open organisation, reached through the host-services window.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Every export runs its dialog modally over the owner and returns when it closes; the result
// (IDOK or IDCANCEL, -1 when the dialog could not be made) is not used by the callers. The mode is
// 0 from the main program's menus; the processes tree takes none and ignores it.
int32_t CallDialog(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
int32_t CallOrgUnitTree(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
int32_t CallOrgUnitResTree(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
int32_t CallLocationTree(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
int32_t CallCausesTree(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
// The causes tree in which one cause may hang under several parents.
int32_t CallCausesTreeDlg(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
int32_t CallProcessesTree(HINSTANCE instance, HWND owner, HWND host, int32_t mode);
// The library's message filter for a caller's own message loop: a keyboard or mouse message for a
// window of an open tree dialog goes to that dialog's dialog manager. Non-zero when it was handled.
BOOL CallPreTranslateMessage(MSG* message);
// The host-services window of the last export call (kept until the next one).
HWND ArborellHostWindow();
}  // extern "C"

// The tree dialog's template and its tree control.
constexpr int kTreeDialogTemplateId = 1008;
constexpr int kTreeControlId = 1003;
