// Outlines of the diagram's shapes, their composite symbols, connector arrowheads, pixel corners and
// the marks read from an element's repository record.
#include "app/diagram/shape_outlines.h"
#include "app/diagram/bitmap_library.h"
#include "app/diagram/diagram_painting.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/diagram/model/shape_pictures.h"
#include "app/diagram/paint_support.h"

#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/printing/printing_services.h"
#include "app/store/repository.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace de = diagram_element;
namespace dop = draw_options;
using paint::Field;
using paint::UHalf;

namespace {

constexpr int32_t kUsEnglishLocale = 1033;
constexpr int32_t kElementTable = 15;
// Offsets 371 and 375 are not multiples of 4, so both values are read with bytes::load_i32 instead
// of through an int pointer. The block must hold at least 379 bytes before the split value may be
// read.
constexpr size_t kCellFlagsAt = 365;
constexpr size_t kJoinValueAt = 371;
constexpr size_t kSplitValueAt = 375;

// Truncation of a floating-point coordinate towards zero.
int32_t Trunc(double v) { return static_cast<int32_t>(v); }
// A product with a single-precision factor.
double Times(float factor, int32_t v) { return static_cast<double>(factor) * v; }

// Corners in the order x1, y1, x2, y2. The Compute...Outline functions take x1, x2, y1, y2
// instead, so the members are passed one by one and the order needs care at each call.
struct OutlineRect {
    int32_t x1, y1, x2, y2;
};

OutlineRect RectOf(const uint8_t* e) {
    return {Field(e, de::kLeft), Field(e, de::kTop), Field(e, de::kRight), Field(e, de::kBottom)};
}

// A copy of the current diagram's header records (the options), all zero without a diagram.
std::vector<uint8_t> CurrentOptionRecords() {
    // The buffer starts zeroed and is filled only when the array holds at least the header
    // records, so callers can read options from it without testing for a diagram first.
    std::vector<uint8_t> o(dop::kBytes, 0);
    ElementArray array;
    if (array.ok() && array.count() >= de::kFirstElement) std::memcpy(o.data(), array.at(0), o.size());
    return o;
}

// The bytes are copied out, so the result stays usable after the local array object is gone. An
// index that is not an element gives an empty vector, which callers must test for.
std::vector<uint8_t> CurrentElementCopy(int32_t index) {
    ElementArray array;
    if (!array.isElement(index)) return {};
    return std::vector<uint8_t>(array.at(index), array.at(index) + de::kBytes);
}

// The boxes and stops of the decomposition symbol over a rectangle.
struct DecompositionGeometry {
    RECT boxes[3];
    int32_t x0, x1, x3, x4, x5, x6, y1, y3, y5, y6, ym, left;
};

// The width alone sets the sizes; the height only fixes the middle line ym. For (0, 0, 80, 40): c
// = 10, a = 14, h = 7 and ym = 20, so the boxes are (24, 13, 38, 27), (48, -1, 62, 13) and (41,
// 29, 55, 43). On a wide, low rectangle the upper and lower boxes therefore reach past its top and
// bottom.
DecompositionGeometry DecompositionOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DecompositionGeometry g{};
    const int32_t c = paint::UDiv(x2 - x1, 8);
    const int32_t a = 7 * c / 5, h = a / 2;
    // The sum is taken unsigned so that two large positive coordinates cannot overflow it; the
    // halving assumes that the sum is not negative.
    g.ym = static_cast<int32_t>((static_cast<uint32_t>(y1) + static_cast<uint32_t>(y2)) / 2);
    g.left = x1;
    g.x0 = x1 + c + a;
    g.x1 = g.x0 + h;
    const int32_t X2 = g.x0 + a;
    g.x3 = X2 + a / 4;
    g.x4 = g.x3 + h;
    g.x5 = g.x3 + a;
    g.x6 = g.x4 + a;
    g.y1 = g.ym + h;
    const int32_t Y2 = g.y1 + a / 7;
    g.y3 = Y2 + h;
    const int32_t Y4 = Y2 + a;
    g.y5 = g.ym - h;
    // y5 and y6 go upwards from the middle line as y1 and y3 go downwards: y5 is the top of the
    // first box, y6 the middle height of the upper box, and y3 that of the lower one. The
    // connecting lines end at these heights.
    g.y6 = g.y5 - h;
    g.boxes[0] = RECT{g.x0, g.y5, X2, g.y1};
    g.boxes[1] = RECT{g.x4, g.y5 - a, g.x6, g.y5};
    g.boxes[2] = RECT{g.x3, Y2, g.x5, Y4};
    return g;
}

