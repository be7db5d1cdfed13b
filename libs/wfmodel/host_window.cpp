// The host-services window that the main program hands to Kavora at start-up; every later request of
// the library goes through its client.
#include "libs/wfmodel/wfmodel.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& KavoraHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndKavora(HWND window) { KavoraHost().setHostWindow(window); }

extern "C" HWND KavoraHostWindow() { return KavoraHost().hostWindow(); }
