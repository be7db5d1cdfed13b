// Column (2-D and 3-D), line and area charts: the value axis with its rounded limits, ticks and grid,
// the plot, and the value labels written at 300 degrees.
#include "app/tables/windows/chart_canvas.h"

#include "app/tables/chart_definition.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cd = chart_definition;

namespace {

// Nine characters; LayOutAxis divides the measured width by 9 to get an average character width,
// so the two must change together.
constexpr const char* kPlotSample = "WWWMMMHHH";
constexpr double kTan30 = 0.57735026918962576;
constexpr int kDepth = 30;   // 3-D depth of walls and bars
constexpr int kRise = 17;    // 30 · tan 30°, truncated

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int PlotRound(double v) { return static_cast<int>(std::lround(v)); }

// Counts the digits before the decimal point by repeated division: 250, 25, 2.5 gives 3. Anything
// below 10, including 0 and fractions, counts as 1.
int IntegerDigits(double v) {
    int digits = 1;
    for (double w = std::floor(v); w >= 10; w /= 10) ++digits;
    return digits;
}

// Geometry shared by the drawing steps, in units of one pixel with y growing upwards from the
// plot's bottom. LayOutAxis fills it and the others only read it.
struct Axis {
    double max = 0, min = 0;  // rounded limits, min as a magnitude
    // scale is pixels per unit of value, step the distance between two ticks in units of value.
    double scale = 0, step = 1;
    // margin is the x of the value axis, baseline the y of the value 0.
    int margin = 0, baseline = 0;
    double categoryStep = 0;
    int plotW = 0, plotH = 0;
    int w = 1, h = 1;
    // With min = 50, scale = 2 and h = 16, the value -50 stands at 32 and 0 at 132, which is the
    // baseline. The 2 * h keeps two text lines free below the lowest value.
    double heightOf(double v) const { return (min + v) * scale + 2 * h; }
};

// The label option picks the text: 1 the value, 3 value and label, 2 and 4 the label alone; any
// other option draws nothing. Option 4 differs from 2 only in LabelShown, which decides for which
// items this is called.
void DrawValueLabel(const ChartBlocks& b, const ChartCanvas& c, int x, int y, const std::string& label, double value) {
    const int32_t option = b.get(cd::kLabelOption);
    std::string text;
    switch (option) {
    case 1: text = PaddedChartValue(value); break;
    case 3: text = PaddedChartValue(value) + "  " + label; break;
    case 2: case 4: text = label; break;
    default: return;
    }
    HFONT font = CreateChartFont(b, c.fontScale(), 3000, 0);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
    double at = y + kDepth * kTan30;
    // y grows upwards, so subtracting moves the text of a negative value down, by half its width
    // plus about 46. A text 40 wide drops by roughly 66.
    if (value < 0) at -= ChartTextSize(c.dc, text).cx * 0.5 + 80 * kTan30;
    TextOutA(c.dc, x, PlotRound(at), text.c_str(), static_cast<int>(text.size()));
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// Option 4 labels just the selected item, and none when printing.
bool LabelShown(const ChartBlocks& b, const ChartCanvas& c, int32_t i) {
    if (b.get(cd::kLabelOption) != 4) return true;
    return !c.printing() && b.selected() == i;
}

// Lays out the value axis and records it; false when the plot is too small to draw.
bool LayOutAxis(ChartBlocks& b, const ChartCanvas& c, int32_t titleHeight, Axis* a) {
    HDC dc = c.dc;
    const bool column = b.kind() == 1;
    const bool threeD = column && b.threeD();
    const SIZE sample = ChartTextSize(dc, kPlotSample);
    a->w = std::max(1, static_cast<int>(sample.cx / 9));
    a->h = std::max(1, static_cast<int>(sample.cy));
    a->plotW = c.width - b.get(cd::kLegendWidth);
    double plotH = c.height - 2.0 * titleHeight - b.get(cd::kLegendHeight);
    // Labels below the plot take height from it: about 17 for columns, half the title height for
    // line and area charts.
    if (b.flag(cd::kShowVerticalLabel) || b.flag(cd::kShowUnitLabel)) plotH -= column ? kDepth * kTan30 : titleHeight / 2.0;
    a->plotH = static_cast<int>(plotH);
    // Both limits start at 0, so the axis includes zero even if the values all lie on one side of
    // it. A negative value enters min as a positive magnitude.
    double max = 0, min = 0;
    for (int32_t i = 0; i < b.count(); ++i) {
        max = std::max(max, static_cast<double>(b.value(i)));
        min = std::max(min, -static_cast<double>(b.value(i)));
    }
    a->max = RoundAxisLimit(max);
    a->min = RoundAxisLimit(min);
    const double larger = std::max(a->max, a->min);
    // Space for the longest number, one more character for a minus sign when the negative side is
    // at least as large, and one as a gap. If the number takes 6 characters of width 8 and the
    // positive side is larger, the margin is 7 * 8 = 56.
    a->margin = (static_cast<int>(PaddedChartValue(larger).size()) + (a->min >= a->max ? 1 : 0) + 1) * a->w;
    a->scale = (a->plotH - 50) / (a->max + a->min);
    // An empty chart or one with only zeros can make both limits 0, and the division then gives
    // infinity or NaN; a plot under 50 high gives a negative scale. The negated comparison catches
    // NaN too, and the tiny substitute keeps later arithmetic finite.
    if (!(a->scale > 0) || !std::isfinite(a->scale)) a->scale = 0.000001;
    if (c.printing()) {
        // Printing reuses the step that the last screen layout stored, so paper shows the same
        // tick values. That is also why the step is not written back below when printing.
        a->step = b.getFloat(cd::kValueStep);
    } else {
        // Looks for a step at which the tick labels don't overlap; h / scale is the span of value
        // that one text line covers.
        const double h = a->h;
        double q;
        if (h >= a->scale) q = h / a->scale + 1;
        else q = (a->max > 0 && a->max < 1) ? h / a->scale : 1;
        q = std::max(q, 0.01);
        if (larger > 0 && larger < 1) {
            a->step = q;
        } else if (IntegerDigits(larger) < 2) {
            a->step = std::trunc(q);
        } else {
            const double cstep = std::pow(10.0, IntegerDigits(larger) - 2);
            // Steps are multiples of a power of ten one digit shorter than the limit. For a limit
            // of 250 the unit is 10: with h = 16 and scale = 2, q is 9 and the step 10; with scale
            // = 0.5, q is 33 and the step 40.
            a->step = std::trunc(q > cstep ? cstep * (std::floor(q / cstep) + 1) : cstep);
        }
    }
    // A step of 0 would make DrawTicksAndGrid draw its ticks on one spot until its loop limit.
    if (!(a->step > 0)) a->step = 1;
    // A 3-D chart gives up 60 pixels at the right, where the floor and back wall recede. The count
    // is raised to at least 1 so that an empty chart doesn't divide by zero.
    a->categoryStep = (a->plotW - a->margin - (threeD ? 60 : 2)) / static_cast<double>(std::max(1, b.count()));
    a->baseline = PlotRound(2 * a->h + a->min * a->scale);
    // These values are kept for HitTestColumnAt and HitTestPointsAt, which rebuild the geometry
    // from them without a new layout. They are written before the size checks, so also when this
    // returns false.
    b.set(cd::kValueAxisMargin, a->margin);
    b.set(cd::kBaseline, a->baseline);
    b.setFloat(cd::kCategoryStep, static_cast<float>(a->categoryStep));
    b.setFloat(cd::kValueScale, static_cast<float>(a->scale));
    if (!c.printing()) b.setFloat(cd::kValueStep, static_cast<float>(a->step));
    if (a->margin + (column ? 100 : 50) >= a->plotW) return false;
    if (2 * a->h + 50 >= a->plotH) return false;
    return true;
}

// Fills the plot area, so it has to run before ticks and data. The area spans from the baseline
// up, from the baseline down or across both, depending on which limits are nonzero.
void DrawBackground(const ChartBlocks& b, HDC dc, const Axis& a) {
    const bool threeD = b.kind() == 1 && b.threeD();
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The area overshoots the limits by a tenth of a step. With scale 2, step 10, max 100 and
    // baseline 32, the top lies at 101 * 2 + 32 = 234 instead of 232.
    const double J = 0.1 * a.step;
    const int top = PlotRound((a.max + J) * a.scale + a.baseline);
    const int low = PlotRound(2 * a.h - J * a.scale);
    if (!threeD) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        if (a.max != 0 && a.min == 0) {
            Rectangle(dc, a.margin, a.baseline, a.plotW - 2, top);
        } else if (a.max != 0) {
            Rectangle(dc, a.margin, low, a.plotW - 2, top);
            MoveToEx(dc, a.margin, a.baseline, nullptr);
            LineTo(dc, a.plotW - 2, a.baseline);
        } else if (a.min != 0) {
            Rectangle(dc, a.margin, low, a.plotW - 2, a.baseline);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        return;
    }
    // 3-D walls: a grey side wall, a white back wall raised by the depth, a grey floor.
    const int floorY = a.min != 0 ? low : a.baseline;
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    HGDIOBJ oldBrush = SelectObject(dc, grey);
    const POINT side[4] = {{a.margin, floorY}, {a.margin + kDepth, floorY + kRise}, {a.margin + kDepth, top + kRise}, {a.margin, top}};
    Polygon(dc, side, 4);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, a.margin + kDepth, floorY + kRise, a.plotW - kDepth, top + kRise);
    SelectObject(dc, grey);
    const POINT floor[4] = {{a.margin, floorY}, {a.plotW - 60, floorY}, {a.plotW - kDepth, floorY + kRise}, {a.margin + kDepth, floorY + kRise}};
    Polygon(dc, floor, 4);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(grey);
}

void DrawTicksAndGrid(const ChartBlocks& b, HDC dc, const Axis& a) {
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, dotted);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const bool lines = b.flag(cd::kHorizontalLines);
    auto tick = [&](int y, const std::string& text, bool grid) {
        MoveToEx(dc, a.margin - 2, y, nullptr);
        LineTo(dc, a.margin + 2, y);
        // Text hangs down from its reference point, so starting half a line above the tick centres
        // the number on it.
        if (!text.empty()) TextOutA(dc, a.w, y + a.h / 2, text.c_str(), static_cast<int>(text.size()));
        if (grid) {
            MoveToEx(dc, a.margin + 2, y, nullptr);
            LineTo(dc, a.plotW - 3, y);
        }
    };
    for (int i = 0; i < 10000; ++i) {
        const double r = i * a.step;
        // The tolerance keeps the last tick when rounding pushes it just past the limit: 3 * 0.1
        // comes out slightly above 0.3. The bound of 10000 ends the loop when the step is tiny
        // against the range.
        if (r > a.max + 1e-9) break;
        tick(PlotRound(a.heightOf(r)), PaddedChartValue(r), lines && r > 0);
    }
    // Starts at 1 because the first loop has already drawn zero. r is the magnitude below zero, so
    // the height equals heightOf(-r).
    for (int i = 1; i < 10000; ++i) {
        const double r = i * a.step;
        if (r > a.min + 1e-9) break;
        tick(PlotRound((a.min - r) * a.scale + 2 * a.h), PaddedChartValue(-r), lines);
    }
    SelectObject(dc, oldPen);
    DeleteObject(dotted);
}

