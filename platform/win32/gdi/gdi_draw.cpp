// Lines and filled shapes in Windows geometry: LineTo and Polyline leave out the end point,
// Rectangle and Ellipse leave out the right and bottom edges (one pixel more without a pen), arcs
// run counter-clockwise from the start radial to the end radial. Each shape is drawn into a layer
// and put onto the target with the DC's drawing mode (SetROP2).
#include "gdi/gdi_internal.h"

#include <QPainterPath>

#include <cmath>

using namespace win32;

namespace {

// Draws one shape: `draw` paints onto a layer over `bounds` (device units, grown by the pen).
template <class F>
BOOL drawShape(HDC hdc, const QRect& bounds, F draw) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    // The pen paints beyond the geometry, so the layer gets a margin of the pen's width plus one
    // pixel on every side; with a smaller one thick outlines could be cut off.
    int grow = PenDeviceWidth(*dc) + 1;
    Layer layer = MakeLayer(*dc, bounds.adjusted(-grow, -grow, grow, grow), dc->st.rop2, LayerPixels::Opaque);
    if (layer.empty()) return TRUE;
    draw(*dc, layer);
    CompositeLayer(*dc, layer, dc->st.rop2);
    return TRUE;
}

// The rectangle includes the extreme points themselves, so a horizontal line from (0,5) to (10,5)
// has bounds 11 wide and 1 high and is not taken for empty.
QRect boundsOf(const std::vector<QPoint>& pts) {
    if (pts.empty()) return QRect();
    QPolygon poly(QList<QPoint>(pts.begin(), pts.end()));
    return poly.boundingRect();
}

// The count must not be negative, as the cast would turn it into a huge reservation. Callers check
// it first.
std::vector<QPoint> devicePoints(DeviceContext& dc, const POINT* points, int count) {
    std::vector<QPoint> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(ToDevice(dc, points[i].x, points[i].y));
    return out;
}

Qt::FillRule fillRule(DeviceContext& dc) { return dc.st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

// The rectangle of a closed shape: the fill covers `fill`, the pen runs along `stroke`.
struct ShapeRects {
    QRectF fill;
    // Stays null when the DC has no pen; the shapes test for that and skip the outline.
    QRectF stroke;
};

ShapeRects shapeRects(DeviceContext& dc, int l, int t, int r, int b) {
    QRect d = DeviceRect(dc, l, t, r, b);
    ShapeRects s;
    int pen = PenDeviceWidth(dc);
    // For a device rectangle 10 pixels wide starting at 0, the fill without a pen is 9 wide and
    // covers pixels 0 to 8. With a pen the fill is 10 wide and the stroke runs from 0 to 9, the
    // first and last pixel.
    if (pen == 0) {
        s.fill = QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1);
        return s;
    }
    s.fill = QRectF(d);
    s.stroke = QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1);
    const GdiObject& p = CurrentPen(dc);
    // An inside-frame pen is moved inwards by half its width so that it stays within the shape. A
    // pen of 4 on the stroke from 0 to 9 runs from 2 to 7.
    if ((static_cast<int>(p.pen.lopnStyle) & PS_STYLE_MASK) == PS_INSIDEFRAME && pen > 1) {
        double in = pen / 2.0;
        s.stroke.adjust(in, in, -in, -in);
    }
    return s;
}

// The parametric angle (degrees) on the ellipse in `rect` of the radial through device point p.
double ellipseAngle(const QRectF& rect, QPointF p) {
    // Dividing by the radii turns the ellipse into a circle, and y is negated because device y
    // grows downwards while Qt's arc angles run counter-clockwise. On an ellipse 20 wide and 10
    // high, a point 10 right of and 5 above the centre gives 45 degrees. The minimum radius of 0.5
    // avoids dividing by zero for flat rectangles.
    QPointF c = rect.center();
    double a = std::max(rect.width() / 2.0, 0.5), b = std::max(rect.height() / 2.0, 0.5);
    return std::atan2(-(p.y() - c.y()) / b, (p.x() - c.x()) / a) * 180.0 / M_PI;
}

enum class ArcKind { Arc, Pie, Chord };

