// Pictures of phi shapes: the organisation's bitmap library (table 51) and the process's picture
// cache (table 56) that painting fetches from by library id, as 32 x 32 pictures in the 16 standard
// colours.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

constexpr int32_t kPictureLibraryTable = 51;
constexpr int32_t kPictureCacheTable = 56;
constexpr int32_t kPictureRecordBytes = 635;
constexpr int32_t kPicturePixelsAt = 25;   // 512 pixel bytes, 4 bits each, rows bottom-up
inline constexpr uint8_t kStandardPictureColours[16][3] = {
    {0, 0, 0},       {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
    {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// A copy of the first record of the table whose index field holds the id (635 bytes); empty when none.
std::vector<uint8_t> FindPictureRecord(int32_t table, int32_t field, int32_t id);
// The picture of the library id as a bitmap of the context (0 when in neither table 56 nor 51), its
// pixel bytes (and those after them up to 600) into `picture` when not null.
HBITMAP GetShapeBitmap(HDC dc, int32_t libraryId, uint8_t* picture);
// A 32 x 32 bitmap of the context from a picture's 512 pixel bytes (4 bits, rows bottom-up, the
// standard 16 colours).
HBITMAP PixelsToBitmap(HDC dc, const uint8_t* pixels);
// Removes from the process's picture cache (table 56) the pictures no phi of the diagram uses.
void PurgeOrphanShapeBitmaps();
