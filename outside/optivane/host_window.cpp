// The host-services window that the main program hands to Optivane at start-up.
#include "outside/optivane/optivane.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndOptivane(HWND window) { g_hostWindow = window; }

extern "C" HWND OptivaneHostWindow() { return g_hostWindow; }
