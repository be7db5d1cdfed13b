// Pictures of the bitmap library (table 51) as bitmaps, and bitmaps stretched onto a device context.
#pragma once

#include "platform/win32/types.h"
#include "shared/drawing/stretch_bitmap.h"

#include <cstdint>

HBITMAP CreateLibraryBitmap(HDC dc, int32_t libraryId);
// A new movable block with the 600 bytes of picture data of the library id; 0 when there is none.
constexpr int32_t kLibraryBitsBytes = 600;
HGLOBAL LoadLibraryBitmapBits(int32_t libraryId);
// Draws such picture data stretched into the rectangle.
void DrawLibraryBitmapBits(HDC dc, HGLOBAL bits, int32_t left, int32_t top, int32_t width, int32_t height);
