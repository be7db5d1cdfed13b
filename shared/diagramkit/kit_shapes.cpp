// The shape family's outlines. Filled drawings use Polygon, Rectangle and Ellipse with the current
// pen and brush; the centred drawings are outlines only (lines, or a hollow brush for ellipses and
// squares).
#include "shared/diagramkit/kit_shapes.h"

#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "shared/diagramkit/kit_bitmaps.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// A closed outline through the points.
template <size_t N>
void OutlineThrough(HDC dc, const std::array<POINT, N>& points) {
    // Polyline does not close a figure as Polygon does, so the first point is repeated at the end.
    // It also leaves the inside unfilled.
    std::array<POINT, N + 1> closed{};
    std::copy(points.begin(), points.end(), closed.begin());
    closed[N] = points[0];
    Polyline(dc, closed.data(), static_cast<int>(N + 1));
}

// Rectangle or Ellipse with the hollow brush, the caller's brush restored.
void HollowRectangle(HDC dc, int l, int t, int r, int b) {
    // A stock brush, which needs no deleting. The outline is drawn with the caller's pen.
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, l, t, r, b);
    SelectObject(dc, old);
}

void HollowEllipse(HDC dc, int l, int t, int r, int b) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, l, t, r, b);
    SelectObject(dc, old);
}

// Clockwise from the top edge, with c the cut along the horizontal sides and g along the vertical
// ones. For a 100 by 50 box at 0,0 with cuts 12 and 6 it starts (12,0), (88,0), (100,6), (100,44).
std::array<POINT, 8> OctagonPoints(int l, int t, int r, int b, int c, int g) {
    return {POINT{l + c, t}, POINT{r - c, t}, POINT{r, t + g}, POINT{r, b - g},
            POINT{r - c, b}, POINT{l + c, b}, POINT{l, b - g}, POINT{l, t + g}};
}

// Built from quarter steps c and d, so what the division by 4 drops is missing at the right and
// bottom: a width of 103 gives c = 25 and a right edge at l + 100.
std::array<POINT, 8> CutCornerPoints(int l, int t, int c, int d) {
    return {POINT{l, t + d},         POINT{l + c, t},         POINT{l + 3 * c, t},     POINT{l + 4 * c, t + d},
            POINT{l + 4 * c, t + 3 * d}, POINT{l + 3 * c, t + 4 * d}, POINT{l + c, t + 4 * d}, POINT{l, t + 3 * d}};
}

// Each side carries a triangle that points outward and spans 28 % to 72 % of the side, its tip 22
// % of the size beyond the box. In a 100 by 100 box at 0,0 the top tip is (50,-22) and the right
// one (122,50), so the drawing is larger than the box it is given.
std::array<POINT, 16> NotchedPoints(int l, int t, int w, int h) {
    const int r = l + w, b = t + h;
    const auto at = [](int origin, int length, double fraction) {
        return origin + static_cast<int>(length * fraction);
    };
    return {POINT{l, t},
            POINT{at(l, w, 0.28), t},
            POINT{at(l, w, 0.5), at(t, h, -0.22)},
            POINT{at(l, w, 0.72), t},
            POINT{r, t},
            POINT{r, at(t, h, 0.28)},
            POINT{at(r, w, 0.22), at(t, h, 0.5)},
            POINT{r, at(t, h, 0.72)},
            POINT{r, b},
            POINT{at(l, w, 0.72), b},
            POINT{at(l, w, 0.5), at(b, h, 0.22)},
            POINT{at(l, w, 0.28), b},
            POINT{l, b},
            POINT{l, at(t, h, 0.72)},
            POINT{at(l, w, -0.22), at(t, h, 0.5)},
            POINT{l, at(t, h, 0.28)}};
}

// The slanted ends each take a quarter of the width: 100 wide from 0, the flat sides run from 25
// to 75 and the tips lie at 0 and 100, at half height.
std::array<POINT, 6> HexagonPoints(int l, int t, int r, int b) {
    const int w = r - l, m = (t + b) / 2;
    return {POINT{l, m}, POINT{l + w / 4, t}, POINT{r - w / 4, t}, POINT{r, m}, POINT{r - w / 4, b}, POINT{l + w / 4, b}};
}

