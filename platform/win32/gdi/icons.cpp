// Icons as handles: the stock ones shared for the process's life, a module's registered ones
// loaded once and shared, copies and icons made from bitmaps as handles of their own. They live in
// the cursors' handle table (user/cursors.cpp), holding their colour pixels beside a two-colour copy
// for the places that show cursors.
#include "gdi/icons_internal.h"

#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "user/cursor_internal.h"
#include "user/menu_internal.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace win32 {
namespace {

constexpr int kIconSize = 32;

struct IconResource {
    ResourceKey key;
    QImage image;     // ARGB32
    HICON loaded = 0;  // the shared handle once loaded
};

struct IconState {
    std::mutex mutex;
    std::vector<IconResource> resources;  // registered once at start-up; kept across resets
    std::vector<std::pair<WORD, HICON>> stock;
};

IconState& iconState() {
    static IconState s;
    return s;
}

bool isStockId(WORD id) { return id >= 32512 && id <= 32517; }

// The two-colour rows of a picture, as cursor pictures hold them.
std::vector<std::string> rowsOf(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            row += qAlpha(c) < 128 ? '.' : qGray(c) < 128 ? 'X' : 'O';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

CursorPicture pictureOf(const QImage& argb, bool icon, int hotX, int hotY) {
    QImage image = argb.convertToFormat(QImage::Format_ARGB32);
    CursorPicture p;
    p.icon = icon;
    p.width = image.width();
    p.height = image.height();
    p.hotX = hotX;
    p.hotY = hotY;
    p.rows = rowsOf(image);
    p.argb.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(line, line + p.width, p.argb.begin() + static_cast<long>(y) * p.width);
    }
    return p;
}

HICON addIcon(const QImage& image, bool shared) {
    return AddCursorPicture(pictureOf(image, true, image.width() / 2, image.height() / 2), shared);
}

HICON stockIcon(WORD id) {
    IconState& s = iconState();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& [known, handle] : s.stock)
        if (known == id) return handle;
    CursorPicture p = pictureOf(StockIconGlyph(id, kIconSize), true, kIconSize / 2, kIconSize / 2);
    p.stockIcon = id;
    HICON h = AddCursorPicture(p, true);
    if (h) s.stock.emplace_back(id, h);
    return h;
}

// The picture of a record: colour pixels, a stock icon, or the rows of a cursor.
QImage imageOf(const CursorPicture& p, QSize size) {
    if (p.stockIcon) {
        int edge = size.isEmpty() ? p.width : std::max(size.width(), size.height());
        QImage image = StockIconImage(p.stockIcon, edge);
        return size.isEmpty() || image.size() == size
                   ? image
                   : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    int w = std::max(1, p.width), h = std::max(1, p.height);
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (p.argb.size() == static_cast<size_t>(w) * static_cast<size_t>(h)) {
        for (int y = 0; y < h; ++y)
            std::copy(p.argb.begin() + static_cast<long>(y) * w, p.argb.begin() + static_cast<long>(y + 1) * w,
                      reinterpret_cast<QRgb*>(image.scanLine(y)));
    } else {
        for (int y = 0; y < h && y < static_cast<int>(p.rows.size()); ++y) {
            const std::string& row = p.rows[static_cast<size_t>(y)];
            for (int x = 0; x < w && x < static_cast<int>(row.size()); ++x) {
                char c = row[static_cast<size_t>(x)];
                if (c == 'X' || c == '*') image.setPixel(x, y, 0xFF000000u);
                else if (c == 'O') image.setPixel(x, y, 0xFFFFFFFFu);
            }
        }
    }
    if (!size.isEmpty() && size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool registerImage(HINSTANCE instance, LPCSTR name, const QImage& image) {
    ResourceKey key;
    if (image.isNull() || !MakeResourceKey(instance, name, &key)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    IconState& s = iconState();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (IconResource& r : s.resources)
        if (r.key.instance == key.instance && r.key.sameName(key)) {
            r.image = image;
            r.loaded = 0;  // the next load shows the new picture
            return true;
        }
    s.resources.push_back({key, image, 0});
    return true;
}

}  // namespace

QImage IconImage(HICON icon, QSize size) {
    CursorPicture p;
    if (!GetCursorPicture(icon, &p)) return QImage();
    return imageOf(p, size);
}

}  // namespace win32

using namespace win32;

BOOL RegisterIconResource(HINSTANCE instance, LPCSTR name, int width, int height, const DWORD* argbPixels) {
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || !argbPixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = argbPixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            line[x] = qAlpha(c) < 128 ? 0u : (c | 0xFF000000u);
        }
    }
    return registerImage(instance, name, image) ? TRUE : FALSE;
}

