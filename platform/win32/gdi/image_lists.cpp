// Image lists: same-sized images (and their masks) kept as pictures behind HIMAGELIST handles, filled
// from bitmaps (cut into images), by a mask colour or from icons and cursors, and drawn onto any DC with
// the classic mask-then-image transfer so that masked pixels keep what was there.
#include "gdi/image_lists.h"

#include "gdi/gdi_internal.h"
#include "gdi/icons_internal.h"
#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"

#include <algorithm>

namespace win32 {

namespace {

// Public calls look their handle up in one shared table and then work on two parallel vectors,
// where the image at an index and the mask at the same index belong together. ImageList_Add and
// ImageList_AddMasked turn their bitmaps into a strip and an optional mask and leave the cutting
// to appendStrip, while ImageList_ReplaceIcon stores one picture directly. ImageList_Draw edits
// copies of the stored pair according to the style and background colour, then hands them to
// blitImage. Code that adds or removes an image in a masked list must do the same to its mask, or
// later indexes pair the wrong pictures.
struct ImageList {
    int cx = 0;
    int cy = 0;
    bool masked = false;
    // CLR_NONE makes a masked list draw transparently even without ILD_TRANSPARENT; another colour
    // fills the masked pixels instead.
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images;  // RGB32
    std::vector<QImage> masks;   // RGB32, white where transparent; empty without ILC_MASK
};

HandleTable<ImageList>& lists() {
    static HandleTable<ImageList> table{HandleKind::ImageList};
    return table;
}

const ResetRegistration kResetImageLists([] { lists().clear(); }, ResetOrder::Resources);

// The pointer stays owned by the table, so it must not be used after the list is removed. The
// queries in namespace win32 bypass this helper and so do not set the last error themselves.
ImageList* findImageList(HIMAGELIST h) {
    ImageList* l = lists().get(h);
    if (!l) SetLastError(ERROR_INVALID_HANDLE);
    return l;
}

// Returns a pointer into the bitmap object, not a copy. A DIB goes through SyncDibIn first, before
// its image is read.
const QImage* bitmapImage(HBITMAP bitmap) {
    GdiObject* o = FindGdiObject(bitmap, GdiType::Bitmap);
    if (!o) return nullptr;
    if (o->bitmap.dib) SyncDibIn(o->bitmap);
    return &o->bitmap.image;
}

// Black means opaque in a mask, so this stands in wherever an image has no mask of its own.
QImage opaqueMask(int cx, int cy) {
    QImage m(cx, cy, QImage::Format_RGB32);
    m.fill(Qt::black);
    return m;
}

// Appends the images cut from `strip`; `mask` (same size, white transparent) may be null.
int appendStrip(ImageList& l, const QImage& strip, const QImage* mask) {
    // Leftover columns are dropped: a strip 100 wide with cx 32 gives 3 images and ignores the
    // last 4 columns. A strip narrower than cx adds nothing and returns -1.
    int n = strip.width() / l.cx;
    if (n <= 0 || strip.height() <= 0) return -1;
    int first = static_cast<int>(l.images.size());
    for (int i = 0; i < n; ++i) {
        QImage image(l.cx, l.cy, QImage::Format_RGB32);
        // Rows the strip does not reach stay black: with cy 32 and a strip 20 high, rows 20 to 31
        // keep this fill. A taller strip is cut off at cy.
        image.fill(Qt::black);
        QImage part = strip.copy(i * l.cx, 0, l.cx, std::min(l.cy, strip.height())).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(y)), l.cx, reinterpret_cast<QRgb*>(image.scanLine(y)));
        l.images.push_back(image);
        if (l.masked) {
            QImage m = opaqueMask(l.cx, l.cy);
            // A mask must cover the whole cell to count. With cx 32, a mask 64 wide serves images
            // 0 and 1, and image 2 becomes fully opaque. Greys are forced to black or white at
            // 128.
            if (mask && mask->width() >= (i + 1) * l.cx) {
                QImage mp = mask->copy(i * l.cx, 0, l.cx, std::min(l.cy, mask->height())).convertToFormat(QImage::Format_RGB32);
                for (int y = 0; y < mp.height(); ++y)
                    for (int x = 0; x < l.cx; ++x)
                        m.setPixel(x, y, qGray(mp.pixel(x, y)) >= 128 ? 0xFFFFFFFFu : 0xFF000000u);
            }
            l.masks.push_back(m);
        }
    }
    return first;
}

