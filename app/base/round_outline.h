// The sixteen-sided round outline of a Go To, shared by the diagram's shapes and the symbol key of
// printed pages.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// 17 points (the first repeated last) around the rectangle (x1, y1) - (x2, y2).
void ComputeRoundOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* points);
