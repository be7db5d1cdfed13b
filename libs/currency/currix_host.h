// The client through which Currix reaches the main program (its window set by SetHWnd).
#pragma once

#include "shared/hostclient/host_client.h"

HostServiceClient& CurrixHost();
