// The host-services window that the main program hands to Currix at start-up; every later request of
// the library goes through its client.
#include "libs/currency/currency.h"

#include "libs/currency/currix_host.h"

HostServiceClient& CurrixHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetHWnd(HWND window) { CurrixHost().setHostWindow(window); }

extern "C" HWND CurrixHostWindow() { return CurrixHost().hostWindow(); }
