// Pictures the program draws for itself (splash, buttons, cursors, tool pictures) with GDI on a
// memory bitmap, as pixels or as the bytes of a .bmp file that it registers as a resource.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <vector>

// The picture `width` x `height` drawn by `draw`, row by row from the top; empty on failure.
std::vector<COLORREF> DrawPicturePixels(int width, int height, const std::function<void(HDC)>& draw);
// The same picture as a 24-bit .bmp file; empty on failure.
std::vector<uint8_t> DrawBitmapFile(int width, int height, const std::function<void(HDC)>& draw);
