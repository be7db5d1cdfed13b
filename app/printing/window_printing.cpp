// The printing of windows belongs to the printing subsystem, which is not part of this build: no
// page settings exist yet, so every mode answers the zero record, with which the callers print
// nothing.
#include "app/printing/window_printing.h"

std::array<int32_t, 4> PrintWindowContents(int32_t, HWND, uint8_t*) { return {0, 0, 0, 0}; }
