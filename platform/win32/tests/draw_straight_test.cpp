// Copying shapes on a bitmap draws them in place, without the layer other drawing modes go through:
// the pixels must be the same either way. On black, R2_MERGEPEN (P | D) and R2_XORPEN (P ^ D) put
// the layer's pixels down unchanged, so they show what the layered copy gives; on white R2_MASKPEN
// (P & D) does the same. Each shape is drawn through a clip of two rectangles so the cut edges count.
#include "gdi_fixture.h"

#include <functional>
#include <vector>

namespace {

class DrawStraight : public GdiTest {};

constexpr int kSize = 64;

std::vector<COLORREF> pixelsOf(HDC dc) {
    std::vector<COLORREF> out;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

struct ShapeCase {
    const char* name;
    std::function<void(HDC)> draw;  // selects its own pen and brush and draws
};

// Selects a pen and brush for the drawing, then deletes them.
void withTools(HDC dc, HPEN pen, HBRUSH brush, const std::function<void()>& draw) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw();
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

std::vector<ShapeCase> shapeCases(HBITMAP patternBits) {
    return {
        {"RectangleSolid",
         [](HDC dc) {
             withTools(dc, CreatePen(PS_SOLID, 1, RGB(10, 200, 30)), CreateSolidBrush(RGB(200, 40, 90)),
                       [&] { Rectangle(dc, 3, 4, 50, 41); });
         }},
        {"EllipseWidePen",
         [](HDC dc) {
             withTools(dc, CreatePen(PS_SOLID, 5, RGB(250, 250, 0)), CreateSolidBrush(RGB(0, 90, 250)),
                       [&] { Ellipse(dc, 6, 2, 60, 55); });
         }},
        {"PolylineDottedOpaqueGaps",
         [](HDC dc) {
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, RGB(0, 128, 255));
             withTools(dc, CreatePen(PS_DOT, 1, RGB(255, 64, 0)), CreateSolidBrush(kWhite), [&] {
                 POINT pts[] = {{1, 1}, {62, 9}, {8, 60}, {50, 50}, {30, 2}};
                 Polyline(dc, pts, 5);
             });
         }},
        {"RoundRectHatchedTransparentGaps",
         [](HDC dc) {
             SetBkMode(dc, TRANSPARENT);
             withTools(dc, CreatePen(PS_DASH, 1, RGB(90, 255, 90)), CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 200)),
                       [&] { RoundRect(dc, 2, 2, 62, 58, 20, 14); });
         }},
        {"PieHatchedOpaqueGaps",
         [](HDC dc) {
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, RGB(30, 60, 90));
             withTools(dc, CreatePen(PS_SOLID, 2, RGB(255, 255, 255)), CreateHatchBrush(HS_CROSS, RGB(0, 255, 0)),
                       [&] { Pie(dc, 0, 0, 63, 63, 63, 10, 0, 40); });
         }},
        {"PolygonPatternBrush",
         [patternBits](HDC dc) {
             withTools(dc, CreatePen(PS_NULL, 0, 0), CreatePatternBrush(patternBits), [&] {
                 POINT pts[] = {{32, 0}, {63, 40}, {0, 63}, {5, 10}};
                 Polygon(dc, pts, 4);
             });
         }},
    };
}

// An 8 x 8 colour pattern with every pixel different.
HBITMAP colourPattern(HDC like) {
    HDC dc = CreateCompatibleDC(like);
    HBITMAP bits = CreateCompatibleBitmap(like, 8, 8);
    HGDIOBJ old = SelectObject(dc, bits);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, RGB(x * 32, y * 32, 255 - (x + y) * 16));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bits;
}

// Two overlapping rectangles: a clip that is not one rectangle.
void clipToTwoRects(HDC dc) {
    HRGN a = CreateRectRgn(0, 0, 40, 30);
    HRGN b = CreateRectRgn(20, 20, 61, 62);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(dc, a);
    DeleteObject(a);
    DeleteObject(b);
}

std::vector<COLORREF> drawn(HDC dc, COLORREF background, int rop2, const ShapeCase& c) {
    SelectClipRgn(dc, 0);
    HBRUSH bg = CreateSolidBrush(background);
    RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, bg);
    DeleteObject(bg);
    clipToTwoRects(dc);
    SetROP2(dc, rop2);
    c.draw(dc);
    SetROP2(dc, R2_COPYPEN);
    SelectClipRgn(dc, 0);
    return pixelsOf(dc);
}

int countOf(const std::vector<COLORREF>& pixels, COLORREF colour) {
    int n = 0;
    for (COLORREF p : pixels) n += p == colour;
    return n;
}

TEST_F(DrawStraight, CopiedShapes_MatchTheLayeredDrawingModes_OnColourBitmaps) {
    HDC dc = canvas(kSize, kSize);
    HBITMAP pattern = colourPattern(dc);
    for (const ShapeCase& c : shapeCases(pattern)) {
        SCOPED_TRACE(c.name);
        std::vector<COLORREF> copied = drawn(dc, kBlack, R2_COPYPEN, c);
        int untouched = countOf(copied, kBlack);
        EXPECT_GT(untouched, 0);  // the clip and the shape leave some of the background
        EXPECT_LT(untouched, kSize * kSize - 100);  // and the shape covers a fair part
        EXPECT_EQ(copied, drawn(dc, kBlack, R2_MERGEPEN, c));
        EXPECT_EQ(copied, drawn(dc, kBlack, R2_XORPEN, c));
        std::vector<COLORREF> copiedOnWhite = drawn(dc, kWhite, R2_COPYPEN, c);
        EXPECT_EQ(copiedOnWhite, drawn(dc, kWhite, R2_MASKPEN, c));
    }
    DeleteObject(pattern);
}

