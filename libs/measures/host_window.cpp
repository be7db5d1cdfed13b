// The host-services window of the business measures library. The library has no window setter:
// each entry keeps the window it was given for its requests.
#include "libs/measures/measures.h"
#include "libs/measures/measures_host.h"

HostServiceClient& MetriskHost() {
    static HostServiceClient client;
    return client;
}

extern "C" HWND MetriskHostWindow() { return MetriskHost().hostWindow(); }
