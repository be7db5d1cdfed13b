// Pens and brushes as they reach pixels: brush fills (solid, hatched with the background colour or
// transparent gaps, pattern), thin pens drawn pixel by pixel with the Windows dash styles and the
// end point left out, and wide pens with round ends and joins.
#include "gdi/gdi_internal.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace win32 {
namespace {

struct DashStyle {
    const int* runs = nullptr;  // on, off, on, off ... in pixels
    int count = 0;
};

DashStyle dashFor(int style) {
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return {dash, 2};
    case PS_DOT: return {dot, 2};
    case PS_DASHDOT: return {dashDot, 4};
    case PS_DASHDOTDOT: return {dashDotDot, 6};
    default: return {};
    }
}

// Writes thin-pen pixels into a layer, following the dash pattern across segments.
class ThinPen {
public:
    ThinPen(Layer& layer, QRgb pen, QRgb gap, bool opaqueGaps, DashStyle dash)
        : layer_(layer), pen_(pen), gap_(gap), opaque_(opaqueGaps), dash_(dash) {
        if (dash_.count) left_ = dash_.runs[0];
        clipBounds_ = layer_.clip.boundingRect();
        clipIsRect_ = layer_.clip.rectCount() <= 1;
    }

    void line(QPoint a, QPoint b, bool includeEnd) {
        const long long dx = std::llabs(static_cast<long long>(b.x()) - a.x());
        const long long dy = std::llabs(static_cast<long long>(b.y()) - a.y());
        if (std::max(dx, dy) > kLongLine) {
            clippedLine(a, b, includeEnd);
            return;
        }
        steps(a, b, includeEnd);
    }

private:
    // No surface is this wide: a longer line is cut to the part that can show before its pixels
    // are walked, its coordinates far enough out to overflow the walk's sums.
    static constexpr long long kLongLine = 1 << 16;

