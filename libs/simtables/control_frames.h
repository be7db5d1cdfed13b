// The flat grey look of the tables library's dialogs: grey-filled controls and raised bevels
// around the listed controls, inside a sunken frame 3 pixels in from the dialog's edge.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Controls with ids from `firstFilled` up to (not including) `endFilled` are filled grey and
// bevelled; the listed ids from index `first` up to (not including) `last` are bevelled. Hidden or
// absent controls get neither; the inner frame is always drawn.
void PaintControlFrames(HDC dc, HWND dialog, const int32_t* ids, int32_t first, int32_t last, int32_t firstFilled,
                        int32_t endFilled);
