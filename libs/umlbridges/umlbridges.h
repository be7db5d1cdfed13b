// Exports of the UML bridge library (Structon) that the main program calls: the import and export
// of data structures from and to UML models.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Each runs its own dialogs and reports its own failures; 0 when the exchange ran, 1 when not.
int32_t ImportStruct(HWND host);
int32_t ExportStruct(HWND host);
}  // extern "C"
