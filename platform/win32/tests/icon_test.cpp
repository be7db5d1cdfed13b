// Icons: the stock icons drawn on a memory DC, icons registered from pixels and from .bmp bytes,
// drawing sizes and modes, copies, icon info and icons made from bitmaps, and handles refused.
#include "gdi/icons_internal.h"
#include "gdi_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/icons.h"

#include <vector>

namespace {

constexpr HINSTANCE kModule = 0x7301;

class Icons : public GdiTest {
protected:
    // Non-white pixels inside a rectangle of a DC.
    static int inked(HDC dc, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (GetPixel(dc, x, y) != kWhite) ++n;
        return n;
    }
    // 32x32: the left half opaque red, the right half transparent.
    static HICON halfRed(LPCSTR name) {
        std::vector<DWORD> pixels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) pixels[static_cast<size_t>(y * 32 + x)] = x < 16 ? 0xFFFF0000u : 0x00000000u;
        EXPECT_TRUE(RegisterIconResource(kModule, name, 32, 32, pixels.data()));
        return LoadIconA(kModule, name);
    }
};

const LPCSTR kStock[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO};

TEST_F(Icons, StockIcons_AreSharedHandles) {
    for (LPCSTR id : kStock) {
        HICON h = LoadIconA(0, id);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(LoadIconA(0, id), h) << "the same handle each time";
        EXPECT_TRUE(DestroyIcon(h));
        EXPECT_EQ(LoadIconA(0, id), h) << "a shared icon outlives DestroyIcon";
    }
    EXPECT_EQ(LoadIconA(0, IDI_ERROR), LoadIconA(0, IDI_HAND));
    EXPECT_EQ(LoadIconA(0, IDI_WARNING), LoadIconA(0, IDI_EXCLAMATION));
    EXPECT_EQ(LoadIconA(0, IDI_INFORMATION), LoadIconA(0, IDI_ASTERISK));
}

TEST_F(Icons, StockIcons_DrawInsideTheirSquare) {
    for (LPCSTR id : kStock) {
        HDC dc = canvas(64, 64);
        ASSERT_TRUE(DrawIcon(dc, 16, 16, LoadIconA(0, id)));
        EXPECT_GT(inked(dc, 16, 16, 48, 48), 100) << "icon " << reinterpret_cast<uintptr_t>(id);
        EXPECT_EQ(inked(dc, 0, 0, 64, 16) + inked(dc, 0, 48, 64, 64) + inked(dc, 0, 16, 16, 48) + inked(dc, 48, 16, 64, 48), 0)
            << "nothing outside the 32x32 square";
    }
}

TEST_F(Icons, StockGlyphs_WithoutTheGui_AreDistinctPictures) {
    std::vector<QImage> glyphs;
    for (WORD id = 32512; id <= 32517; ++id) {
        QImage g = win32::StockIconGlyph(id, 32);
        ASSERT_EQ(g.size(), QSize(32, 32));
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) opaque += qAlpha(g.pixel(x, y)) >= 128;
        EXPECT_GT(opaque, 200) << id;
        for (const QImage& other : glyphs) EXPECT_NE(g, other) << id;
        glyphs.push_back(g);
    }
    EXPECT_TRUE(win32::StockIconGlyph(100, 32).isNull());
    EXPECT_EQ(qRed(win32::StockIconGlyph(32513, 32).pixel(4, 16)) > 150, true) << "the stop sign is red";
}

