// The export of structures as message schema files into a folder the user picks (dialog 1007).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

int32_t RunStructureSchemaExportDialog(HWND owner);