QPainterPath arcPath(const QRectF& rect, QPointF start, QPointF end, ArcKind kind) {
    double a0 = ellipseAngle(rect, start);
    // The loops below bring the sweep above 0 and up to 360, which makes the arc run
    // counter-clockwise. From 170 to -170 the difference is -340, which becomes 20. Equal radials
    // give 0, which becomes the full ellipse.
    double sweep = ellipseAngle(rect, end) - a0;
    while (sweep <= 0) sweep += 360.0;
    while (sweep > 360.0) sweep -= 360.0;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        // Starting at the centre makes arcTo add the first radial line, and closing the path adds
        // the second. The other kinds start on the ellipse itself, so no line leads to the arc,
        // and a chord is closed by a straight line between its ends.
        path.moveTo(rect.center());
        path.arcTo(rect, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, a0);
        path.arcTo(rect, a0, sweep);
        if (kind == ArcKind::Chord) path.closeSubpath();
    }
    return path;
}

BOOL arcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    QPointF start = ToDeviceF(*dc, xs, ys), end = ToDeviceF(*dc, xe, ye);
    return drawShape(hdc, DeviceRect(*dc, l, t, r, b), [&](DeviceContext& d, Layer& layer) {
        ShapeRects rects = shapeRects(d, l, t, r, b);
        if (kind != ArcKind::Arc) {
            QPainterPath fill = arcPath(rects.fill, start, end, kind);
            FillPathOnLayer(d, layer, fill, CurrentBrush(d));
        }
        // An open arc runs along the plain rectangle less its right and bottom pixel, so the
        // inward shift for inside-frame pens does not apply to it.
        if (kind == ArcKind::Arc) rects.stroke = QRectF(DeviceRect(d, l, t, r, b)).adjusted(0, 0, -1, -1);
        if (!rects.stroke.isNull()) StrokePath(d, layer, arcPath(rects.stroke, start, end, kind));
    });
}

