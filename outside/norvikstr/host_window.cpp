// The host-services window that the main program hands to Norvikstr at start-up.
#include "outside/norvikstr/norvikstr.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndNorvikstr(HWND window) { g_hostWindow = window; }

extern "C" HWND NorvikstrHostWindow() { return g_hostWindow; }
