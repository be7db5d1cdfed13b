// The host-services window that the main program hands to Simvex at start-up; every later request of
// the library goes through its client.
#include "libs/simulation/simulation.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndSimvex(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND SimvexHostWindow() { return LibraryHost().hostWindow(); }
