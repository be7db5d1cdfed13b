// The host-services window that the main program hands to Monteve at start-up.
#include "outside/monteve/monteve.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndMonteve(HWND window) { g_hostWindow = window; }

extern "C" HWND MonteveHostWindow() { return g_hostWindow; }
