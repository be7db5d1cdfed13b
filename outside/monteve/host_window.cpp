// The host-services window that the main program hands to Monteve at start-up.
#include "outside/monteve/monteve.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndMonteve(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND MonteveHostWindow() { return LibraryHost().hostWindow(); }