// The keeper gets the new font together with its ownership, so callers have nothing to delete.
// DT_VCENTER works only together with DT_SINGLELINE, so the text has to stay on one line.
void MarkText(HDC dc, const char* text, RECT box, int32_t height, int32_t weight) {
    paint::DcKeeper keep(dc);
    keep.font(CreateMarkFont(height, weight), true);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

// ---- Colours of shapes ----

COLORREF paint::ModeFillColour(uint8_t kind, int32_t mode, int32_t objectId, COLORREF fallback) {
    // -1 stands for no colour found. Kind 4 tells modes 2 and 3 apart, kind 6 ignores the mode,
    // and for the other kinds mode 3 gives the same value as mode 1. A negative answer from any of
    // the getters ends in the fallback.
    int32_t colour = -1;
    if (kind == 4)
        colour = mode == 2 ? GetUnitValue3(objectId) : mode == 3 ? GetUnitValue2(objectId) : GetUnitValue1(objectId);
    else if (kind == 6) {
        int32_t key = objectId;
        colour = GetPhiTypeColour(&key);
    } else
        colour = mode == 2 ? GetUnitValue3(objectId) : GetUnitValue1(objectId);
    return colour < 0 ? fallback : static_cast<COLORREF>(colour);
}

// `owned` tells the caller what to do with the brush: true means a brush made here that the caller
// must delete, false one that belongs to the options and must be left alone. A colour mode goes
// before the state, so an element in state 2 or 3 still gets its mode colour when its kind has
// one.
HBRUSH paint::ShapeFillBrush(const uint8_t* elements, const uint8_t* element, int32_t group, bool* owned) {
    *owned = false;
    const uint8_t* g = Group(elements, group);
    const int32_t mode = OptionInt(g, dop::kColourMode);
    const int32_t objectId = ElementObjectId(element);
    const uint8_t kind = element[de::kKind];
    const bool hasMode = kind == 1 || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 11 || kind == 12;
    if (hasMode && objectId != 0 && mode != 0) {
        *owned = true;
        return CreateSolidBrush(ModeFillColour(kind, mode, objectId, OptionHandle(g, dop::kFillColour)));
    }
    const uint8_t state = element[de::kState];
    // States 2 and 3 take the brush of group 7, whatever group the caller asked for.
    if (state == 2 || state == 3) return static_cast<HBRUSH>(OptionHandle(Group(elements, 7), dop::kFillBrush));
    return static_cast<HBRUSH>(OptionHandle(g, dop::kFillBrush));
}

// ---- Point lists ----

int32_t ComputeGoToArrow(int32_t a, int32_t b, int32_t y1, int32_t y2, POINT* p, int32_t direction) {
    if (direction != 0 && direction != 1) return 4;
    if (direction == 1) std::swap(a, b);
    // Each half is taken before adding, so the sum cannot overflow. Two odd heights lose one
    // pixel: 11 and 21 give 5 + 10 = 15, not 16.
    const int32_t m = y1 / 2 + y2 / 2;
    p[0] = POINT{a, m};
    p[1] = POINT{b, y1};
    p[2] = POINT{b, y2};
    p[3] = POINT{a, m};
    return 4;
}

// `points` needs room for 17 points even when an arrow results, because the round outline is
// written first and the arrow then replaces the first four. An invalid index returns 0 and leaves
// `rect` and `points` as they were.
int32_t ComputeGoToOutline(RECT* rect, POINT* points, int32_t index, int32_t* flag) {
    const std::vector<uint8_t> e = CurrentElementCopy(index);
    if (flag) *flag = 0;
    if (e.empty()) return 0;
    const OutlineRect r = RectOf(e.data());
    *rect = RECT{r.x1, r.y1, r.x2, r.y2};
    ComputeRoundOutline(r.x1, r.x2, r.y1, r.y2, points);
    int32_t value = 0, a = 0, b = 0;
    GetElementAssignmentFlags(ElementObjectId(e.data()), &value, &a, &b);
    if (flag) *flag = value;
    if (value == 0) return 17;
    // The first connector list that is not empty decides the direction, so a shape with both kinds
    // gets direction 0. With neither, the round outline already in `points` stands.
    if (!ShapeConnectors(e.data(), false, 1).empty()) {
        *rect = RECT{r.x1 + 10, r.y1, r.x2, r.y2};
        // The left side of the letter's rectangle was moved 10 to the right, which moves the
        // centred letter 5 towards the wide end of the triangle, away from its apex. The other
        // direction mirrors this.
        return ComputeGoToArrow(r.x1, r.x2, r.y1, r.y2, points, 0);
    }
    if (!ShapeConnectors(e.data(), true, 1).empty()) {
        *rect = RECT{r.x1 - 10, r.y1, r.x2, r.y2};
        return ComputeGoToArrow(r.x1, r.x2, r.y1, r.y2, points, 1);
    }
    return 17;
}

// A closed hexagon with its points at top and bottom; the last point repeats the first so that a
// polyline closes. For x 0 to 100 and y 0 to 40, the middle is 50 and the upright sides run from y
// 10 to y 30.
void ComputeStopOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* p) {
    const int32_t mx = Trunc(x1 + Times(0.5f, x2 - x1));
    const double q = Times(0.25f, y2 - y1);
    const int32_t upper = Trunc(y1 + q), lower = Trunc(y2 - q);
    const POINT hexagon[7] = {{mx, y1}, {x1, upper}, {x1, lower}, {mx, y2}, {x2, lower}, {x2, upper}, {mx, y1}};
    std::copy(std::begin(hexagon), std::end(hexagon), p);
}

