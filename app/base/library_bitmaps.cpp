// Pictures of the bitmap library (table 51): 32 by 32 pixels in the 16 standard colours, made into
// bitmaps of a device context and stretched onto it.
#include "app/base/library_bitmaps.h"

#include "app/store/repository.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kPictureOffset = 25;
constexpr int32_t kPictureBytes = 512;
constexpr int kPictureSide = 32;

// The standard 16-colour palette of library pictures.
constexpr uint8_t kPalette[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                     {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {128, 128, 128},
                                     {192, 192, 192}, {255, 0, 0}, {0, 255, 0},     {255, 255, 0},
                                     {0, 0, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255}};

}  // namespace

namespace {

// The library record with the id (table 51's key) into `record`; false when there is none.
bool FindLibraryPicture(int32_t libraryId, uint8_t* picture, size_t bytes) {
    const int32_t lock = LockRepoTable(records::bitmap_table::table.number, 0);
    if (lock == repo_lock::Failed) return false;
    RepoReply found = RunRepoRequest(repo_op::FindAll, records::bitmap_table::table.number, 0, 0, &libraryId);
    ReleaseRepoTable(lock, records::bitmap_table::table.number, 0);
    if (found.status != 0) {
        if (found.block) GlobalFree(found.block);
        return false;
    }
    std::memset(picture, 0, bytes);
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        const size_t size = GlobalSize(found.block);
        if (size > static_cast<size_t>(kPictureOffset))
            std::memcpy(picture, copy + kPictureOffset, std::min(bytes, size - static_cast<size_t>(kPictureOffset)));
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return true;
}

HBITMAP PictureToLibraryBitmap(HDC dc, const uint8_t* picture) {
    uint8_t info[sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)] = {};
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = kPictureSide;
    header->biHeight = kPictureSide;
    header->biPlanes = 1;
    header->biBitCount = 4;
    header->biCompression = BI_RGB;
    auto* colours = reinterpret_cast<RGBQUAD*>(info + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 16; ++i) {
        colours[i].rgbRed = kPalette[i][0];
        colours[i].rgbGreen = kPalette[i][1];
        colours[i].rgbBlue = kPalette[i][2];
    }
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kPictureSide, kPictureSide);
    if (bitmap) SetDIBits(dc, bitmap, 0, kPictureSide, picture, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
    return bitmap;
}

}  // namespace

HBITMAP CreateLibraryBitmap(HDC dc, int32_t libraryId) {
    uint8_t picture[kPictureBytes] = {};
    if (!FindLibraryPicture(libraryId, picture, sizeof picture)) return 0;
    return PictureToLibraryBitmap(dc, picture);
}

HGLOBAL LoadLibraryBitmapBits(int32_t libraryId) {
    uint8_t bits[kLibraryBitsBytes] = {};
    if (!FindLibraryPicture(libraryId, bits, sizeof bits)) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kLibraryBitsBytes);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return 0;
    }
    std::memcpy(p, bits, sizeof bits);
    GlobalUnlock(block);
    return block;
}

void DrawLibraryBitmapBits(HDC dc, HGLOBAL bits, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!dc || !bits) return;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
    if (!p) return;
    HBITMAP bitmap = PictureToLibraryBitmap(dc, p);
    GlobalUnlock(bits);
    StretchBitmapToDC(dc, bitmap, left, top, width, height);
    if (bitmap) DeleteObject(bitmap);
}

