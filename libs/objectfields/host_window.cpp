// The host-services window that the main program hands to Fields at start-up; every later request of
// the library goes through its client.
#include "libs/objectfields/objectfields.h"

#include "shared/hostclient/host_client.h"

HostServiceClient& FieldsHost() {
    static HostServiceClient client;
    return client;
}

extern "C" void SetCommWndFields(HWND window) { FieldsHost().setHostWindow(window); }

extern "C" HWND FieldsHostWindow() { return FieldsHost().hostWindow(); }
