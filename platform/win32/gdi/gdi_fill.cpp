// Rectangle fills and pixels: FillRect and FrameRect with a given brush (or system colour + 1),
// InvertRect, DrawFocusRect (an inverted dotted frame, so drawing it twice removes it), PatBlt,
// SetPixel / GetPixel, and flood fills on image targets.
#include "gdi/gdi_internal.h"

#include <QPainter>

#include <algorithm>
#include <vector>

using namespace win32;

namespace {

// Fills device rectangles with a brush, unaffected by the drawing mode as block fills are.
BOOL fillDeviceRects(DeviceContext& dc, const QRegion& area, const GdiObject* brush) {
    if (area.isEmpty()) return TRUE;
    Layer layer = MakeLayer(dc, area.boundingRect(), R2_COPYPEN, LayerPixels::Opaque);
    if (layer.empty()) return TRUE;
    QPainterPath path;
    // The region's rectangles are collected in one path, so the brush is applied in a single fill.
    for (const QRect& r : area) path.addRect(QRectF(r));
    FillPathOnLayer(dc, layer, path, brush);
    CompositeLayer(dc, layer, R2_COPYPEN);
    return TRUE;
}

// Takes device coordinates, before the DC's offset is added to reach the image's pixels.
bool pixelInside(DeviceContext& dc, QPoint p) { return VisibleRegion(dc).contains(p); }

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDc(hdc);
    GdiObject* b = ResolveBrush(brush);
    DrawCallNote note(hdc, "FillRect");
    if (note.call && rect) note.call->args = {rect->left, rect->top, rect->right, rect->bottom};
    // The note has recorded the brush selected in the DC, but this call paints with the one it was
    // given, so the log entry is corrected.
    if (note.call && b) {
        note.call->brushStyle = b->brush.lbStyle;
        note.call->brushColor = PlainColor(b->brush.lbColor);
        note.call->brushHatch = static_cast<int>(b->brush.lbHatch);
    }
    if (!dc || !rect || !b) return 0;
    QRect d = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // An empty rectangle counts as success; 0 is kept for a missing DC, rectangle or brush.
    if (d.isEmpty()) return 1;
    return fillDeviceRects(*dc, QRegion(d), b);
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDc(hdc);
    GdiObject* b = ResolveBrush(brush);
    DrawCallNote note(hdc, "FrameRect");
    if (note.call && rect) note.call->args = {rect->left, rect->top, rect->right, rect->bottom};
    if (note.call && b) {
        note.call->brushStyle = b->brush.lbStyle;
        note.call->brushColor = PlainColor(b->brush.lbColor);
        note.call->brushHatch = static_cast<int>(b->brush.lbHatch);
    }
    if (!dc || !rect || !b) return 0;
    QRect d = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (d.isEmpty()) return 1;
    // The frame is one logical unit thick, but at least one pixel so that it does not vanish when
    // scaled down: a scale of 2.4 gives 2 pixels and 0.3 gives 1.
    int tx = std::max(1, DeviceWidth(*dc, 1));
    int ty = std::max(1, static_cast<int>(std::abs(ScaleY(*dc)) + 0.5));
    // If the rectangle is too thin to have an inside, the inner region is empty and the whole
    // rectangle is filled.
    QRegion frame = QRegion(d) - QRegion(d.adjusted(tx, ty, -tx, -ty));
    return fillDeviceRects(*dc, frame, b);
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !rect) return FALSE;
    // Inverting the destination needs neither brush nor source, and a second call on the same
    // rectangle restores the pixels.
    ApplyRop3(*dc, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), nullptr, DSTINVERT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !rect) return FALSE;
    QRect d = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (d.isEmpty()) return TRUE;
    Layer layer = MakeLayer(*dc, d);
    if (layer.empty()) return TRUE;
    for (int y = d.top(); y <= d.bottom(); ++y) {
        for (int x = d.left(); x <= d.right(); ++x) {
            bool border = x == d.left() || x == d.right() || y == d.top() || y == d.bottom();
            QPoint l(x - layer.at.x(), y - layer.at.y());
            // The dots sit where x + y is even in device coordinates, not counted from the
            // rectangle's corner, so drawing the same rectangle again hits the same pixels. The
            // layer can be smaller than the rectangle, hence the check before setPixel.
            if (!border || ((x + y) & 1) || !layer.image.rect().contains(l)) continue;
            layer.image.setPixel(l, 0xFFFFFFFFu);
        }
    }
    // XOR with white inverts the pixels under the dots, while the untouched pixels of the layer
    // leave the target as it is.
    CompositeLayer(*dc, layer, R2_XORPEN);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DrawCallNote note(hdc, "PatBlt", {x, y, width, height});
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    uint32_t code = (rop >> 16) & 0xFF;
    // The same comparison as in usesSource of the bitmap code: PATINVERT, code 0x5A, gives 0x12 on
    // both sides and passes, while SRCCOPY gives 0x33 against 0 and is refused.
    if (((code >> 2) & 0x33) != (code & 0x33)) {  // a source is not allowed here
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ApplyRop3(*dc, DeviceRect(*dc, x, y, x + width, y + height), nullptr, rop);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DrawCallNote note(hdc, "SetPixel", {x, y});
    if (note.call) note.call->color = PlainColor(color);
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    QPoint p = ToDevice(*dc, x, y);
    if (!pixelInside(*dc, p)) return CLR_INVALID;
    color = PlainColor(color);
    // On a painter the pixel is not read back, so the requested colour is returned. Save and
    // restore keep the painter's own pen.
    if (dc->kind == DcKind::Painter) {
        dc->painter->save();
        dc->painter->setPen(QColor::fromRgb(ToQRgb(color)));
        dc->painter->drawPoint(p);
        dc->painter->restore();
        return color;
    }
    QImage* image = TargetImage(*dc);
    if (!image) return CLR_INVALID;
    QPoint px = p + dc->offset;
    image->setPixel(px, 0xFF000000u | ToQRgb(color));
    TargetChanged(*dc, QRect(p, QSize(1, 1)));
    // Read back after TargetChanged, so the caller gets the colour the image really holds, which
    // need not be the one asked for.
    return FromQRgb(image->pixel(px));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    QPoint p = ToDevice(*dc, x, y);
    QImage* image = TargetImage(*dc);
    // A DC without a target image has no pixels to read and yields CLR_INVALID, as does a point
    // outside the visible region.
    if (!image || !pixelInside(*dc, p)) return CLR_INVALID;
    return FromQRgb(image->pixel(p + dc->offset));
}

