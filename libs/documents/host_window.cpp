// The host-services window that the main program hands to Document at start-up; every later request of
// the library goes through its client.
#include "libs/documents/documents.h"

#include "shared/hostclient/library_host.h"

extern "C" HWND SetCommWndDocument(HWND window) {
    LibraryHost().setHostWindow(window);
    return window;
}

extern "C" HWND DocumentHostWindow() { return LibraryHost().hostWindow(); }
