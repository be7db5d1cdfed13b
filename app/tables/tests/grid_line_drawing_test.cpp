// The tables' grid lines in each of the five styles and thirteen colours: the row and column pens
// made from the settings, and the lines drawn from the style's bitmap, one pixel thick or two for the
// dash-dot style whatever the colour.
#include "app/tables/view_services.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"

#include <string>
#include <vector>

namespace {

// The thirteen table colours by index.
constexpr COLORREF kGridColours[13] = {
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 160),     RGB(0, 0, 255), RGB(128, 0, 0),
    RGB(255, 0, 0),     RGB(0, 128, 0),     RGB(0, 255, 0),     RGB(255, 255, 0), RGB(0, 128, 128),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 0)};

// Each style: its pen style (PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT), its width, and how many
// pixels of a 35-pixel line its first and its second pixel row (column when upright) light.
struct GridStyle {
    int32_t index;
    UINT penStyle;
    int width;
    int firstRow, secondRow;
};
constexpr GridStyle kGridStyles[] = {
    {0, 5, 1, 0, 0}, {1, 0, 1, 35, 0}, {2, 1, 1, 27, 0}, {3, 2, 1, 18, 0}, {4, 3, 2, 23, 23},
};

class GridLineDrawingTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
    }
    void TearDown() override {
        ResetViewServicesForTests();
        PlatformTest::TearDown();
    }
    static std::vector<long> PenOf(HPEN pen) {
        LOGPEN l{};
        EXPECT_NE(GetObjectA(pen, sizeof l, &l), 0);
        return {static_cast<long>(l.lopnStyle), l.lopnWidth.x, static_cast<long>(l.lopnColor)};
    }
};

// Confirmed grid options make both pens again: the style's pen style and width, the colour's colour,
// for every pairing of the two.
TEST_F(GridLineDrawingTest, ThePensTakeTheirWidthFromTheStyleAndTheirColourFromTheColour) {
    DispatchViewCommand(view_command::SetDefaults);
    for (const GridStyle& style : kGridStyles) {
        for (int32_t colour = 0; colour < 13; ++colour) {
            SCOPED_TRACE("style " + std::to_string(style.index) + ", colour " + std::to_string(colour));
            TableGridLineSettings() = TableGridLines{style.index, colour, style.index, 12 - colour};
            RecreateTableGridPens();
            EXPECT_EQ((std::vector<long>{static_cast<long>(style.penStyle), style.width, static_cast<long>(kGridColours[colour])}),
                      PenOf(TableRowPen()));
            EXPECT_EQ((std::vector<long>{static_cast<long>(style.penStyle), style.width,
                                         static_cast<long>(kGridColours[12 - colour])}),
                      PenOf(TableColumnPen()));
        }
    }
}

// A drawn line lights the pixels of its style's pieces, in its colour exactly, one or two pixel rows
// thick by its style alone; what lies beside it stays.
TEST_F(GridLineDrawingTest, EachStyleIsDrawnAtItsOwnWidthInEveryColour) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 48, 48);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    const COLORREF ground = RGB(1, 2, 3);
    const auto lit = [&](bool upright, int line, COLORREF colour) {
        int n = 0;
        for (int i = 0; i < 48; ++i) n += GetPixel(dc, upright ? line : i, upright ? i : line) == colour;
        return n;
    };
    for (const GridStyle& style : kGridStyles) {
        for (int32_t colour = 0; colour < 13; ++colour) {
            for (const bool upright : {false, true}) {
                SCOPED_TRACE("style " + std::to_string(style.index) + ", colour " + std::to_string(colour) +
                             (upright ? ", upright" : ", across"));
                const RECT all{0, 0, 48, 48};
                HBRUSH fill = CreateSolidBrush(ground);
                FillRect(dc, &all, fill);
                DeleteObject(fill);
                if (upright) DrawTableGridLine(dc, 20, 2, 20, 37, style.index, colour);
                else DrawTableGridLine(dc, 2, 20, 37, 20, style.index, colour);
                EXPECT_EQ(style.firstRow, lit(upright, 20, kGridColours[colour]));
                EXPECT_EQ(style.secondRow, lit(upright, 21, kGridColours[colour]));
                EXPECT_EQ(48, lit(upright, 19, ground));
                EXPECT_EQ(48, lit(upright, 22, ground));
                EXPECT_EQ(48 - style.firstRow, lit(upright, 20, ground));
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

// An organisation's tables start with solid black lines: the column pen follows at once when it was
// made, the row pen stays as it is until the grid options are confirmed.
TEST_F(GridLineDrawingTest, AnOrganisationStartsWithSolidBlackLines) {
    StartOrganisationGridLines();
    EXPECT_EQ(0u, TableColumnPen()) << "no pen before the defaults are made";
    DispatchViewCommand(view_command::SetDefaults);
    TableGridLineSettings() = TableGridLines{3, 5, 4, 6};
    RecreateTableGridPens();
    StartOrganisationGridLines();
    const TableGridLines& lines = TableGridLineSettings();
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1}), (std::vector<int32_t>{lines.rowStyle, lines.rowColour, lines.columnStyle, lines.columnColour}));
    EXPECT_EQ((std::vector<long>{0, 1, 0}), PenOf(TableColumnPen()));
    EXPECT_EQ((std::vector<long>{2, 1, static_cast<long>(RGB(255, 0, 0))}), PenOf(TableRowPen()));
}

}  // namespace