BOOL polyline(HDC hdc, const std::vector<QPoint>& pts) {
    return drawShape(hdc, boundsOf(pts), [&](DeviceContext& d, Layer& layer) {
        StrokePolyline(d, layer, pts, false, false);
    });
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->st.pos;
    // The position is kept in logical units and converted only when a line is drawn, so a mapping
    // changed in between affects it too.
    dc->st.pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDc(hdc);
    // The note is taken before the position moves, so the log holds the line's start followed by
    // its end.
    DrawCallNote note(hdc, "LineTo", {dc ? dc->st.pos.x : 0, dc ? dc->st.pos.y : 0, x, y});
    if (!dc) return FALSE;
    // Both ends are converted before the position is overwritten on the next line; the other order
    // would give a line of no length.
    std::vector<QPoint> pts{ToDevice(*dc, dc->st.pos.x, dc->st.pos.y), ToDevice(*dc, x, y)};
    dc->st.pos = POINT{x, y};
    return polyline(hdc, pts);
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DrawCallNote note(hdc, "Polyline");
    if (note.call && points)
        for (int i = 0; i < static_cast<int>(count); ++i) note.call->args.insert(note.call->args.end(), {points[i].x, points[i].y});
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !points || count < 2) return FALSE;
    return polyline(hdc, devicePoints(*dc, points, count));
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
    DrawCallNote note(hdc, "PolylineTo");
    if (note.call && points)
        for (int i = 0; i < static_cast<int>(count); ++i) note.call->args.insert(note.call->args.end(), {points[i].x, points[i].y});
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !points || count == 0) return FALSE;
    // The current position is the first point, which is why a single given point is enough here
    // while Polyline needs two.
    std::vector<QPoint> pts{ToDevice(*dc, dc->st.pos.x, dc->st.pos.y)};
    for (DWORD i = 0; i < count; ++i) pts.push_back(ToDevice(*dc, points[i].x, points[i].y));
    // The last point becomes the current position, so a following LineTo continues from it.
    dc->st.pos = points[count - 1];
    return polyline(hdc, pts);
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
    DrawCallNote note(hdc, "PolyPolygon", {polygons});
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !points || !counts || polygons <= 0) return FALSE;
    std::vector<std::vector<QPoint>> shapes;
    QRect bounds;
    // The points of all polygons lie one after another in a single array. With counts 3 and 4, the
    // first polygon takes points 0 to 2 and the second 3 to 6.
    const POINT* next = points;
    for (int i = 0; i < polygons; ++i) {
        // One polygon with fewer than two points rejects the whole call, and nothing has been
        // drawn by then.
        if (counts[i] < 2) return FALSE;
        shapes.push_back(devicePoints(*dc, next, counts[i]));
        bounds |= boundsOf(shapes.back());
        next += counts[i];
    }
    // All polygons go into one path so that the fill rule sees them together: in alternate mode a
    // square inside another leaves a hole, which separate fills would paint over. The outlines
    // follow after the fill, so that it cannot cover them.
    return drawShape(hdc, bounds, [&](DeviceContext& d, Layer& layer) {
        QPainterPath fill;
        fill.setFillRule(fillRule(d));
        for (const auto& s : shapes) {
            QPolygonF poly;
            for (const QPoint& p : s) poly << QPointF(p);
            fill.addPolygon(poly);
            fill.closeSubpath();
        }
        FillPathOnLayer(d, layer, fill, CurrentBrush(d));
        for (const auto& s : shapes) StrokePolyline(d, layer, s, true, false);
    });
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DrawCallNote note(hdc, "Polygon");
    if (note.call && points)
        for (int i = 0; i < static_cast<int>(count); ++i) note.call->args.insert(note.call->args.end(), {points[i].x, points[i].y});
    // A single polygon is passed on as a list of one, and PolyPolygon makes the checks for null
    // points and too small a count.
    INT n = count;
    return PolyPolygon(hdc, points, &n, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DrawCallNote note(hdc, "Rectangle", {left, top, right, bottom});
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    return drawShape(hdc, DeviceRect(*dc, left, top, right, bottom), [&](DeviceContext& d, Layer& layer) {
        ShapeRects rects = shapeRects(d, left, top, right, bottom);
        QPainterPath fill;
        fill.addRect(rects.fill);
        FillPathOnLayer(d, layer, fill, CurrentBrush(d));
        if (rects.stroke.isNull()) return;
        QRectF s = rects.stroke;
        // An inside-frame pen of odd width leaves half coordinates, which are rounded here to
        // whole pixels: with a pen of 3, a stroke from 0 to 9 becomes 1.5 to 7.5 and then 2 to 8.
        int l = qRound(s.left()), t = qRound(s.top()), r = qRound(s.right()), b = qRound(s.bottom());
        std::vector<QPoint> outline{QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b)};
        StrokePolyline(d, layer, outline, true, false);
    });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    DrawCallNote note(hdc, "RoundRect", {left, top, right, bottom, width, height});
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    // Width and height are those of the whole corner ellipse, so they are halved to radii after
    // scaling: a width of 10 at scale 2 gives a radius of 10. The absolute value allows negative
    // sizes and mirrored axes.
    double rx = std::fabs(width * ScaleX(*dc)) / 2.0, ry = std::fabs(height * ScaleY(*dc)) / 2.0;
    return drawShape(hdc, DeviceRect(*dc, left, top, right, bottom), [&](DeviceContext& d, Layer& layer) {
        ShapeRects rects = shapeRects(d, left, top, right, bottom);
        QPainterPath fill;
        fill.addRoundedRect(rects.fill, rx, ry);
        FillPathOnLayer(d, layer, fill, CurrentBrush(d));
        if (rects.stroke.isNull()) return;
        QPainterPath stroke;
        stroke.addRoundedRect(rects.stroke, rx, ry);
        StrokePath(d, layer, stroke);
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DrawCallNote note(hdc, "Ellipse", {left, top, right, bottom});
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    return drawShape(hdc, DeviceRect(*dc, left, top, right, bottom), [&](DeviceContext& d, Layer& layer) {
        ShapeRects rects = shapeRects(d, left, top, right, bottom);
        QPainterPath fill;
        fill.addEllipse(rects.fill);
        FillPathOnLayer(d, layer, fill, CurrentBrush(d));
        if (rects.stroke.isNull()) return;
        QPainterPath stroke;
        stroke.addEllipse(rects.stroke);
        StrokePath(d, layer, stroke);
    });
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    DrawCallNote note(dc, "Arc", {l, t, r, b, xs, ys, xe, ye});
    return arcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}

BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    DrawCallNote note(dc, "Pie", {l, t, r, b, xs, ys, xe, ye});
    return arcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    DrawCallNote note(dc, "Chord", {l, t, r, b, xs, ys, xe, ye});
    return arcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}
