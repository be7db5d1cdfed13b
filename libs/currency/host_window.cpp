// The host-services window that the main program hands to Currix at start-up; every later request of
// the library goes through its client.
#include "libs/currency/currency.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetHWnd(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND CurrixHostWindow() { return LibraryHost().hostWindow(); }
