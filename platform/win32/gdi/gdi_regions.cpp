// Regions as GDI objects (rectangle, ellipse and polygon regions, combining, hit tests) and the
// clip region of a DC. Regions filled or framed are in logical units; a DC's clip region is in
// device units, as Windows keeps it.
#include "gdi/gdi_internal.h"

#include <cmath>

using namespace win32;

namespace {

// Creates, combines and queries region objects and keeps the optional clip region of a DC. Handles
// are looked up in the GDI object table, and results are mostly reported as the empty, simple or
// complex type worked out here from the rectangle count. Filling converts a logical region with
// toDevice, draws it into a layer and composites that. Clip changes start from currentClip and are
// stored by setClip; a region handle given as clip is used unconverted, while clip rectangles go
// through DeviceRect first.
int typeOf(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Accepts corners in either order and treats right and bottom as exclusive: (10, 10, 0, 0) gives
// origin (0, 0) and size 10 by 10, covering pixels 0 to 9.
QRect ordered(int l, int t, int r, int b) {
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QSize(std::abs(r - l), std::abs(b - t)));
}

// Ownership moves into the object table, so the handle is all the caller holds and DeleteObject is
// how it lets go, as FrameRgn does.
HRGN newRegion(const QRegion& region) {
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Region;
    o->region = region;
    return AddGdiObject(std::move(o));
}

// The returned pointer still belongs to the object table. Null means a wrong handle, with the last
// error already set, so callers just return their own failure value.
GdiObject* region(HRGN h) {
    GdiObject* o = FindGdiObject(h, GdiType::Region);
    if (!o) SetLastError(ERROR_INVALID_HANDLE);
    return o;
}

// A logical-unit region in device units.
QRegion toDevice(DeviceContext& dc, const QRegion& logical) {
    // In MM_TEXT one unit is one pixel, so with a zero window origin the mapping is a plain shift
    // and the region's shape is kept without rebuilding it.
    if (dc.st.mapMode == MM_TEXT && dc.st.windowOrg.x == 0 && dc.st.windowOrg.y == 0)
        return logical.translated(dc.st.viewportOrg.x, dc.st.viewportOrg.y);
    QRegion out;
    // The far edges are passed as left + width because QRect::right() is inclusive: left 2 and
    // width 3 give right() 4 but edge 5. Adjoining rectangles thus hand over the same edge value.
    for (const QRect& r : logical) out += DeviceRect(dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return out;
}

// The clip region as it stands, or the whole drawable area when there is none.
QRegion currentClip(DeviceContext& dc) {
    // A clip that is set but empty hides everything; only an absent clip falls through to the
    // bounds.
    if (dc.st.clip) return *dc.st.clip;
    QRect bounds = TargetBounds(dc);
    // Without bounds a square from -32768 to 32767 stands in, so that excluding an area still has
    // something to subtract from.
    return QRegion(bounds.isEmpty() ? QRect(-32768, -32768, 65536, 65536) : bounds);
}

int setClip(DeviceContext& dc, const QRegion& clip) {
    dc.st.clip = clip;
    return typeOf(clip);
}

}  // namespace

// Coinciding edges still give a valid handle, to an empty region, which will do as a destination
// for CombineRgn.
HRGN CreateRectRgn(int left, int top, int right, int bottom) { return newRegion(QRegion(ordered(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) return 0;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return newRegion(QRegion(ordered(left, top, right, bottom), QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) {
    if (!r) return 0;
    return CreateEllipticRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    // The fill mode matters where the outline crosses itself: a five-pointed star drawn in one
    // stroke keeps its centre with WINDING and has a hole there with ALTERNATE.
    return newRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// Replaces the area inside the existing object, so the handle stays valid for whoever holds it.
BOOL SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
    GdiObject* r = region(h);
    if (!r) return FALSE;
    r->region = QRegion(ordered(left, top, right, bottom));
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    GdiObject* d = region(dst);
    GdiObject* a = region(src1);
    // The mode constants run without gaps from RGN_AND to RGN_COPY, so two comparisons cover them.
    // The destination must already exist and is left as it was on failure.
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    // Copying is handled before src2 is looked up, so that handle may be null in this mode.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return typeOf(d->region);
    }
    GdiObject* b = region(src2);
    if (!b) return ERROR;
    switch (mode) {
    // The result is worked out before it is assigned, so dst may be the same handle as either
    // source.
    case RGN_AND: d->region = a->region & b->region; break;
    case RGN_OR: d->region = a->region | b->region; break;
    case RGN_XOR: d->region = a->region ^ b->region; break;
    // Only RGN_DIFF is left here, and its order counts: src1 minus src2.
    default: d->region = a->region - b->region; break;
    }
    return typeOf(d->region);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GdiObject* x = region(a);
    GdiObject* y = region(b);
    // A wrong handle gives FALSE, even when both are wrong; two empty regions compare equal.
    return x && y && x->region == y->region ? TRUE : FALSE;
}

BOOL PtInRegion(HRGN h, int x, int y) {
    GdiObject* r = region(h);
    return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rect) {
    GdiObject* r = region(h);
    if (!r || !rect) return FALSE;
    // One shared pixel is enough. Rectangles that merely touch at an edge do not intersect, nor
    // does one of zero width or height.
    return r->region.intersects(ordered(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN h, RECT* rect) {
    GdiObject* r = region(h);
    if (!r || !rect) return ERROR;
    QRect box = r->region.boundingRect();
    *rect = r->region.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return typeOf(r->region);
}

int OffsetRgn(HRGN h, int dx, int dy) {
    GdiObject* r = region(h);
    if (!r) return ERROR;
    r->region.translate(dx, dy);
    return typeOf(r->region);
}

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH brush) {
    DeviceContext* dc = FindDc(hdc);
    GdiObject* r = region(h);
    GdiObject* b = ResolveBrush(brush);
    DrawCallNote note(hdc, "FillRgn");
    // The note is filled before the checks below, so a call that is about to fail still records
    // the arguments that could be resolved.
    if (note.call && r) {
        const QRect box = r->region.boundingRect();
        note.call->args = {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    if (note.call && b) {
        note.call->brushStyle = b->brush.lbStyle;
        note.call->brushColor = PlainColor(b->brush.lbColor);
        note.call->brushHatch = static_cast<int>(b->brush.lbHatch);
    }
    if (!dc || !r || !b) return FALSE;
    QRegion area = toDevice(*dc, r->region);
    // Nothing to paint counts as success, as does a layer left empty because no part is visible.
    if (area.isEmpty()) return TRUE;
    // The DC's own drawing mode is not consulted: a region fill always copies. Opaque lets
    // MakeLayer choose drawing straight onto a bitmap or window surface.
    Layer layer = MakeLayer(*dc, area.boundingRect(), R2_COPYPEN, LayerPixels::Opaque);
    if (layer.empty()) return TRUE;
    QPainterPath path;
    // A region's rectangles never overlap, so the path's odd-even filling cannot punch holes in
    // it.
    for (const QRect& rect : area) path.addRect(QRectF(rect));
    FillPathOnLayer(*dc, layer, path, b);
    // Needed even when the pixels are already in place, since this is the step that reports the
    // change.
    CompositeLayer(*dc, layer, R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN h) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    return FillRgn(hdc, h, dc->st.brush);
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH brush, int width, int height) {
    GdiObject* r = region(h);
    if (!r || width <= 0 || height <= 0) return FALSE;
    const QRegion& all = r->region;
    // A pixel is inside when the region also holds its neighbours at the frame's distance on all
    // four sides. For a region over 0 to 9 and width 2, the shifted copies leave 2 to 7, so the
    // frame takes 0, 1, 8 and 9.
    QRegion inner = all & all.translated(width, 0) & all.translated(-width, 0) & all.translated(0, height) &
                    all.translated(0, -height);
    // FillRgn takes a handle, so the frame becomes a temporary object, deleted whether or not the
    // fill succeeds. Its thickness is in logical units, as conversion happens only in FillRgn.
    HRGN frame = newRegion(all - inner);
    BOOL ok = FillRgn(hdc, frame, brush);
    DeleteObject(frame);
    return ok;
}

BOOL InvertRgn(HDC hdc, HRGN h) {
    DeviceContext* dc = FindDc(hdc);
    GdiObject* r = region(h);
    if (!dc || !r) return FALSE;
    // The rectangles do not overlap, so each visible pixel is inverted once; a second pass would
    // restore it.
    for (const QRect& rect : toDevice(*dc, r->region)) ApplyRop3(*dc, rect, nullptr, DSTINVERT);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN h, int mode) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (!h) {
        // A null handle means "no clip region" and makes sense only when replacing, not when
        // combining.
        if (mode != RGN_COPY) return ERROR;
        dc->st.clip.reset();
        return SIMPLEREGION;
    }
    GdiObject* r = region(h);
    if (!r) return ERROR;
    // With no clip set, combining starts from the whole drawable area, so RGN_DIFF yields that
    // area minus the region.
    QRegion now = currentClip(*dc);
    switch (mode) {
    case RGN_AND: return setClip(*dc, now & r->region);
    case RGN_OR: return setClip(*dc, now | r->region);
    case RGN_XOR: return setClip(*dc, now ^ r->region);
    case RGN_DIFF: return setClip(*dc, now - r->region);
    default: return setClip(*dc, r->region);
    }
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return ERROR;
    // Unlike the region given to ExtSelectClipRgn, this rectangle is in logical units and has to
    // be converted first.
    return setClip(*dc, currentClip(*dc) & DeviceRect(*dc, left, top, right, bottom));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return ERROR;
    return setClip(*dc, currentClip(*dc) - DeviceRect(*dc, left, top, right, bottom));
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return ERROR;
    if (!dc->st.clip) return SIMPLEREGION;
    // A distance is only scaled, with no origin added, and halves round away from zero: 3 units at
    // scale 1.5 move the clip by 5 pixels.
    dc->st.clip->translate(static_cast<int>(std::lround(dx * ScaleX(*dc))), static_cast<int>(std::lround(dy * ScaleY(*dc))));
    return typeOf(*dc->st.clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !rect) return ERROR;
    // A screen DC has no target image, so VisibleRegion would be empty for it; currentClip falls
    // back to its large square instead.
    QRegion visible = dc->kind == DcKind::Screen ? currentClip(*dc) : VisibleRegion(*dc);
    if (visible.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    QRect box = visible.boundingRect();
    QPointF a = ToLogicalF(*dc, box.left(), box.top());
    QPointF b = ToLogicalF(*dc, box.left() + box.width(), box.top() + box.height());
    // The smaller value is picked on each axis because a mapping whose y axis points up turns the
    // box's top into the larger logical value.
    rect->left = static_cast<LONG>(std::lround(std::min(a.x(), b.x())));
    rect->right = static_cast<LONG>(std::lround(std::max(a.x(), b.x())));
    rect->top = static_cast<LONG>(std::lround(std::min(a.y(), b.y())));
    rect->bottom = static_cast<LONG>(std::lround(std::max(a.y(), b.y())));
    return typeOf(visible);
}

int GetClipRgn(HDC hdc, HRGN h) {
    DeviceContext* dc = FindDc(hdc);
    // Looked up directly rather than through region(), so a wrong handle gives -1 without that
    // helper setting the last error.
    GdiObject* r = FindGdiObject(h, GdiType::Region);
    if (!dc || !r) return -1;
    // Zero tells the caller that no clip is set, and the passed region keeps its old contents.
    if (!dc->st.clip) return 0;
    r->region = *dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    return VisibleRegion(*dc).contains(ToDevice(*dc, x, y)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !rect) return FALSE;
    return VisibleRegion(*dc).intersects(DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom)) ? TRUE
                                                                                                            : FALSE;
}
