// A bitmap drawn stretched into a rectangle of a device context.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

void StretchBitmapToDC(HDC dc, HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height);
