// The host-services window that the main program hands to Staffin at start-up; every later request of
// the library goes through its client.
#include "libs/employeeimport/employeeimport.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndStaffin(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND StaffinHostWindow() { return LibraryHost().hostWindow(); }
