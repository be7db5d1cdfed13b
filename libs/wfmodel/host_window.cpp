// The host-services window that the main program hands to Kavora at start-up; every later request of
// the library goes through its client.
#include "libs/wfmodel/wfmodel.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndKavora(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND KavoraHostWindow() { return LibraryHost().hostWindow(); }