// Collects the connected area first, as horizontal runs, and paints it in one go at the end. The
// image stays unchanged during the search, so the colour tests see the original pixels throughout.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    QImage* image = TargetImage(*dc);
    QPoint start = ToDevice(*dc, x, y);
    if (!image || !pixelInside(*dc, start)) return FALSE;
    QRegion visible = VisibleRegion(*dc);
    QRgb key = ToQRgb(PlainColor(color)) & 0xFFFFFFu;
    auto at = [&](QPoint p) { return image->pixel(p + dc->offset) & 0xFFFFFFu; };
    // With FLOODFILLSURFACE the area consists of pixels of the given colour; otherwise the colour
    // is the border and everything up to it is filled. A start pixel that fails this test makes
    // the call fail.
    auto fillable = [&](QPoint p) { return type == FLOODFILLSURFACE ? at(p) == key : at(p) != key; };
    if (!fillable(start)) return FALSE;

    QRect box = visible.boundingRect();
    // One byte per pixel of the visible area's bounding box marks what is already in a run. As the
    // image does not change during the search, these marks alone keep it from running forever.
    std::vector<uint8_t> seen(static_cast<size_t>(box.width()) * static_cast<size_t>(box.height()), 0);
    auto mark = [&](QPoint p) -> uint8_t& {
        return seen[static_cast<size_t>(p.y() - box.top()) * static_cast<size_t>(box.width()) +
                    static_cast<size_t>(p.x() - box.left())];
    };
    std::vector<QPoint> stack{start};
    QRegion filled;
    std::vector<QRect> runs;
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        // The box test must come first, because mark indexes the vector without checking its
        // range.
        if (!box.contains(p) || mark(p) || !visible.contains(p) || !fillable(p)) continue;
        int x0 = p.x(), x1 = p.x();
        while (x0 - 1 >= box.left() && !mark(QPoint(x0 - 1, p.y())) && visible.contains(QPoint(x0 - 1, p.y())) &&
               fillable(QPoint(x0 - 1, p.y())))
            --x0;
        while (x1 + 1 <= box.right() && !mark(QPoint(x1 + 1, p.y())) && visible.contains(QPoint(x1 + 1, p.y())) &&
               fillable(QPoint(x1 + 1, p.y())))
            ++x1;
        // Each pixel of the run offers its neighbours above and below as new starts. Many of them
        // end up in the same run, and the mark test drops the surplus when they are popped.
        for (int i = x0; i <= x1; ++i) {
            mark(QPoint(i, p.y())) = 1;
            stack.push_back(QPoint(i, p.y() - 1));
            stack.push_back(QPoint(i, p.y() + 1));
        }
        runs.push_back(QRect(x0, p.y(), x1 - x0 + 1, 1));
    }
    // Rows are disjoint one-pixel bands: sorted by row and column they form a valid region.
    std::sort(runs.begin(), runs.end(), [](const QRect& a, const QRect& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    filled.setRects(runs.data(), static_cast<int>(runs.size()));
    // The brush is the DC's current one; the colour argument only steers the search.
    return fillDeviceRects(*dc, filled, CurrentBrush(*dc));
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) { return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER); }
