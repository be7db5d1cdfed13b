// The kit's bitmap routines: a 32 x 32 sixteen-colour pixel block stretched onto a device context,
// any bitmap stretched through a device-independent copy, and a bitmap copied unscaled. The DIB
// header is the 104-byte one: a 40-byte information header and the standard sixteen colours.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kKitDibHeaderBytes = 104;
constexpr int32_t kKitPixelBlockSide = 32;
constexpr size_t kKitPixelBlockBytes = 512;  // 32 rows of 16 bytes, two pixels a byte

// Writes the header for a bottom-up DIB of that size and depth (1 or 4 bits a pixel) with the
// standard sixteen-colour palette.
void BuildKitDibHeader(uint8_t* header, int32_t width, int32_t height, int32_t bitsPerPixel);
// Stretches a 32 x 32 block of 4-bit pixels (kKitPixelBlockBytes) to the rectangle at (x, y).
void StretchKitPixelBlock(HDC dc, const uint8_t* pixels, int x, int y, int width, int height);
// A 32 x 32 bitmap of the screen's format holding the pixel block; 0 without pixels.
HBITMAP MakeKitPixelBlockBitmap(const uint8_t* pixels);
// Stretches the bitmap into the rectangle through a device-independent copy (4 bits a pixel, or 1
// for a two-colour bitmap), with that raster operation.
void StretchBitmapThroughDib(HDC dc, HBITMAP bitmap, const RECT& destination, DWORD operation = SRCCOPY);
// Copies the bitmap at (x, y) in its own size (converted to the context's logical units).
void CopyBitmapUnscaled(HDC dc, HBITMAP bitmap, int x, int y);
// Stretches the bitmap into the rectangle from a memory context in the same mapping mode.
void StretchBitmapInto(HDC dc, HBITMAP bitmap, const RECT& destination);
// The bitmap as a packed DIB (the 104-byte header, then the rows), at 4 bits a pixel or at 1 for a
// two-colour bitmap; empty when it cannot be read. The form a module registers as a resource.
std::vector<uint8_t> ReadBitmapAsKitDib(HBITMAP bitmap);