void DrawColumns(const ChartBlocks& b, const ChartCanvas& c, const Axis& a) {
    HDC dc = c.dc;
    const bool threeD = b.threeD();
    for (int32_t i = 0; i < b.count(); ++i) {
        // A column takes the middle half of its slot. With a margin of 60 and a slot width of 40,
        // column 0 spans x 70 to 90 and column 1 spans 110 to 130.
        const int x0 = PlotRound(a.margin + (i + 0.25) * a.categoryStep);
        const int x1 = PlotRound(a.margin + (i + 0.75) * a.categoryStep);
        const int end = PlotRound(a.heightOf(b.value(i)));
        HGDIOBJ oldBrush = SelectObject(dc, b.brush(i) ? b.brush(i) : GetStockObject(WHITE_BRUSH));
        Rectangle(dc, x0, a.baseline, x1, end);
        if (threeD) {
            const POINT sideFace[4] = {{x1, a.baseline}, {x1 + kDepth, a.baseline + kRise}, {x1 + kDepth, end + kRise}, {x1, end}};
            Polygon(dc, sideFace, 4);
            // The upper face sits on the column's higher end: the value for a positive column, the
            // baseline for a negative one, where it is painted black.
            const int edge = b.value(i) >= 0 ? end : a.baseline;
            if (b.value(i) < 0) SelectObject(dc, GetStockObject(BLACK_BRUSH));
            const POINT endFace[4] = {{x0, edge}, {x1, edge}, {x1 + kDepth, edge + kRise}, {x0 + kDepth, edge + kRise}};
            Polygon(dc, endFace, 4);
        }
        SelectObject(dc, oldBrush);
        const int tx = PlotRound(a.margin + i * a.categoryStep);
        MoveToEx(dc, tx, a.baseline - 2, nullptr);
        LineTo(dc, tx, a.baseline + 4);
    }
    if (threeD) {
        MoveToEx(dc, a.margin, a.baseline, nullptr);
        LineTo(dc, a.plotW - 60, a.baseline);
        LineTo(dc, a.plotW - kDepth, a.baseline + kRise);
    }
    // A second pass, because a 3-D column's side reaches 30 pixels to the right and could cover a
    // label drawn earlier. Labels start at three quarters of the value's height.
    for (int32_t i = 0; i < b.count(); ++i)
        if (LabelShown(b, c, i))
            DrawValueLabel(b, c, PlotRound((i + 0.5) * a.categoryStep + a.margin), PlotRound(0.75 * a.heightOf(b.value(i))), b.label(i), b.value(i));
}

