// Pictures of the bitmap library (table 51) as bitmaps, and bitmaps stretched onto a device context.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

HBITMAP CreateLibraryBitmap(HDC dc, int32_t libraryId);
void StretchBitmapToDC(HDC dc, HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height);
