// Rows of device-independent bitmaps to and from RGB32 images; see dib_codec.h.
#include "gdi/dib_codec.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"

#include <QHash>

#include <bit>

namespace win32 {
namespace {

// Converts packed DIB rows to and from the 32-bit scan lines of a QImage. ReadDibInfo turns a
// header into a DibFormat, and its stride, row order, masks and palette then drive both
// DecodeDibRows and EncodeDibRows, so a format must be filled before either loop runs. DecodeBmp
// chains the steps for a whole image: find the header, read it, check the pixel bytes are present,
// decode. The masked helpers scale channels between mask width and 8 bits, while nearestIndex maps
// colours to palette entries when encoding.
QRgb fromMasked(uint32_t v, const uint32_t masks[3]) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
        uint32_t m = masks[i];
        if (!m) {
            c[i] = 0;
            continue;
        }
        int shift = std::countr_zero(m);
        int bits = std::popcount(m);
        uint32_t raw = (v & m) >> shift;
        // Shifting a 32-bit one by 32 places is undefined, so a full-width mask gets its maximum
        // directly.
        uint32_t maxv = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Adding half of maxv rounds to nearest instead of down: for a 5-bit channel, raw 16 gives
        // (4080 + 15) / 31 = 132 and raw 31 gives exactly 255.
        c[i] = static_cast<int>((raw * 255 + maxv / 2) / maxv);
    }
    return qRgb(c[0], c[1], c[2]);
}

// Inverse of fromMasked: each 8-bit channel is rounded to its mask's range and moved into place.
// With mask 0x03E0, green 128 becomes (128 * 31 + 127) / 255 = 16, stored as 0x200. A zero mask
// contributes nothing, and bits outside all three masks stay 0.
uint32_t toMasked(QRgb rgb, const uint32_t masks[3]) {
    int c[3] = {qRed(rgb), qGreen(rgb), qBlue(rgb)};
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t m = masks[i];
        if (!m) continue;
        int shift = std::countr_zero(m);
        int bits = std::popcount(m);
        uint32_t maxv = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
        v |= ((static_cast<uint32_t>(c[i]) * maxv + 127) / 255 << shift) & m;
    }
    return v;
}

// Linear search by squared RGB distance. A tie keeps the lower index because only a strictly
// smaller distance replaces the best, and an empty palette yields 0. The cache is keyed by colour
// alone, so one cache must not be shared between palettes.
int nearestIndex(const std::vector<QRgb>& palette, QRgb c, QHash<QRgb, int>& cache) {
    auto it = cache.find(c);
    if (it != cache.end()) return *it;
    int best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        long dr = qRed(palette[i]) - qRed(c), dg = qGreen(palette[i]) - qGreen(c), db = qBlue(palette[i]) - qBlue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    cache.insert(c, best);
    return best;
}

}  // namespace

size_t DibStride(int width, int bpp) {
    // Rounds the bit count up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, hence 3
    // words or 12 bytes.
    return ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
}

size_t DeviceStride(int width, int bpp) {
    // The same rounding with 16-bit words: 3 pixels at 24 bits take 5 words, or 10 bytes, where
    // DibStride gives 12.
    return ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 15) / 16) * 2;
}

std::vector<QRgb> StandardPalette(int bpp) {
    static const QRgb vga[16] = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                 qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                                 qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                 qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    if (bpp == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bpp == 4) return std::vector<QRgb>(std::begin(vga), std::end(vga));
    // Other depths hold colours directly and get an empty table.
    if (bpp != 8) return {};
    std::vector<QRgb> p(std::begin(vga), std::end(vga));
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(qRgb(r * 51, g * 51, b * 51));
    // The 16 base colours and the 6 x 6 x 6 cube make 232 entries; the remaining 24 are greys from
    // 8 to 238 in steps of 10.
    for (int i = 0; p.size() < 256; ++i) p.push_back(qRgb(8 + i * 10, 8 + i * 10, 8 + i * 10));
    return p;
}

