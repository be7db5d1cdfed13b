// Exports of the data import library (Ingestor).
#pragma once

#include "platform/win32/types.h"

extern "C" {
void SetCommWndIngestor(HWND window);
HWND IngestorHostWindow();
// Runs the data import wizard with the 26-byte settings block, which the library frees.
void IVeskD(HWND frame, HWND host, HGLOBAL settings);
}  // extern "C"

constexpr int kDataImportSettingsBytes = 26;
