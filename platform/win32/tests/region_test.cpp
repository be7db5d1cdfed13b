// Regions: rectangle, ellipse and polygon regions, combining as a table, hit tests, boxes and
// offsets, and regions as clip regions and fills.
#include "gdi_fixture.h"

namespace {

// Checks region calls against results worked out by hand, first on regions alone and then on the
// pixels of a white canvas. The geometry tests build shapes, combine or move them, and read the
// outcome back as a type, a bounding box and single points, because no one of these alone fixes
// the shape. The drawing tests pass regions to a device context, as its clip or as the area to
// paint, and judge the outcome through GetPixel. Each test makes its own regions and canvas, so
// the tests need no order among themselves.
class Regions : public GdiTest {};

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Regions, CombineRgn_GivesTheModesResults) {
    // With a covering 0 to 9 and b covering 5 to 14 on both axes, "and" leaves the square 5 to 9,
    // whose box is {5, 5, 10, 10}. "diff" leaves an L: rows and columns 0 to 4 still reach across
    // a, so the box stays that of a although (7, 7) is gone.
    struct Case {
        const char* name;
        int mode;
        int type;
        RECT box;
        std::vector<POINT> in, out;
    } cases[] = {
        {"and", RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}, {12, 12}}},
        {"or", RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {{0, 0}, {7, 7}, {14, 14}}, {{14, 0}, {0, 14}, {15, 15}}},
        {"xor", RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {{0, 0}, {14, 14}}, {{7, 7}, {14, 0}}},
        {"diff", RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {{0, 0}, {9, 4}}, {{7, 7}, {12, 12}}},
        {"copy", RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {{0, 0}, {9, 9}}, {{10, 10}, {12, 12}}},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs an existing region as its destination and replaces what that held, so one
    // empty region serves all the cases.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type) << c.name;
        RECT box;
        EXPECT_EQ(GetRgnBox(out, &box), c.type) << c.name;
        EXPECT_TRUE(sameRect(box, c.box)) << c.name << " " << box.left << "," << box.top << "," << box.right << ","
                                          << box.bottom;
        for (POINT p : c.in) EXPECT_TRUE(PtInRegion(out, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
        for (POINT p : c.out) EXPECT_FALSE(PtInRegion(out, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    }
    HRGN far = CreateRectRgn(50, 50, 60, 60);
    // a ends before 10 and far starts at 50, so they share nothing. An empty result is a success
    // with its own type, NULLREGION, and an all-zero box, distinct from ERROR.
    EXPECT_EQ(CombineRgn(out, a, far, RGN_AND), NULLREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 0, 0}));
    EXPECT_EQ(CombineRgn(out, a, 0x1234, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
    EXPECT_EQ(CombineRgn(out, a, 0, RGN_COPY), SIMPLEREGION);  // the second region is not needed
}

TEST_F(Regions, Shapes_ExcludeTheirRightAndBottomEdges) {
    HRGN rect = CreateRectRgn(10, 20, 0, 0);  // corners in any order
    RECT box;
    GetRgnBox(rect, &box);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 10, 20}));
    EXPECT_TRUE(PtInRegion(rect, 9, 19));
    EXPECT_FALSE(PtInRegion(rect, 10, 5));
    // touching shares just the pixel (9, 19) with the region, the last one inside it; apart starts
    // at x = 10, the excluded right edge.
    RECT touching{9, 19, 30, 30}, apart{10, 0, 30, 30};
    EXPECT_TRUE(RectInRegion(rect, &touching));
    EXPECT_FALSE(RectInRegion(rect, &apart));

    HRGN ellipse = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(ellipse, 10, 5));
    EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
    // (19, 9) is inside the bounding box but outside the curve: (9/10)² + (4/5)² = 1.45, more than
    // 1.
    EXPECT_FALSE(PtInRegion(ellipse, 19, 9));

    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    HRGN polygon = CreatePolygonRgn(tri, 3, ALTERNATE);
    // The long side is the line x + y = 20: (2, 2) sums to 4 and is inside, (15, 15) sums to 30
    // and is beyond it. The corner (20, 0) is given as a vertex, yet falls on the excluded right
    // edge.
    EXPECT_TRUE(PtInRegion(polygon, 2, 2));
    EXPECT_FALSE(PtInRegion(polygon, 15, 15));
    EXPECT_FALSE(PtInRegion(polygon, 20, 0));
    // A single point makes no polygon and 7 is no fill mode; both give a null handle.
    EXPECT_EQ(CreatePolygonRgn(tri, 1, ALTERNATE), 0u);
    EXPECT_EQ(CreatePolygonRgn(tri, 3, 7), 0u);
}

TEST_F(Regions, OffsetAndEquality) {
    HRGN a = CreateRectRgn(0, 0, 5, 5);
    HRGN b = CreateRectRgn(3, 4, 8, 9);
    EXPECT_FALSE(EqualRgn(a, b));
    EXPECT_EQ(OffsetRgn(a, 3, 4), SIMPLEREGION);
    // Equality is about the area covered, not the handle: 0 to 5 moved by (3, 4) gives {3, 4, 8,
    // 9}, which is b.
    EXPECT_TRUE(EqualRgn(a, b));
    EXPECT_TRUE(SetRectRgn(a, 0, 0, 0, 0));
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
    EXPECT_EQ(OffsetRgn(0x1234, 1, 1), ERROR);
}

