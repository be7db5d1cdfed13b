/*
 * Lets a caller's routine paint on a memory bitmap and returns the result as pixels or as the
 * bytes of a .bmp file. Both forms start from the same 24-bit rows, read back bottom row first.
 * The pixel form turns the rows over and reorders the colour bytes, while the file form copies
 * them unchanged behind its headers. An empty vector carries failure from the drawing step through
 * to the caller.
 */
#include "app/base/drawn_resources.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"

#include <algorithm>

namespace {

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpInfoHeaderBytes = 40;

// Rows of a device-independent bitmap are padded to a multiple of four bytes: a width of 5 needs
// 15 bytes and takes 16.
size_t RowBytes24(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

// The picture's 24-bit rows, bottom row first as .bmp files keep them; empty on failure.
std::vector<uint8_t> DrawRows24(int width, int height, const std::function<void(HDC)>& draw) {
    std::vector<uint8_t> rows;
    if (width <= 0 || height <= 0) return rows;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    if (!memory || !bitmap) {
        if (memory) DeleteDC(memory);
        if (bitmap) DeleteObject(bitmap);
        return rows;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // before the rows are read.
    SelectObject(memory, old);
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    rows.resize(RowBytes24(width) * static_cast<size_t>(height));
    const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    DeleteObject(bitmap);
    // An incomplete read counts as failure, so callers never see a partly filled picture.
    if (lines != height) rows.clear();
    return rows;
}

}  // namespace

std::vector<COLORREF> DrawPicturePixels(int width, int height, const std::function<void(HDC)>& draw) {
    const std::vector<uint8_t> rows = DrawRows24(width, height, draw);
    std::vector<COLORREF> pixels;
    if (rows.empty()) return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Row 0 of the result is the last one stored: with a height of 10, y = 0 reads stored row
        // 9.
        const uint8_t* row = rows.data() + RowBytes24(width) * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 3 * static_cast<size_t>(x);
            // The stored bytes run blue, green, red.
            pixels.push_back(RGB(p[2], p[1], p[0]));
        }
    }
    return pixels;
}

std::vector<uint8_t> DrawBitmapFile(int width, int height, const std::function<void(HDC)>& draw) {
    const std::vector<uint8_t> rows = DrawRows24(width, height, draw);
    std::vector<uint8_t> file;
    if (rows.empty()) return file;
    // The zero fill supplies the header fields not stored below, among them the compression, whose
    // 0 means uncompressed.
    file.assign(kBmpFileHeaderBytes + kBmpInfoHeaderBytes + rows.size(), 0);
    uint8_t* p = file.data();
    bytes::store_u8(p, 0, 'B');
    bytes::store_u8(p, 1, 'M');
    bytes::store_u32(p, 2, static_cast<uint32_t>(file.size()));
    bytes::store_u32(p, 10, static_cast<uint32_t>(kBmpFileHeaderBytes + kBmpInfoHeaderBytes));
    uint8_t* h = p + kBmpFileHeaderBytes;
    bytes::store_u32(h, 0, kBmpInfoHeaderBytes);
    bytes::store_i32(h, 4, width);
    bytes::store_i32(h, 8, height);
    bytes::store_u16(h, 12, 1);
    bytes::store_u16(h, 14, 24);
    bytes::store_u32(h, 20, static_cast<uint32_t>(rows.size()));
    std::copy(rows.begin(), rows.end(), p + kBmpFileHeaderBytes + kBmpInfoHeaderBytes);
    return file;
}