// An octagon with a quarter of the width and height cut off at each corner, closed by repeating
// the first point. At 100 by 40 the cuts are 25 and 10, so the top side runs from x 25 to 75 and
// the left side from y 10 to 30.
void ComputeChoiceOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* p) {
    const double qx = Times(0.25f, x2 - x1), qy = Times(0.25f, y2 - y1);
    const POINT octagon[9] = {
        {Trunc(x1 + qx), y1}, {x1, Trunc(y1 + qy)}, {x1, Trunc(y2 - qy)}, {Trunc(x1 + qx), y2}, {Trunc(x2 - qx), y2},
        {x2, Trunc(y2 - qy)}, {x2, Trunc(y1 + qy)}, {Trunc(x2 - qx), y1}, {Trunc(x1 + qx), y1},
    };
    std::copy(std::begin(octagon), std::end(octagon), p);
}

// Three overlapping boxes in one unbroken line, the front one whole and the other two only where
// they show. For 60 by 60 at the origin with `cascade` set, the front box is (0, 0) to (40, 40),
// and the ones behind reach to (50, 50) and (60, 60). With `cascade` 0 the picture is turned
// upside down, so the boxes behind rise to the upper right.
void ComputeMultiInstanceOutline(int32_t cascade, int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* p) {
    // Both constants lie slightly above the true sixth and third, so an exact multiple does not
    // truncate to one less: a sixth of 60 comes to just over 10 and gives 10.
    const float sixth = 0.16666667f, third = 0.33333334f;
    const int32_t w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    const int32_t v = Trunc(x1 + Times(sixth, w)), A = Trunc(x1 + Times(third, w));
    const int32_t u = Trunc(x1 + Times(third, 2 * w)), B = Trunc(x1 + Times(sixth, 5 * w));
    const int32_t h6 = Trunc(y1 + Times(sixth, h)), h3 = Trunc(y1 + Times(third, h));
    const int32_t h23 = Trunc(y1 + Times(third, 2 * h)), h56 = Trunc(y1 + Times(sixth, 5 * h));
    int32_t r, o, m, k, far, near;
    if (cascade != 0) {
        r = h23, o = h56, m = h3, k = h6, far = y2, near = y1;
    } else {
        r = h3, o = h6, m = h23, k = h56, far = y1, near = y2;
    }
    // The line goes back over the edge from A to B at height o, because the visible parts cannot
    // be drawn in one stroke without repeating a piece. The order of the points matters: changing
    // it draws edges across the front box.
    const POINT boxes[19] = {{v, r}, {x1, r}, {x1, near}, {u, near}, {u, r}, {v, r}, {v, o}, {A, o}, {A, far}, {x2, far},
                             {x2, m}, {B, m}, {B, o}, {A, o}, {B, o}, {B, k}, {u, k}, {u, r}, {v, r}};
    std::copy(std::begin(boxes), std::end(boxes), p);
}

