// The host-services window that the main program hands to Veskexp at start-up.
#include "outside/veskexp/veskexp.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndVeskexp(HWND window) { g_hostWindow = window; }

extern "C" HWND VeskexpHostWindow() { return g_hostWindow; }