// Draws line charts and, with area set, filled ones. Points stand at the start of their slots, so
// the first lies on the value axis itself.
void DrawPoints(const ChartBlocks& b, const ChartCanvas& c, const Axis& a, bool area) {
    HDC dc = c.dc;
    const int32_t n = b.count();
    auto px = [&](int32_t i) { return PlotRound(a.margin + i * a.categoryStep); };
    auto py = [&](int32_t i) { return PlotRound(a.heightOf(b.value(i))); };
    if (area && n > 0) {
        std::vector<POINT> shape;
        // The outline starts and ends on the baseline below the first and last point, which closes
        // the area; n must be above 0 for px(n - 1) to name an item.
        shape.push_back({px(0), a.baseline});
        for (int32_t i = 0; i < n; ++i) shape.push_back({px(i), py(i)});
        shape.push_back({px(n - 1), a.baseline});
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ oldBrush = SelectObject(dc, red);
        SetPolyFillMode(dc, WINDING);
        Polygon(dc, shape.data(), static_cast<int>(shape.size()));
        SelectObject(dc, oldBrush);
        DeleteObject(red);
    }
    for (int32_t i = 0; i < n; ++i) {
        MoveToEx(dc, px(i), a.baseline - 2, nullptr);
        LineTo(dc, px(i), a.baseline + 4);
    }
    if (!area) {
        // A single item has no segment and shows only as its marker.
        for (int32_t i = 0; i + 1 < n; ++i) {
            MoveToEx(dc, px(i), py(i), nullptr);
            LineTo(dc, px(i + 1), py(i + 1));
        }
    }
    // Markers follow the lines and the filled area so that they stay visible on top.
    for (int32_t i = 0; i < n; ++i) {
        HGDIOBJ oldBrush = SelectObject(dc, b.brush(i) ? b.brush(i) : GetStockObject(WHITE_BRUSH));
        Ellipse(dc, px(i) - 6, py(i) + 6, px(i) + 6, py(i) - 6);
        SelectObject(dc, oldBrush);
    }
    for (int32_t i = 0; i < n; ++i)
        if (LabelShown(b, c, i))
            DrawValueLabel(b, c, px(i), area ? py(i) : PlotRound(0.75 * py(i)), b.label(i), b.value(i));
}

}  // namespace

