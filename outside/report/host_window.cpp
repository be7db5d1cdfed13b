// The host-services window that the main program hands to Report at start-up.
#include "outside/report/report.h"
#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndReport(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND ReportHostWindow() { return LibraryHost().hostWindow(); }