    // Bresenham's walk from a to b, its sums in 64 bits so far-apart ends cannot overflow them.
    void steps(QPoint a, QPoint b, bool includeEnd) {
        int x = a.x(), y = a.y();
        const long long dx = std::llabs(static_cast<long long>(b.x()) - x);
        const long long dy = -std::llabs(static_cast<long long>(b.y()) - y);
        const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
        long long err = dx + dy;
        for (;;) {
            if (x == b.x() && y == b.y()) {
                if (includeEnd) plot(x, y);
                return;
            }
            plot(x, y);
            const long long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // A long line: the part inside the visible area (with a margin) is walked; the dash pattern
    // still moves on by the pixels left out, so the dashes line up as along the whole line.
    void clippedLine(QPoint a, QPoint b, bool includeEnd) {
        const QRect area = layer_.target ? clipBounds_ : QRect(layer_.at, layer_.image.size());
        const double ax = a.x(), ay = a.y(), ddx = double(b.x()) - ax, ddy = double(b.y()) - ay;
        double t0 = 0, t1 = 1;
        // Liang-Barsky: each edge narrows the part of the line inside.
        auto edge = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        const double margin = 2;
        const long long total = std::max(std::llabs(static_cast<long long>(b.x()) - a.x()),
                                         std::llabs(static_cast<long long>(b.y()) - a.y()));
        const bool inside = !area.isEmpty() && edge(-ddx, ax - (area.left() - margin)) &&
                            edge(ddx, (area.right() + margin) - ax) && edge(-ddy, ay - (area.top() - margin)) &&
                            edge(ddy, (area.bottom() + margin) - ay) && t0 <= t1;
        if (!inside) {
            skip(total + (includeEnd ? 1 : 0));
            return;
        }
        auto at = [&](double t) { return QPoint(int(std::lround(ax + t * ddx)), int(std::lround(ay + t * ddy))); };
        auto stepsTo = [&](QPoint p) {
            return std::max(std::llabs(static_cast<long long>(p.x()) - a.x()),
                            std::llabs(static_cast<long long>(p.y()) - a.y()));
        };
        const QPoint from = t0 > 0 ? at(t0) : a;
        const QPoint to = t1 < 1 ? at(t1) : b;
        skip(stepsTo(from));
        if (t1 >= 1) {
            steps(from, to, includeEnd);
            return;
        }
        steps(from, to, true);
        skip(total - stepsTo(to) - 1 + (includeEnd ? 1 : 0));
    }

    // Moves the dash pattern on by `count` pixels without drawing them.
    void skip(long long count) {
        if (!dash_.count || count <= 0) return;
        int period = 0;
        for (int i = 0; i < dash_.count; ++i) period += dash_.runs[i];
        for (long long i = count % period; i > 0; --i) nextDash();
    }

    // The dash state of the next pixel: on or off; the pattern moves on by one.
    bool nextDash() {
        if (!dash_.count) return true;
        const bool on = (run_ % 2) == 0;
        if (--left_ <= 0) {
            run_ = (run_ + 1) % dash_.count;
            left_ = dash_.runs[run_];
        }
        return on;
    }

    void plot(int x, int y) {
        const bool on = nextDash();
        if (!on && !opaque_) return;
        if (layer_.target) {
            QPoint p(x, y);
            if (!clipBounds_.contains(p) || (!clipIsRect_ && !layer_.clip.contains(p))) return;
            reinterpret_cast<QRgb*>(layer_.target->scanLine(y + layer_.offset.y()))[x + layer_.offset.x()] =
                (on ? pen_ : gap_) | 0xFF000000u;
            return;
        }
        int lx = x - layer_.at.x(), ly = y - layer_.at.y();
        if (lx < 0 || ly < 0 || lx >= layer_.image.width() || ly >= layer_.image.height()) return;
        reinterpret_cast<QRgb*>(layer_.image.scanLine(ly))[lx] = on ? pen_ : gap_;
    }

    Layer& layer_;
    QRect clipBounds_;
    bool clipIsRect_ = true;
    QRgb pen_, gap_;
    bool opaque_;
    DashStyle dash_;
    int run_ = 0;
    int left_ = 0;
};

QImage hatchTexture(int hatch, QRgb fg, QRgb bg) {
    QImage tex(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool h = y == 7, v = x == 7, f = x == y, b = x + y == 7;
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL: on = h; break;
            case HS_VERTICAL: on = v; break;
            case HS_FDIAGONAL: on = f; break;
            case HS_BDIAGONAL: on = b; break;
            case HS_CROSS: on = h || v; break;
            case HS_DIAGCROSS: on = f || b; break;
            default: break;
            }
            tex.setPixel(x, y, on ? fg : bg);
        }
    }
    return tex;
}

int penStyle(DeviceContext& dc) {
    const GdiObject& pen = CurrentPen(dc);
    int style = static_cast<int>(pen.pen.lopnStyle) & PS_STYLE_MASK;
    // Dashes belong to thin pens; wide pens are drawn solid.
    if (PenDeviceWidth(dc) > 1 && style != PS_NULL && style != PS_INSIDEFRAME) style = PS_SOLID;
    return style;
}

QRgb opaque(COLORREF c) { return 0xFF000000u | ToQRgb(c); }

}  // namespace

const GdiObject& CurrentPen(DeviceContext& dc) {
    if (const GdiObject* p = FindGdiObject(dc.st.pen, GdiType::Pen)) return *p;
    return *FindGdiObject(StockObject(BLACK_PEN));
}

const GdiObject* CurrentBrush(DeviceContext& dc) {
    if (const GdiObject* b = FindGdiObject(dc.st.brush, GdiType::Brush)) return b;
    return FindGdiObject(StockObject(WHITE_BRUSH));
}

int PenDeviceWidth(DeviceContext& dc) {
    const GdiObject& pen = CurrentPen(dc);
    if ((static_cast<int>(pen.pen.lopnStyle) & PS_STYLE_MASK) == PS_NULL) return 0;
    return std::max(1, DeviceWidth(dc, pen.pen.lopnWidth.x));
}

