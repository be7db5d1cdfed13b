// Exports of the spreadsheet documents library (Document) that the main program binds.
#pragma once

#include "platform/win32/types.h"

extern "C" {
void SetCommWndDocument(HWND window);
HWND DocumentHostWindow();
}  // extern "C"
