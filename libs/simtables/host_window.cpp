// The host-services window that the main program hands to Tabulon at start-up; every later request of
// the library goes through its client.
#include "libs/simtables/simtables.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndTabulon(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND TabulonHostWindow() { return LibraryHost().hostWindow(); }
