// The host-services window that the main program hands to Quantel at start-up; while it is null
// every repository request of the library answers status 1.
#include "libs/typedvalues/typedvalues.h"

#include "shared/hostclient/library_host.h"

extern "C" HWND SETCOMMWIN(HWND window) {
    LibraryHost().setHostWindow(window);
    return window;
}

extern "C" HWND QuantelHostWindow() { return LibraryHost().hostWindow(); }
