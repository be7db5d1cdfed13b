// The animation export on a real device context: the set-up call's pace, a move that leaves the
// image at its last point and the screen behind it as it was, points turned into corners, and
// blocks outside the limits drawing nothing.
#include "libs/simtables/animate_call.h"
#include "libs/simtables/simtables.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AnimateCallTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetAnimationWaitForTests([this](int32_t ms) { waited_ += ms; });
        // Colour bitmaps: those compatible with a fresh memory context are monochrome.
        HDC desktop = GetDC(0);
        screen_ = CreateCompatibleDC(desktop);
        screenBitmap_ = CreateCompatibleBitmap(desktop, 100, 40);
        image_ = CreateCompatibleBitmap(desktop, 2, 2);
        ReleaseDC(0, desktop);
        oldScreen_ = SelectObject(screen_, screenBitmap_);
        RECT all{0, 0, 100, 40};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(screen_, &all, white);
        DeleteObject(white);
        HDC dc = CreateCompatibleDC(screen_);
        HGDIOBJ old = SelectObject(dc, image_);
        RECT small{0, 0, 2, 2};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &small, red);
        DeleteObject(red);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    void TearDown() override {
        for (HGLOBAL h : {block_, items_})
            if (h) GlobalFree(h);
        DeleteObject(image_);
        SelectObject(screen_, oldScreen_);
        DeleteObject(screenBitmap_);
        DeleteDC(screen_);
        SetAnimationWaitForTests(nullptr);
        PlatformTest::TearDown();
    }

    // A move block of `count` copies of one item on the path of centres `points`, 10 x 10 pixels.
    HGLOBAL moveBlock(int32_t count, const std::vector<POINT>& points, bool stay, int32_t speed) {
        items_ = GlobalAlloc(GHND, 760 + 76);
        auto* a = static_cast<uint8_t*>(GlobalLock(items_));
        for (int32_t k = 0; k < count && k < 11; ++k) {
            uint8_t* item = a + 76 * k;
            bytes::store_u32(item, 0, image_);
            bytes::store_i32(item, 4, 10);
            bytes::store_i32(item, 8, 10);
            bytes::store_i32(item, 12, static_cast<int32_t>(points.size()));
            for (size_t p = 0; p < points.size() && p < 7; ++p) {
                bytes::store_i32(item, 16 + 8 * p, points[p].x);
                bytes::store_i32(item, 20 + 8 * p, points[p].y);
            }
            bytes::store_i32(item, 72, stay ? 1 : 0);
        }
        GlobalUnlock(items_);
        block_ = GlobalAlloc(GHND, 26);
        auto* b = static_cast<uint8_t*>(GlobalLock(block_));
        bytes::store_u32(b, 0, screen_);
        bytes::store_i32(b, 4, count);
        bytes::store_u32(b, 16, items_);
        b[20] = 0;
        bytes::store_i32(b, 21, speed);
        GlobalUnlock(block_);
        return block_;
    }
    int32_t itemValue(size_t at) {
        const int32_t v = bytes::load_i32(GlobalLock(items_), at);
        GlobalUnlock(items_);
        return v;
    }

    HDC screen_ = 0;
    HBITMAP screenBitmap_ = 0;
    HGDIOBJ oldScreen_ = 0;
    HBITMAP image_ = 0;
    HGLOBAL block_ = 0;
    HGLOBAL items_ = 0;
    int32_t waited_ = 0;
};

TEST_F(AnimateCallTest, TheSetUpCallRecordsThePace) {
    struct Case {
        int32_t speed;
        int32_t pace;
    };
    for (const Case c : {Case{12, 4}, Case{2, 1}, Case{-1, 1}, Case{100, 40}}) {
        HGLOBAL block = GlobalAlloc(GHND, 26);
        auto* b = static_cast<uint8_t*>(GlobalLock(block));
        b[20] = 1;
        bytes::store_i32(b, 21, c.speed);
        GlobalUnlock(block);
        __Animate_(block, 0);
        EXPECT_EQ(AnimationPace(), c.pace) << c.speed;
        GlobalFree(block);
    }
}

TEST_F(AnimateCallTest, AMoveLeavesTheImageAtTheEndAndTheScreenBehindItAsItWas) {
    __Animate_(moveBlock(1, {{10, 15}, {70, 15}}, true, 0), 0);
    EXPECT_EQ(GetPixel(screen_, 70, 15), RGB(255, 0, 0));  // the stretched image at the last point
    EXPECT_EQ(GetPixel(screen_, 10, 15), RGB(255, 255, 255));  // restored behind it
    EXPECT_EQ(GetPixel(screen_, 40, 15), RGB(255, 255, 255));
    EXPECT_EQ(itemValue(16), 5);   // corners: the centre less half the image
    EXPECT_EQ(itemValue(20), 10);
    EXPECT_EQ(itemValue(24), 65);
    EXPECT_EQ(waited_, 40 * 62);  // speed 0 pauses 40 ms at each of 61 increments and the end
}

TEST_F(AnimateCallTest, BlocksOutsideTheLimitsDrawNothing) {
    struct Case {
        int32_t count;
        size_t points;
    };
    for (const Case c : {Case{0, 2}, Case{11, 2}, Case{1, 8}}) {
        std::vector<POINT> path;
        for (size_t p = 0; p < c.points; ++p) path.push_back(POINT{10 + 10 * static_cast<int32_t>(p), 15});
        __Animate_(moveBlock(c.count, path, true, 50), 0);
        EXPECT_EQ(GetPixel(screen_, 10, 15), RGB(255, 255, 255)) << c.count;
        if (c.count > 0) { EXPECT_EQ(itemValue(16), 10) << c.count; }  // points as written
        GlobalFree(block_);
        GlobalFree(items_);
        block_ = items_ = 0;
    }
}

}  // namespace
