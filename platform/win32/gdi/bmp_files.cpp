// Bitmaps from .bmp bytes: resources registered by a module under its instance and name
// (LoadBitmap, LoadImage) and .bmp files on disk (LoadImage with LR_LOADFROMFILE). Every offset
// and size in the file is checked against its length; a truncated or foreign file gives 0.
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace win32 {
namespace {

struct BitmapResourceKey {
    HINSTANCE instance;
    std::string name;
    bool operator<(const BitmapResourceKey& o) const {
        if (instance != o.instance) return instance < o.instance;
        return strcasecmp(name.c_str(), o.name.c_str()) < 0;
    }
};

// A registered picture: its .bmp bytes and, once a load has decoded them, the picture they make.
// The bytes never change after registration, so later loads share the decoded picture (each bitmap
// gets its own copy when it is drawn into): a view that builds its tool bars decodes each face once
// per process, not once per view.
struct BitmapResource {
    std::vector<uint8_t> bytes;
    bool decoded = false;
    QImage image;  // null when the bytes are no picture
    int bpp = 32;
};

std::map<BitmapResourceKey, BitmapResource>& resources() {
    static std::map<BitmapResourceKey, BitmapResource> map;
    return map;
}

// A first load decodes in place: loads from two threads do not race on it.
std::mutex& resourcesMutex() {
    static std::mutex m;
    return m;
}

void resetResources() {
    std::lock_guard<std::mutex> lock(resourcesMutex());
    resources().clear();
}
const ResetRegistration kResetBmpFiles(resetResources, ResetOrder::Resources);

std::string resourceName(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

HBITMAP bitmapFrom(QImage image, int bpp, int cx, int cy, UINT flags) {
    if (image.isNull()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((cx > 0 || cy > 0) && !(flags & LR_DEFAULTSIZE))
        image = image.scaled(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height(), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    if (flags & LR_MONOCHROME) bpp = 1;
    return NewBitmap(image, bpp);
}

HBITMAP bitmapFrom(const std::vector<uint8_t>& data, int cx, int cy, UINT flags) {
    int bpp = 32;
    QImage image = DecodeBmp(data.data(), data.size(), &bpp);
    return bitmapFrom(std::move(image), bpp, cx, cy, flags);
}

// The resource's picture (decoded on its first load) and bits per pixel; false when no resource
// has that name.
bool findResource(HINSTANCE instance, LPCSTR name, QImage& image, int& bpp) {
    if (!name) return false;
    std::lock_guard<std::mutex> lock(resourcesMutex());
    auto it = resources().find(BitmapResourceKey{instance, resourceName(name)});
    if (it == resources().end()) return false;
    BitmapResource& r = it->second;
    if (!r.decoded) {
        r.bpp = 32;
        r.image = DecodeBmp(r.bytes.data(), r.bytes.size(), &r.bpp);
        r.decoded = true;
    }
    image = r.image;
    bpp = r.bpp;
    return true;
}

}  // namespace
}  // namespace win32

using namespace win32;

void RegisterBitmapResource(HINSTANCE instance, LPCSTR name, const uint8_t* bmpFileBytes, size_t size) {
    if (!name) return;
    BitmapResource resource;
    if (bmpFileBytes) resource.bytes.assign(bmpFileBytes, bmpFileBytes + size);
    std::lock_guard<std::mutex> lock(resourcesMutex());
    resources()[BitmapResourceKey{instance, resourceName(name)}] = std::move(resource);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    QImage image;
    int bpp = 32;
    if (!findResource(instance, name, image, bpp)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return bitmapFrom(std::move(image), bpp, 0, 0, 0);
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_BITMAP || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!(flags & LR_LOADFROMFILE)) {
        QImage image;
        int bpp = 32;
        if (!findResource(instance, name, image, bpp)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        return bitmapFrom(std::move(image), bpp, cx, cy, flags);
    }
    if (IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::ifstream in(MapWindowsPath(name), std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bitmapFrom(data, cx, cy, flags);
}