TEST_F(Icons, RegisteredPixels_TransparencyLetsTheBackgroundThrough) {
    HICON icon = halfRed("HALF");
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(LoadIconA(kModule, "half"), icon) << "names without regard to case; shared";
    HDC dc = canvas();
    ASSERT_TRUE(DrawIcon(dc, 10, 10, icon));
    EXPECT_EQ(GetPixel(dc, 15, 20), kRed);
    EXPECT_EQ(GetPixel(dc, 35, 20), kWhite);
    EXPECT_EQ(GetPixel(dc, 9, 20), kWhite);
    SetLastError(0);
    EXPECT_EQ(LoadIconA(kModule, "missing"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadIconA(kModule, IDI_HAND), 0u) << "stock icons come from instance 0 only";
    EXPECT_FALSE(RegisterIconResource(kModule, "BAD", 0, 32, nullptr));
}

// A 4x2 24-bit .bmp: the top row blue, green, magenta, magenta; the bottom row all magenta.
std::vector<uint8_t> smallBmp() {
    std::vector<uint8_t> b(14 + 40 + 2 * 12);
    b[0] = 'B';
    b[1] = 'M';
    bytes::store_u32(b.data(), 2, static_cast<uint32_t>(b.size()));
    bytes::store_u32(b.data(), 10, 54);
    bytes::store_u32(b.data(), 14, 40);
    bytes::store_u32(b.data(), 18, 4);
    bytes::store_u32(b.data(), 22, 2);
    bytes::store_u16(b.data(), 26, 1);
    bytes::store_u16(b.data(), 28, 24);
    auto pixel = [&](int row, int x, uint8_t r, uint8_t g, uint8_t bl) {
        size_t at = 54 + static_cast<size_t>(row) * 12 + static_cast<size_t>(x) * 3;
        b[at] = bl;
        b[at + 1] = g;
        b[at + 2] = r;
    };
    for (int x = 0; x < 4; ++x) pixel(0, x, 255, 0, 255);  // bottom-up: row 0 is the bottom row
    pixel(1, 0, 0, 0, 255);
    pixel(1, 1, 0, 255, 0);
    pixel(1, 2, 255, 0, 255);
    pixel(1, 3, 255, 0, 255);
    return b;
}

TEST_F(Icons, RegisteredBmp_TransparentColourSeesThrough) {
    std::vector<uint8_t> bmp = smallBmp();
    ASSERT_TRUE(RegisterIconResource(kModule, MAKEINTRESOURCE(7), bmp.data(), bmp.size(), RGB(255, 0, 255)));
    HICON icon = LoadIconA(kModule, "#7");
    ASSERT_NE(icon, 0u);
    HDC dc = canvas();
    ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, 0, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(dc, 1, 0), kGreen);
    EXPECT_EQ(GetPixel(dc, 2, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 1), kWhite);
    EXPECT_EQ(GetPixel(dc, 4, 0), kWhite) << "drawn at its own size, 4x2";
    std::vector<uint8_t> cut(bmp.begin(), bmp.end() - 5);
    EXPECT_FALSE(RegisterIconResource(kModule, "CUT", cut.data(), cut.size(), CLR_INVALID)) << "a truncated file";
    const uint8_t foreign[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_FALSE(RegisterIconResource(kModule, "GIF", foreign, sizeof foreign, CLR_INVALID));
    EXPECT_EQ(LoadIconA(kModule, "CUT"), 0u);
}

TEST_F(Icons, DrawIconEx_SizesAndModes) {
    HICON icon = halfRed("MODES");
    {
        HDC dc = canvas();
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 16, 16, 0, 0, DI_NORMAL));
        EXPECT_EQ(GetPixel(dc, 4, 4), kRed);
        EXPECT_EQ(GetPixel(dc, 12, 4), kWhite) << "the right half, scaled to 16";
        EXPECT_EQ(inked(dc, 0, 16, 64, 64), 0);
    }
    {
        HDC dc = canvas();
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE));
        EXPECT_EQ(GetPixel(dc, 15, 31), kRed);
        EXPECT_EQ(inked(dc, 32, 0, 64, 64) + inked(dc, 0, 32, 32, 64), 0);
    }
    {
        HDC dc = canvas();
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 32, 32, 0, 0, DI_MASK));
        EXPECT_EQ(GetPixel(dc, 4, 4), kBlack) << "the mask is black where the icon shows";
        EXPECT_EQ(GetPixel(dc, 20, 4), kWhite);
    }
    {
        HDC dc = canvas();
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 32, 32, 0, 0, DI_IMAGE));
        EXPECT_EQ(GetPixel(dc, 4, 4), kRed);
        EXPECT_EQ(GetPixel(dc, 20, 4), kBlack) << "the colours alone are black where transparent";
    }
    {
        HDC dc = canvas();
        HBRUSH blue = CreateSolidBrush(kBlue);
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 32, 32, 0, blue, DI_NORMAL));
        EXPECT_EQ(GetPixel(dc, 4, 4), kRed);
        EXPECT_EQ(GetPixel(dc, 20, 4), kBlue) << "the flicker-free brush fills behind the icon";
        EXPECT_EQ(GetPixel(dc, 40, 4), kWhite);
        DeleteObject(blue);
    }
}

