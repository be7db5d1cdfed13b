// The binding of the libraries to the host-services window: sixteen window setters, called once
// at start-up in a fixed order with the host-services window (never the frame).
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

struct LibraryBinding {
    const char* exportName;
    const char* library;
    void (*bind)(HWND hostWindow);
};

// The table in calling order.
const LibraryBinding* LibraryBindingTable(size_t* count);
// Calls every setter in order with the host-services window.
void BindLibraries(HWND hostWindow);
