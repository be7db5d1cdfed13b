// Exports of the UML bridge library (Structon) that the main program calls with its host-services
// window: the export of the data structures to a UML model file and their import from one.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Each asks for the file, runs the exchange and tells the user of its failures; the result is 0.
int32_t ImportStruct(HWND host);
int32_t ExportStruct(HWND host);
}  // extern "C"
