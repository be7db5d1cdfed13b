// Pixel rows are sized by the DIB's own row width (rows padded to 4 bytes), so no read or write of
// a row goes past the buffer whatever the bitmap's width.
#include "shared/diagramkit/kit_bitmaps.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"

#include <array>

namespace {

// The standard sixteen colours as red, green, blue, in palette order.
constexpr uint8_t kSixteenColours[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

namespace dib_header {
// Byte offsets in a BITMAPINFOHEADER, with the colour table directly behind its 40 bytes. The
// fields not named here stay 0, which means uncompressed rows and a full colour table.
constexpr size_t size = 0;
constexpr size_t width = 4;
constexpr size_t height = 8;
constexpr size_t planes = 12;
constexpr size_t bits = 14;
constexpr size_t colours = 40;
constexpr uint32_t info_bytes = 40;
}  // namespace dib_header

size_t KitDibStride(int32_t width, int32_t bits) {
    // Rounds the row's bits up to whole 32-bit words. A width of 9 at 4 bits is 36 bits, (36 + 31)
    // / 32 = 2 words, so 8 bytes.
    return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

const BITMAPINFO* AsBitmapInfo(const uint8_t* header) { return reinterpret_cast<const BITMAPINFO*>(header); }

BITMAP BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    // A failed query gives a zero size, which the callers treat as nothing to draw.
    if (GetObjectA(bitmap, sizeof info, &info) == 0) info = BITMAP{};
    return info;
}

// The bitmap's size in the logical units of the memory context it is selected into.
SIZE LogicalSize(HDC dc, const BITMAP& info) {
    // Both corners are converted and subtracted, so an origin offset cancels out. Where the
    // mapping mode's y axis points up, the height comes out negative, and the copies pass the sign
    // on.
    POINT extent[2] = {{0, 0}, {info.bmWidth, info.bmHeight}};
    DPtoLP(dc, extent, 2);
    return SIZE{extent[1].x - extent[0].x, extent[1].y - extent[0].y};
}

// Runs the copy with the bitmap selected into a memory context in the target's mapping mode, and
// its size in that context's logical units.
template <class Copy>
void FromMemoryContext(HDC dc, HBITMAP bitmap, Copy copy) {
    const BITMAP info = BitmapSize(bitmap);
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return;
    HDC memory = CreateCompatibleDC(dc);
    // Has to precede LogicalSize, which converts with this context's mapping mode.
    SetMapMode(memory, GetMapMode(dc));
    HGDIOBJ old = SelectObject(memory, bitmap);
    copy(memory, LogicalSize(memory, info));
    // The bitmap belongs to the caller and must be out of the context before the context is
    // deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace

void BuildKitDibHeader(uint8_t* header, int32_t width, int32_t height, int32_t bitsPerPixel) {
    // The caller's buffer must hold kKitDibHeaderBytes.
    std::fill(header, header + kKitDibHeaderBytes, 0);
    bytes::store_u32(header, dib_header::size, dib_header::info_bytes);
    bytes::store_i32(header, dib_header::width, width);
    // A positive height means that the rows are stored bottom-up.
    bytes::store_i32(header, dib_header::height, height);
    bytes::store_u16(header, dib_header::planes, 1);
    bytes::store_u16(header, dib_header::bits, static_cast<uint16_t>(bitsPerPixel));
    for (size_t i = 0; i < 16; ++i) {
        uint8_t* quad = header + dib_header::colours + 4 * i;
        // The table wants blue, green, red and a zero byte, the reverse of the list above: dark
        // red {128, 0, 0} is stored as 0, 0, 128, 0.
        quad[0] = kSixteenColours[i][2];
        quad[1] = kSixteenColours[i][1];
        quad[2] = kSixteenColours[i][0];
    }
}

void StretchKitPixelBlock(HDC dc, const uint8_t* pixels, int x, int y, int width, int height) {
    if (pixels == nullptr) return;
    std::array<uint8_t, kKitDibHeaderBytes> header{};
    BuildKitDibHeader(header.data(), kKitPixelBlockSide, kKitPixelBlockSide, 4);
    StretchDIBits(dc, x, y, width, height, 0, 0, kKitPixelBlockSide, kKitPixelBlockSide, pixels,
                  AsBitmapInfo(header.data()), DIB_RGB_COLORS, SRCCOPY);
}

HBITMAP MakeKitPixelBlockBitmap(const uint8_t* pixels) {
    if (pixels == nullptr) return 0;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen and not the new memory context, which still holds its one-pixel
    // monochrome bitmap and would give a monochrome result. The caller owns the returned bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kKitPixelBlockSide, kKitPixelBlockSide);
    ReleaseDC(0, screen);
    if (bitmap != 0) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        StretchKitPixelBlock(memory, pixels, 0, 0, kKitPixelBlockSide, kKitPixelBlockSide);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    return bitmap;
}

// The result is one buffer, the header followed by the rows, and is empty on failure.
std::vector<uint8_t> ReadBitmapAsKitDib(HBITMAP bitmap) {
    const BITMAP info = BitmapSize(bitmap);
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return {};
    // Monochrome stays at 1 bit; every other depth is reduced to 4 bits and so to sixteen colours.
    const int32_t bits = info.bmBitsPixel == 1 ? 1 : 4;
    std::vector<uint8_t> dib(kKitDibHeaderBytes + KitDibStride(info.bmWidth, bits) * static_cast<size_t>(info.bmHeight));
    BuildKitDibHeader(dib.data(), info.bmWidth, info.bmHeight, bits);
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    // The bitmap is not selected into the memory context, as GetDIBits requires. The call may also
    // write the colour table, so the header is passed as writable.
    const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(info.bmHeight), dib.data() + kKitDibHeaderBytes,
                                reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    DeleteDC(memory);
    // A partial read counts as a failure, so no half-filled picture is drawn.
    if (lines != info.bmHeight) return {};
    return dib;
}

void StretchBitmapThroughDib(HDC dc, HBITMAP bitmap, const RECT& destination, DWORD operation) {
    const std::vector<uint8_t> dib = ReadBitmapAsKitDib(bitmap);
    if (dib.empty()) return;
    const int32_t width = bytes::load_i32(dib.data(), dib_header::width);
    const int32_t height = bytes::load_i32(dib.data(), dib_header::height);
    StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                  destination.bottom - destination.top, 0, 0, width, height, dib.data() + kKitDibHeaderBytes,
                  AsBitmapInfo(dib.data()), DIB_RGB_COLORS, operation);
}

void CopyBitmapUnscaled(HDC dc, HBITMAP bitmap, int x, int y) {
    FromMemoryContext(dc, bitmap, [&](HDC memory, SIZE size) {
        // The size is in logical units of the target's own mapping mode, so each bitmap pixel
        // lands on one device pixel.
        BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    });
}

void StretchBitmapInto(HDC dc, HBITMAP bitmap, const RECT& destination) {
    FromMemoryContext(dc, bitmap, [&](HDC memory, SIZE size) {
        // Stretches in the bitmap's own colours, without the reduction to sixteen that
        // StretchBitmapThroughDib makes.
        StretchBlt(dc, destination.left, destination.top, destination.right - destination.left,
                   destination.bottom - destination.top, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    });
}
