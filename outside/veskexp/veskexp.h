// The outside library Veskexp: data export. Its window setter, which the main program calls once
// at start-up with its host-services window, and the data export entry.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndVeskexp(HWND window);
// The window SetCommWndVeskexp stored (0 before).
HWND VeskexpHostWindow();
// Exports the active table view's data; takes over the 21-byte settings block and frees it.
void EXPORTFILES(HWND frame, HWND host, HGLOBAL settings);
}  // extern "C"

constexpr int kDataExportSettingsBytes = 21;