// LineTo leaves out its end point, so the pixel at `bottom` is not painted.
void VerticalLine(HDC dc, int x, int top, int bottom) {
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, bottom);
}

void HorizontalLine(HDC dc, int left, int right, int y) {
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
}

// The flow-chart icon: a cut-cornered frame and three linked boxes.
void DrawFlowIcon(HDC dc, int l, int t, int r, int b) {
    const int w = r - l;
    const int d = w / 8, f = 7 * d / 5, h2 = f / 2, middle = (t + b) / 2;
    OutlineThrough(dc, OctagonPoints(l, t, r, b, d, d));
    const int g = l + d + f;
    const int m = g + 2 * f + f / 4 + h2;
    const int boxThree = g + 2 * f + f / 4;
    const int rowThree = middle + h2 + f / 7;
    Rectangle(dc, g, middle - h2, g + f, middle + h2);
    Rectangle(dc, m, middle - h2 - f, m + f, middle - h2);
    Rectangle(dc, boxThree, rowThree, boxThree + f, rowThree + f);
    HorizontalLine(dc, l, g, middle);
    // Each LineTo goes on from where the last one ended, so these three calls form one bent line
    // and must stay in order. It meets the upper box at half its height.
    MoveToEx(dc, g + h2, middle - h2, nullptr);
    LineTo(dc, g + h2, middle - 2 * h2);
    LineTo(dc, m, middle - 2 * h2);
    MoveToEx(dc, g + h2, middle + h2, nullptr);
    LineTo(dc, g + h2, rowThree + h2);
    LineTo(dc, boxThree, rowThree + h2);
    HorizontalLine(dc, boxThree + f, m + f, rowThree + h2);
}

// The octagon's straight parts for a centred drawing: cuts of 12 % of (length - 1).
struct CentredOctagon {
    int e, f, straightWidth, straightHeight;
};

// The parts add up to one less than the size: a width of 101 gives e = 12 and a straight part of
// 76, and 76 + 2 * 12 = 100.
CentredOctagon CentredCuts(int width, int height) {
    const int e = KitCornerCut(width - 1), f = KitCornerCut(height - 1);
    return {e, f, width - 2 * e - 1, height - 2 * f - 1};
}

}  // namespace

// Multiplies before dividing to keep the integer result exact to the pixel: 100 gives 12. Below 25
// the minimum of 3 takes over, so 20 gives 3 and not 2.
int KitCornerCut(int length) { return std::max(3, length * 12 / 100); }

// Four squares of 4 by 4 lie outside the rectangle, 2 pixels off the middle of each side. They
// reach 6 pixels beyond r, so repainting r alone does not cover them.
void CKitShape::DrawHandles(HDC dc, const RECT& r) {
    const int middleX = (r.left + r.right) / 2, middleY = (r.top + r.bottom) / 2;
    Rectangle(dc, middleX - 2, r.top - 6, middleX + 2, r.top - 2);
    Rectangle(dc, middleX - 2, r.bottom + 2, middleX + 2, r.bottom + 6);
    Rectangle(dc, r.left - 6, middleY - 2, r.left - 2, middleY + 2);
    Rectangle(dc, r.right + 2, middleY - 2, r.right + 6, middleY + 2);
}

// Returns 0 when a bitmap was drawn. Any other state draws nothing and returns state - 1, which
// can't be 0 because state 1 is handled below. The check also keeps the index within the two
// bitmaps.
int32_t CKitStateBitmapShape::DrawStateBitmap(HDC dc, int32_t state, const RECT& r) {
    if (state != 0 && state != 1) return state - 1;
    StretchBitmapInto(dc, stateBitmaps[state], r);
    return 0;
}

void CRectShape::Draw(HDC dc, const RECT& r) { Rectangle(dc, r.left, r.top, r.right, r.bottom); }

