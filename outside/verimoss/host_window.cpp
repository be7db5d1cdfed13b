// The host-services window that the main program hands to Verimoss at start-up.
#include "outside/verimoss/verimoss.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndVerimoss(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND VerimossHostWindow() { return LibraryHost().hostWindow(); }
