// Exports of the integration-server exchange library (Objara) that the main program calls: the
// exchange of organisations, business objects and structures with the integration server, and its
// collaboration-applications dialog.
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
}  // extern "C"
