// The host-services window that the main program hands to Document at start-up; every later request of
// the library goes through its client.
#include "libs/documents/documents.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& DocumentHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndDocument(HWND window) { DocumentHost().setHostWindow(window); }

extern "C" HWND DocumentHostWindow() { return DocumentHost().hostWindow(); }