// ---- Composite symbols ----

void DrawPartnerSymbol(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Two boxes, each a third of the width, are joined by two lines an eighth of the height from
    // top and bottom. At 90 by 40 from the origin the gap runs from x 30 to 60 and the lines lie
    // at y 5 and 35.
    const int32_t t = Trunc(Times(0.33333334f, x2 - x1)), a = Trunc(Times(0.125f, y2 - y1));
    const int32_t L = x1 + t, R = x2 - t;
    Rectangle(dc, x1, y1, L, y2);
    Rectangle(dc, R, y1, x2, y2);
    paint::Line(dc, L, y1 + a, R, y1 + a);
    paint::Line(dc, L, y2 - a, R, y2 - a);
    auto stroke = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
        MoveToEx(dc, ax, ay, nullptr);
        LineTo(dc, bx, by);
        LineTo(dc, cx, cy);
    };
    // Each stroke is an open arrowhead with its tip on a box edge, so both lines point both ways.
    stroke(L + a, y1, L, y1 + a, L + a, y1 + 2 * a);
    stroke(R - a, y2 - 2 * a, R, y2 - a, R - a, y2);
    stroke(L + a, y2 - 2 * a, L, y2 - a, L + a, y2);
    stroke(R - a, y1, R, y1 + a, R - a, y1 + 2 * a);
}

// Each ellipse takes two thirds of the width, so they share the middle third. Ellipse also fills
// with the selected brush: unless that is hollow, the second covers the part of the first that
// lies inside it.
void DrawBundleOutline(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t t = Trunc(Times(0.33333334f, x2 - x1));
    Ellipse(dc, x1, y1, x2 - t, y2);
    Ellipse(dc, x1 + t, y1, x2, y2);
}

void DrawDecompositionSymbol(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HBRUSH fill) {
    const DecompositionGeometry g = DecompositionOf(x1, y1, x2, y2);
    for (const RECT& b : g.boxes) {
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
        // Rectangle leaves out its right column and bottom row, so its border ends one pixel short
        // of them. These lines add an edge exactly on b.right and b.bottom.
        MoveToEx(dc, b.right, b.top, nullptr);
        LineTo(dc, b.right, b.bottom);
        LineTo(dc, b.left, b.bottom);
    }
    // The connecting lines run from the left side to the first box, from its top up and across to
    // the upper box, and from its bottom down and across to the lower box. A last stub brings the
    // lower box level with the upper box's right side.
    paint::Line(dc, g.left, g.ym, g.x0, g.ym);
    MoveToEx(dc, g.x1, g.y5, nullptr);
    LineTo(dc, g.x1, g.y6);
    LineTo(dc, g.x4, g.y6);
    MoveToEx(dc, g.x1, g.y1, nullptr);
    LineTo(dc, g.x1, g.y3);
    LineTo(dc, g.x3, g.y3);
    paint::Line(dc, g.x5, g.y3, g.x6, g.y3);
    // The filling comes last because Rectangle paints the box interiors with the selected brush
    // and would cover it.
    if (fill) FillDecompositionBoxes(dc, x1, y1, x2, y2, fill);
}

