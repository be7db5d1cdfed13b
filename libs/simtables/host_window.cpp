// The host-services window that the main program hands to Tabulon at start-up; every later request of
// the library goes through its client.
#include "libs/simtables/simtables.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& TabulonHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndTabulon(HWND window) { TabulonHost().setHostWindow(window); }

extern "C" HWND TabulonHostWindow() { return TabulonHost().hostWindow(); }
