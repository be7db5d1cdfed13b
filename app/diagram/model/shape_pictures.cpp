// The phi shapes' pictures: read from the picture cache, filled from the bitmap library on first
// use, and purged of what the diagram no longer shows.
#include "app/diagram/model/shape_pictures.h"

#include "app/base/message_boxes.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>

namespace {
// Turns a library id into a 32 by 32 bitmap, looking in the cache table first and copying the
// record there from the library table on a miss. Both lookups go through one record reader, and
// the pixels are drawn with a fixed 16-colour palette. A separate purge compares the cached ids
// with the keys derived from the diagram's phi objects and deletes cache records no longer used.
constexpr int32_t kPictureCopyBytes = 600;
}  // namespace

// Returns either an empty vector, for no match or a failed request, or exactly
// kPictureRecordBytes: longer blocks are cut and shorter ones zero-filled, so callers can use
// fixed offsets after testing for empty.
std::vector<uint8_t> FindPictureRecord(int32_t table, int32_t field, int32_t id) {
    std::vector<uint8_t> copy;
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &id);
    if (found.status == 0 && found.block)
        if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            copy.assign(p, p + std::min<size_t>(GlobalSize(found.block), kPictureRecordBytes));
            GlobalUnlock(found.block);
        }
    // The reply's block is freed here whatever the status was, since only its copy leaves the
    // function.
    if (found.block) GlobalFree(found.block);
    if (!copy.empty()) copy.resize(kPictureRecordBytes, 0);
    return copy;
}

// The caller owns the bitmap and must release it with DeleteObject; 0 means it could not be
// created.
HBITMAP PixelsToBitmap(HDC dc, const uint8_t* pixels) {
    uint8_t info[sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)] = {};
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 32;
    // A positive height means the rows are stored bottom-up. At 4 bits a pixel a row takes 16
    // bytes, so 512 bytes are read from `pixels`.
    header->biHeight = 32;
    header->biPlanes = 1;
    header->biBitCount = 4;
    header->biCompression = BI_RGB;
    auto* colours = reinterpret_cast<RGBQUAD*>(info + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 16; ++i) {
        colours[i].rgbRed = kStandardPictureColours[i][0];
        colours[i].rgbGreen = kStandardPictureColours[i][1];
        colours[i].rgbBlue = kStandardPictureColours[i][2];
    }
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
    if (bitmap) SetDIBits(dc, bitmap, 0, 32, pixels, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
    return bitmap;
}

// `picture` may be null; otherwise it must have room for kPictureCopyBytes.
HBITMAP GetShapeBitmap(HDC dc, int32_t libraryId, uint8_t* picture) {
    std::vector<uint8_t> record = FindPictureRecord(kPictureCacheTable, 1, libraryId);
    if (record.empty()) {
        // Only what is loaded here is unloaded here: the library window may hold the table open.
        const int32_t code = LockRepoTable(kPictureLibraryTable, 0);
        if (code == repo_lock::Failed) return 0;
        record = FindPictureRecord(kPictureLibraryTable, 0, libraryId);
        ReleaseRepoTable(code, kPictureLibraryTable, 0);
        if (record.empty()) return 0;
        // The purge reads the id back from offset 4, so it is set before the record is added to
        // the cache.
        bytes::store_i32(record.data(), 4, libraryId);
        const int32_t status = RunRepoRequest(repo_op::Add, kPictureCacheTable, 1, 0, record.data()).status;
        // A failed add is only reported: the bitmap is still built from the record in memory.
        if (status != 0) ShowDataServerError(status);
    }
    if (picture) std::memcpy(picture, record.data() + kPicturePixelsAt, kPictureCopyBytes);
    return PixelsToBitmap(dc, record.data() + kPicturePixelsAt);
}

void PurgeOrphanShapeBitmaps() {
    RepoReply access = RunRepoRequest(repo_op::Access, kPictureCacheTable, 0, 1, nullptr);
    if (access.status != 0 && access.status != 17) {
        if (access.status != 1) ShowDataServerError(access.status);
        return;
    }
    if (access.count <= 0) return;
    std::vector<int32_t> cached;
    WalkLiveRecords(kPictureCacheTable, [&](const uint8_t* record) { cached.push_back(bytes::load_i32(record, 4)); });
    std::vector<int32_t> phiObjects;
    {
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i)
            if (array.at(i)[diagram_element::kKind] == 6 && ElementObjectId(array.at(i)) != 0)
                phiObjects.push_back(ElementObjectId(array.at(i)));
    }
    std::vector<int32_t> used;
    for (int32_t object : phiObjects) {
        int32_t key = object;
        GetPhiTypeColour(&key);
        used.push_back(key);
    }
    std::vector<int32_t> removal;
    // One call removes at most 100 records; with 130 unused, 30 stay for a later call.
    for (int32_t id : cached)
        if (std::find(used.begin(), used.end(), id) == used.end() && removal.size() < 100) removal.push_back(id);
    for (int32_t id : removal) {
        const std::vector<uint8_t> record = FindPictureRecord(kPictureCacheTable, 1, id);
        if (!record.empty()) RunRepoRequest(repo_op::Delete, kPictureCacheTable, 1, 0, record.data());
    }
}