void FillDecompositionBoxes(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HBRUSH fill) {
    const DecompositionGeometry g = DecompositionOf(x1, y1, x2, y2);
    for (const RECT& b : g.boxes) {
        // FillRect leaves out the right and bottom edges as well, so shrinking by 1 keeps the fill
        // off the border that Rectangle drew.
        const RECT inside{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
        FillRect(dc, &inside, fill);
    }
}

int32_t SubprocessFrameMargin(int32_t gridStep, int32_t height) {
    // With a grid step of 200 and a height of 60 the margin is (100 - 30) / 4 = 17. A difference
    // below 4 already gives 0.
    const int32_t m = (gridStep / 2 - UHalf(height)) / 4;
    return m > 0 ? m : 0;
}

int32_t DrawSubprocessIcon(HDC dc, const uint8_t* element) {
    if (!element) return 0;
    const int32_t v = GetSubprocessDiagramKind(ElementObjectId(element));
    if (v != 3 && v != 4) return 0;
    // The options are a private copy, so no element array has to stay open while drawing. Only the
    // header records are in it, so `o` must not be used to reach an element.
    const std::vector<uint8_t> options = CurrentOptionRecords();
    const uint8_t* o = options.data();
    const OutlineRect r = RectOf(element);
    const int32_t m = SubprocessFrameMargin(paint::GridStep(o), r.y2 - r.y1);
    paint::DcKeeper keep(dc);
    keep.pen(static_cast<HPEN>(paint::OptionHandle(o, element[de::kHighlight] ? dop::kMarkedPen : dop::kUnmarkedPen)));
    keep.brush(CreateSolidBrush(paint::OptionHandle(o, 84)), true);
    Rectangle(dc, r.x1, r.y1 - m + 3, r.x2, r.y2 + m - 2);
    bool owned = false;
    HBRUSH fill = paint::ShapeFillBrush(o, element, 5, &owned);
    if (v == 3) {
        keep.brush(fill, owned);
        // The flat sides lie on the frame's top and bottom border rows; the frame's bottom is
        // given one higher because Rectangle leaves that row out. The two side points stay one
        // pixel inside the frame.
        const int32_t top = r.y1 - m + 3, bottom = r.y2 + m - 3;
        const int32_t mid = top + (bottom - top) / 2, q = (r.x2 - r.x1) / 4;
        const POINT hexagon[6] = {{r.x1 + q, top}, {r.x2 - q, top}, {r.x2 - 2, mid}, {r.x2 - q, bottom},
                                  {r.x1 + q, bottom}, {r.x1 + 1, mid}};
        Polygon(dc, hexagon, 6);
    } else {
        // In this branch the brush goes to FillRect directly and is not selected into the device
        // context, so it can be deleted straight away. In the other branch the keeper takes it
        // over together with `owned`.
        DrawDecompositionSymbol(dc, r.x1, r.y1, r.x2, r.y2, fill);
        if (owned) DeleteObject(fill);
    }
    return 1;
}

// The radius is the horizontal distance and the centre's x is `left`; `bottom` only decides
// whether the arc bulges down or up from `top`. For (10, 20, 15, 25) it passes (10, 25), (13, 24)
// and (15, 20); with bottom 15 it passes (10, 15), (13, 16) and (15, 20).
void DrawQuarterCircle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int64_t R = std::llabs(static_cast<int64_t>(right) - left);
    const int32_t yb = top <= bottom ? top : -top;
    std::vector<POINT> points;
    for (int32_t x = std::min(left, right); x <= std::max(left, right); ++x) {
        const int64_t dx = static_cast<int64_t>(x) - left;
        const double root = std::sqrt(static_cast<double>(std::max<int64_t>(R * R - dx * dx, 0)));
        points.push_back(POINT{x, std::abs(Trunc(root) + yb)});
    }
    // Polyline needs at least two points, so equal left and right draw nothing.
    if (points.size() >= 2) Polyline(dc, points.data(), static_cast<int>(points.size()));
}

// ---- Arrowheads ----