// The height is ignored, so this is a square on the width. Halving drops the odd pixel: a width of
// 25 gives 12 to each side.
void CRectShape::DrawCentred(HDC dc, int x, int y, int width, int) {
    HollowRectangle(dc, x - width / 2, y - width / 2, x + width / 2, y + width / 2);
}

void CEllipseShape::Draw(HDC dc, const RECT& r) { Ellipse(dc, r.left, r.top, r.right, r.bottom); }

// A circle on the width; the height is ignored here too.
void CEllipseShape::DrawCentred(HDC dc, int x, int y, int width, int) {
    HollowEllipse(dc, x - width / 2, y - width / 2, x + width / 2, y + width / 2);
}

void CRingShape::Draw(HDC dc, const RECT& r) {
    const int w = RectWidth(r), h = RectHeight(r);
    // The outer ellipse goes first because it is filled and would cover the inner one. The inner
    // one has half the size and starts a quarter in: for a width of 100, from 25 to 75.
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    const int l = r.left + w / 4, t = r.top + h / 4;
    Ellipse(dc, l, t, l + w / 2, t + h / 2);
}

void COctagonShape::Draw(HDC dc, const RECT& r) {
    // Each axis gets its own cut, so a 100 by 50 box is cut by 12 across and 6 down.
    const auto points = OctagonPoints(r.left, r.top, r.right, r.bottom, KitCornerCut(RectWidth(r)),
                                      KitCornerCut(RectHeight(r)));
    Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void COctagonShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    const CentredOctagon o = CentredCuts(width, height);
    // Works back from the centre by half the straight part and one cut: with x = 50 and width 101,
    // l = 50 - 38 - 12 = 0 and the right edge is 100.
    const int l = x - o.straightWidth / 2 - o.e, t = y - o.straightHeight / 2 - o.f;
    OutlineThrough(dc, OctagonPoints(l, t, l + o.straightWidth + 2 * o.e, t + o.straightHeight + 2 * o.f, o.e, o.f));
}

void CTwinEllipseShape::Draw(HDC dc, const RECT& r) {
    // Each ellipse leaves out one third at the far side, so they overlap in the middle: for a
    // width of 90 they span 0 to 60 and 30 to 90. Being hollow, neither hides the other's outline.
    const int third = RectWidth(r) / 3;
    HollowEllipse(dc, r.left, r.top, r.right - third, r.bottom);
    HollowEllipse(dc, r.left + third, r.top, r.right, r.bottom);
}

void CTwinEllipseShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    // `scale` gives half the drawn size: at 0.5 the single ellipse is as wide and high as asked.
    const int a = static_cast<int>(scale * width), b = static_cast<int>(scale * height);
    HollowEllipse(dc, x - a, y - b, x + a, y + b);
}

void CSpindleShape::Draw(HDC dc, const RECT& r) {
    const int w = RectWidth(r), h = RectHeight(r);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    const int middle = (r.left + r.right) / 2;
    // The line runs past the ellipse by 24.2 % of the height at both ends, so a height of 100 puts
    // the bars 24 pixels above and below r.
    const int top = r.top - static_cast<int>(0.242 * h), bottom = r.bottom + static_cast<int>(0.242 * h);
    const int bar = static_cast<int>(0.194 * w);
    VerticalLine(dc, middle, top, bottom);
    HorizontalLine(dc, middle - bar, middle + bar, top);
    HorizontalLine(dc, middle - bar, middle + bar, bottom);
}

void CDiamondShape::Draw(HDC dc, const RECT& r) {
    const int middleX = r.left + RectWidth(r) / 2, middleY = r.top + RectHeight(r) / 2;
    const POINT points[] = {{middleX, r.top}, {r.right, middleY}, {middleX, r.bottom}, {r.left, middleY}};
    Polygon(dc, points, 4);
}

void CDiamondShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    const int a = width / 2, b = height / 2;
    const int topX = x - a, topY = y - b;
    OutlineThrough(dc, std::array<POINT, 4>{POINT{topX, topY}, POINT{topX + a, topY + b}, POINT{topX, topY + 2 * b},
                                            POINT{topX - a, topY + b}});
}