// Fills *f as it goes, so after a false return its contents may be partly overwritten and must not
// be used. infoBytes is written only on success.
bool ReadDibInfo(const uint8_t* info, size_t size, DibFormat* f, size_t* infoBytes) {
    if (!info || size < 12) return false;
    uint32_t headerSize = bytes::load_u32(info, 0);
    bool core = headerSize == 12;
    // A header of at least 40 bytes that lies within size covers every fixed field read below, the
    // last ending at byte 36.
    if (!core && (headerSize < 40 || headerSize > size)) return false;
    int64_t width, height;
    uint32_t compression = BI_RGB, clrUsed = 0;
    if (core) {
        width = bytes::load_u16(info, 4);
        height = bytes::load_i16(info, 6);
        f->bpp = bytes::load_u16(info, 10);
    } else {
        width = bytes::load_i32(info, 4);
        height = bytes::load_i32(info, 8);
        f->bpp = bytes::load_u16(info, 14);
        compression = bytes::load_u32(info, 16);
        clrUsed = bytes::load_u32(info, 32);
    }
    // The limits are tested on 64-bit values before the height is negated, so the positive row
    // count fits an int.
    if (width <= 0 || height == 0 || width > 32768 || height > 32768 || height < -32768) return false;
    if (f->bpp != 1 && f->bpp != 4 && f->bpp != 8 && f->bpp != 16 && f->bpp != 24 && f->bpp != 32) return false;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (f->bpp == 16 || f->bpp == 32))) return false;
    f->width = static_cast<int>(width);
    f->height = static_cast<int>(height < 0 ? -height : height);
    f->topDown = height < 0;
    f->stride = DibStride(f->width, f->bpp);

    size_t pos = core ? 12 : headerSize;
    if (compression == BI_BITFIELDS) {
        // Headers of 52 bytes or more contain the masks at offset 40. With shorter ones the masks
        // follow the header, so pos has to move past those 12 bytes as well.
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i) f->masks[i] = bytes::load_u32(info, 40 + 4 * i);
        } else {
            if (pos + 12 > size) return false;
            for (int i = 0; i < 3; ++i) f->masks[i] = bytes::load_u32(info, pos + 4 * i);
            pos += 12;
        }
    } else if (f->bpp == 16) {
        f->masks[0] = 0x7C00;
        f->masks[1] = 0x03E0;
        f->masks[2] = 0x001F;
    } else if (f->bpp == 32) {
        f->masks[0] = 0x00FF0000;
        f->masks[1] = 0x0000FF00;
        f->masks[2] = 0x000000FF;
    }
    f->palette.clear();
    if (f->bpp <= 8) {
        // A count of zero means a full table: at 8 bits that is 256 entries, or 1024 bytes with
        // 4-byte entries.
        size_t entries = clrUsed ? clrUsed : (1u << f->bpp);
        if (entries > 256) return false;
        size_t entrySize = core ? 3 : 4;
        if (pos + entries * entrySize > size) return false;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* e = info + pos + i * entrySize;
            // Entries are stored blue, green, red; the fourth byte of the longer form is ignored.
            f->palette.push_back(qRgb(e[2], e[1], e[0]));
        }
        pos += entries * entrySize;
    }
    if (infoBytes) *infoBytes = pos;
    return true;
}

