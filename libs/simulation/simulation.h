// Exports of the simulation library (Simvex): the host-services window it keeps for its requests
// and the entry that builds a simulation of a process in a window made by the host.
#pragma once

#include "platform/win32/types.h"

extern "C" {
void SetCommWndSimvex(HWND window);
HWND SimvexHostWindow();
// Builds the simulation view of the current process in the MDI child, titled "Expanded Process",
// and returns 0 when the window is set up; the library owns and frees the header block. A child of
// another instance than `instance` gets no view: its instance is returned (a child made without an
// instance is the host's).
int _Create_SIM(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader);
}  // extern "C"
