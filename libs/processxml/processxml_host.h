// The library's host client, inside the library only.
#pragma once

#include "shared/hostclient/host_client.h"

HostServiceClient& ProcessXmlHost();
