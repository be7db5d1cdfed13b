// The host-services window that the main program hands to Optivane at start-up.
#include "outside/optivane/optivane.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndOptivane(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND OptivaneHostWindow() { return LibraryHost().hostWindow(); }
