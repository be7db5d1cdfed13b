// Internal: device-independent bitmap rows to and from RGB32 images (1, 4, 8, 16, 24 and 32 bits,
// colour tables, bit-field masks, bottom-up or top-down), with every size checked against the
// bytes given. Shared by the DIB calls, DIB sections, CreateBitmap, and .bmp loading for bitmaps
// and icons.
#pragma once

#include "platform/win32/types.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32 {

struct DibFormat {
    int width = 0;
    int height = 0;        // rows, always positive
    bool topDown = false;  // row 0 of the data is the top row
    int bpp = 0;
    size_t stride = 0;     // bytes per row
    std::vector<QRgb> palette;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
};

// Reads a BITMAPINFO (header, masks, colour table) from `size` bytes; false when it is not one we
// can read (compressed, a wrong depth, a size that does not fit).
bool ReadDibInfo(const uint8_t* info, size_t size, DibFormat* format, size_t* infoBytes);
// Bytes per row of a DIB (rows padded to 4 bytes) and of a device bitmap (padded to 2 bytes).
size_t DibStride(int width, int bpp);
size_t DeviceStride(int width, int bpp);
// The colour table a DIB of that depth gets when one is produced here.
std::vector<QRgb> StandardPalette(int bpp);
// Decodes rows [first, first + count) of the DIB (in data order) into the image's matching rows.
void DecodeDibRows(const DibFormat& f, const uint8_t* bits, int first, int count, QImage* image);
// Encodes the image's rows into DIB rows [first, first + count) (in data order).
void EncodeDibRows(const DibFormat& f, const QImage& image, int first, int count, uint8_t* bits);
// A .bmp file, or the bare DIB (header, colour table, rows) that resources hold, as an RGB32 image;
// null when the bytes are not one (every offset and size checked). `bpp`, when given, receives the
// depth a bitmap made from it gets: 1 for a two-colour DIB, else 32.
QImage DecodeBmp(const uint8_t* data, size_t size, int* bpp = nullptr);

}  // namespace win32