// bits points at the data for row first, not row 0, and must hold count * stride bytes. The image
// needs 32-bit pixels, since its scan lines are written as QRgb.
void DecodeDibRows(const DibFormat& f, const uint8_t* bits, int first, int count, QImage* image) {
    for (int row = first; row < first + count; ++row) {
        // In bottom-up data row 0 is the lowest line: with height 4 it lands on y = 3.
        int y = f.topDown ? row : f.height - 1 - row;
        if (y < 0 || y >= image->height()) continue;
        const uint8_t* src = bits + static_cast<size_t>(row - first) * f.stride;
        auto* dst = reinterpret_cast<QRgb*>(image->scanLine(y));
        int w = std::min(f.width, image->width());
        for (int x = 0; x < w; ++x) {
            QRgb c = 0;
            switch (f.bpp) {
            case 1:
            case 4:
            case 8: {
                int perByte = 8 / f.bpp;
                uint8_t byte = src[x / perByte];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                int shift = 8 - f.bpp * (x % perByte + 1);
                size_t index = (byte >> shift) & ((1u << f.bpp) - 1);
                // The colour table may be shorter than the depth allows, so an index past its end
                // reads as black.
                c = index < f.palette.size() ? f.palette[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: c = fromMasked(bytes::load_u16(src, static_cast<size_t>(x) * 2), f.masks); break;
            case 24: c = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
            default: c = fromMasked(bytes::load_u32(src, static_cast<size_t>(x) * 4), f.masks); break;
            }
            dst[x] = 0xFF000000u | c;
        }
    }
}

void EncodeDibRows(const DibFormat& f, const QImage& image, int first, int count, uint8_t* bits) {
    // Safe to keep across all rows of the call, as f.palette does not change here.
    QHash<QRgb, int> cache;
    for (int row = first; row < first + count; ++row) {
        int y = f.topDown ? row : f.height - 1 - row;
        uint8_t* dst = bits + static_cast<size_t>(row - first) * f.stride;
        // Clearing first is required because palette pixels are ORed into shared bytes. It also
        // zeroes the padding and any row that has no matching image line.
        std::fill(dst, dst + f.stride, 0);
        if (y < 0 || y >= image.height()) continue;
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int w = std::min(f.width, image.width());
        for (int x = 0; x < w; ++x) {
            // Dropping the top byte makes equal colours share one cache key.
            QRgb c = src[x] & 0xFFFFFFu;
            switch (f.bpp) {
            case 1:
            case 4:
            case 8: {
                int perByte = 8 / f.bpp;
                int index = nearestIndex(f.palette, c, cache);
                int shift = 8 - f.bpp * (x % perByte + 1);
                dst[x / perByte] = static_cast<uint8_t>(dst[x / perByte] | (index << shift));
                break;
            }
            case 16: bytes::store_u16(dst, static_cast<size_t>(x) * 2, static_cast<uint16_t>(toMasked(c, f.masks))); break;
            case 24:
                dst[x * 3] = static_cast<uint8_t>(qBlue(c));
                dst[x * 3 + 1] = static_cast<uint8_t>(qGreen(c));
                dst[x * 3 + 2] = static_cast<uint8_t>(qRed(c));
                break;
            default: bytes::store_u32(dst, static_cast<size_t>(x) * 4, toMasked(c, f.masks)); break;
            }
        }
    }
}

QImage DecodeBmp(const uint8_t* p, size_t size, int* bpp) {
    if (!p) return QImage();
    size_t infoAt = 0, bitsAt = 0;
    bool file = size >= 14 && p[0] == 'B' && p[1] == 'M';
    if (file) {
        infoAt = 14;
        bitsAt = bytes::load_u32(p, 10);
    }
    DibFormat f;
    size_t infoSize = 0;
    if (infoAt >= size || !ReadDibInfo(p + infoAt, size - infoAt, &f, &infoSize)) return QImage();
    if (!file) bitsAt = infoSize;
    size_t need = f.stride * static_cast<size_t>(f.height);
    // Pixels may not overlap the header of a file. Comparing size - bitsAt after bitsAt > size has
    // been ruled out keeps the subtraction from wrapping.
    if ((file && bitsAt < infoAt + infoSize) || bitsAt > size || size - bitsAt < need) return QImage();
    QImage image(f.width, f.height, QImage::Format_RGB32);
    DecodeDibRows(f, p + bitsAt, 0, f.height, &image);
    if (bpp) *bpp = f.bpp == 1 ? 1 : 32;
    return image;
}

}  // namespace win32
