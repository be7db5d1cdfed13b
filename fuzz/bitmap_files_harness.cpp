// Picture files under the fuzzer: the platform's .bmp reader and the bitmap library's icon import
// (icon directory entries of 16 bytes from byte 6: width, height, colours, planes, bit count at 6,
// bytes at 8, offset at 12; a 40-byte header, the colour table, colour rows and the mask).
#include "fuzz/bitmap_files_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "app/diagram/bitmap_library.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <fstream>
#include <vector>

namespace {

// Feeds one byte string to two picture readers and requires that neither leaves anything behind.
// RunBitmapFileInput saves the bytes as input.bmp and input.ico, calls LoadsAsBitmap and
// ImportsAsIcon on them, and compares the live handle counts from before and after. The bitmap
// library is shared state: it must be loaded first through SetUpBitmapLibrary, and ImportsAsIcon
// takes out again what it put in, so the next input starts from the same count. DrawnBmp and
// IconFile build well-formed files as starting inputs.
constexpr int32_t kMaxIconImages = 6;
constexpr size_t kPixelBytes = 512;

void WritePictureFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzRequire(static_cast<bool>(out), "an input file can be written");
}

bool LoadsAsBitmap(const std::string& path) {
    HANDLE loaded = LoadImageA(0, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!loaded) return false;
    HBITMAP bitmap = static_cast<HBITMAP>(loaded);
    BITMAP info;
    // GetObjectA returns the number of bytes it stored, so anything but the full structure size
    // means the fields checked next can't be relied on.
    FuzzRequire(GetObjectA(bitmap, sizeof info, &info) == sizeof info, "a loaded bitmap describes itself");
    FuzzRequire(info.bmWidth > 0 && info.bmHeight > 0, "a loaded bitmap has a size");
    FuzzRequire(DeleteObject(bitmap) == TRUE, "a loaded bitmap is freed");
    return true;
}

// The icon import; every picture it added reads back and is deleted again.
int32_t ImportsAsIcon(const std::string& path) {
    const int32_t before = LibraryCount();
    const int32_t added = ImportIconFile(0, path);
    FuzzRequire(added >= 0 && added <= kMaxIconImages, "an import adds at most six pictures");
    FuzzRequire(LibraryCount() == before + added, "the library grows by the pictures added, and only by them");
    // The added pictures are taken to be the last ones. Going down from the end keeps the lower
    // indexes valid while pictures are deleted: with 5 before and 3 added, k runs 7, 6, 5.
    for (int32_t k = LibraryCount() - 1; k >= before; --k) {
        uint8_t pixels[kPixelBytes];
        FuzzRequire(ReadLibraryPixelsAt(k, pixels), "an added picture reads back");
        FuzzRequire(DeleteLibraryBitmapAt(k) == 0, "an added picture is deleted");
    }
    FuzzRequire(LibraryCount() == before, "the library is as it was");
    return added;
}