void CCutCornerShape::Draw(HDC dc, const RECT& r) {
    const auto points = CutCornerPoints(r.left, r.top, RectWidth(r) / 4, RectHeight(r) / 4);
    Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void CCutCornerShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    // Starts two quarter steps left of and above the centre: a width of 100 runs from x - 50 to x
    // + 50.
    const int c = width / 4, d = height / 4;
    OutlineThrough(dc, CutCornerPoints(x - 2 * c, y - 2 * d, c, d));
}

void CNotchedShape::Draw(HDC dc, const RECT& r) {
    const auto points = NotchedPoints(r.left, r.top, RectWidth(r), RectHeight(r));
    Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void CNotchedShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    OutlineThrough(dc, NotchedPoints(x - width / 2, y - height, width, height));
}

void CBarredHexagonShape::Draw(HDC dc, const RECT& r) {
    const auto points = HexagonPoints(r.left, r.top, r.right, r.bottom);
    Polygon(dc, points.data(), static_cast<int>(points.size()));
    // The bars stand on the box's left and right edges, where they touch the hexagon's tips.
    VerticalLine(dc, r.left, r.top, r.bottom);
    VerticalLine(dc, r.right, r.top, r.bottom);
}

void CBarredHexagonShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    const int l = x - width / 2, r = x + width / 2, t = y - height / 2, b = y + height / 2;
    OutlineThrough(dc, HexagonPoints(l, t, r, b));
    VerticalLine(dc, l, t, b);
    VerticalLine(dc, r, t, b);
}

void CFlowIconShape::Draw(HDC dc, const RECT& r) { DrawFlowIcon(dc, r.left, r.top, r.right, r.bottom); }

void CFlowIconShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    const CentredOctagon o = CentredCuts(width, height);
    const int a = x - o.straightWidth / 2, b = y - o.straightHeight / 2;
    DrawFlowIcon(dc, a - o.e, b - o.f, a + o.straightWidth + o.e, b + o.straightHeight);
}

// The shape owns its pixel block, which SetPixelBlock takes over.
CBitmapShape::~CBitmapShape() {
    if (pixelBlock != 0) GlobalFree(pixelBlock);
}

// Handing in the block already held keeps it alive, and 0 frees the held block and leaves none.
void CBitmapShape::SetPixelBlock(HGLOBAL block) {
    if (pixelBlock != 0 && pixelBlock != block) GlobalFree(pixelBlock);
    pixelBlock = block;
}

// Returns false when nothing was drawn, so that the callers fall back to the bitmap. The size
// check comes before the lock, so a block too small for the pixels is not read. The picture goes 3
// pixels beyond r on each side: 10 to 50 becomes 7 to 53.
bool CBitmapShape::stretchPixels(HDC dc, const RECT& r) {
    if (pixelBlock == 0 || GlobalSize(pixelBlock) < kKitPixelBlockBytes) return false;
    const auto* pixels = static_cast<const uint8_t*>(GlobalLock(pixelBlock));
    if (pixels == nullptr) return false;
    StretchKitPixelBlock(dc, pixels, r.left - 3, r.top - 3, RectWidth(r) + 6, RectHeight(r) + 6);
    GlobalUnlock(pixelBlock);
    return true;
}

void CBitmapShape::Draw(HDC dc, const RECT& r) {
    if (!stretchPixels(dc, r)) StretchBitmapInto(dc, bitmap, r);
}

// Differs from Draw only in the fallback, which goes through a DIB.
void CBitmapShape::DrawOutline(HDC dc, const RECT& r) {
    if (!stretchPixels(dc, r)) StretchBitmapThroughDib(dc, bitmap, r);
}

// Draws just a frame, without the picture; `scale` times the size is the distance from the centre
// to each side.
void CBitmapShape::DrawCentred(HDC dc, int x, int y, int width, int height) {
    const int a = static_cast<int>(scale * width), b = static_cast<int>(scale * height);
    HollowRectangle(dc, x - a, y - b, x + a, y + b);
}
