// Device-independent bitmaps: GetDIBits / SetDIBits between a bitmap and the caller's rows,
// StretchDIBits and SetDIBitsToDevice onto a DC, and DIB sections whose pixels the caller reads
// and writes directly (kept in step with the bitmap before and after each drawing call).
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "platform/win32/bytes.h"

#include <cstring>

namespace win32 {
namespace {

DibFormat dibFormatOf(const BitmapData& b) {
    DibFormat f;
    f.width = static_cast<int>(b.dibHeader.biWidth);
    f.height = std::abs(static_cast<int>(b.dibHeader.biHeight));
    f.topDown = b.dibHeader.biHeight < 0;
    f.bpp = b.dibHeader.biBitCount;
    f.stride = DibStride(f.width, f.bpp);
    for (const RGBQUAD& q : b.dibColors) f.palette.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    if (f.bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    } else {
        f.masks[0] = 0x00FF0000;
        f.masks[1] = 0x0000FF00;
        f.masks[2] = 0x000000FF;
    }
    return f;
}

const uint8_t* infoBytes(const BITMAPINFO* info) { return reinterpret_cast<const uint8_t*>(info); }

// The caller's BITMAPINFO: header and colour table as far as the header says they go.
bool readInfo(const BITMAPINFO* info, DibFormat* f) {
    if (!info) return false;
    uint32_t headerSize = info->bmiHeader.biSize;
    if (headerSize < 40 || headerSize > 124) return false;
    size_t room = headerSize + 12 + 256 * 4;  // header, masks and the largest colour table
    return ReadDibInfo(infoBytes(info), room, f, nullptr);
}

}  // namespace

void SyncDibIn(BitmapData& b) {
    DibFormat f = dibFormatOf(b);
    DecodeDibRows(f, b.dibBits.data(), 0, f.height, &b.image);
}

void SyncDibOut(BitmapData& b) {
    DibFormat f = dibFormatOf(b);
    EncodeDibRows(f, b.image, 0, f.height, b.dibBits.data());
}

}  // namespace win32

using namespace win32;

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (bits) *bits = nullptr;
    DibFormat f;
    if ((hdc && !FindDc(hdc)) || section || usage != DIB_RGB_COLORS || !readInfo(info, &f) ||
        info->bmiHeader.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Bitmap;
    BitmapData& b = o->bitmap;
    b.bpp = f.bpp;
    b.dib = true;
    b.dibHeader = info->bmiHeader;
    b.dibHeader.biSizeImage = static_cast<DWORD>(f.stride * static_cast<size_t>(f.height));
    for (QRgb c : f.palette)
        b.dibColors.push_back(RGBQUAD{static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)),
                                      static_cast<BYTE>(qRed(c)), 0});
    b.dibBits.assign(f.stride * static_cast<size_t>(f.height), 0);
    b.image = QImage(f.width, f.height, QImage::Format_RGB32);
    SyncDibIn(b);
    HBITMAP h = AddGdiObject(std::move(o));
    if (h && bits) *bits = FindGdiObject(h, GdiType::Bitmap)->bitmap.dibBits.data();
    return h;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
    GdiObject* o = FindGdiObject(hbm, GdiType::Bitmap);
    if (!FindDc(hdc) || !o || !info || info->bmiHeader.biSize < 40 || usage != DIB_RGB_COLORS) return 0;
    BitmapData& b = o->bitmap;
    if (b.dib) SyncDibIn(b);
    BITMAPINFOHEADER& h = info->bmiHeader;
    int width = b.image.width(), height = b.image.height();
    if (h.biBitCount == 0) {
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b.bpp == 1 ? 1 : 32);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(width, h.biBitCount) * static_cast<size_t>(height));
        h.biClrUsed = 0;
        if (!bits) return height;
    }
    DibFormat f;
    f.width = width;
    f.height = height;
    f.topDown = h.biHeight < 0;
    f.bpp = h.biBitCount;
    if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32) return 0;
    if (h.biCompression != BI_RGB) return 0;
    f.stride = DibStride(width, f.bpp);
    f.palette = StandardPalette(f.bpp);
    if (f.bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    } else {
        f.masks[0] = 0x00FF0000;
        f.masks[1] = 0x0000FF00;
        f.masks[2] = 0x000000FF;
    }
    h.biWidth = width;
    h.biHeight = f.topDown ? -height : height;
    h.biSizeImage = static_cast<DWORD>(f.stride * static_cast<size_t>(height));
    h.biClrUsed = 0;
    uint8_t* table = reinterpret_cast<uint8_t*>(info) + h.biSize;
    for (size_t i = 0; i < f.palette.size(); ++i) {
        QRgb c = f.palette[i];
        const uint8_t quad[4] = {static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qGreen(c)),
                                 static_cast<uint8_t>(qRed(c)), 0};
        std::memcpy(table + i * 4, quad, 4);
    }
    if (!bits) return height;
    if (start >= static_cast<UINT>(height)) return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
    EncodeDibRows(f, b.image, static_cast<int>(start), count, static_cast<uint8_t*>(bits));
    return count;
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    GdiObject* o = FindGdiObject(hbm, GdiType::Bitmap);
    DibFormat f;
    if (!o || !bits || usage != DIB_RGB_COLORS || !readInfo(info, &f)) return 0;
    if (start >= static_cast<UINT>(f.height)) return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height) - start));
    BitmapData& b = o->bitmap;
    if (b.dib) SyncDibIn(b);
    DecodeDibRows(f, static_cast<const uint8_t*>(bits), static_cast<int>(start), count, &b.image);
    if (b.bpp == 1) MakeMonochrome(b.image);
    if (b.dib) SyncDibOut(b);
    return count;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DrawCallNote note(hdc, "StretchDIBits", {x, y, width, height, xSrc, ySrc, wSrc, hSrc});
    DeviceContext* dc = FindDc(hdc);
    DibFormat f;
    if (!dc || !bits || usage != DIB_RGB_COLORS || !readInfo(info, &f)) return 0;
    QImage image(f.width, f.height, QImage::Format_RGB32);
    DecodeDibRows(f, static_cast<const uint8_t*>(bits), 0, f.height, &image);
    // The source origin of a bottom-up DIB is its lower-left corner.
    int top = f.topDown ? ySrc : f.height - ySrc - hSrc;
    QRect s(QPoint(std::min(xSrc, xSrc + wSrc), std::min(top, top + hSrc)), QSize(std::abs(wSrc), std::abs(hSrc)));
    if (s.isEmpty()) return 0;
    StretchImageTo(*dc, x, y, width, height, image.copy(s), wSrc < 0, hSrc < 0, rop);
    return std::abs(hSrc);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    DeviceContext* dc = FindDc(hdc);
    DibFormat f;
    if (!dc || !bits || usage != DIB_RGB_COLORS || !readInfo(info, &f) || start >= static_cast<UINT>(f.height))
        return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height) - start));
    QImage image(f.width, f.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    DecodeDibRows(f, static_cast<const uint8_t*>(bits), static_cast<int>(start), count, &image);
    int top = f.topDown ? ySrc : f.height - ySrc - static_cast<int>(height);
    QImage part = image.copy(QRect(xSrc, top, static_cast<int>(width), static_cast<int>(height)));
    int w = static_cast<int>(width), h = static_cast<int>(height);
    QPoint p0 = ToDevice(*dc, x, y);
    QRect d(p0, QSize(w, h));
    ApplyRop3(*dc, d, &part, SRCCOPY);
    return count;
}
