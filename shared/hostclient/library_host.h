// The one client of each library (and each outside library) that calls back into the main program,
// set by the library's window setter. This routine is compiled into every shared library that
// links the client and is hidden from the others, so each library keeps its own host window.
#pragma once

#include "shared/hostclient/host_client.h"

__attribute__((visibility("hidden"))) HostServiceClient& LibraryHost();
