// The host-services window that the main program hands to Ingestor at start-up; every later request of
// the library goes through its client.
#include "libs/dataimport/dataimport.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndIngestor(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND IngestorHostWindow() { return LibraryHost().hostWindow(); }