bool BrushFor(DeviceContext& dc, const GdiObject* b, QBrush* out) {
    if (!b || b->type != GdiType::Brush) return false;
    switch (b->brush.lbStyle) {
    case BS_SOLID: *out = QBrush(QColor::fromRgb(ToQRgb(b->brush.lbColor))); return true;
    case BS_HATCHED: {
        QRgb bg = dc.st.bkMode == OPAQUE ? opaque(dc.st.bk) : 0u;
        *out = QBrush(hatchTexture(static_cast<int>(b->brush.lbHatch), opaque(b->brush.lbColor), bg));
        return true;
    }
    case BS_PATTERN: {
        if (b->pattern.isNull()) return false;
        // Pattern pixels are all opaque: as such Qt copies them rather than blending each one.
        QImage tex = b->pattern.convertToFormat(QImage::Format_RGB32);
        if (b->monoPattern) {
            // Monochrome patterns take the DC's colours: black bits the text colour, white the background.
            for (int y = 0; y < tex.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(tex.scanLine(y));
                for (int x = 0; x < tex.width(); ++x)
                    line[x] = qGray(line[x]) >= 128 ? opaque(dc.st.bk) : opaque(dc.st.text);
            }
        }
        *out = QBrush(tex);
        return true;
    }
    default: return false;
    }
}

void FillPathOnLayer(DeviceContext& dc, Layer& layer, const QPainterPath& path, const GdiObject* brush) {
    QBrush qb;
    if (layer.empty() || !BrushFor(dc, brush, &qb)) return;
    LayerPainter p(layer);
    p->setBrushOrigin(QPoint(dc.st.brushOrg.x, dc.st.brushOrg.y));
    p->setPen(Qt::NoPen);
    p->setBrush(qb);
    p->drawPath(path);
}

void StrokePolyline(DeviceContext& dc, Layer& layer, const std::vector<QPoint>& points, bool closed,
                    bool drawLastPixel) {
    int width = PenDeviceWidth(dc);
    if (layer.empty() || width == 0 || points.empty()) return;
    const GdiObject& pen = CurrentPen(dc);
    QRgb color = opaque(pen.pen.lopnColor);
    if (width <= 1 && !layer.direct) {
        ThinPen thin(layer, color, opaque(dc.st.bk), dc.st.bkMode == OPAQUE, dashFor(penStyle(dc)));
        for (size_t i = 0; i + 1 < points.size(); ++i) thin.line(points[i], points[i + 1], false);
        if (closed && points.size() > 1)
            thin.line(points.back(), points.front(), false);
        else if (drawLastPixel || points.size() == 1)
            thin.line(points.back(), points.back(), true);
        return;
    }
    QPainterPath path;
    path.moveTo(QPointF(points.front()));
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(QPointF(points[i]));
    if (closed) path.closeSubpath();
    StrokePath(dc, layer, path);
}

void StrokePath(DeviceContext& dc, Layer& layer, const QPainterPath& path) {
    int width = PenDeviceWidth(dc);
    if (layer.empty() || width == 0) return;
    const GdiObject& pen = CurrentPen(dc);
    QColor color = QColor::fromRgb(ToQRgb(pen.pen.lopnColor));
    LayerPainter p(layer);
    p->translate(0.5, 0.5);
    p->setBrush(Qt::NoBrush);
    DashStyle dash = dashFor(penStyle(dc));
    if (width > 1) {
        p->setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else if (dash.count) {
        if (dc.st.bkMode == OPAQUE) {
            p->setPen(QPen(QColor::fromRgb(ToQRgb(dc.st.bk)), 0));
            p->drawPath(path);
        }
        QPen qp(color, 0);
        QList<qreal> runs;
        for (int i = 0; i < dash.count; ++i) runs << dash.runs[i];
        qp.setDashPattern(runs);
        p->setPen(qp);
    } else {
        p->setPen(QPen(color, 0));
    }
    p->drawPath(path);
}

}  // namespace win32