// A .bmp file of a drawn picture at the bit depth, from the rows GetDIBits gives.
std::string DrawnBmp(int width, int height, WORD bitCount, bool topDown) {
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made from the screen context because a new memory context holds a one-pixel
    // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The right and bottom edges of a RECT are excluded: at 13 x 7 this blackens columns 1 to 5
    // and rows 1 to 5 and leaves a white border.
    const RECT part{1, 1, width / 2, height - 1};
    FillRect(memory, &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back before the rows are read.
    SelectObject(memory, old);
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to whole 32-bit units. 13 pixels at 24 bits are 312 bits, and (312 + 31) /
    // 32 * 4 gives 40 bytes, 39 of them pixels.
    const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    std::string rows(stride * static_cast<size_t>(height), '\0');
    const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    DeleteObject(bitmap);
    FuzzRequire(lines == height, "a drawn picture gives its rows");
    std::string file(14 + 40, '\0');
    file[0] = 'B';
    file[1] = 'M';
    bytes::store_u32(file.data(), 2, static_cast<uint32_t>(file.size() + rows.size()));
    // The pixels start right after the two headers, 14 + 40 bytes. That holds for the 24 and 32
    // bit depths used here, which need no colour table; 8 bits or fewer would need one in between.
    bytes::store_u32(file.data(), 10, 54);
    bytes::store_u32(file.data(), 14, 40);
    bytes::store_i32(file.data(), 18, width);
    // A negative height marks the rows as stored from the top down, which has to agree with the
    // order GetDIBits was asked for.
    bytes::store_i32(file.data(), 22, topDown ? -height : height);
    bytes::store_u16(file.data(), 26, 1);
    bytes::store_u16(file.data(), 28, bitCount);
    bytes::store_u32(file.data(), 34, static_cast<uint32_t>(rows.size()));
    return file + rows;
}

// An icon file of 32 x 32 images of the given colours (2: one bit a pixel, else four), striped,
// with the first pixel masked; and one image of another size that the import passes over.
std::string IconFile(const std::vector<uint8_t>& colours, bool withOtherSize) {
    const size_t count = colours.size() + (withOtherSize ? 1 : 0);
    // All directory entries are reserved before the first image is appended, so the offsets stored
    // later stay right as the file grows.
    std::string file(6 + 16 * count, '\0');
    bytes::store_u16(file.data(), 2, 1);
    bytes::store_u16(file.data(), 4, static_cast<uint16_t>(count));
    for (size_t k = 0; k < count; ++k) {
        const bool other = k == colours.size();
        const uint8_t colourCount = other ? 16 : colours[k];
        const bool oneBit = colourCount == 2;
        // Table entries take 4 bytes, so 2 colours need 8 and 16 need 64. A row of 32 pixels takes
        // 4 bytes at one bit and 16 at four, hence 128 or 512 bytes for 32 rows.
        const size_t table = oneBit ? 8 : 64, colourBytes = oneBit ? 128 : 512;
        std::string body(40 + table + colourBytes + 128, '\0');
        bytes::store_u32(body.data(), 0, 40);
        bytes::store_i32(body.data(), 4, other ? 16 : 32);
        // An icon's header gives twice the picture's height, since it counts the colour rows and
        // the mask together: 64 for 32 rows.
        bytes::store_i32(body.data(), 8, other ? 32 : 64);
        bytes::store_u16(body.data(), 12, 1);
        bytes::store_u16(body.data(), 14, oneBit ? 1 : 4);
        for (size_t i = 0; i < table / 4; ++i) {  // a grey ramp, entry 1 red
            body[40 + 4 * i] = body[40 + 4 * i + 1] = body[40 + 4 * i + 2] = static_cast<char>(i * 255 / (table / 4));
        }
        body[40 + 4 + 2] = static_cast<char>(0xFF);
        // 0x55 alternates the two colours pixel by pixel. The four-bit bytes run from 0x12 to
        // 0x18, and since 7 does not divide the 16 bytes of a row, the pattern shifts from row to
        // row.
        for (size_t i = 0; i < colourBytes; ++i) body[40 + table + i] = static_cast<char>(oneBit ? 0x55 : 0x12 + (i % 7));
        body[40 + table + colourBytes] = static_cast<char>(0x80);
        const size_t entry = 6 + 16 * k;
        file[entry] = static_cast<char>(other ? 16 : 32);
        file[entry + 1] = static_cast<char>(other ? 16 : 32);
        file[entry + 2] = static_cast<char>(colourCount);
        bytes::store_u16(file.data(), entry + 4, 1);
        bytes::store_u16(file.data(), entry + 6, oneBit ? 1 : 4);
        bytes::store_u32(file.data(), entry + 8, static_cast<uint32_t>(body.size()));
        // Must be stored before the body is appended, while the file's size is still the body's
        // offset: 22 for the only image of a file (6 + 16).
        bytes::store_u32(file.data(), entry + 12, static_cast<uint32_t>(file.size()));
        file += body;
    }
    return file;
}

}  // namespace

void SetUpBitmapLibrary() { FuzzRequire(LoadLibraryTable() == 0, "the bitmap library loads"); }

int RunBitmapFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    const LiveHandleCounts before = CountLiveHandles();
    WritePictureFile(folder + "input.bmp", data, size);
    const bool bitmap = LoadsAsBitmap(folder + "input.bmp");
    WritePictureFile(folder + "input.ico", data, size);
    const int32_t added = ImportsAsIcon(folder + "input.ico");
    const LiveHandleCounts after = CountLiveHandles();
    // The counts may fall but not rise, so something released during the run is no failure.
    FuzzRequire(after.gdiObjects <= before.gdiObjects && after.globalBlocks <= before.globalBlocks &&
                    after.deviceContexts <= before.deviceContexts,
                "a picture file leaves no handle behind");
    return bitmap || added > 0 ? 0 : 1;
}

std::vector<std::pair<std::string, std::string>> BitmapFileSeeds() {
    // Between them the two bitmaps cover both row orders, and rows with padding (39 bytes in 40)
    // and without (36 bytes).
    return {
        {"drawn-24-bit", DrawnBmp(13, 7, 24, false)},
        {"drawn-32-bit-top-down", DrawnBmp(9, 5, 32, true)},
        {"icon-16-colours", IconFile({16}, false)},
        {"icon-of-each-kind", IconFile({2, 8, 16}, true)},
    };
}