TEST_F(DrawStraight, CopiedShapes_MatchTheLayeredDrawingModes_OnAWindow) {
    HWND shown = window(nullptr, 10, 10, kSize, kSize);
    UpdateWindow(shown);  // its first paint done: nothing pending covers what is drawn below
    HDC dc = GetDC(shown);
    HBITMAP pattern = colourPattern(dc);
    for (const ShapeCase& c : shapeCases(pattern)) {
        SCOPED_TRACE(c.name);
        std::vector<COLORREF> copied = drawn(dc, kBlack, R2_COPYPEN, c);
        EXPECT_GT(countOf(copied, kBlack), 0);
        EXPECT_LT(countOf(copied, kBlack), kSize * kSize - 100);
        EXPECT_EQ(copied, drawn(dc, kBlack, R2_XORPEN, c));
        EXPECT_EQ(drawn(dc, kWhite, R2_COPYPEN, c), drawn(dc, kWhite, R2_MASKPEN, c));
    }
    // Drawn straight on the surface, the change still reaches what the window shows.
    RECT all{0, 0, kSize, kSize};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    EXPECT_EQ(ShownWindowToImage(shown).pixel(5, 5), RGB(255, 0, 0));
    ReleaseDC(shown, dc);
    DeleteObject(pattern);
}

TEST_F(DrawStraight, CopiedShapes_MatchTheLayeredDrawingModes_OnAMonochromeBitmap) {
    HDC screen = canvas(kSize, kSize);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP mono = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    HBITMAP pattern = colourPattern(screen);
    int white = 0;
    for (const ShapeCase& c : shapeCases(pattern)) {
        SCOPED_TRACE(c.name);
        std::vector<COLORREF> copied = drawn(dc, kBlack, R2_COPYPEN, c);
        white += countOf(copied, kWhite);
        EXPECT_EQ(countOf(copied, kBlack) + countOf(copied, kWhite), kSize * kSize);
        EXPECT_EQ(copied, drawn(dc, kBlack, R2_MERGEPEN, c));
    }
    EXPECT_GT(white, 200);  // light colours of the shapes turn white
    DeleteObject(pattern);
    SelectObject(dc, old);
    DeleteObject(mono);
    DeleteDC(dc);
}

// A pattern brush puts each of its pixels down as it is, repeating from the brush origin: straight
// on a bitmap and through the layer of another drawing mode alike.
TEST_F(DrawStraight, PatternBrushFills_PutThePatternsOwnPixels) {
    HDC dc = canvas(kSize, kSize);
    HBITMAP pattern = colourPattern(dc);
    for (int rop2 : {R2_COPYPEN, R2_MERGEPEN}) {
        SCOPED_TRACE(rop2);
        PatBlt(dc, 0, 0, kSize, kSize, BLACKNESS);
        withTools(dc, CreatePen(PS_NULL, 0, 0), CreatePatternBrush(pattern), [&] {
            SetROP2(dc, rop2);
            POINT pts[] = {{3, 5}, {60, 5}, {60, 58}, {3, 58}};
            Polygon(dc, pts, 4);
            SetROP2(dc, R2_COPYPEN);
        });
        for (int y = 6; y < 57; ++y)
            for (int x = 4; x < 59; ++x)
                ASSERT_EQ(GetPixel(dc, x, y), RGB(x % 8 * 32, y % 8 * 32, 255 - (x % 8 + y % 8) * 16)) << x << "," << y;
    }
    DeleteObject(pattern);
}

// Block fills copy too: FillRect and FillRgn in place give what PatBlt's pattern copy gives.
TEST_F(DrawStraight, FilledRectsAndRegions_MatchThePatternCopy) {
    HDC dc = canvas(kSize, kSize);
    SetBkColor(dc, RGB(20, 40, 60));
    HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, RGB(250, 120, 0));
    RECT r{5, 3, 57, 49};

    auto prepared = [&] {
        SelectClipRgn(dc, 0);
        PatBlt(dc, 0, 0, kSize, kSize, BLACKNESS);
        clipToTwoRects(dc);
    };
    prepared();
    HGDIOBJ old = SelectObject(dc, hatch);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    SelectObject(dc, old);
    std::vector<COLORREF> patBlt = pixelsOf(dc);
    EXPECT_GT(countOf(patBlt, RGB(250, 120, 0)), 0);

    prepared();
    SetBkMode(dc, OPAQUE);
    FillRect(dc, &r, hatch);
    EXPECT_EQ(pixelsOf(dc), patBlt);

    prepared();
    HRGN rgn = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    FillRgn(dc, rgn, hatch);
    EXPECT_EQ(pixelsOf(dc), patBlt);
    DeleteObject(rgn);
    DeleteObject(hatch);
}

}  // namespace