namespace {

// p[0] is the tip and the other two are the corners of the base, `length` back along the line and
// w to each side. p[0] is written even when the answer is 0, so callers must go by the count.
int32_t ArrowHeadPoints(int32_t length, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, POINT* p) {
    const int32_t L = length;
    const int32_t w = std::clamp(L / 3, 3, 6);
    const double dx = static_cast<double>(toX) - fromX, dy = static_cast<double>(toY) - fromY;
    p[0] = POINT{toX, toY};
    // A line less than 2 pixels off an axis gets a head exactly along that axis. From (0, 0) to
    // (100, 1) with length 8, w is 3 and the base corners are (92, -2) and (92, 4).
    if (dx > 2 && std::fabs(dy) < 2) {
        p[1] = POINT{toX - L, toY - w}, p[2] = POINT{toX - L, toY + w};
    } else if (-dx > 2 && std::fabs(dy) < 2) {
        p[1] = POINT{toX + L, toY - w}, p[2] = POINT{toX + L, toY + w};
    } else if (-dy > 2 && std::fabs(dx) < 2) {
        p[1] = POINT{toX - w, toY + L}, p[2] = POINT{toX + w, toY + L};
    } else if (dy > 2 && std::fabs(dx) < 2) {
        p[1] = POINT{toX - w, toY - L}, p[2] = POINT{toX + w, toY - L};
    } else {
        // Both differences must be real for the two angles; two points within 2 pixels of each other
        // have no direction.
        if (std::fabs(dx) <= 2 && std::fabs(dy) <= 2) return 0;
        if (dx == 0 || dy == 0) return 0;
        const double theta = std::atan(dy / dx);
        // The arctangent gives the slope but not which way the line runs, so the sign puts the
        // base on the side the line comes from. From (0, 0) to (100, 100) with length 8, the base
        // centre is about (94.3, 94.3) and its corners become (92, 96) and (96, 92).
        const double sign = toX > fromX ? -1.0 : 1.0;
        const double bx = toX + sign * L * std::cos(theta), by = toY + sign * L * std::sin(theta);
        const double phi = std::atan(-dx / dy);
        p[1] = POINT{Trunc(bx - w * std::cos(phi)), Trunc(by - w * std::sin(phi))};
        p[2] = POINT{Trunc(bx + w * std::cos(phi)), Trunc(by + w * std::sin(phi))};
    }
    return 3;
}

int32_t CurrentGridStepForArrows() {
    ElementArray array;
    return array.ok() && array.count() >= de::kFirstElement ? Field(array.at(0), dop::kGridStep) : 0;
}

}  // namespace

int32_t ComputeArrowHead(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, POINT* points) {
    // The head grows with the grid within limits: a step of 100 gives 12, and without a diagram
    // the step is 0 and the length 8.
    const int32_t L = std::clamp(CurrentGridStepForArrows() / 8, 8, 22);
    return ArrowHeadPoints(L, fromX, fromY, toX, toY, points);
}

int32_t ComputeSecondArrowHead(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, POINT* points) {
    // Twice the scale and limits of the first arrowhead. The half width is still held to 6, so
    // this head becomes longer rather than much wider.
    const int32_t L = std::clamp(CurrentGridStepForArrows() / 4, 16, 44);
    return ArrowHeadPoints(L, fromX, fromY, toX, toY, points);
}

// ---- Marks from the element record ----

bool GridCellAt(int32_t gridStep, int32_t x, int32_t y, RECT* cell) {
    const int32_t g = gridStep;
    if (g <= 0) return false;
    int32_t dy = 0, dx = 0;
    // The vertical offset is the first argument here; swapping the two would shift the cell along
    // the wrong axis.
    GetToolboxOffset(&dy, &dx);
    // With a step of 100, a horizontal offset of 20 and x = 250, the left side is 20 + 100 * 2 =
    // 220. The offset is added after the division, so it moves the cell without changing which one
    // is chosen.
    const int32_t left = dx + g * paint::UDiv(x, static_cast<uint32_t>(g));
    const int32_t top = dy + g * paint::UDiv(y, static_cast<uint32_t>(g));
    *cell = RECT{left, top, left + g, top + g};
    return true;
}

