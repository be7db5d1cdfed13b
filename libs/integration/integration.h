// Exports of the integration-server exchange library (Objara) that the main program calls: the
// exchange of organisations, business objects and structures with the integration server, and its
// collaboration-applications dialog and process designer.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Each runs its own dialog over the owner and reports its own failures; 0.
int32_t CallImportOrgs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExportOrgs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallImportBOs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExportBOs(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExportStructuresXSD(HINSTANCE instance, HWND owner, HWND host);
// The modal collaboration-applications dialog; IDOK when it closed with OK, else IDCANCEL.
int32_t CallJyApplicationsDlg(HINSTANCE instance, HWND owner, HWND host);
// The integration server's process designer for the collaboration of an application (mode non-zero:
// `key` is the application; mode 0: a task element whose application is taken). 1 when the dialog
// was shown; 0 when nothing was (not the integration editing mode, not a server application, no
// verb, no element); -1 for an application key of 0. Failures are told over the host window.
int32_t DisplayJyProcessDesigner(int32_t key, int32_t mode, HWND host);

// The modal dialog that exports the current process as collaborations to the integration server.
void CallExportProcessDlg(HINSTANCE instance, HWND owner, HWND host);
}  // extern "C"
