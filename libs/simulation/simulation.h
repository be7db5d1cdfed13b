// Exports of the simulation library (Simvex): the host-services window it keeps for its requests
// and the entry that builds a simulation of a process in a window made by the host.
#pragma once

#include "platform/win32/types.h"

extern "C" {
void SetCommWndSimvex(HWND window);
HWND SimvexHostWindow();
// Builds the simulation of the process described by the header block (the library owns and frees
// it) in the MDI child, and returns when the window is set up.
void _Create_SIM(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader);
}  // extern "C"
