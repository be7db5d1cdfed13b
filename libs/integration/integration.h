// Exports of the integration-server exchange library (Objara) that the main program calls: the
// exchange of organisations, business objects and structures with the integration server, and its
// collaboration-applications dialog and process designer.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Each runs its own dialogs over the owner and reports its own failures; 0 when it ran, 1 when not.
int32_t CallImportOrgs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExportOrgs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallImportBOs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExportBOs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExportStructuresXSD(HINSTANCE instance, HWND owner, HWND host);
// The modal collaboration-applications dialog; its result (IDOK, or IDCANCEL when it did not run).
int32_t CallJyApplicationsDlg(HINSTANCE instance, HWND owner, HWND host);
// The integration server's process designer for one of its applications (mode 1: the task's own);
// it reports its own failures over the host window and has no result.
void DisplayJyProcessDesigner(int32_t application, int32_t mode, HWND host);
// The modal dialog that exports the current process as a collaboration to the integration server.
// The callers use no result; here it tells the user that it is not available.
void CallExportProcessDlg(HINSTANCE instance, HWND owner, HWND host);
}  // extern "C"