TEST_F(Icons, CopyIcon_IsItsOwnDestroyableHandle) {
    HICON icon = halfRed("COPY");
    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, icon);
    HDC dc = canvas();
    ASSERT_TRUE(DrawIcon(dc, 0, 0, copy));
    EXPECT_EQ(GetPixel(dc, 4, 4), kRed);
    EXPECT_TRUE(DestroyIcon(copy));
    SetLastError(0);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, copy)) << "a destroyed copy";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DestroyIcon(copy));
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon)) << "the original stays";
    HICON stockCopy = CopyIcon(LoadIconA(0, IDI_QUESTION));
    ASSERT_NE(stockCopy, 0u);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, stockCopy));
    EXPECT_TRUE(DestroyIcon(stockCopy));
}

TEST_F(Icons, GetIconInfo_GivesMaskAndColourBitmaps) {
    HICON icon = halfRed("INFO");
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 16u);
    EXPECT_EQ(info.yHotspot, 16u);
    BITMAP bm;
    ASSERT_EQ(GetObjectA(info.hbmMask, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, info.hbmMask);
    EXPECT_EQ(GetPixel(dc, 4, 4), kBlack);
    EXPECT_EQ(GetPixel(dc, 20, 4), kWhite);
    SelectObject(dc, info.hbmColor);
    EXPECT_EQ(GetPixel(dc, 4, 4), kRed);
    EXPECT_EQ(GetPixel(dc, 20, 4), kBlack);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_TRUE(DeleteObject(info.hbmColor));
    EXPECT_FALSE(GetIconInfo(icon, nullptr));
}

TEST_F(Icons, CreateIconIndirect_FromMaskAndColour) {
    HDC screen = GetDC(0);
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(0, screen);
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, colour);
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc, &all, green);
    SelectObject(dc, mask);
    RECT bottom{0, 4, 8, 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));  // the lower half transparent
    SelectObject(dc, old);
    DeleteDC(dc);

    ICONINFO info;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, 0u);
    HDC target = canvas();
    ASSERT_TRUE(DrawIconEx(target, 0, 0, icon, 0, 0, 0, 0, DI_NORMAL));
    EXPECT_EQ(GetPixel(target, 2, 2), kGreen);
    EXPECT_EQ(GetPixel(target, 2, 6), kWhite);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DeleteObject(colour)) << "the bitmaps stay the caller's";
    info.hbmColor = 0;  // monochrome: the mask would need both halves
    info.hbmMask = 0;
    EXPECT_EQ(CreateIconIndirect(&info), 0u);
    EXPECT_EQ(CreateIconIndirect(nullptr), 0u);
    DeleteObject(mask);
    DeleteObject(green);
}

TEST_F(Icons, BadHandles_AreRefused) {
    HDC dc = canvas();
    for (HICON bad : {0u, 0x12345u, 0xC0400FFFu}) {
        SetLastError(0);
        EXPECT_FALSE(DrawIcon(dc, 0, 0, bad)) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(DestroyIcon(bad));
        EXPECT_EQ(CopyIcon(bad), 0u);
        ICONINFO info;
        EXPECT_FALSE(GetIconInfo(bad, &info));
    }
    EXPECT_FALSE(DrawIcon(0x5555, 0, 0, LoadIconA(0, IDI_HAND))) << "a DC that is none";
    EXPECT_EQ(inked(dc, 0, 0, 64, 64), 0);
}

TEST_F(Icons, IconsAndCursors_ShareHandles) {
    HICON icon = halfRed("CURSOR");
    SetCursor(icon);
    EXPECT_EQ(GetCursor(), icon) << "an icon serves as a cursor";
    HDC dc = canvas();
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadCursorA(0, IDC_ARROW))) << "and a cursor draws as an icon";
    HICON made = CopyIcon(icon);
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_FALSE(DestroyIcon(made));
}

}  // namespace