// The caller must have checked the index. The masked test comes first because the mask vector is
// empty in an unmasked list. The alpha byte is ignored, since it is set in black and white alike.
bool transparentAt(const ImageList& l, int index, int x, int y) {
    return l.masked && (l.masks[static_cast<size_t>(index)].pixel(x, y) & 0xFFFFFFu) != 0;
}

// Blends every opaque pixel with the highlight colour (percent of the highlight).
void blendWithHighlight(QImage& image, int percent) {
    COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            // At 25 percent, a channel of 200 against a highlight of 100 gives (200 * 75 + 100 *
            // 25) / 100 = 175.
            auto mix = [&](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
            image.setPixel(x, y, qRgb(mix(qRed(p), GetRValue(h)), mix(qGreen(p), GetGValue(h)), mix(qBlue(p), GetBValue(h))));
        }
}

bool blitImage(HDC dc, int x, int y, const QImage& image, DWORD rop) {
    HBITMAP bitmap = NewBitmap(image, 32);
    HDC memory = CreateCompatibleDC(dc);
    // Either creation can fail alone, so whichever one succeeded is released here.
    if (!bitmap || !memory) {
        if (memory) DeleteDC(memory);
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL ok = BitBlt(dc, x, y, image.width(), image.height(), memory, 0, 0, rop);
    // The bitmap has to be out of the DC before it is deleted, so the previous one is selected
    // back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ok != FALSE;
}

}  // namespace

bool IsImageList(HIMAGELIST list) { return lists().get(list) != nullptr; }

bool ImageListSize(HIMAGELIST list, int* cx, int* cy) {
    const ImageList* l = lists().get(list);
    if (!l) return false;
    if (cx) *cx = l->cx;
    if (cy) *cy = l->cy;
    return true;
}

QImage ImageListImage(HIMAGELIST list, int index) {
    const ImageList* l = lists().get(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return QImage();
    // The conversion yields a separate image with full alpha, so clearing masked pixels to 0
    // leaves the stored picture alone.
    QImage out = l->images[static_cast<size_t>(index)].convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (transparentAt(*l, index, x, y)) out.setPixel(x, y, 0);
    return out;
}

}  // namespace win32

using namespace win32;

// Of the flags only ILC_MASK has an effect, as pictures are kept as RGB32 whatever depth is asked
// for. The last two parameters are ignored because the vectors grow on demand.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    // A positive cx is what appendStrip relies on when it divides by it.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto l = std::make_unique<ImageList>();
    l->cx = cx;
    l->cy = cy;
    l->masked = (flags & ILC_MASK) != 0;
    return lists().add(std::move(l));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!findImageList(list)) return FALSE;
    lists().remove(list);
    return TRUE;
}