TEST_F(Regions, ClipRegion_LimitsDrawingAndReportsItsBox) {
    HDC dc = canvas(40, 40);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 40, 40}));
    HRGN ring = CreateRectRgn(5, 5, 25, 25);
    HRGN hole = CreateRectRgn(10, 10, 20, 20);
    // ring is both source and destination, so the combination must read it before replacing it.
    CombineRgn(ring, ring, hole, RGN_DIFF);
    EXPECT_EQ(SelectClipRgn(dc, ring), COMPLEXREGION);
    DeleteObject(ring);  // the DC keeps its own copy
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_TRUE(sameRect(box, RECT{5, 5, 25, 25}));
    // The clip box is only the outer bound: (15, 15) lies within it but in the hole, which
    // PtVisible can tell.
    EXPECT_FALSE(PtVisible(dc, 15, 15));
    EXPECT_TRUE(PtVisible(dc, 6, 6));
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, copy), 1);
    EXPECT_TRUE(PtInRegion(copy, 6, 6));
    // A null region removes the clip, after which GetClipRgn returns 0 instead of 1. This comes
    // before the pixel checks because on Windows GetPixel gives CLR_INVALID for a point outside
    // the clip.
    SelectClipRgn(dc, 0);
    EXPECT_EQ(GetClipRgn(dc, copy), 0);
    EXPECT_EQ(GetPixel(dc, 6, 6), kBlack);
    EXPECT_EQ(GetPixel(dc, 15, 15), kWhite);
    EXPECT_EQ(GetPixel(dc, 30, 30), kWhite);
    // For a region SelectObject returns its type, not the object selected before, so this result
    // must not be kept for selecting back.
    EXPECT_EQ(SelectObject(dc, hole), static_cast<HGDIOBJ>(SIMPLEREGION));  // a region selects the clip
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(sameRect(box, RECT{10, 10, 20, 20}));
}

// The side wall of a 3-D pie: the band between an ellipse and the same ellipse moved down, less the
// upper ellipse, cut to a span, filled with a hatch in a mapping with y upwards.
TEST_F(Regions, CombinedEllipticBand_FilledWithAHatchInAYUpMapping) {
    HDC dc = canvas(120, 120);
    // The mode must be set before the extents, which MM_TEXT ignores. A logical point (x, y) then
    // lands on the pixel (60 + x, 50 - y), so y = -40 is row 90.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 1, -1, nullptr);
    SetViewportOrgEx(dc, 60, 50, nullptr);
    const int r = 20;
    HRGN band = CreateEllipticRgn(-50, 0, 50, -2 * r);
    // The lower ellipse is centred on y = -20; this rectangle fills the corners between its upper
    // half and the line y = 0.
    HRGN between = CreateRectRgn(-50, 0, 50, -r);
    EXPECT_NE(CombineRgn(band, band, between, RGN_OR), ERROR);
    HRGN top = CreateEllipticRgn(-50, r + 2, 50, -r - 2);
    EXPECT_NE(CombineRgn(band, band, top, RGN_DIFF), ERROR);
    HRGN span = CreateRectRgn(-50, 1, 0, -2 * r - 2);
    EXPECT_NE(CombineRgn(band, band, span, RGN_AND), ERROR);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(FillRgn(dc, band, hatch));
    // The pixels are read in device coordinates, so mode and origin are both put back; MM_TEXT
    // alone would leave the origin at (60, 50).
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    int red = 0, redRight = 0, redTop = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            if (GetPixel(dc, x, y) != kRed) continue;
            ++red;
            if (x > 61) ++redRight;                 // the span ends at the centre line
            // Columns 45 to 58 are logical x -15 to -2, where the upper ellipse, 22 high from its
            // centre, reaches down almost 21 or more, so rows above 70 must hold no red.
            if (x >= 45 && x <= 58 && y < 50 + r) ++redTop;  // near the middle the upper ellipse is cut away
        }
    // Without this lower bound, a fill that drew nothing would pass the two zero counts.
    EXPECT_GT(red, 40);
    EXPECT_EQ(redRight, 0);
    EXPECT_EQ(redTop, 0);
    // A hatch: gaps between its lines inside the band stay white.
    EXPECT_LT(red, 50 * 2 * r);
}

TEST_F(Regions, FillFrameAndInvertRegions) {
    HDC dc = canvas(30, 30);
    HRGN r = CreateRectRgn(5, 5, 25, 25);
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_TRUE(FrameRgn(dc, r, red, 2, 2));
    // The frame lies inside the region: at a width of 2 it takes columns 5 and 6 and leaves 7
    // white.
    EXPECT_EQ(GetPixel(dc, 5, 10), kRed);
    EXPECT_EQ(GetPixel(dc, 6, 10), kRed);
    EXPECT_EQ(GetPixel(dc, 7, 10), kWhite);
    EXPECT_TRUE(InvertRgn(dc, r));
    EXPECT_EQ(GetPixel(dc, 10, 10), kBlack);
    // Inversion flips each channel, so the red frame (255, 0, 0) turns to (0, 255, 255) and the
    // white inside to black.
    EXPECT_EQ(GetPixel(dc, 5, 10), RGB(0, 255, 255));
    EXPECT_TRUE(FillRgn(dc, r, red));
    EXPECT_EQ(GetPixel(dc, 24, 24), kRed);
    EXPECT_EQ(GetPixel(dc, 25, 25), kWhite);
    // PaintRgn takes the brush selected into the device context, where FillRgn is handed one.
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    EXPECT_TRUE(PaintRgn(dc, r));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(128, 128, 128));
    EXPECT_FALSE(FillRgn(dc, 0x1234, red));
}

}  // namespace
