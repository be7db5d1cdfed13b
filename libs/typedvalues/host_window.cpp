// The host-services window that the main program hands to Quantel at start-up; while it is null
// every repository request of the library answers status 1.
#include "libs/typedvalues/typedvalues.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& QuantelHost() {
    static HostServiceClient client;
    return client;
}

extern "C" HWND SETCOMMWIN(HWND window) {
    QuantelHost().setHostWindow(window);
    return window;
}

extern "C" HWND QuantelHostWindow() { return QuantelHost().hostWindow(); }
