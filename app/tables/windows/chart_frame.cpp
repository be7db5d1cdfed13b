// The chart frame every chart kind draws first (embedded legend, title, axis labels) and the pie
// chart with its labels, on the screen, a printer page or the preview bitmap.
#include "app/tables/windows/chart_canvas.h"

#include "app/base/code_page_support.h"
#include "app/tables/chart_definition.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace cd = chart_definition;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kFrameSample = "WWWMMMHHHEEEQQQPPPpppgggGGG";
constexpr int kSegmentLabelChars = 60;

void StoreRect(ChartBlocks& b, int index, int l, int t, int r, int bottom) {
    const int32_t at = cd::kRectangles + index * 16;
    b.set(at, l);
    b.set(at + 4, t);
    b.set(at + 8, r);
    b.set(at + 12, bottom);
}

void TextAt(HDC dc, int x, int y, const std::string& text) { TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size())); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

bool MakeChartCanvas(HDC dc, int left, int top, int right, int bottom, ChartCanvas* c) {
    const ChartModuleState& m = ChartModule();
    c->dc = dc;
    c->mode = m.drawMode;
    if (m.drawMode == chart_draw_mode::Screen) {
        c->width = right - left;
        c->height = bottom - top;
        c->originX = left;
        c->originY = top;
        c->scaleX = c->scaleY = 1;
        return c->width > 0 && c->height > 0;
    }
    if (m.deviceWidth < 1 || m.deviceHeight < 1 || m.logicalWidth < 1 || m.logicalHeight < 1) return false;
    c->width = m.logicalWidth;
    c->height = m.logicalHeight;
    c->scaleX = static_cast<double>(m.deviceWidth) / m.logicalWidth;
    c->scaleY = static_cast<double>(m.deviceHeight) / m.logicalHeight;
    c->originX = m.originX;
    c->originY = m.originY;
    return true;
}

void MapChart(const ChartCanvas& c, double extent, double pixels, double x, double y, bool yUp) {
    SetMapMode(c.dc, MM_ANISOTROPIC);
    // Whole-number extents: the logical extent and the device pixels it spans, both multiplied so
    // that the larger is about 2^20. A small factor rounds a page's scale onto the preview bitmap
    // (about a sixth) by up to a tenth, and the plot then spreads over the embedded legend.
    const double larger = std::max({extent, pixels * c.scaleX, pixels * c.scaleY, 1e-6});
    const double f = std::max(16.0, std::floor(1048576.0 / larger));
    const int e = std::max(1, Round(extent * f));
    SetWindowExtEx(c.dc, e, e, nullptr);
    const int vx = std::max(1, Round(pixels * c.scaleX * f));
    const int vy = std::max(1, Round(pixels * c.scaleY * f));
    SetViewportExtEx(c.dc, vx, yUp ? -vy : vy, nullptr);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    SetViewportOrgEx(c.dc, c.originX + Round(x * c.scaleX), c.originY + Round(y * c.scaleY), nullptr);
}

