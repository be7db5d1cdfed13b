// The host-services window that the main program hands to Staffin at start-up; every later request of
// the library goes through its client.
#include "libs/employeeimport/employeeimport.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& StaffinHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndStaffin(HWND window) { StaffinHost().setHostWindow(window); }

extern "C" HWND StaffinHostWindow() { return StaffinHost().hostWindow(); }
