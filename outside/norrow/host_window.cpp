// The host-services window that the main program hands to Norrow at start-up.
#include "outside/norrow/norrow.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndOfNorrow(HWND window) { g_hostWindow = window; }

extern "C" HWND NorrowHostWindow() { return g_hostWindow; }