bool ElementGridCell(const uint8_t* elements, int32_t index, RECT* cell) {
    const uint8_t* e = paint::ElementAt(elements, index);
    return GridCellAt(paint::GridStep(elements), Field(e, de::kLeft), Field(e, de::kTop), cell);
}

void DrawGridCellBorders(HDC dc, const uint8_t* elements, int32_t index, uint8_t flags) {
    RECT cell{};
    if (!ElementGridCell(elements, index, &cell)) return;
    // The dashes lie 4 pixels inside the cell, which keeps them off the grid lines and apart from
    // those of neighbouring cells.
    const int32_t l = cell.left + 4, t = cell.top + 4, r = cell.right - 4, b = cell.bottom - 4;
    uint8_t left = 0, right = 0, top = 0, bottom = 0;
    UnpackFlagBits(flags, &left, &right, &top, &bottom);
    paint::DcKeeper keep(dc);
    keep.pen(CreatePen(PS_DASH, 1, RGB(0, 0, 0)), true);
    keep.brush(GetStockObject(NULL_BRUSH));
    if (left) paint::Line(dc, l, t, l, b);
    if (right) paint::Line(dc, r, t, r, b);
    if (top) paint::Line(dc, l, t, r, t);
    if (bottom) paint::Line(dc, l, b, r, b);
}

// Once the table has been entered, every path goes through LeaveRepoTable with the code that
// entering returned; an early return added in between would skip it. The reply block is freed
// whatever the status says.
int32_t GetElementCellFlagsAndCounts(int32_t objectId, int32_t* flags, int32_t* join, int32_t* split) {
    *flags = *join = *split = 0;
    const int32_t code = EnterRepoTable(kElementTable, 1);
    if (code == repo_table_use::Failed) return -1;
    int32_t result = -1;
    RepoReply found = RunRepoRequest(repo_op::FindAll, kElementTable, 0, 1, &objectId);
    if (found.status == 0 && found.block) {
        const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block));
        // The size is tested before any field is read, so a short record gives -1 and leaves all
        // three outs at 0.
        if (r && GlobalSize(found.block) >= kSplitValueAt + 4) {
            *flags = static_cast<int8_t>(r[kCellFlagsAt]);
            *join = bytes::load_i32(r, kJoinValueAt);
            *split = bytes::load_i32(r, kSplitValueAt);
            result = 0;
        }
        if (r) GlobalUnlock(found.block);
    }
    if (found.block) GlobalFree(found.block);
    LeaveRepoTable(kElementTable, 1, code);
    return result;
}

void DrawLoopMark(HDC dc, const uint8_t* elements, int32_t index) {
    const uint8_t* e = paint::ElementAt(elements, index);
    if (GetElementExpression(ElementObjectId(e)) == 0) return;
    const OutlineRect r = RectOf(e);
    const int32_t cx = r.x1 + UHalf(r.x2 - r.x1), cy = r.y1 + UHalf(r.y2 - r.y1);
    const int32_t step = paint::GridStep(elements);
    const int32_t ed = step / 68, k = paint::UDiv(paint::TaskDefaultHeight(elements), 8);
    // This pair of strokes meets at the top of the ellipse and points right; the next pair meets
    // at the bottom and points left, so the loop reads as clockwise. The lower tip is one pixel
    // higher because Ellipse leaves out its bottom row.
    paint::Line(dc, cx - ed, cy - k - ed, cx + ed, cy - k);
    paint::Line(dc, cx - ed, cy - k + ed, cx + ed, cy - k);
    paint::Line(dc, cx + 2, cy + k - 3, cx - 2, cy + k - 1);
    paint::Line(dc, cx + 2, cy + k + 1, cx - 2, cy + k - 1);
    paint::DcKeeper keep(dc);
    keep.brush(GetStockObject(NULL_BRUSH));
    // The ellipse is 4k wide and 2k high. A default task height of 40 gives k = 5, so it measures
    // 20 by 10, whatever the shape's own size.
    Ellipse(dc, cx - 2 * k, cy + k, cx + 2 * k, cy - k);
}

