// The host-services window that the main program hands to Fields at start-up; every later request of
// the library goes through its client.
#include "libs/objectfields/objectfields.h"

#include "shared/hostclient/library_host.h"

extern "C" void SetCommWndFields(HWND window) { LibraryHost().setHostWindow(window); }

extern "C" HWND FieldsHostWindow() { return LibraryHost().hostWindow(); }
