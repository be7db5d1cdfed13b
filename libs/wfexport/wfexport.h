// Exports of the workflow definition export library (Wrenfold): the entry that builds the KVL
// export view of the current process in an MDI child that the host made, from which the user writes
// the definition file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Target 12 to 17 is a release of the messaging engine, anything else the earlier engine (0); the
// option byte is the host's "Export NOOP" choice. The library owns the drawing-settings block from
// the call on and frees it. The child's instance when it has one and it is not `instance` (nothing
// is built), 0
// when the current process passes the integration-server check, else 1.
int32_t _Create_Norvik(HINSTANCE instance, HWND host, HWND child, HGLOBAL drawingSettings, int32_t target,
                       uint8_t option);

// Tests: the auto-arrange program is started by this function (null: the program beside the
// library's program); it answers whether it started.
void SetKvlLayoutStarterForTests(bool (*starter)(const char* path, HWND notify));
}  // extern "C"
