// The host-services window that the main program hands to Report at start-up.
#include "outside/report/report.h"

namespace {
HWND g_hostWindow = 0;
}  // namespace

extern "C" void SetCommWndReport(HWND window) { g_hostWindow = window; }

extern "C" HWND ReportHostWindow() { return g_hostWindow; }
