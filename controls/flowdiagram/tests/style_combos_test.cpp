// The owner-drawn style boxes drawn into a memory context as the list would ask: entry height 18,
// a white box with the sample inside, the selection framed, the 32 patterns in the context's text
// and background colours, and the line styles by code.
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/style_combos.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

#include <gtest/gtest.h>

namespace {

class StyleBoxes : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(120, 40, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 120, 40};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        PlatformTest::TearDown();
    }
    void draw(CStyleCombo& box, DWORD value, UINT action, bool selected) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.itemID = 0;
        item.itemAction = action;
        item.itemState = selected ? ODS_SELECTED : 0;
        item.hDC = dc_;
        item.rcItem = RECT{0, 0, 100, 18};
        item.itemData = value;
        box.DrawItem(&item);
    }
    COLORREF at(int x, int y) { return GetPixel(dc_, x, y); }

    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(StyleBoxes, EntriesAre18High) {
    CColorCombo colours;
    MEASUREITEMSTRUCT measure{};
    colours.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 18u);
}

TEST_F(StyleBoxes, WhiteSelected_FramedInBlack_AndWhiteWhenLeft) {
    CColorCombo colours;
    draw(colours, 0xFFFFFF, ODA_DRAWENTIRE, true);
    EXPECT_EQ(at(0, 0), 0x000000u) << "the inverse of white";
    EXPECT_EQ(at(50, 17), 0x000000u);
    EXPECT_EQ(at(50, 9), 0xFFFFFFu) << "the sample";
    draw(colours, 0xFFFFFF, ODA_SELECT, false);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu) << "the plain colour";
    // A red entry: its sample red inside a black-outlined field 4 in and 2 down.
    draw(colours, 0x0000FF, ODA_DRAWENTIRE, false);
    EXPECT_EQ(at(4, 2), 0x000000u);
    EXPECT_EQ(at(50, 9), 0x0000FFu);
    CLineCombo lines;
    draw(lines, 2, ODA_DRAWENTIRE, true);
    EXPECT_EQ(at(0, 0), RGB(255, 192, 0)) << "orange in the other boxes";
}

TEST_F(StyleBoxes, Pattern0_IsAllBackColour_Pattern15_StripesOnePixelApart) {
    CPatternCombo patterns;
    draw(patterns, 0, ODA_DRAWENTIRE, false);
    // The field inside the sample's outline: x 5 to 94, y 3 to 14.
    for (int y = 3; y < 15; ++y)
        for (int x = 5; x < 95; ++x) ASSERT_EQ(at(x, y), 0xFFFFFFu) << x << "," << y;
    draw(patterns, 15, ODA_DRAWENTIRE, false);
    for (int y = 3; y < 15; ++y) {
        const COLORREF row = at(5, y);
        EXPECT_TRUE(row == 0x000000u || row == 0xFFFFFFu) << y;
        EXPECT_NE(row, at(5, y + 1 < 15 ? y + 1 : y - 1)) << "rows alternate at " << y;
        for (int x = 5; x < 95; ++x) ASSERT_EQ(at(x, y), row) << "one colour across the row " << y;
    }
}

TEST_F(StyleBoxes, LineCode3_IsDashDotOf1_Codes4To6SolidAndThicker) {
    CLineCombo lines;
    struct Case {
        DWORD code;
        int style, width;
    };
    for (const Case c : {Case{0, PS_SOLID, 1}, Case{1, PS_DASH, 1}, Case{3, PS_DASHDOT, 1}, Case{4, PS_SOLID, 2},
                         Case{6, PS_SOLID, 4}}) {
        StartDrawingLog(dc_);
        draw(lines, c.code, ODA_DRAWENTIRE, false);
        std::vector<DrawCall> calls = StopDrawingLog(dc_);
        const DrawCall* line = nullptr;
        for (const DrawCall& call : calls)
            if (call.name == "LineTo") line = &call;
        ASSERT_NE(line, nullptr) << c.code;
        EXPECT_EQ(line->penStyle, c.style) << c.code;
        EXPECT_EQ(line->penWidth, c.width) << c.code;
        EXPECT_EQ(line->args, (std::vector<int>{7, 9, 93, 9})) << "r' 3 smaller, at its middle";
    }
}

}  // namespace
