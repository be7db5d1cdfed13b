// Bitmaps: memory DCs and block transfers with each raster operation, stretching and mirroring,
// monochrome to colour, DIB rows in and out, DIB sections, and bitmaps from .bmp bytes, with
// truncated or foreign bytes refused.
#include "gdi_fixture.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <functional>

namespace {

class Bitmaps : public GdiTest {};

COLORREF quadrant(int x, int y) {
    static const COLORREF q[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    return q[(y >= 1 ? 2 : 0) + (x >= 1 ? 1 : 0)];
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

TEST_F(Bitmaps, BitBlt_AppliesEachRasterOperation) {
    const COLORREF S = RGB(0xF0, 0xCC, 0x0F), D = RGB(0x3C, 0xAA, 0x55), P = RGB(0x81, 0x18, 0xFF);
    auto op = [](COLORREF v) { return v & 0xFFFFFF; };
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCPAINT", SRCPAINT, op(S | D)},
        {"SRCAND", SRCAND, op(S & D)},
        {"SRCINVERT", SRCINVERT, op(S ^ D)},
        {"SRCERASE", SRCERASE, op(S & ~D)},
        {"NOTSRCCOPY", NOTSRCCOPY, op(~S)},
        {"NOTSRCERASE", NOTSRCERASE, op(~(S | D))},
        {"MERGECOPY", MERGECOPY, op(P & S)},
        {"MERGEPAINT", MERGEPAINT, op(~S | D)},
        {"PATCOPY", PATCOPY, P},
        {"PATINVERT", PATINVERT, op(P ^ D)},
        {"DSTINVERT", DSTINVERT, op(~D)},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
    };
    HDC src = canvas(8, 8);
    fill(src, RECT{0, 0, 8, 8}, S);
    for (const Case& c : cases) {
        HDC dst = canvas(8, 8);
        fill(dst, RECT{0, 0, 8, 8}, D);
        HBRUSH brush = CreateSolidBrush(P);
        HGDIOBJ old = SelectObject(dst, brush);
        ASSERT_TRUE(BitBlt(dst, 2, 2, 4, 4, src, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(GetPixel(dst, 3, 3), c.expected) << c.name;
        EXPECT_EQ(GetPixel(dst, 1, 1), D) << c.name;
        EXPECT_EQ(GetPixel(dst, 6, 6), D) << c.name;
        DeleteObject(SelectObject(dst, old));
    }
}

TEST_F(Bitmaps, StretchBlt_ScalesAndMirrors) {
    HDC src = canvas(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) SetPixel(src, x, y, quadrant(x, y));
    HDC dst = canvas(8, 8);
    ASSERT_TRUE(StretchBlt(dst, 0, 0, 8, 8, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 0, 0), quadrant(0, 0));
    EXPECT_EQ(GetPixel(dst, 7, 0), quadrant(1, 0));
    EXPECT_EQ(GetPixel(dst, 0, 7), quadrant(0, 1));
    EXPECT_EQ(GetPixel(dst, 7, 7), quadrant(1, 1));
    EXPECT_EQ(GetPixel(dst, 3, 3), quadrant(0, 0));
    EXPECT_EQ(GetPixel(dst, 4, 4), quadrant(1, 1));

    HDC mirrored = canvas(4, 4);
    StretchBlt(mirrored, 3, 0, -4, 4, src, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(GetPixel(mirrored, 0, 0), quadrant(1, 0));
    EXPECT_EQ(GetPixel(mirrored, 3, 0), quadrant(0, 0));

    HDC shrunk = canvas(1, 1);
    StretchBlt(shrunk, 0, 0, 1, 1, src, 0, 0, 2, 2, SRCCOPY);
    COLORREF c = GetPixel(shrunk, 0, 0);
    EXPECT_TRUE(c == quadrant(0, 0) || c == quadrant(1, 0) || c == quadrant(0, 1) || c == quadrant(1, 1));
}

TEST_F(Bitmaps, CompatibleBitmap_OfAFreshMemoryDcIsMonochrome) {
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    BITMAP info;
    HBITMAP mono = CreateCompatibleBitmap(mem, 10, 10);
    GetObjectA(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    HBITMAP colour = CreateCompatibleBitmap(screen, 10, 10);
    GetObjectA(colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 5);
    GetObjectA(empty, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    for (HBITMAP b : {mono, colour, empty}) EXPECT_TRUE(DeleteObject(b));
}

TEST_F(Bitmaps, Monochrome_TakesTheDestinationColours) {
    // A 1-bit bitmap: left half black (0), right half white (1), rows padded to 16 bits.
    const uint8_t bits[4] = {0x0F, 0x00, 0x0F, 0x00};
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
    HDC src = CreateCompatibleDC(0);
    SelectObject(src, mono);
    EXPECT_EQ(GetPixel(src, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(src, 7, 0), kWhite);
    HDC dst = canvas(8, 2);
    SetTextColor(dst, kRed);
    SetBkColor(dst, kBlue);
    BitBlt(dst, 0, 0, 8, 2, src, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 1), kRed);
    EXPECT_EQ(GetPixel(dst, 7, 1), kBlue);

    // Colour to monochrome: the source's background colour becomes white, all else black.
    HDC colour = canvas(4, 1);
    SetPixel(colour, 0, 0, kGreen);
    SetBkColor(colour, kGreen);
    HDC monoDst = CreateCompatibleDC(0);
    HBITMAP mask = CreateCompatibleBitmap(monoDst, 4, 1);
    SelectObject(monoDst, mask);
    BitBlt(monoDst, 0, 0, 4, 1, colour, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDst, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDst, 1, 0), kBlack);
    DeleteDC(src);
    DeleteDC(monoDst);
}

TEST_F(Bitmaps, DibBits_RoundTripAt24Bits) {
    HDC dc = canvas(3, 2);
    SetPixel(dc, 0, 0, kRed);
    SetPixel(dc, 2, 1, kBlue);
    HBITMAP bm = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAPINFO info;
    EXPECT_EQ(GetDIBits(dc, bm, 0, 0, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);

    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> rows(2 * 12);
    ASSERT_EQ(GetDIBits(dc, bm, 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
    // Bottom-up: the first row in memory is the bitmap's bottom row.
    EXPECT_EQ(rows[6], 255);  // blue of (2, 1)
    EXPECT_EQ(rows[12 + 2], 255);  // red of (0, 0)

    HDC other = canvas(3, 2);
    HBITMAP target = static_cast<HBITMAP>(GetCurrentObject(other, OBJ_BITMAP));
    EXPECT_EQ(SetDIBits(other, target, 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(other, 0, 0), kRed);
    EXPECT_EQ(GetPixel(other, 2, 1), kBlue);
    EXPECT_EQ(GetPixel(other, 1, 0), kWhite);
}

TEST_F(Bitmaps, GetDIBits_At4Bits_UsesTheStandardColours) {
    HDC dc = canvas(2, 1);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    HBITMAP bm = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[16];
    } info;
    info.header.biWidth = 2;
    info.header.biHeight = 1;
    info.header.biBitCount = 4;
    uint8_t row[4] = {};
    ASSERT_EQ(GetDIBits(dc, bm, 0, 1, row, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 1);
    int left = row[0] >> 4, right = row[0] & 0x0F;
    EXPECT_EQ(info.colors[left].rgbRed, 255);
    EXPECT_EQ(info.colors[left].rgbGreen, 0);
    EXPECT_EQ(info.colors[right].rgbRed, 255);
    EXPECT_EQ(info.colors[right].rgbBlue, 255);
    HDC back = canvas(2, 1);
    StretchDIBits(back, 0, 0, 2, 1, 0, 0, 2, 1, row, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(back, 0, 0), kRed);
    EXPECT_EQ(GetPixel(back, 1, 0), kWhite);
}

TEST_F(Bitmaps, DibSection_SharesItsPixelsWithTheCaller) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 2;  // bottom-up
    info.bmiHeader.biBitCount = 32;
    void* raw = nullptr;
    HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &raw, 0, 0);
    ASSERT_NE(dib, 0u);
    ASSERT_NE(raw, nullptr);
    auto* px = static_cast<uint8_t*>(raw);
    bytes::store_u32(px, 0, 0x00FF0000);  // bottom-left pixel red (BGRX)
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 1), kRed);
    SetPixel(dc, 3, 0, kBlue);  // top-right
    EXPECT_EQ(bytes::load_u32(px, 4 * 4 + 3 * 4) & 0xFFFFFF, 0x0000FFu);
    BITMAP bm;
    GetObjectA(dib, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBits, raw);
    DeleteDC(dc);
    info.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &raw, 0, 0), 0u);
    EXPECT_EQ(raw, nullptr);
}

TEST_F(Bitmaps, LoadBitmap_ReadsRegisteredBmpFiles) {
    struct Case {
        int bpp;
        bool topDown;
        std::function<COLORREF(int, int)> pixel;
    } cases[] = {
        {24, false, quadrant},
        {24, true, quadrant},
        {8, false, [](int x, int y) { return RGB(x * 100 + y * 10, x * 100 + y * 10, x * 100 + y * 10); }},
        {1, false, [](int x, int) { return x ? kWhite : kBlack; }},
    };
    HINSTANCE module = GetModuleHandleA("bitmap_test");
    for (const Case& c : cases) {
        std::vector<uint8_t> file = BmpFile(2, 2, c.bpp, c.pixel, c.topDown);
        RegisterBitmapResource(module, "PICTURE", file.data(), file.size());
        HBITMAP bm = LoadBitmapA(module, "picture");
        ASSERT_NE(bm, 0u) << c.bpp;
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bm);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(GetPixel(dc, x, y), c.pixel(x, y)) << c.bpp << " " << x << "," << y;
        DeleteDC(dc);
        DeleteObject(bm);
    }
    std::vector<uint8_t> file = BmpFile(2, 2, 24, quadrant);
    RegisterBitmapResource(module, MAKEINTRESOURCE(101), file.data(), file.size());
    EXPECT_NE(LoadBitmapA(module, MAKEINTRESOURCE(101)), 0u);
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCE(102)), 0u);
    EXPECT_EQ(LoadBitmapA(GetModuleHandleA("elsewhere"), MAKEINTRESOURCE(101)), 0u);
}

TEST_F(Bitmaps, LoadBitmap_EachLoadIsABitmapOfItsOwn) {
    // Loads of one resource share its decoded picture until one is drawn into.
    HINSTANCE module = GetModuleHandleA("bitmap_test");
    std::vector<uint8_t> file = BmpFile(2, 2, 24, quadrant);
    RegisterBitmapResource(module, "SHARED", file.data(), file.size());
    HBITMAP first = LoadBitmapA(module, "SHARED");
    HBITMAP second = LoadBitmapA(module, "SHARED");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, first);
    fill(dc, RECT{0, 0, 2, 2}, kBlack);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlack);
    SelectObject(dc, second);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(GetPixel(dc, x, y), quadrant(x, y)) << x << "," << y;
    SelectObject(dc, old);
    DeleteObject(first);
    HBITMAP third = LoadBitmapA(module, "SHARED");
    SelectObject(dc, third);
    EXPECT_EQ(GetPixel(dc, 0, 0), quadrant(0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(second);
    DeleteObject(third);
}

TEST_F(Bitmaps, LoadImage_ReadsBmpFilesFromDisk) {
    TempFolder folder;
    std::vector<uint8_t> file = BmpFile(2, 2, 24, quadrant);
    folder.write("Pic.bmp", std::string(file.begin(), file.end()));
    HANDLE bm = LoadImageA(0, folder.file("pic.BMP").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(bm, 0u);
    BITMAP info;
    GetObjectA(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 2);
    HANDLE big = LoadImageA(0, folder.file("Pic.bmp").c_str(), IMAGE_BITMAP, 6, 4, LR_LOADFROMFILE);
    GetObjectA(big, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(LoadImageA(0, folder.file("none.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
    EXPECT_EQ(LoadImageA(0, folder.file("Pic.bmp").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), 0u);
}

TEST_F(Bitmaps, BrokenBmpBytes_GiveNoBitmap) {
    std::vector<uint8_t> good = BmpFile(4, 4, 24, [](int, int) { return kRed; });
    auto with = [&](std::function<void(std::vector<uint8_t>&)> change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"file header only", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 5)},
        {"pixels beyond the end", with([](auto& f) { bytes::store_u32(f.data(), 10, 0x7FFFFFF0); })},
        {"pixels inside the header", with([](auto& f) { bytes::store_u32(f.data(), 10, 20); })},
        {"zero width", with([](auto& f) { bytes::store_i32(f.data(), 18, 0); })},
        {"huge height", with([](auto& f) { bytes::store_i32(f.data(), 22, 1 << 30); })},
        {"odd depth", with([](auto& f) { bytes::store_u16(f.data(), 28, 7); })},
        {"run-length compressed", with([](auto& f) { bytes::store_u32(f.data(), 30, BI_RLE8); })},
        {"header size too big", with([](auto& f) { bytes::store_u32(f.data(), 14, 5000); })},
    };
    HINSTANCE module = GetModuleHandleA("bitmap_test");
    for (const Case& c : cases) {
        RegisterBitmapResource(module, "BROKEN", c.bytes.data(), c.bytes.size());
        EXPECT_EQ(LoadBitmapA(module, "BROKEN"), 0u) << c.name;
    }
    RegisterBitmapResource(module, "BROKEN", good.data(), good.size());
    EXPECT_NE(LoadBitmapA(module, "BROKEN"), 0u);
}

TEST_F(Bitmaps, BlockTransfers_RefuseWhatTheyCannotRead) {
    HDC dst = canvas(4, 4);
    EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 4, 0x1234, 0, 0, SRCCOPY));
    HDC screen = GetDC(0);
    EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 4, screen, 0, 0, SRCCOPY));  // the screen is not readable
    EXPECT_TRUE(BitBlt(dst, 0, 0, 4, 4, 0, 0, 0, BLACKNESS));      // no source needed
    EXPECT_EQ(GetPixel(dst, 2, 2), kBlack);
    EXPECT_FALSE(PatBlt(dst, 0, 0, 2, 2, SRCCOPY));
    ReleaseDC(0, screen);
    EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(5, 5, 1, 7, nullptr), 0u);
}

}  // namespace