void DrawProcessGroupMark(HDC dc, const uint8_t* elements, int32_t index) {
    const uint8_t* e = paint::ElementAt(elements, index);
    const int32_t objectId = ElementObjectId(e);
    if (objectId == 0) return;
    const int32_t test = GetProcessKind(CurrentProcessId()) == 5 ? 0 : CompareElementProcessGroup(objectId);
    const OutlineRect r = RectOf(e);
    const int32_t hd = paint::TaskDefaultHeight(elements), cy = r.y1 + (r.y2 - r.y1) / 2;
    // The mark sits in a square of half the default task height at the middle of the left side,
    // the same place as the join mark. The blank is drawn transparently, so it does not erase an
    // earlier X.
    MarkText(dc, test != 0 ? "X" : " ", RECT{r.x1, cy - hd / 4, r.x1 + hd / 2, cy + hd / 4},
             paint::GridStep(elements) / 2 / 6, 400);
}

void DrawJoinSplitMarks(HDC dc, const uint8_t* elements, int32_t index) {
    DrawLoopMark(dc, elements, index);
    const uint8_t* e = paint::ElementAt(elements, index);
    int32_t flags = 0, join = 0, split = 0;
    // The result is not tested, because a failed read leaves all the counts at 0.
    GetElementCellFlagsAndCounts(ElementObjectId(e), &flags, &join, &split);
    char joinText[12] = {}, splitText[12] = {};
    // The formatter answers 1 for a letter or a value above the limit: joins count from 2, splits
    // from 1.
    const bool showJoin = FormatMarkValue(join, joinText, 1) == 1;
    const bool showSplit = FormatMarkValue(split, splitText, 0) == 1;
    if (!showJoin && !showSplit) return;
    const OutlineRect r = RectOf(e);
    const int32_t hd = paint::TaskDefaultHeight(elements), cy = r.y1 + (r.y2 - r.y1) / 2;
    const int32_t height = paint::GridStep(elements) / 2 / 6;
    {
        paint::DcKeeper keep(dc);
        keep.brush(CreateSolidBrush(RGB(255, 255, 0)), true);
        if (showJoin) Ellipse(dc, r.x1, cy - hd / 4, r.x1 + hd / 2, cy + hd / 4);
        if (showSplit) Ellipse(dc, r.x2, cy - hd / 4, r.x2 - hd / 2, cy + hd / 4);
    }
    if (showJoin) MarkText(dc, joinText, RECT{r.x1, cy - hd / 4, r.x1 + hd / 2, cy + hd / 4}, height, 400);
    if (showSplit) MarkText(dc, splitText, RECT{r.x2 - hd / 2, cy - hd / 4, r.x2, cy + hd / 4}, height, 400);
}

void DrawGoToLetter(HDC dc, RECT rect) {
    const int32_t half = CurrentGridStepForArrows() / 2;
    const bool us = GetSystemDefaultLCID() == kUsEnglishLocale;
    // For a grid step of 200 the letter is 20 high in the US English locale and 16 elsewhere.
    MarkText(dc, "R", rect, us ? half / 5 : half / 6, 700);
}

HFONT CreateMarkFont(int32_t height, int32_t weight) {
    if (GetSystemDefaultLCID() == kUsEnglishLocale)
        return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Arial");
    LOGFONTA font{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(font), &font);
    // The copied system font has a width of its own; 0 lets GDI choose one that suits the new
    // height instead of stretching the letters.
    font.lfWidth = 0;
    font.lfHeight = height;
    return CreateFontIndirectA(&font);
}

void DrawPhiPicture(HDC dc, const uint8_t* pixels, int32_t, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!pixels) return;
    HBITMAP bitmap = PixelsToBitmap(dc, pixels);
    HDC memory = CreateCompatibleDC(dc);
    if (bitmap && memory) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        StretchBlt(dc, x, y, width, height, memory, 0, 0, 32, 32, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a device context, so the previous
        // one goes back first. The two deletions are tested separately because either creation may
        // have failed alone.
        SelectObject(memory, previous);
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
}
