// Texts of kit elements drawn scaled with their box, read from the drawing log of a memory context.
#include "shared/diagramkit/kit_text.h"

#include "platform/testing/render_window.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class KitTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 300, 200);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    std::vector<DrawCall> draw(const RECT& box, COLORREF colour = RGB(1, 2, 3)) {
        StartDrawingLog(dc_);
        DrawTextInBox(dc_, 0, colour, "Scan letter", box);
        std::vector<DrawCall> texts;
        for (const DrawCall& c : StopDrawingLog(dc_))
            if (c.name == "DrawText") texts.push_back(c);
        return texts;
    }
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

// 1440 logical units span ten times the box's width in pixels, so a box of any width is about 144
// units wide: the font, the same in logical units, grows with the box.
TEST_F(KitTextTest, TheBoxIsAbout144LogicalUnitsWideWhateverItsSize) {
    for (int width : {40, 100, 250}) {
        SCOPED_TRACE(width);
        const std::vector<DrawCall> texts = draw(RECT{10, 10, 10 + width, 60});
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_EQ(texts[0].args.size(), 4u);
        EXPECT_NEAR(texts[0].args[2] - texts[0].args[0], 144, 12);
        EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
        EXPECT_EQ(texts[0].textColor, RGB(1, 2, 3));
        EXPECT_EQ(texts[0].format & (DT_CENTER | DT_WORDBREAK), static_cast<UINT>(DT_CENTER | DT_WORDBREAK));
    }
    EXPECT_TRUE(draw(RECT{10, 10, 110, 60}, 0).size() == 1u);
}

TEST_F(KitTextTest, TheContextIsLeftAsItWas) {
    for (int background : {TRANSPARENT, OPAQUE}) {
        SCOPED_TRACE(background);
        SetBkMode(dc_, background);
        SetTextColor(dc_, RGB(9, 9, 9));
        draw(RECT{10, 10, 110, 60});
        EXPECT_EQ(GetBkMode(dc_), background);
        EXPECT_EQ(GetTextColor(dc_), RGB(9, 9, 9));
        EXPECT_EQ(GetMapMode(dc_), MM_TEXT);
        SIZE window{}, viewport{};
        GetWindowExtEx(dc_, &window);
        GetViewportExtEx(dc_, &viewport);
        EXPECT_EQ(window.cx, 1);
        EXPECT_EQ(viewport.cx, 1);
    }
    // No text, no drawing.
    StartDrawingLog(dc_);
    DrawTextInBox(dc_, 0, 0, "", RECT{0, 0, 50, 50});
    DrawTextInBox(dc_, 0, 0, nullptr, RECT{0, 0, 50, 50});
    EXPECT_TRUE(StopDrawingLog(dc_).empty());
}

}  // namespace