namespace {


std::string LegendRowText(const ChartBlocks& b, int32_t i) {
    std::string label = b.label(i);
    if (label.size() > static_cast<size_t>(kSegmentLabelChars)) label = label.substr(0, kSegmentLabelChars) + "...";
    if (IsRightToLeftSystem()) label += static_cast<char>(254);
    return label;
}

// A label cut to `room` chart units, ending in "..." when cut.
std::string FitLegendLabel(HDC dc, const std::string& label, int room) {
    if (static_cast<int>(ChartTextSize(dc, label).cx) <= room) return label;
    std::string cut = label;
    while (!cut.empty() && static_cast<int>(ChartTextSize(dc, cut + "...").cx) > room) cut.pop_back();
    return cut.empty() && static_cast<int>(ChartTextSize(dc, "...").cx) > room ? std::string() : cut + "...";
}

// The embedded legend in the bottom-right corner; records the space it takes from the plot.
void DrawEmbeddedLegend(ChartBlocks& b, const ChartCanvas& c, double k, int w, int h) {
    HDC dc = c.dc;
    const int32_t n = b.count();
    const bool total = b.flag(cd::kTotalValue);
    const int right = Round(k * c.width), bottom = Round(k * c.height);
    std::vector<std::string> labels;
    int W = 0, valueWidth = 0;
    for (int32_t i = 0; i < n; ++i) {
        labels.push_back(LegendRowText(b, i));
        W = std::max(W, static_cast<int>(ChartTextSize(dc, PaddedChartValue(b.value(i)) + "  " + labels.back()).cx) + 4 * w);
        valueWidth = std::max(valueWidth, static_cast<int>(ChartTextSize(dc, PaddedChartValue(b.value(i)) + "  ").cx));
    }
    if (total) W = std::max(W, static_cast<int>(ChartTextSize(dc, ChartUnitText(b)).cx) + 2 * w);
    // The legend never reaches past the left edge of its room: its frames span 4 w + 2 beyond the
    // texts, so longer labels are cut to what is left beside the values.
    const int widest = right - 4 * w - 2;
    if (W > widest) {
        W = std::max(0, widest);
        const int labelRoom = W - 4 * w - valueWidth;
        for (std::string& label : labels) label = FitLegendLabel(dc, label, labelRoom);
    }
    // The band on the right unless the room is tall beside the list (the item count in text lines of
    // chart units against the client's pixels), then at the bottom.
    const double bandWidth = (5.0 * w + W) / k, bandHeight = (n + 3.0) * h / k;
    if (static_cast<double>(n) * h + c.width >= c.height) {
        b.set(cd::kLegendWidth, std::min(c.width, Round(bandWidth)));
        b.set(cd::kLegendHeight, 0);
    } else {
        b.set(cd::kLegendWidth, 0);
        b.set(cd::kLegendHeight, std::min(c.height, Round(bandHeight)));
    }
    const int M = right - (3 * w + W);
    const int O = bottom - (total ? n + 3 : n + 1) * h;
    StoreRect(b, 0, Round(M / k), Round(O / k), c.width, c.height);
    const COLORREF grey = RGB(130, 130, 130), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    const bool print = c.printing();
    DrawFrame3D(dc, M - w - 2, O - 2, right, bottom, print ? black : grey, print ? black : white);
    DrawFrame3D(dc, M - w - 1, O - 1, right - 1, bottom - 1, print ? black : grey, print ? black : white);
    DrawFrame3D(dc, M - w, O, right - 2, bottom - 2, black, print ? black : white);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int32_t i = 0; i < n; ++i) {
        const int top = O + i * h;
        HBRUSH itemBrush = b.brush(i) ? b.brush(i) : CreateSolidBrush(b.colour(i));
        RECT box{M, top + h / 4, M + w, top + 3 * h / 4};
        FillRect(dc, &box, itemBrush);
        if (!b.brush(i)) DeleteObject(itemBrush);
        const std::string& label = labels[static_cast<size_t>(i)];
        if (!print && b.selected() == i) {
            const SIZE s = ChartTextSize(dc, label);
            Rectangle(dc, M + 2 * w - 2, top, M + 2 * w + s.cx + 2, top + s.cy);
        }
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextAt(dc, M + 2 * w, top, label);
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        TextAt(dc, right - w / 2, top, PaddedChartValue(b.value(i)));
    }
    if (total) {
        const int line = O + n * h + h / 2;
        MoveToEx(dc, M + 2 * w, line, nullptr);
        LineTo(dc, right - w / 2, line);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextAt(dc, M, O + Round((n + 0.65) * h), "Total  = ");
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        TextAt(dc, right - w / 2 - 1, O + Round((n + 0.65) * h), PaddedChartValue(b.total()));
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextAt(dc, M, O + Round((n + 1.65) * h), ChartUnitText(b));
        DrawFrame3D(dc, M - w / 2, line, right - w / 2, O + Round((n + 2.65) * h), black, print ? black : white);
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SelectObject(dc, oldBrush);
}

}  // namespace

