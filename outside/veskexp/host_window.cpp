// The host-services window that the main program hands to Veskexp at start-up.
#include "outside/veskexp/veskexp.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndVeskexp(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND VeskexpHostWindow() { return LibraryHost().hostWindow(); }
