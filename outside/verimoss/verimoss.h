// The outside library Verimoss: workflow-definition version check and import start. Its window
// setter, which the main program calls once at start-up with its host-services window, and the
// entry that checks a workflow-definition file and starts its import.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndVerimoss(HWND window);
// The window SetCommWndVerimoss stored (0 before).
HWND VerimossHostWindow();
// Checks the version of the workflow-definition file (null: the user chooses one) and starts its
// import; 0 when the import started.
int32_t Get_Kvl_Ver(HINSTANCE instance, HWND owner, LPCSTR path);
}  // extern "C"
