// Lines and shapes: Windows edge conventions (LineTo leaves out the end point, Rectangle, Ellipse
// and FillRect leave out the right and bottom edges), drawing modes (XOR twice restores), pen
// styles, hatch brushes, focus rectangles, edges and clipping.
#include "gdi_fixture.h"

namespace {

class Draw : public GdiTest {};

// Fills the canvas with a pattern of colours so raster operations meet varied pixels.
void stripes(HDC dc, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(dc, x, y, RGB((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
}

std::vector<COLORREF> snapshot(HDC dc, int w, int h) {
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

TEST_F(Draw, LineTo_LeavesOutTheEndPoint_AndMovesThePosition) {
    HDC dc = canvas(20, 20);
    MoveToEx(dc, 2, 5, nullptr);
    EXPECT_TRUE(LineTo(dc, 12, 5));
    EXPECT_EQ(GetPixel(dc, 2, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 11, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 12, 5), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 5), kWhite);
    POINT p;
    GetCurrentPositionEx(dc, &p);
    EXPECT_EQ(p.x, 12);
    LineTo(dc, 12, 15);
    EXPECT_EQ(GetPixel(dc, 12, 5), kBlack);  // the next line starts there
    EXPECT_EQ(GetPixel(dc, 12, 15), kWhite);
}

TEST_F(Draw, Polyline_DrawsEveryCornerButTheLastPoint) {
    HDC dc = canvas(20, 20);
    POINT pts[] = {{2, 2}, {10, 2}, {10, 10}};
    EXPECT_TRUE(Polyline(dc, pts, 3));
    EXPECT_EQ(GetPixel(dc, 10, 2), kBlack);
    EXPECT_EQ(GetPixel(dc, 10, 9), kBlack);
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
    EXPECT_FALSE(Polyline(dc, pts, 1));
}

TEST_F(Draw, Rectangle_LeavesOutRightAndBottom_OneMoreWithoutPen) {
    HDC dc = canvas(30, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    EXPECT_TRUE(Rectangle(dc, 10, 10, 20, 20));
    EXPECT_EQ(GetPixel(dc, 10, 10), kBlack);
    EXPECT_EQ(GetPixel(dc, 19, 19), kBlack);
    EXPECT_EQ(GetPixel(dc, 19, 15), kBlack);
    EXPECT_EQ(GetPixel(dc, 15, 15), kRed);
    EXPECT_EQ(GetPixel(dc, 11, 11), kRed);
    EXPECT_EQ(GetPixel(dc, 20, 15), kWhite);
    EXPECT_EQ(GetPixel(dc, 15, 20), kWhite);

    HDC bare = canvas(30, 30);
    SelectObject(bare, red);
    SelectObject(bare, GetStockObject(NULL_PEN));
    Rectangle(bare, 10, 10, 20, 20);
    EXPECT_EQ(GetPixel(bare, 10, 10), kRed);
    EXPECT_EQ(GetPixel(bare, 18, 18), kRed);
    EXPECT_EQ(GetPixel(bare, 19, 18), kWhite);
    EXPECT_EQ(GetPixel(bare, 18, 19), kWhite);
    SelectObject(dc, old);
}

TEST_F(Draw, FillRect_CoversLeftTopButNotRightBottom) {
    HDC dc = canvas(30, 30);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT r{5, 5, 15, 25};
    EXPECT_NE(FillRect(dc, &r, blue), 0);
    struct Case {
        int x, y;
        COLORREF expected;
    } cases[] = {{5, 5, kBlue}, {14, 24, kBlue}, {15, 24, kWhite}, {14, 25, kWhite}, {4, 5, kWhite}, {5, 4, kWhite}};
    for (const Case& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.expected) << c.x << "," << c.y;
    RECT empty{10, 10, 10, 20};
    EXPECT_NE(FillRect(dc, &empty, blue), 0);
    RECT sys{20, 0, 22, 2};
    FillRect(dc, &sys, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    EXPECT_EQ(GetPixel(dc, 20, 0), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(Draw, Ellipse_StaysInsideItsBox) {
    HDC dc = canvas(40, 40);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, 10, 10, 30, 30);
    EXPECT_EQ(GetPixel(dc, 20, 20), kBlack);
    EXPECT_EQ(GetPixel(dc, 10, 20), kBlack);
    EXPECT_EQ(GetPixel(dc, 29, 20), kBlack);
    EXPECT_EQ(GetPixel(dc, 30, 20), kWhite);
    EXPECT_EQ(GetPixel(dc, 20, 30), kWhite);
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
}

TEST_F(Draw, PieAndChord_FillTheirSlice) {
    HDC dc = canvas(60, 60);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    // Counter-clockwise from the right (3 o'clock) to the top: the upper right quarter.
    Pie(dc, 10, 10, 50, 50, 50, 30, 30, 0);
    EXPECT_EQ(GetPixel(dc, 38, 22), kRed);
    EXPECT_EQ(GetPixel(dc, 22, 38), kWhite);
    EXPECT_EQ(GetPixel(dc, 22, 22), kWhite);
    HDC chord = canvas(60, 60);
    SelectObject(chord, red);
    Chord(chord, 10, 10, 50, 50, 50, 30, 10, 30);  // the upper half
    EXPECT_EQ(GetPixel(chord, 30, 20), kRed);
    EXPECT_EQ(GetPixel(chord, 30, 40), kWhite);

    HDC arc = canvas(60, 60);
    Arc(arc, 10, 10, 50, 50, 50, 30, 30, 0);  // the outline of the upper right quarter only
    auto black = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += GetPixel(arc, x, y) == kBlack;
        return n;
    };
    EXPECT_GT(black(30, 0, 60, 30), 20);
    EXPECT_EQ(black(0, 30, 30, 60), 0);
    EXPECT_EQ(black(0, 0, 28, 28), 0);
    EXPECT_EQ(GetPixel(arc, 38, 22), kWhite);
}

TEST_F(Draw, Polygon_FillsWithTheBrushAndFillMode) {
    HDC dc = canvas(40, 40);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // A five-pointed star: its centre is outside with ALTERNATE, inside with WINDING.
    POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    Polygon(dc, star, 5);
    EXPECT_EQ(GetPixel(dc, 20, 20), kWhite);
    EXPECT_EQ(GetPixel(dc, 20, 8), kBlack);
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    EXPECT_EQ(GetPixel(dc, 20, 20), kBlack);
}

TEST_F(Draw, RasterModes_DrawnTwice_RestoreThePixels) {
    struct Case {
        int mode;
        int penWidth;
    } cases[] = {{R2_XORPEN, 1}, {R2_NOT, 1}, {R2_NOTXORPEN, 1}, {R2_XORPEN, 5}, {R2_NOT, 3}};
    for (const Case& c : cases) {
        HDC dc = canvas(40, 40);
        stripes(dc, 40, 40);
        std::vector<COLORREF> before = snapshot(dc, 40, 40);
        HPEN pen = CreatePen(PS_SOLID, c.penWidth, RGB(200, 100, 50));
        SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        SetROP2(dc, c.mode);
        for (int pass = 0; pass < 2; ++pass) {
            MoveToEx(dc, 3, 5, nullptr);
            LineTo(dc, 35, 28);
            Rectangle(dc, 5, 5, 30, 30);
        }
        EXPECT_EQ(snapshot(dc, 40, 40), before) << "mode " << c.mode << " width " << c.penWidth;
        MoveToEx(dc, 3, 5, nullptr);
        LineTo(dc, 35, 28);
        EXPECT_NE(snapshot(dc, 40, 40), before) << "mode " << c.mode;
    }
}

TEST_F(Draw, RasterModes_CombinePenAndScreen) {
    struct Case {
        int mode;
        COLORREF expected;  // pen RGB(0xF0, 0x0F, 0x33) over RGB(0x3C, 0x3C, 0x3C)
    } cases[] = {{R2_COPYPEN, RGB(0xF0, 0x0F, 0x33)}, {R2_XORPEN, RGB(0xCC, 0x33, 0x0F)},
                 {R2_NOT, RGB(0xC3, 0xC3, 0xC3)},     {R2_MASKPEN, RGB(0x30, 0x0C, 0x30)},
                 {R2_MERGEPEN, RGB(0xFC, 0x3F, 0x3F)}, {R2_NOTXORPEN, RGB(0x33, 0xCC, 0xF0)},
                 {R2_BLACK, kBlack},                   {R2_WHITE, kWhite}, {R2_NOP, RGB(0x3C, 0x3C, 0x3C)}};
    for (const Case& c : cases) {
        HDC dc = canvas(10, 10);
        HBRUSH grey = CreateSolidBrush(RGB(0x3C, 0x3C, 0x3C));
        RECT all{0, 0, 10, 10};
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(0xF0, 0x0F, 0x33)));
        SetROP2(dc, c.mode);
        MoveToEx(dc, 0, 5, nullptr);
        LineTo(dc, 10, 5);
        EXPECT_EQ(GetPixel(dc, 4, 5), c.expected) << "mode " << c.mode;
    }
}

TEST_F(Draw, DashedPen_LeavesGaps_FilledInOpaqueMode) {
    HDC dc = canvas(60, 4);
    SelectObject(dc, CreatePen(PS_DASH, 1, kBlack));
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, 60, 1);
    int black = 0, white = 0;
    for (int x = 0; x < 60; ++x) (GetPixel(dc, x, 1) == kBlack ? black : white)++;
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 5);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kRed);
    MoveToEx(dc, 0, 2, nullptr);
    LineTo(dc, 60, 2);
    for (int x = 0; x < 59; ++x) EXPECT_NE(GetPixel(dc, x, 2), kWhite) << x;
}

// Ends a billion pixels off the surface: the line shows where it crosses, promptly.
TEST_F(Draw, LineWithEndsFarOffTheSurface_DrawsWhereItCrosses) {
    struct Case {
        POINT from, to;
        POINT on, off;  // a pixel the line covers, one beside it
    } cases[] = {
        {{-1000000000, 5}, {1000000000, 5}, {7, 5}, {7, 6}},
        {{4, 1000000000}, {4, -1000000000}, {4, 12}, {5, 12}},
        {{-1000000000, -1000000000}, {1000000000, 1000000000}, {9, 9}, {9, 10}},
    };
    for (const Case& c : cases) {
        HDC dc = canvas(20, 20);
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        LineTo(dc, c.to.x, c.to.y);
        EXPECT_EQ(GetPixel(dc, c.on.x, c.on.y), kBlack) << c.from.x << "," << c.from.y;
        EXPECT_EQ(GetPixel(dc, c.off.x, c.off.y), kWhite) << c.from.x << "," << c.from.y;
    }
}

// Shapes with a corner near the end of the coordinate range draw their visible part.
TEST_F(Draw, ShapesWithACornerFarOff_DrawTheirVisiblePart) {
    HDC dc = canvas(20, 20);
    Rectangle(dc, -2147483552, 5, 116, 2147483000);
    EXPECT_EQ(GetPixel(dc, 10, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
    EXPECT_EQ(GetPixel(dc, 10, 4), kWhite);
    HDC other = canvas(20, 20);
    Ellipse(other, -2147483552, 2, 116, 12);
    EXPECT_EQ(GetPixel(other, 10, 1), kWhite);
    EXPECT_EQ(GetPixel(other, 10, 13), kWhite);
}

// A dashed line from far off keeps the dashes it would have had drawn whole: 18 pixels on, 6 off,
// counted from its start.
TEST_F(Draw, DashedLineFromFarOff_KeepsItsDashesInStep) {
    for (int start : {-100000, -70001, -100000007}) {
        HDC dc = canvas(60, 4);
        SelectObject(dc, CreatePen(PS_DASH, 1, kBlack));
        SetBkMode(dc, TRANSPARENT);
        MoveToEx(dc, start, 1, nullptr);
        LineTo(dc, 60, 1);
        for (int x = 0; x < 60; ++x) {
            const long long step = static_cast<long long>(x) - start;
            EXPECT_EQ(GetPixel(dc, x, 1), step % 24 < 18 ? kBlack : kWhite) << start << " at " << x;
        }
        DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    }
}

TEST_F(Draw, HatchBrush_ShowsBackgroundOnlyWhenOpaque) {
    HDC dc = canvas(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlue);
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 16, 16};
    FillRect(dc, &r, hatch);
    int blue = 0, white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) (GetPixel(dc, x, y) == kBlue ? blue : white)++;
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, blue);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kGreen);
    FillRect(dc, &r, hatch);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_NE(GetPixel(dc, x, y), kWhite);
}

