// Image lists: bitmaps cut into images, masks by colour or bitmap, drawing that keeps masked pixels,
// icons from cursor pictures, lists loaded from bitmap resources, and bad handles and indexes.
#include "gdi_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

class ImageLists : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        screen_ = GetDC(0);
    }
    void TearDown() override {
        ReleaseDC(0, screen_);
        PlatformTest::TearDown();
    }

    // A 32-bit bitmap, `pixel(x, y)` giving each colour.
    template <class F>
    HBITMAP bitmap(int w, int h, F pixel) {
        std::vector<uint8_t> bits(static_cast<size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                COLORREF c = pixel(x, y);
                uint8_t* p = &bits[static_cast<size_t>((y * w + x) * 4)];
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        return CreateBitmap(w, h, 1, 32, bits.data());
    }

    // A memory DC holding a w x h canvas filled with `fill`.
    HDC canvas(int w, int h, COLORREF fill) {
        HDC dc = CreateCompatibleDC(screen_);
        HBITMAP b = CreateCompatibleBitmap(screen_, w, h);
        old_ = SelectObject(dc, b);
        RECT r{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return dc;
    }
    void drop(HDC dc) { DeleteObject(SelectObject(dc, old_)); DeleteDC(dc); }

    HDC screen_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(ImageLists, BitmapsAreCutIntoImagesOfTheListsWidth) {
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32, 2, 2);
    ASSERT_NE(list, 0u);
    HBITMAP strip = bitmap(12, 4, [](int x, int) { return x < 4 ? kRed : (x < 8 ? kGreen : kBlue); });
    EXPECT_EQ(ImageList_Add(list, strip, 0), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_EQ(ImageList_Add(list, strip, 0), 3) << "the first index of the new images";
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 4);
    HDC dc = canvas(8, 8, RGB(255, 255, 255));
    EXPECT_TRUE(ImageList_Draw(list, 2, dc, 2, 2, ILD_NORMAL));
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlue);
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 255, 255));
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    EXPECT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0), kGreen) << "later images moved down";
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    drop(dc);
    DeleteObject(strip);
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST_F(ImageLists, MaskedPixelsKeepWhatWasUnderneath) {
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
    // A magenta frame around a blue middle: the frame is the mask colour.
    HBITMAP picture = bitmap(4, 4, [](int x, int y) { return x == 0 || y == 0 ? kMagenta : kBlue; });
    EXPECT_EQ(ImageList_AddMasked(list, picture, kMagenta), 0);
    HDC dc = canvas(4, 4, kRed);
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 0, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlue);
    // With a background colour and ILD_NORMAL the masked pixels take that colour.
    EXPECT_EQ(ImageList_SetBkColor(list, kGreen), CLR_NONE);
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0), kGreen);
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlue);
    // ILD_MASK draws the mask: white where transparent, black where the image is.
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_MASK));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    // A separate monochrome mask bitmap works the same.
    HBITMAP mask = bitmap(4, 4, [](int x, int) { return x < 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    EXPECT_EQ(ImageList_Add(list, picture, mask), 1);
    HDC second = canvas(4, 4, kRed);
    ASSERT_TRUE(ImageList_Draw(list, 1, second, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(second, 1, 2), kRed);
    EXPECT_EQ(GetPixel(second, 3, 2), kBlue);
    drop(second);
    drop(dc);
    DeleteObject(picture);
    DeleteObject(mask);
    ImageList_Destroy(list);
}

TEST_F(ImageLists, IconsComeFromIconAndCursorPictures) {
    static const char* const rows[] = {"XXXX", "X..X", "X..X", "OOOO"};
    CursorTemplate pic;
    pic.width = 4;
    pic.height = 4;
    pic.rows = rows;
    HINSTANCE module = GetModuleHandleA("image_list_test");
    RegisterCursorResource(module, "Box", pic);
    HCURSOR icon = LoadCursorA(module, "Box");
    ASSERT_NE(icon, 0u);
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, 0x1234), -1) << "not an icon";
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    HDC dc = canvas(4, 4, kRed);
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), kRed) << "transparent inside";
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(255, 255, 255));
    // A colour icon keeps its colours and its transparent pixels.
    DWORD argb[16];
    for (DWORD& px : argb) px = 0xFF00FF00u;
    argb[0] = 0x00000000u;
    ASSERT_TRUE(RegisterIconResource(module, "Leaf", 4, 4, argb));
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, LoadIconA(module, "Leaf")), 0);
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "the transparent corner kept what was drawn before";
    EXPECT_EQ(GetPixel(dc, 2, 2), kGreen);
    drop(dc);
    ImageList_Destroy(list);
    DestroyCursor(icon);
}

TEST_F(ImageLists, LoadBitmapCutsAResourceAndMasksItsColour) {
    HINSTANCE module = GetModuleHandleA("image_list_test");
    std::vector<uint8_t> file =
        BmpFile(8, 4, 24, [](int x, int y) { return y == 0 ? kMagenta : (x < 4 ? kBlue : kGreen); });
    RegisterBitmapResource(module, "TOOLS", file.data(), file.size());
    HIMAGELIST list = ImageList_LoadBitmap(module, "TOOLS", 4, 1, kMagenta);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    HDC dc = canvas(4, 4, kRed);
    ASSERT_TRUE(ImageList_Draw(list, 1, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 1, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 1, 2), kGreen);
    drop(dc);
    ImageList_Destroy(list);
    EXPECT_EQ(ImageList_LoadBitmap(module, "MISSING", 4, 1, kMagenta), 0u);
    EXPECT_EQ(ImageList_LoadBitmap(module, "TOOLS", 0, 1, kMagenta), 0u) << "no image width";
    std::vector<uint8_t> cut(file.begin(), file.begin() + 30);
    RegisterBitmapResource(module, "CUT", cut.data(), cut.size());
    EXPECT_EQ(ImageList_LoadBitmap(module, "CUT", 4, 1, kMagenta), 0u) << "a truncated resource";
}

TEST_F(ImageLists, BadListsAndIndexesFail) {
    EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR32, 1, 1), 0u);
    EXPECT_EQ(ImageList_Create(4, -1, ILC_COLOR32, 1, 1), 0u);
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32, 1, 1);
    HBITMAP narrow = bitmap(3, 4, [](int, int) { return kRed; });
    EXPECT_EQ(ImageList_Add(list, narrow, 0), -1) << "narrower than one image";
    EXPECT_EQ(ImageList_Add(list, 0x5555, 0), -1);
    HDC dc = canvas(4, 4, kRed);
    EXPECT_FALSE(ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Remove(list, 3));
    ImageList_Destroy(list);
    // A destroyed list is a dead handle everywhere.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, narrow, 0), -1);
    EXPECT_FALSE(ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
    drop(dc);
    DeleteObject(narrow);
}

}  // namespace
