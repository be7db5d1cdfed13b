// The host-services window that the main program hands to Simvex at start-up; every later request of
// the library goes through its client.
#include "libs/simulation/simulation.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& SimvexHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndSimvex(HWND window) { SimvexHost().setHostWindow(window); }

extern "C" HWND SimvexHostWindow() { return SimvexHost().hostWindow(); }
