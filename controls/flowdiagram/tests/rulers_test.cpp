// The rulers along the diagram window: the centimetre measure, numbered grid cells, marks that follow
// the scroll position, the corner box, and nothing at all while the switch is off.
#include "controls/flowdiagram/frame_companions.h"
#include "controls/flowdiagram/shape_sets.h"
#include "flow_fixture.h"

#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Rulers : public ClassDiagramTest {
protected:
    // The frame's rulers, set to the unit, shown along the top only and switched on.
    CRulers& Horizontal(int unit) {
        CRulers* rulers = Frame()->m_rulers;
        EXPECT_NE(rulers, nullptr);
        rulers->m_switch = TRUE;
        rulers->m_horizontalShown = TRUE;
        rulers->m_verticalShown = FALSE;
        rulers->m_horizontalUnit = unit;
        rulers->Reposition(RECT{40, 60, 640, 400});
        return *rulers;
    }
    std::vector<DrawCall> Painted(CRulers& rulers) {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 700, 450);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        StartDrawingLog(dc);
        rulers.Paint(dc);
        std::vector<DrawCall> calls = StopDrawingLog(dc);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return calls;
    }
    static std::vector<DrawCall> Named(const std::vector<DrawCall>& calls, const std::string& name) {
        std::vector<DrawCall> found;
        for (const DrawCall& c : calls)
            if (c.name == name) found.push_back(c);
        return found;
    }
    static std::vector<std::string> Texts(const std::vector<DrawCall>& calls) {
        std::vector<std::string> texts;
        for (const DrawCall& c : calls)
            if (!c.text.empty()) texts.push_back(c.text);
        return texts;
    }
};

TEST(RulerMeasures, ACentimetreIsKeptToAMultipleOf4) {
    const struct {
        int pixels, millimetres, expected;
    } cases[] = {{370, 100, 36}, {380, 100, 40}, {390, 100, 40}, {360, 100, 36}, {410, 100, 40}, {100, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(CentimetrePixels(c.pixels, c.millimetres), c.expected) << c.pixels;
}

TEST_F(Rulers, GridCellsAtZoom100_AreNumbered1_2_3_Every100Pixels) {
    CRulers& rulers = Horizontal(3);
    View()->m_scrollX = 0;
    const std::vector<DrawCall> calls = Painted(rulers);
    const std::vector<std::string> texts = Texts(calls);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(texts.begin(), texts.begin() + 3)), (std::vector<std::string>{"1", "2", "3"}));
    const std::vector<DrawCall> lines = Named(calls, "LineTo");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].args[0], 42);
    EXPECT_EQ(lines[1].args[0], 142);
    EXPECT_EQ(lines[2].args[0], 242);
}

TEST_F(Rulers, AScrollBy37_DrawsTheFirstMarkAtPosition40) {
    CRulers& rulers = Horizontal(0);
    View()->m_scrollX = 37;
    const std::vector<DrawCall> calls = Painted(rulers);
    const std::vector<DrawCall> lines = Named(calls, "LineTo");
    ASSERT_FALSE(lines.empty());
    // Position 40 is 3 pixels after the first one (37) at the ruler's left + 2; 45 comes 5 later.
    EXPECT_EQ(lines[0].args[0], 45);
    EXPECT_EQ(lines[1].args[0], 50);
}

TEST_F(Rulers, TheCornerOnlyWithBothRulers_AndNothingWhileSwitchedOff) {
    CRulers& rulers = Horizontal(0);
    const RECT corner = rulers.CornerRect();
    EXPECT_EQ(corner.left, corner.right) << "no corner box with the vertical ruler off";
    EXPECT_EQ(rulers.HorizontalRect().left, 40);
    rulers.m_verticalShown = TRUE;
    rulers.Reposition(RECT{40, 60, 640, 400});
    EXPECT_EQ(rulers.CornerRect().right - rulers.CornerRect().left, rulers.m_thickness);
    EXPECT_GT(rulers.m_thickness, 8);
    rulers.m_switch = FALSE;
    EXPECT_TRUE(Painted(rulers).empty());
}

TEST_F(Rulers, TheVerticalFontIsTurned900) {
    EXPECT_EQ(Frame()->m_rulers->m_font.lfEscapement, 900);
    EXPECT_EQ(Frame()->m_rulers->m_font.lfOrientation, 900);
}

}  // namespace