void DrawValueChartOn(ChartBlocks& b, const ChartCanvas& c) {
    HDC dc = c.dc;
    const int32_t t = DrawChartFrameOn(b, c);
    // One unit a pixel, y upwards from the plot's bottom edge.
    MapChart(c, 1, 1, 0, c.height - b.get(cd::kLegendHeight), true);
    // Selected before LayOutAxis, which measures text in this device context; with another font
    // the margin and step would not fit the numbers drawn later.
    HFONT font = CreateChartFont(b, c.fontScale());
    HGDIOBJ oldFont = SelectObject(dc, font);
    Axis a;
    // If the plot is too small, only the frame drawn above remains.
    if (LayOutAxis(b, c, t, &a)) {
        DrawBackground(b, dc, a);
        DrawTicksAndGrid(b, dc, a);
        switch (b.kind()) {
        case 1: DrawColumns(b, c, a); break;
        case 2: DrawPoints(b, c, a, false); break;
        case 3: DrawPoints(b, c, a, true); break;
        default: break;
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

namespace {
// The chart's stored kind decides what is drawn, not which of the three public functions was
// called; they differ in name only.
void DrawKind(HWND chart, HDC dc, int l, int t, int r, int bottom) {
    ChartBlocks b(chart);
    ChartCanvas c;
    if (!b.ok() || !MakeChartCanvas(dc, l, t, r, bottom, &c)) return;
    DrawValueChartOn(b, c);
}
}  // namespace

void DrawColumnChart(HWND chart, HDC dc, int l, int t, int r, int b) { DrawKind(chart, dc, l, t, r, b); }
void DrawLineChart(HWND chart, HDC dc, int l, int t, int r, int b) { DrawKind(chart, dc, l, t, r, b); }
void DrawAreaChart(HWND chart, HDC dc, int l, int t, int r, int b) { DrawKind(chart, dc, l, t, r, b); }

// Takes client coordinates and returns the item's index, or -1. It relies on the margin, baseline,
// slot width and scale that the last LayOutAxis recorded, so the chart must have been laid out
// first.
int32_t HitTestColumnAt(ChartBlocks& b, int x, int y) {
    RECT client{};
    GetClientRect(b.window(), &client);
    // Turns y into the drawing's upward direction, measured from the plot's bottom edge: with a
    // client height of 500 and no legend, y = 400 becomes 100.
    const int up = client.bottom - b.get(cd::kLegendHeight) - y;
    const int margin = b.get(cd::kValueAxisMargin), baseline = b.get(cd::kBaseline);
    const double step = b.getFloat(cd::kCategoryStep), scale = b.getFloat(cd::kValueScale);
    const double min = baseline;  // the baseline already holds 2 h + min · scale
    // Runs backwards because later columns are painted over the side faces of earlier ones; where
    // two overlap, the visible one wins.
    for (int32_t i = b.count() - 1; i >= 0; --i) {
        const double x0 = margin + (i + 0.25) * step, x1 = margin + (i + 0.75) * step;
        const double end = min + b.value(i) * scale;
        // Ordered here because a negative column's end lies below the baseline.
        const double lo = std::min<double>(baseline, end), hi = std::max<double>(baseline, end);
        if (x >= x0 && x <= x1 && up >= lo && up <= hi) return i;
        if (b.threeD()) {
            // The side face (right edge moved 30 right and 17 up) and the end face.
            const double dx = x - x1;
            // The side face slants, so its limits rise with dx: 15 pixels right of the edge they
            // lie 15 * 17 / 30 = 8.5 higher.
            if (dx >= 0 && dx <= kDepth && up >= lo + dx * kRise / kDepth && up <= hi + dx * kRise / kDepth) return i;
            const double edge = b.value(i) >= 0 ? end : baseline;
            const double dy = up - edge;
            // The upper face slants the other way round: 8.5 above the edge, its left and right
            // limits have moved 15 to the right.
            if (dy >= 0 && dy <= kRise && x >= x0 + dy * kDepth / kRise && x <= x1 + dy * kDepth / kRise) return i;
        }
    }
    return -1;
}

// Works from the recorded layout like HitTestColumnAt, but converts each point down to client
// coordinates instead of the click up. The last item is tried first because its marker is painted
// over earlier ones.
int32_t HitTestPointsAt(ChartBlocks& b, int x, int y) {
    RECT client{};
    GetClientRect(b.window(), &client);
    const int bottom = client.bottom - b.get(cd::kLegendHeight);
    const int margin = b.get(cd::kValueAxisMargin);
    const double step = b.getFloat(cd::kCategoryStep), scale = b.getFloat(cd::kValueScale);
    // The baseline holds 2 h + min · scale; a point stands at (min + v) · scale + 2 h above the bottom.
    const double zero = b.get(cd::kBaseline);
    for (int32_t i = b.count() - 1; i >= 0; --i) {
        const double px = margin + i * step;
        // With bottom = 500, a baseline of 32 and scale 2, the value 50 stands at y = 500 - 132 =
        // 368.
        const double py = bottom - (zero + b.value(i) * scale);
        if (std::fabs(x - px) <= 3 && std::fabs(y - py) <= 3) return i;
    }
    return -1;
}
