// The host-services window that the main program hands to Verimoss at start-up.
#include "outside/verimoss/verimoss.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndVerimoss(HWND window) { g_hostWindow = window; }

extern "C" HWND VerimossHostWindow() { return g_hostWindow; }
