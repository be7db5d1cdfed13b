// The host-services window that the main program hands to Norrow at start-up.
#include "outside/norrow/norrow.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndOfNorrow(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND NorrowHostWindow() { return LibraryHost().hostWindow(); }
