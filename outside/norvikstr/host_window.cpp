// The host-services window that the main program hands to Norvikstr at start-up.
#include "outside/norvikstr/norvikstr.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndNorvikstr(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND NorvikstrHostWindow() { return LibraryHost().hostWindow(); }