BOOL RegisterIconResource(HINSTANCE instance, LPCSTR name, const uint8_t* bmpBytes, size_t size, COLORREF transparent) {
    QImage image = DecodeBmp(bmpBytes, size);
    if (image.isNull()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (transparent != CLR_INVALID) {
        QRgb key = ToQRgb(transparent) & 0xFFFFFFu;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
        }
    }
    return registerImage(instance, name, image) ? TRUE : FALSE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    ResourceKey key;
    if (name && MakeResourceKey(instance, name, &key)) {
        IconState& s = iconState();
        std::unique_lock<std::mutex> lock(s.mutex);
        if (IconResource* r = FindResource(s.resources, key)) {
            CursorPicture p;
            if (r->loaded && GetCursorPicture(r->loaded, &p)) return r->loaded;
            QImage image = r->image;
            lock.unlock();
            HICON h = addIcon(image, true);
            lock.lock();
            if (IconResource* again = FindResource(s.resources, key)) again->loaded = h;
            return h;
        }
    }
    if (!instance && name && IS_INTRESOURCE(name)) {
        WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        if (isStockId(id)) return stockIcon(id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

BOOL DestroyIcon(HICON icon) { return DestroyCursor(icon); }

HICON CopyIcon(HICON icon) {
    CursorPicture p;
    if (!GetCursorPicture(icon, &p)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A copy of a stock icon keeps following the desktop's picture, as the stock icon does.
    return AddCursorPicture(p, false);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    CursorPicture p;
    if (!info || !GetCursorPicture(icon, &p)) {
        SetLastError(info ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QImage image = imageOf(p, QSize());
    QImage colour(image.size(), QImage::Format_RGB32);
    QImage mask(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            bool shows = qAlpha(c) >= 128;
            colour.setPixel(x, y, shows ? (c | 0xFF000000u) : 0xFF000000u);
            mask.setPixel(x, y, shows ? 0xFF000000u : 0xFFFFFFFFu);
        }
    info->fIcon = p.icon ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(p.hotX);
    info->yHotspot = static_cast<DWORD>(p.hotY);
    info->hbmMask = NewBitmap(mask, 1);
    info->hbmColor = NewBitmap(colour, 32);
    if (!info->hbmMask || !info->hbmColor) {
        if (info->hbmMask) DeleteObject(info->hbmMask);
        if (info->hbmColor) DeleteObject(info->hbmColor);
        info->hbmMask = info->hbmColor = 0;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

HICON CreateIconIndirect(const ICONINFO* info) {
    QImage mask = info ? ImageOfBitmap(info->hbmMask) : QImage();
    QImage colour = info && info->hbmColor ? ImageOfBitmap(info->hbmColor) : QImage();
    if (mask.isNull() || (info->hbmColor && colour.isNull())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool monochrome = colour.isNull();
    const int w = monochrome ? mask.width() : colour.width();
    const int h = monochrome ? mask.height() / 2 : colour.height();
    if (w <= 0 || h <= 0 || mask.width() < w || mask.height() < h) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool andBit = qGray(mask.pixel(x, y)) >= 128;  // white: the background stays
            QRgb pixel;
            if (monochrome) {
                bool xorBit = qGray(mask.pixel(x, y + h)) >= 128;
                // AND 1 + XOR 1 inverts the screen: shown black, as the cursors' '*' pixels are.
                pixel = andBit ? (xorBit ? 0xFF000000u : 0u) : (xorBit ? 0xFFFFFFFFu : 0xFF000000u);
            } else {
                pixel = andBit ? 0u : (colour.pixel(x, y) | 0xFF000000u);
            }
            image.setPixel(x, y, pixel);
        }
    int hotX = info->fIcon ? w / 2 : static_cast<int>(info->xHotspot);
    int hotY = info->fIcon ? h / 2 : static_cast<int>(info->yHotspot);
    return AddCursorPicture(pictureOf(image, info->fIcon != FALSE, hotX, hotY), false);
}