TEST_F(Draw, FocusRectAndInvertRect_AreUndoneByRepeating) {
    HDC dc = canvas(30, 30);
    stripes(dc, 30, 30);
    std::vector<COLORREF> before = snapshot(dc, 30, 30);
    RECT r{3, 4, 25, 20};
    DrawFocusRect(dc, &r);
    EXPECT_NE(snapshot(dc, 30, 30), before);
    EXPECT_EQ(GetPixel(dc, 10, 10), before[10 * 30 + 10]);  // inside untouched
    DrawFocusRect(dc, &r);
    EXPECT_EQ(snapshot(dc, 30, 30), before);
    InvertRect(dc, &r);
    COLORREF c = before[5 * 30 + 5];
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)));
    InvertRect(dc, &r);
    EXPECT_EQ(snapshot(dc, 30, 30), before);
}

TEST_F(Draw, DrawEdge_RaisedAndSunken_UseTheThreeDColours) {
    HDC dc = canvas(20, 20);
    RECT r{0, 0, 20, 20};
    EXPECT_TRUE(DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    EXPECT_EQ(GetPixel(dc, 0, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(dc, 1, 5), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(GetPixel(dc, 19, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(dc, 18, 5), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(GetPixel(dc, 10, 10), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 18);

    RECT s{0, 0, 20, 20};
    DrawEdge(dc, &s, EDGE_SUNKEN, BF_TOP);
    EXPECT_EQ(GetPixel(dc, 5, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(GetPixel(dc, 5, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(s.top, 0);  // no BF_ADJUST
}

TEST_F(Draw, DrawFrameControl_PushedButtonIsSunken_CheckedBoxHasAMark) {
    HDC dc = canvas(40, 20);
    RECT push{0, 0, 20, 20};
    EXPECT_TRUE(DrawFrameControl(dc, &push, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_EQ(GetPixel(dc, 0, 10), GetSysColor(COLOR_3DSHADOW));
    RECT check{20, 0, 33, 13};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    int dark = 0;
    for (int y = 3; y < 11; ++y)
        for (int x = 23; x < 31; ++x) dark += GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(dark, 4);
    EXPECT_FALSE(DrawFrameControl(dc, &check, 99, 0));
}

TEST_F(Draw, ClipRegion_KeepsDrawingInside) {
    HDC dc = canvas(30, 30);
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 20, 20), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(dc, 14, 14, 16, 16), COMPLEXREGION);
    RECT all{0, 0, 30, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 10, 10), kBlack);
    EXPECT_EQ(GetPixel(dc, 19, 19), kBlack);
    EXPECT_EQ(GetPixel(dc, 15, 15), CLR_INVALID);  // outside the clip: not readable
    SelectClipRgn(dc, 0);
    EXPECT_EQ(GetPixel(dc, 15, 15), kWhite);
    EXPECT_EQ(GetPixel(dc, 9, 10), kWhite);
    EXPECT_EQ(GetPixel(dc, 20, 19), kWhite);
}

TEST_F(Draw, SetPixelAndFloodFill) {
    HDC dc = canvas(20, 20);
    EXPECT_EQ(SetPixel(dc, 3, 4, kRed), kRed);
    EXPECT_EQ(GetPixel(dc, 3, 4), kRed);
    EXPECT_EQ(SetPixel(dc, 30, 4, kRed), CLR_INVALID);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 5, 5, 15, 15);
    SelectObject(dc, CreateSolidBrush(kBlue));
    EXPECT_TRUE(FloodFill(dc, 10, 10, kBlack));
    EXPECT_EQ(GetPixel(dc, 10, 10), kBlue);
    EXPECT_EQ(GetPixel(dc, 6, 6), kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 2, 2), kWhite);
    EXPECT_TRUE(ExtFloodFill(dc, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
}

}  // namespace