int32_t DrawChartFrameOn(ChartBlocks& b, const ChartCanvas& c) {
    HDC dc = c.dc;
    const double s = std::max(1e-6, static_cast<double>(std::min(c.width, c.height)));
    // The screen lays the frame out in 400 chart units; a page in its own units (printer pixels),
    // in which the printing font sizes are given.
    const double base = c.printing() ? s : 400;
    MapChart(c, base, s, 0, 0, false);
    HFONT font = CreateChartFont(b, c.fontScale());
    HGDIOBJ oldFont = SelectObject(dc, font);
    const SIZE sample = ChartTextSize(dc, kFrameSample);
    const int w = std::max(1, static_cast<int>(sample.cx / 27));
    const int h = std::max(1, static_cast<int>(sample.cy));
    const int32_t n = b.count();

    double e = base;
    while ((n + 3) * h * s / e > c.height - 35 && e < 400000 + base) e += 50;
    MapChart(c, e, s, 0, 0, false);
    double k = e / s;

    const bool legendShown = b.flag(cd::kShowLegend) && (b.flag(cd::kEmbedLegend) || c.printing());
    if (legendShown) {
        DrawEmbeddedLegend(b, c, k, w, h);
    } else {
        b.set(cd::kLegendWidth, 0);
        b.set(cd::kLegendHeight, 0);
    }

    MapChart(c, base, s, 0, 0, false);
    k = base / s;
    const double strip = 30 * k;
    const int legendWidth = b.get(cd::kLegendWidth), legendHeight = b.get(cd::kLegendHeight);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, b.background());
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (b.flag(cd::kShowTitle)) {
        const std::string title = b.text(cd::kTitle);
        const SIZE t = ChartTextSize(dc, title);
        // Centred over the plot; a legend band as wide as the chart leaves it at the left edge.
        TextAt(dc, std::max(0, Round((k * c.width - k * legendWidth) / 2 - t.cx / 2.0)), Round(strip + 4), title);
    }
    if (b.kind() != 0) {
        const bool vertical = b.flag(cd::kShowVerticalLabel), unit = b.flag(cd::kShowUnitLabel);
        std::string text;
        if (vertical && unit) text = b.text(cd::kVerticalLabel) + " " + b.text(cd::kUnitLabel);
        else if (vertical) text = b.text(cd::kVerticalLabel);
        else if (unit) text = b.text(cd::kUnitLabel);
        if (!text.empty()) TextAt(dc, Round(k * w), Round(k * h + strip + 2), text);
        if (b.flag(cd::kShowHorizontalLabel)) {
            const std::string horizontal = b.text(cd::kHorizontalLabel);
            const SIZE t = ChartTextSize(dc, horizontal);
            // Likewise the label starts at the left edge at the least.
            const int x = std::max(0, Round(k * (c.width - legendWidth) - t.cx - w));
            TextAt(dc, x, Round(k * c.height - 1.5 * k * h - k * legendHeight), horizontal);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    const int32_t titleHeight = c.printing() ? Round(2 * h / k + 4) : Round(30 + h / (2 * k));
    b.set(cd::kTitleHeight, titleHeight);
    return titleHeight;
}

int32_t DrawChartFrame(HWND chart, HDC dc, int left, int top, int right, int bottom) {
    ChartBlocks b(chart);
    ChartCanvas c;
    if (!b.ok() || !MakeChartCanvas(dc, left, top, right, bottom, &c)) return 0;
    return DrawChartFrameOn(b, c);
}

// ---- Pie ----

namespace {

double PieAngle(double theta, double radiusY) {
    double cosine = std::cos(theta);
    const double sine = std::sin(theta);
    if (cosine == 0) cosine = 0.00001;
    double a = std::atan((radiusY * sine) / (130 * cosine));
    if (cosine < 0) a += kPi;
    else if (sine < 0) a += 2 * kPi;
    return a;
}

}  // namespace

void ComputePieAngles(ChartBlocks& b, int radiusY) {
    const double total = b.total();
    for (int32_t i = 0; i < b.count(); ++i) {
        const double start = i == 0 ? 0 : PieAngle(2 * kPi * b.cumulative(i) / total, radiusY);
        const double end = PieAngle(2 * kPi * b.cumulative(i + 1) / total, radiusY);
        b.setAngles(i, static_cast<float>(start), static_cast<float>(end));
    }
}

int32_t PiePercentage(const ChartBlocks& b, int32_t i) {
    const double start = b.cumulative(i), end = b.cumulative(i + 1), total = b.total();
    if (total <= 0) return 0;
    int32_t p = static_cast<int32_t>(std::floor((end - start) * 100 / total));
    const int32_t whole = static_cast<int32_t>(total);
    const int64_t remainder = whole > 0 ? (static_cast<int64_t>(static_cast<int32_t>(end) - static_cast<int32_t>(start)) * 100) % whole : 0;
    if (!(total / 2 > static_cast<double>(remainder))) ++p;
    return p;
}

namespace {

// The label of a segment: percentage, text or both, at 50 units outside the rim.
void DrawPieLabel(ChartBlocks& b, HDC dc, int radiusY, int32_t i, bool printing) {
    const int32_t p = PiePercentage(b, i);
    if (p == 0) return;
    const double total = b.total();
    const double start = b.cumulative(i), end = b.cumulative(i + 1);
    const double middle = 2 * kPi * (start + (end - start) / 2) / total;
    double x = 180 * std::cos(middle);
    double y = 180 * std::sin(middle) * radiusY / 130.0;
    if (b.threeD() && y < 0) y -= radiusY + 5;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%2d %%", p);
    std::string text;
    switch (b.get(cd::kLabelOption)) {
    case 1: text = percent; break;
    case 2: case 4: text = b.label(i); break;
    case 3: text = b.label(i) + "  " + percent; break;
    default: return;
    }
    if (b.get(cd::kLabelOption) == 4 && (printing || b.selected() != i)) return;
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, b.background());
    SetTextAlign(dc, (x < 0 ? TA_RIGHT : TA_LEFT) | TA_TOP);
    TextAt(dc, Round(x), Round(y), text);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

// Whether two logical points lie at least one device pixel apart.
bool ApartOnDevice(HDC dc, POINT a, POINT b) {
    POINT pts[2] = {a, b};
    LPtoDP(dc, pts, 2);
    return std::abs(pts[0].x - pts[1].x) >= 1 || std::abs(pts[0].y - pts[1].y) >= 1;
}

void DrawPieSideWall(ChartBlocks& b, HDC dc, int r, int32_t i, POINT from, POINT to) {
    const double startAngle = b.startAngle(i), endAngle = b.endAngle(i);
    if (startAngle < kPi && endAngle < kPi) return;
    if (!ApartOnDevice(dc, from, to)) return;
    HRGN band = CreateEllipticRgn(-130, 0, 130, -2 * r);
    HRGN between = CreateRectRgn(-130, 0, 130, -r);
    CombineRgn(band, band, between, RGN_OR);
    HRGN top = CreateEllipticRgn(-130, r + 2, 130, -r - 2);
    CombineRgn(band, band, top, RGN_DIFF);
    const int left = startAngle >= kPi ? from.x : -130;
    const int right = endAngle >= kPi && endAngle >= startAngle ? to.x : 130;
    HRGN span = CreateRectRgn(std::min(left, right), 1, std::max(left, right), -2 * r - 2);
    CombineRgn(band, band, span, RGN_AND);
    HBRUSH shade = CreateSolidBrush(ShadeColour(b.colour(i)));
    FillRgn(dc, band, shade);
    DeleteObject(shade);
    DeleteObject(span);
    DeleteObject(top);
    DeleteObject(between);
    DeleteObject(band);
    for (POINT p : {from, to}) {
        if (p.y < 0 || (p.y == 0 && p.x < 0)) {
            MoveToEx(dc, p.x, p.y, nullptr);
            LineTo(dc, p.x, p.y - r);
        }
    }
}

}  // namespace

void DrawPieOn(ChartBlocks& b, const ChartCanvas& c, int radiusY) {
    HDC dc = c.dc;
    const int32_t t = DrawChartFrameOn(b, c);
    const bool threeD = b.threeD();
    const int plotW = c.width - b.get(cd::kLegendWidth);
    const int plotH = c.height - b.get(cd::kLegendHeight) - (threeD ? 0 : t);
    b.set(cd::kBaseline, threeD ? 0 : t);
    if (plotW <= 100 || plotH <= 100) return;
    const double s = std::min(plotW, plotH);
    MapChart(c, 400, s, plotW / 2.0, threeD ? (plotH - 40) / 2.0 + 40 : t + plotH / 2.0, true);
    const int r = radiusY;
    ComputePieAngles(b, r);
    // Pie labels on a page: 0.625 of the printing size, in printer pixels, turned into pie units.
    HFONT font = CreateChartFont(b, c.printing() ? 0.625 * 5 * 400 / s : 1);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const double total = b.total();
    for (int32_t i = 0; i < b.count(); ++i) {
        const double a = 2 * kPi * b.cumulative(i) / total, e = 2 * kPi * b.cumulative(i + 1) / total;
        const POINT from{Round(130 * std::cos(a)), Round(r * std::sin(a))};
        const POINT to{Round(130 * std::cos(e)), Round(r * std::sin(e))};
        if (threeD) DrawPieSideWall(b, dc, r, i, from, to);
        const double sweep = e - a;
        if (sweep >= 6.27 || (ApartOnDevice(dc, from, to) && sweep >= 0.0055)) {
            HGDIOBJ oldBrush = SelectObject(dc, b.brush(i) ? b.brush(i) : GetStockObject(WHITE_BRUSH));
            Pie(dc, -130, r, 130, -r, from.x, from.y, to.x, to.y);
            SelectObject(dc, oldBrush);
        }
        if (b.get(cd::kLabelOption) != 4 || (!c.printing() && b.selected() == i)) DrawPieLabel(b, dc, r, i, c.printing());
    }
    if (threeD) {
        Arc(dc, -130, 0, 130, -2 * r, -130, -r, 130, -r);
        MoveToEx(dc, -130, -r, nullptr);
        LineTo(dc, -130, 0);
        MoveToEx(dc, 129, -r, nullptr);
        LineTo(dc, 129, 0);
    }
    Arc(dc, -130, r, 130, -r, 130, 0, 130, 0);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void DrawPieChart(HWND chart, HDC dc, int, int radiusY, int left, int top, int right, int bottom) {
    ChartBlocks b(chart);
    ChartCanvas c;
    if (!b.ok() || !MakeChartCanvas(dc, left, top, right, bottom, &c)) return;
    DrawPieOn(b, c, radiusY);
}

int32_t HitTestPieAt(ChartBlocks& b, int x, int y, int radiusY) {
    RECT client{};
    GetClientRect(b.window(), &client);
    const int plotW = client.right - b.get(cd::kLegendWidth);
    const int plotH = client.bottom - b.get(cd::kLegendHeight) - (b.threeD() ? 0 : b.get(cd::kTitleHeight));
    if (plotW <= 0 || plotH <= 0 || b.total() == 0) return -1;
    const double scale = 400.0 / std::min(plotW, plotH);
    const double cy = b.threeD() ? (plotH - 40) / 2.0 + 40 : b.get(cd::kTitleHeight) + plotH / 2.0;
    const double px = (x - plotW / 2.0) * scale, py = -(y - cy) * scale;
    const double r = radiusY;
    double ax = px, ay = py;
    if ((px / 130) * (px / 130) + (py / r) * (py / r) > 1) {
        if (!b.threeD() || std::fabs(px) > 130) return -1;
        const double rim = -r * std::sqrt(std::max(0.0, 1 - (px / 130) * (px / 130)));
        if (py > rim || py < rim - 40) return -1;
        ay = rim;
    }
    double angle = std::atan2(ay, ax);
    if (angle < 0) angle += 2 * kPi;
    ComputePieAngles(b, radiusY);
    for (int32_t i = 0; i < b.count(); ++i) {
        const double start = b.startAngle(i), end = b.endAngle(i);
        if (start <= angle && angle < end) return i;
        if (end < start && (angle >= start || angle < end)) return i;
    }
    // The last segment closes the ellipse at 2π.
    return b.count() > 0 && angle >= b.startAngle(b.count() - 1) ? b.count() - 1 : -1;
}
