// Exports of the employee import library (Staffin).
#pragma once

#include "platform/win32/types.h"

extern "C" {
void SetCommWndStaffin(HWND window);
HWND StaffinHostWindow();
// Imports employees from a tab-separated text file chosen by the user.
void Import_employee(HINSTANCE instance, HWND owner, HWND host);
}  // extern "C"
