// The host settings that libraries read and write by index (host services 2067 and 2068), the
// fixed routines and values handed to libraries (instance, window procedures, the duration
// callback), and the frame window that the host-services window serves.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The program's working value of a setting index; -1 for an index that has none.
int32_t GetHostValue(int32_t index);
// Writes the settings that may be written (2 changes pending, 18380 date style, 18384 date order);
// other indexes change nothing. Always 0.
int32_t SetHostValue(int32_t index, int32_t value);
// The date style flag (setting 18380).
uint8_t GetDateStyleFlag();
// The main program's module instance.
HINSTANCE GetHostInstance();
// The window procedure handed to libraries: 1 the scrolling form control class, 2 the field-tree
// host class; null for other kinds and while a class has no procedure in this build.
WNDPROC GetHostCallback(int32_t kind);
// The duration operation routine reached through the registered routine pointer: operator code,
// left value, right value and result buffer (addresses of Duration_Type records).
int32_t CallRegisteredCallback(int32_t operation, const void* left, const void* right, void* result);

