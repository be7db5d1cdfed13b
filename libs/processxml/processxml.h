// Exports of the process XML library: import and export of processes and organisation data as the
// suite's own XML, and UML exchange through the transformer program. The library has no window
// setter: every entry takes the host-services window for its call.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Each runs its own dialogs and reports its own failures; 0 when the exchange ran, 1 when it did
// not (cancelled, refused or not available).
int32_t Parse_XML(HINSTANCE instance, HWND host);
int32_t Create_XML(HINSTANCE instance, HWND host);
int32_t Parse_UML(HINSTANCE instance, HWND host);
int32_t Create_UML(HINSTANCE instance, HWND host);
// The host-services window of the running (or last) entry call.
HWND ProcessXmlHostWindow();
}  // extern "C"
