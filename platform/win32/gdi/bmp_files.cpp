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

std::map<BitmapResourceKey, std::vector<uint8_t>>& resources() {
    static std::map<BitmapResourceKey, std::vector<uint8_t>> map;
    return map;
}

void resetResources() { resources().clear(); }
const ResetRegistration kResetBmpFiles(resetResources, ResetOrder::Resources);

std::string resourceName(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

HBITMAP bitmapFrom(const std::vector<uint8_t>& data, int cx, int cy, UINT flags) {
    int bpp = 32;
    QImage image = DecodeBmp(data.data(), data.size(), &bpp);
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

const std::vector<uint8_t>* findResource(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    auto it = resources().find(BitmapResourceKey{instance, resourceName(name)});
    return it == resources().end() ? nullptr : &it->second;
}

}  // namespace
}  // namespace win32

using namespace win32;

void RegisterBitmapResource(HINSTANCE instance, LPCSTR name, const uint8_t* bmpFileBytes, size_t size) {
    if (!name) return;
    std::vector<uint8_t> copy;
    if (bmpFileBytes) copy.assign(bmpFileBytes, bmpFileBytes + size);
    resources()[BitmapResourceKey{instance, resourceName(name)}] = std::move(copy);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    const std::vector<uint8_t>* data = findResource(instance, name);
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return bitmapFrom(*data, 0, 0, 0);
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_BITMAP || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!(flags & LR_LOADFROMFILE)) {
        const std::vector<uint8_t>* data = findResource(instance, name);
        if (!data) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        return bitmapFrom(*data, cx, cy, flags);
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