// A result of 0 means an empty list or a bad handle; only the bad handle sets the last error.
int ImageList_GetImageCount(HIMAGELIST list) {
    const ImageList* l = findImageList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!findImageList(list)) return FALSE;
    return ImageListSize(list, cx, cy) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    ImageList* l = findImageList(list);
    const QImage* strip = bitmapImage(image);
    if (!l || !strip) return -1;
    // A mask handle that does not resolve is treated like no mask, so the images are still added,
    // as opaque ones.
    const QImage* maskStrip = mask ? bitmapImage(mask) : nullptr;
    QImage maskCopy = maskStrip ? *maskStrip : QImage();
    return appendStrip(*l, *strip, maskStrip ? &maskCopy : nullptr);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    ImageList* l = findImageList(list);
    const QImage* strip = bitmapImage(image);
    if (!l || !strip) return -1;
    // Without a mask there is nowhere to record transparency, so the key colour stays visible in
    // the images.
    if (!l->masked) return appendStrip(*l, *strip, nullptr);
    // Pixels of the mask colour become transparent and black in the image, as the system does.
    QImage pixels = strip->convertToFormat(QImage::Format_RGB32);
    QImage mask(pixels.size(), QImage::Format_RGB32);
    // The alpha byte is stripped on both sides so that only red, green and blue decide the match.
    QRgb key = ToQRgb(PlainColor(maskColor)) & 0xFFFFFFu;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            bool clear = (pixels.pixel(x, y) & 0xFFFFFFu) == key;
            mask.setPixel(x, y, clear ? 0xFFFFFFFFu : 0xFF000000u);
            if (clear) pixels.setPixel(x, y, 0xFF000000u);
        }
    return appendStrip(*l, pixels, &mask);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    ImageList* l = findImageList(list);
    if (!l) return -1;
    int count = static_cast<int>(l->images.size());
    // -1 appends and an existing index replaces; an index equal to the count is refused.
    if (index < -1 || index >= count) return -1;
    QImage picture = IconImage(icon, QSize(l->cx, l->cy));
    if (picture.isNull()) return -1;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QImage image(l->cx, l->cy, QImage::Format_RGB32), mask(l->cx, l->cy, QImage::Format_RGB32);
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x) {
            QRgb p = picture.pixel(x, y);
            // The icon's soft alpha becomes one bit: 127 is transparent, 128 is opaque.
            bool clear = qAlpha(p) < 128;
            // Without a mask the transparent parts show white, the list's plain background.
            image.setPixel(x, y, clear ? (l->masked ? 0xFF000000u : 0xFFFFFFFFu) : (0xFF000000u | p));
            mask.setPixel(x, y, clear ? 0xFFFFFFFFu : 0xFF000000u);
        }
    if (index == -1) {
        l->images.push_back(image);
        if (l->masked) l->masks.push_back(mask);
        return count;
    }
    l->images[static_cast<size_t>(index)] = image;
    if (l->masked) l->masks[static_cast<size_t>(index)] = mask;
    return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    ImageList* l = findImageList(list);
    if (!l) return FALSE;
    if (index == -1) {
        l->images.clear();
        l->masks.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    // Later images move down by one: after removing index 1, the former index 2 is found at 1.
    l->images.erase(l->images.begin() + index);
    if (l->masked) l->masks.erase(l->masks.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    ImageList* l = findImageList(list);
    if (!l) return CLR_NONE;
    COLORREF old = l->bk;
    // Stored pictures are not touched; the colour takes effect at the next ImageList_Draw.
    l->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    const ImageList* l = findImageList(list);
    return l ? l->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    const ImageList* l = findImageList(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()) || !FindDc(dc)) return FALSE;
    // These are copies, so blending and masking below do not alter the list.
    QImage image = l->images[static_cast<size_t>(index)];
    QImage mask = l->masked ? l->masks[static_cast<size_t>(index)] : opaqueMask(l->cx, l->cy);
    if (style & ILD_MASK) return blitImage(dc, x, y, mask, SRCCOPY) ? TRUE : FALSE;
    // Blending touches masked pixels too, so it must precede the loops that overwrite them.
    // Otherwise the highlight would be ORed into the destination there.
    if (style & ILD_SELECTED)
        blendWithHighlight(image, 50);
    else if (style & ILD_FOCUS)
        blendWithHighlight(image, 25);
    bool transparent = l->masked && ((style & ILD_TRANSPARENT) || l->bk == CLR_NONE);
    if (transparent) {
        // Masked pixels of the image are black after AddMasked; make sure for the others too.
        for (int py = 0; py < l->cy; ++py)
            for (int px = 0; px < l->cx; ++px)
                if (mask.pixel(px, py) & 0xFFFFFFu) image.setPixel(px, py, 0xFF000000u);
        // SRCAND with white keeps the destination and with black clears it; SRCPAINT then ORs the
        // image in. A masked pixel over 0x102030 stays 0x102030 | 0, and an opaque one becomes 0 |
        // its colour.
        return blitImage(dc, x, y, mask, SRCAND) && blitImage(dc, x, y, image, SRCPAINT) ? TRUE : FALSE;
    }
    // The background cannot be CLR_NONE here, since a masked list with that value took the
    // transparent path.
    if (l->masked)
        for (int py = 0; py < l->cy; ++py)
            for (int px = 0; px < l->cx; ++px)
                if (mask.pixel(px, py) & 0xFFFFFFu) image.setPixel(px, py, 0xFF000000u | ToQRgb(PlainColor(l->bk)));
    return blitImage(dc, x, y, image, SRCCOPY) ? TRUE : FALSE;
}

HIMAGELIST ImageList_LoadBitmapA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF crMask) {
    HBITMAP bitmap = LoadBitmapA(instance, name);
    if (!bitmap) return 0;
    const QImage* strip = bitmapImage(bitmap);
    HIMAGELIST list = 0;
    // The bitmap's height becomes the cell height, so a 64 by 16 bitmap with cx 16 gives four 16
    // by 16 images.
    if (strip && cx > 0 && strip->width() >= cx) {
        list = ImageList_Create(cx, strip->height(), ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0), 0, grow);
        int added = crMask != CLR_NONE ? ImageList_AddMasked(list, bitmap, crMask) : ImageList_Add(list, bitmap, 0);
        if (added < 0) {
            ImageList_Destroy(list);
            list = 0;
        }
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    // The list holds its own pixels by now, and strip points into this bitmap, so it is deleted
    // last, on success and failure alike.
    DeleteObject(bitmap);
    return list;
}
