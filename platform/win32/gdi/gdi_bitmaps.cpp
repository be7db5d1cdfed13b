// Bitmaps and block transfers: CreateBitmap (device rows), CreateCompatibleBitmap (monochrome for a
// fresh memory DC, as Windows gives), BitBlt and StretchBlt with any raster operation, converting
// between monochrome and colour with the DCs' text and background colours.
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"

namespace win32 {

// Turns a start and an end corner in device pixels, the end exclusive, into a rectangle of
// positive size. StretchBlt uses it for the source and StretchImageTo for the destination, so both
// sides treat negative extents alike; the mirroring itself has to be worked out separately from
// the corners.
QRect MirroredSpan(QPoint p0, QPoint p1) {
    // A negative extent runs back from its start pixel, which it includes: a start of 3 and a
    // width of -4 cover pixels 0 to 3.
    int x0 = p0.x(), x1 = p1.x(), y0 = p0.y(), y1 = p1.y();
    // Swapping alone would keep the wrong end: start 3 and end -1 become -1 and 3, which covers
    // pixels -1 to 2. Moving both ends up by one gives 0 to 4 exclusive, the pixels 0 to 3.
    if (x1 < x0) {
        std::swap(x0, x1);
        ++x0;
        ++x1;
    }
    if (y1 < y0) {
        std::swap(y0, y1);
        ++y0;
        ++y1;
    }
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Only a memory DC with a 1-bit bitmap selected counts as monochrome; every other kind of DC is
// treated as colour.
bool IsMonochrome(DeviceContext& dc) {
    if (dc.kind != DcKind::Memory) return false;
    GdiObject* b = FindGdiObject(dc.st.bitmap, GdiType::Bitmap);
    return b && b->bitmap.bpp == 1;
}

// Works in place and reads each row as QRgb values, so the image must already have 32 bits per
// pixel. A grey value of 128 becomes white and 127 becomes black.
void MakeMonochrome(QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) line[x] = qGray(line[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

// Pixels are held as RGB32 whatever depth is recorded, so a 1-bit bitmap is an RGB32 image with
// only black and white in it. The conversion has to come before MakeMonochrome, which relies on
// that layout. A depth of zero or less is recorded as 32.
HBITMAP NewBitmap(const QImage& image, int bpp) {
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Bitmap;
    o->bitmap.bpp = bpp == 1 ? 1 : (bpp <= 0 ? 32 : bpp);
    o->bitmap.image = image.convertToFormat(QImage::Format_RGB32);
    if (bpp == 1) MakeMonochrome(o->bitmap.image);
    return AddGdiObject(std::move(o));
}

// Returns a deep copy, so later drawing into the bitmap does not change the result. A handle that
// is not a bitmap gives a null image.
QImage ImageOfBitmap(HBITMAP bitmap) {
    GdiObject* o = FindGdiObject(bitmap, GdiType::Bitmap);
    if (!o) return QImage();
    if (o->bitmap.dib) SyncDibIn(o->bitmap);
    return o->bitmap.image.copy();
}

void StretchImageTo(DeviceContext& dc, int x, int y, int w, int h, QImage source, bool flipX, bool flipY, DWORD rop) {
    QPoint p0 = ToDevice(dc, x, y), p1 = ToDevice(dc, x + w, y + h);
    // Mirroring on both sides cancels out: a source taken with negative width and drawn with
    // negative width appears unmirrored, so the image is flipped only when exactly one side runs
    // backwards.
    bool fx = (p1.x() < p0.x()) != flipX;
    bool fy = (p1.y() < p0.y()) != flipY;
    QRect d = MirroredSpan(p0, p1);
    if (d.isEmpty()) return;
    // StretchBlt passes a null image for operations that need no source.
    if (source.isNull()) {
        ApplyRop3(dc, d, nullptr, rop);
        return;
    }
    if (fx || fy) source = source.mirrored(fx, fy);
    if (source.size() != d.size()) {
        Qt::TransformationMode mode = dc.st.stretch == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation;
        source = source.scaled(d.size(), Qt::IgnoreAspectRatio, mode);
    }
    ApplyRop3(dc, d, &source, rop);
}

}  // namespace win32

using namespace win32;

namespace {

// In a raster operation code the source selects between bits 0, 1, 4, 5 and bits 2, 3, 6, 7. If
// both groups are equal, the source has no influence. SRCCOPY has code 0xCC: 0x33 against 0x00, so
// it uses the source. PATCOPY has 0xF0: 0x30 against 0x30, so it does not.
bool usesSource(DWORD rop) {
    uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// Monochrome sources take the destination's colours; colour sources become monochrome by the
// source's background colour (that colour white, all others black).
void convertForDestination(QImage& img, DeviceContext& src, DeviceContext& dst) {
    bool srcMono = IsMonochrome(src), dstMono = IsMonochrome(dst);
    if (srcMono == dstMono) return;
    QRgb text = 0xFF000000u | ToQRgb(dst.st.text), bk = 0xFF000000u | ToQRgb(dst.st.bk);
    // The key carries no alpha because it is compared with pixels whose alpha has been masked off,
    // while the colours written above are opaque.
    QRgb key = ToQRgb(src.st.bk) & 0xFFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (srcMono)
                line[x] = (line[x] & 0xFFFFFFu) ? bk : text;
            else
                line[x] = (line[x] & 0xFFFFFFu) == key ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Limiting planes and bits to 32 each also keeps their product small enough for the int below.
    if (width < 0 || height < 0 || width > 32768 || height > 32768 || planes > 32 || bitsPerPixel > 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int bpp = static_cast<int>(planes * bitsPerPixel);
    // A zero extent yields a 1 by 1 monochrome bitmap instead of a failure.
    if (width == 0 || height == 0) return NewBitmap(QImage(1, 1, QImage::Format_RGB32), 1);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill a bitmap created without bits would
    // show random pixels.
    image.fill(Qt::black);
    if (bits) {
        DibFormat f;
        f.width = width;
        f.height = height;
        f.topDown = true;
        f.bpp = bpp;
        f.stride = DeviceStride(width, bpp);
        f.palette = StandardPalette(bpp);
        // Sixteen-bit rows are read as 5-5-5, with red in the high bits: 0x7C00 is full red and
        // the top bit is ignored.
        if (bpp == 16) {
            f.masks[0] = 0x7C00;
            f.masks[1] = 0x03E0;
            f.masks[2] = 0x001F;
        } else if (bpp == 32) {
            f.masks[0] = 0x00FF0000;
            f.masks[1] = 0x0000FF00;
            f.masks[2] = 0x000000FF;
        }
        DecodeDibRows(f, static_cast<const uint8_t*>(bits), 0, height, &image);
    }
    return NewBitmap(image, bpp);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || width < 0 || height < 0 || width > 32768 || height > 32768) return 0;
    // The depth follows the DC given here. A memory DC that still holds a 1-bit bitmap yields
    // another 1-bit bitmap, so callers wanting colour must pass a colour DC.
    if (width == 0 || height == 0 || IsMonochrome(*dc)) {
        QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
        image.fill(Qt::black);
        return NewBitmap(width == 0 || height == 0 ? QImage(1, 1, QImage::Format_RGB32) : image, 1);
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return NewBitmap(image, 32);
}

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) {
    DrawCallNote note(hdst, "StretchBlt", {x, y, width, height, xSrc, ySrc, wSrc, hSrc});
    DeviceContext* dst = FindDc(hdst);
    if (!dst) return FALSE;
    // Without a source operand hsrc is never looked up, so it may be null for operations such as
    // PATCOPY.
    if (!usesSource(rop)) {
        StretchImageTo(*dst, x, y, width, height, QImage(), false, false, rop);
        return TRUE;
    }
    DeviceContext* src = FindDc(hsrc);
    QImage* image = src ? TargetImage(*src) : nullptr;
    if (!image) return FALSE;
    QPoint s0 = ToDevice(*src, xSrc, ySrc), s1 = ToDevice(*src, xSrc + wSrc, ySrc + hSrc);
    QRect s = MirroredSpan(s0, s1);
    if (s.isEmpty()) return TRUE;
    // The offset turns device coordinates into pixels of the target image. Working on a copy keeps
    // the conversion away from the source's own pixels and lets a DC be copied onto itself with
    // overlapping areas, since the old pixels are read before any are written.
    QImage part = image->copy(s.translated(src->offset)).convertToFormat(QImage::Format_RGB32);
    convertForDestination(part, *src, *dst);
    // The source corners still tell the direction that MirroredSpan removed from the rectangle, so
    // mirroring is passed on from them.
    StretchImageTo(*dst, x, y, width, height, part, s1.x() < s0.x(), s1.y() < s0.y(), rop);
    return TRUE;
}

// Opens no note of its own, so a BitBlt appears in the drawing log as a StretchBlt with the same
// width and height for both sides.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return StretchBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}
