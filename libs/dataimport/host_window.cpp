// The host-services window that the main program hands to Ingestor at start-up; every later request of
// the library goes through its client.
#include "libs/dataimport/dataimport.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& IngestorHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndIngestor(HWND window) { IngestorHost().setHostWindow(window); }

extern "C" HWND IngestorHostWindow() { return IngestorHost().hostWindow(); }
