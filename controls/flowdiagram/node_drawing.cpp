// Drawing of a diagram object on any device context (window, printer page, preview, bird's-eye
// view): a shape from its drawing primitives with an optional shadow, a swimlane as its lines, a
// link as an orthogonal route with rounded corners and a decoration at each end, then the texts in
// the texts' mapping, and the connection points last when asked.
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/main_view.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Kind 10 has the longest outline, exactly 16 corners, and BuildPartPolygon writes without a bound
// check, so a kind with more corners needs this raised first.
constexpr int kMaxPolygon = 16;

// Pen styles from PS_SOLID up to PS_INSIDEFRAME pass through; a larger stored value is drawn
// solid.
int penStyleOf(uint32_t style) { return style <= PS_INSIDEFRAME ? static_cast<int>(style) : PS_SOLID; }

// For these kinds DrawShape reads m_route[0] as row count (x) and row height (y), not as a point
// of a route.
bool isListShape(ShapeKindFlags kind) {
    return kind == shape_kind::kListA || kind == shape_kind::kListB || kind == shape_kind::kListC;
}

// Text 0 of these kinds is laid out in m_rect with word wrapping instead of in its own rectangle;
// see DrawTexts.
bool isNoteShape(ShapeKindFlags kind) { return kind == shape_kind::kNote || kind == shape_kind::kNoteLike; }

// LineTo leaves out the end pixel itself and moves the current position to (x2, y2).
void lineBetween(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The arc of kinds 17 and 18, moved by (dx, dy).
// A picture part: the module's picture number `extra`, stretched onto the part's rectangle moved up
// by 2; a number past the module's pictures draws nothing.
void drawPicturePart(HDC dc, const NodePart& part) {
    HBITMAP picture = FlowModule().PartPicture(part.extra);
    if (!picture) return;
    HDC source = CreateCompatibleDC(dc);
    // The picture stays owned by the module: it is only selected here, and must be selected out
    // again before the memory context goes, since a bitmap can be in one context at a time.
    HGDIOBJ old = SelectObject(source, picture);
    const RECT& r = part.rect;
    StretchBlt(dc, r.left, r.top - 2, r.right - r.left, r.bottom - r.top, source, 0, 0, 16, 15, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// A rectangle with top below bottom marks a mirrored arc: x0 and x1 swap sides. The ellipse is
// centred on x1 and is about as wide as the part is high, so a part (0, 0, 20, 40) gives d = 20
// and a box from x 0 to 40. Arc runs counterclockwise by default, and kinds 17 and 18 exchange the
// start and end points, so they draw opposite portions of the ellipse.
void drawArcPart(HDC dc, const NodePart& part, int dx, int dy) {
    const RECT& r = part.rect;
    const int x0 = r.top <= r.bottom ? r.left : r.right;
    const int x1 = r.top <= r.bottom ? r.right : r.left;
    const int upper = std::min(r.top, r.bottom), lower = std::max(r.top, r.bottom);
    const int d = (lower - upper) / 2;
    if (part.kind == 17)
        Arc(dc, x1 - d + dx, upper + 1 + dy, x1 + d + dx, lower + dy, x0 + dx, upper + dy, x1 + dx, lower + dy);
    else
        Arc(dc, x1 - d + 5 + dx, upper + 1 + dy, x1 + d + dx, lower + dy, x1 + dx, lower + dy, x0 + dx, upper + dy);
}

// Texts are drawn in a mapping of 1440 window units to (zoom / 10) x 144 device units.
struct TextMapping {
    HDC dc;
    int mode = 0;
    SIZE window{0, 0}, viewport{0, 0};
    // The mode is set first because extents are ignored in fixed modes such as MM_TEXT. Zoom 100
    // gives 1440 to 1440, one to one; zoom 50 gives 720, half size. The integer division makes
    // steps of ten, so zoom 55 also gives 720, and the smallest step is 144.
    TextMapping(HDC d, int zoom) : dc(d) {
        mode = SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1440, 1440, &window);
        const int extent = std::max(1, zoom / 10) * 144;
        SetViewportExtEx(dc, extent, extent, &viewport);
    }
    // Extents are put back while the mode is still anisotropic, because the old mode may ignore
    // them; the mode itself comes last.
    ~TextMapping() {
        SetWindowExtEx(dc, window.cx, window.cy, nullptr);
        SetViewportExtEx(dc, viewport.cx, viewport.cy, nullptr);
        SetMapMode(dc, mode);
    }
    // A diagram rectangle in the mapping's logical units.
    RECT Logical(RECT r) const {
        // Diagram rectangles already hold their final size, so only the font should be scaled by
        // the mapping. Subtracting the window origin gives device units, and DPtoLP turns these
        // into units that land on the same spot: at zoom 50 with origin 0, x = 100 becomes 200,
        // which is drawn at device 100 again.
        POINT origin{0, 0};
        GetWindowOrgEx(dc, &origin);
        POINT corners[2] = {{r.left - origin.x, r.top - origin.y}, {r.right - origin.x, r.bottom - origin.y}};
        DPtoLP(dc, corners, 2);
        return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
};

// Works on a copy with an empty face name, so GDI picks a face by the remaining attributes. The
// character set comes from the system font, or stays as it was if that font can't be read.
LOGFONTA mappedFont(const LOGFONTA& font) {
    LOGFONTA copy = font;
    LOGFONTA system{};
    if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system)) copy.lfCharSet = system.lfCharSet;
    std::memset(copy.lfFaceName, 0, sizeof copy.lfFaceName);
    return copy;
}

// The next corner of a route drawn rounded: the incoming segment stops short, a quarter arc in a
// 16 x 16 box turns to the outgoing side, and drawing goes on from the arc's end.
void roundCorner(HDC dc, POINT p, POINT c, POINT n, bool verticalIn) {
    RECT box;
    POINT stop, from, to, goOn;
    // Both lambdas read `box` when they are called, so each branch must assign the box before it
    // computes from, to and goOn.
    auto mx = [&] { return box.left + (box.right - box.left) / 2; };
    auto my = [&] { return box.top + (box.bottom - box.top) / 2; };
    if (verticalIn) {
        const bool up = c.y <= p.y, left = n.x <= c.x;
        // Upward then left at corner (100, 100): the line stops at (100, 107), the box is (85,
        // 100, 101, 116), and the arc runs from (101, 108) to (93, 100), where drawing goes on.
        stop = up ? POINT{c.x, c.y + 7} : POINT{c.x, c.y - 6};
        if (up && left) {
            box = RECT{c.x - 15, c.y, c.x + 1, c.y + 16};
            from = {box.right, my()}, to = {mx(), box.top}, goOn = {mx(), box.top};
        } else if (up) {
            box = RECT{c.x, c.y, c.x + 16, c.y + 16};
            // Arc draws counterclockwise, so from and to follow the arc's direction and not the
            // route's. Here the route enters at the left side and leaves at the top, which makes
            // goOn equal to from.
            from = {mx(), box.top}, to = {box.left, my()}, goOn = {mx(), box.top};
        } else if (left) {
            box = RECT{c.x - 16, c.y - 15, c.x, c.y + 1};
            from = {mx(), box.bottom}, to = {box.right, my()}, goOn = {mx(), box.bottom - 1};
        } else {
            box = RECT{c.x, c.y - 16, c.x + 16, c.y};
            from = {box.left, my()}, to = {mx(), box.bottom}, goOn = {mx(), box.bottom};
        }
    } else {
        const bool leftward = c.x <= p.x, up = n.y <= c.y;
        stop = leftward ? POINT{c.x + 7, c.y} : POINT{c.x - 6, c.y};
        if (leftward && up) {
            box = RECT{c.x, c.y - 16, c.x + 16, c.y};
            from = {box.left, my()}, to = {mx(), box.bottom}, goOn = {box.left, my()};
        } else if (leftward) {
            box = RECT{c.x, c.y, c.x + 16, c.y + 16};
            from = {mx(), box.top}, to = {box.left, my()}, goOn = {box.left, my()};
        } else if (up) {
            box = RECT{c.x - 16, c.y - 15, c.x, c.y + 1};
            from = {mx(), box.bottom}, to = {box.right, my()}, goOn = {box.right, my()};
        } else {
            box = RECT{c.x - 15, c.y, c.x + 1, c.y + 16};
            from = {box.right, my()}, to = {mx(), box.top}, goOn = {box.right - 1, my()};
        }
    }
    LineTo(dc, stop.x, stop.y);
    Arc(dc, box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
    // Arc neither uses nor moves the current position, so without this move the next LineTo would
    // start at the stop point and cut across the corner.
    MoveToEx(dc, goOn.x, goOn.y, nullptr);
}

}  // namespace

// An object without a view counts as mode 0. In the drawing code, 2 selects the preview paths and
// any nonzero value gives larger link heads.
int CNode::PrintMode() const { return m_pView ? m_pView->m_printMode : 0; }

// Fills `out` with the outline's corners and returns their number. Kinds that aren't polygons
// return 0, which callers take as nothing to draw. `out` needs room for kMaxPolygon points; size
// corrections are made on local copies, so the part keeps its rectangle.
int CNode::BuildPartPolygon(const NodePart& part, POINT* out) const {
    const RECT& r = part.rect;
    int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int W = R - L, H = B - T;
    int count = 0;
    auto put = [&](std::initializer_list<POINT> points) {
        for (POINT p : points) out[count++] = p;
    };
    switch (part.kind) {
    case 1: put({{L, B}, {L, T}, {R, T}, {R, B}}); break;
    case 3:
    case 5: {
        // The cut is taken from the width and applied to both axes, so the corners are cut at 45
        // degrees: width 80 gives 10 for kind 3 and 26 for kind 5.
        const int e = part.kind == 3 ? W / 8 : W / 3;
        put({{L + e, B}, {L, B - e}, {L, T + e}, {L + e, T}, {R - e, T}, {R, T + e}, {R, B - e}, {R - e, B}});
        break;
    }
    case 4: {
        const int w = W / 4, h = H / 4;
        put({{L + w, B}, {L + w, B - h}, {L, B - h}, {L, T + h}, {L + w, T + h}, {L + w, T}, {R - w, T}, {R - w, T + h},
             {R, T + h}, {R, B - h}, {R - w, B - h}, {R - w, B}});
        break;
    }
    case 6: {
        // An even height is made odd by lowering the bottom corner: height 40 becomes 41 while my
        // stays at T + 20.
        if (H % 2 == 0) ++B;
        const int mx = L + W / 2, my = T + (B - T) / 2;
        put({{mx, B}, {L, my}, {mx, T}, {R, my}});
        break;
    }
    case 7: {
        int l = L + 1, t = T + 1, rr = R - 1, b = B - 1;
        // After the inset by 1 the width is made odd: L = 0 and R = 40 give l = 1, rr = 39, then
        // rr = 40 and mx = 20.
        if ((rr - l) % 2 == 0) ++rr;
        const int q = (b - t) / 4, mx = l + (rr - l) / 2;
        put({{l, b - q}, {l, t + q}, {mx, t}, {rr, t + q}, {rr, b - q}, {mx, b}});
        break;
    }
    case 8: {
        // The pointed ends are half as long as the part is high. With H = 20, l is L + 10 and h is
        // 10, so the left tip falls on L at half height.
        const int l = L + H / 2, rr = R - H / 2;
        if (H % 2 != 0) ++B;
        const int h = (B - T) / 2;
        put({{l, B}, {l - h, T + h}, {l, T}, {rr, T}, {rr + h, T + h}, {rr, B}});
        break;
    }
    case 10: {
        // A core rectangle inset by a fifth, with a triangle on the middle third of each side. The
        // core's sides are made even so that mx and my are exact centres. For a 100 x 100 part at
        // 0 the core is 20 to 80, a and c are 20, and the triangles end at 0 and 100.
        int l = L + W / 5, t = T + H / 5, rr = R - W / 5, b = B - H / 5;
        if ((rr - l) % 2 != 0) ++rr;
        if ((b - t) % 2 != 0) ++b;
        const int a = (rr - l) / 3, c = (b - t) / 3, mx = l + (rr - l) / 2, my = t + (b - t) / 2;
        put({{l, b}, {l, b - c}, {l - c, my}, {l, t + c}, {l, t}, {l + a, t}, {mx, t - a}, {rr - a, t}, {rr, t},
             {rr, t + c}, {rr + c, my}, {rr, b - c}, {rr, b}, {rr - a, b}, {mx, b + a}, {l + a, b}});
        break;
    }
    // Kinds 13 to 16 are triangles pointing right, down, left and up, in that order.
    case 13: put({{L, B}, {L, T}, {R, T + H / 2}}); break;
    case 14: put({{L + W / 2, B}, {L, T}, {R, T}}); break;
    case 15: put({{L, T + H / 2}, {R, T}, {R, B}}); break;
    case 16: put({{L, B}, {L + W / 2, T}, {R, B}}); break;
    case 19: {
        // One closed path draws both the sheet and its folded corner: after the sheet's outline it
        // returns along the fold, so the cut edge is passed twice.
        const int w = W / 5, h = H / 5;
        put({{R, T + h}, {R, B}, {L, B}, {L, T}, {R - w, T}, {R, T + h}, {R - w, T + h}, {R - w, T}});
        break;
    }
    case 22: put({{L, B}, {L + W / 3, T}, {R, T}, {R - W / 3, B}}); break;
    default: break;
    }
    return count;
}

// Writes the tip to out[0], then the points behind it, and returns 3 points for form 1, 4 for form
// 2 and 3 for any other form; `out` must hold 4. At zoom 100 the length s is 16 and the half width
// w is 7; with a print mode set, s is raised to 30 and w becomes 13.
int CNode::BuildLinkHead(POINT from, POINT tip, POINT* out, int form, int zoom) const {
    int s = zoom / 6;
    s = PrintMode() != 0 ? std::clamp(s, 30, 150) : std::clamp(s, 6, 22);
    const int w = static_cast<int>(static_cast<float>(s) * 0.45454544f);
    double tipX = tip.x;
    // A vertical segment would divide by zero in the slope, so the tip is shifted by a negligible
    // amount. A horizontal one needs no such care: -1 / slope is a floating-point infinity, and
    // atan turns it into a right angle.
    if (from.x == tip.x) tipX += 0.00001;
    const double slope = (tip.y - from.y) / (tipX - from.x);
    const double theta = std::atan(slope), phi = std::atan(-1 / slope);
    // atan can't tell the two directions along a line apart, so the sign makes the offsets run
    // from the tip back towards `from`. The q point lies s behind the tip, the f point 2 * s, and
    // (wx, wy) is the sideways step.
    const double sign = tipX > from.x ? -1 : 1;
    const double qx = tipX + sign * s * std::cos(theta), qy = tip.y + sign * s * std::sin(theta);
    const double fx = tipX + sign * 2 * s * std::cos(theta), fy = tip.y + sign * 2 * s * std::sin(theta);
    const double wx = w * std::cos(phi), wy = w * std::sin(phi);
    auto at = [](double x, double y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    int count = 0;
    out[count++] = tip;
    switch (form) {
    case 1:
        out[count++] = at(qx - wx, qy - wy);
        out[count++] = at(qx + wx, qy + wy);
        break;
    case 2:
        out[count++] = at(qx - wx, qy - wy);
        out[count++] = at(fx, fy);
        out[count++] = at(qx + wx, qy + wy);
        break;
    default:
        out[count++] = at(qx + wx, qy + wy);
        out[count++] = at(qx, qy);
        break;
    }
    // Side points level within 2 are made exactly level.
    POINT& first = out[1];
    // In forms 1 and 2 this is the second side point; in the other form it is the point on the
    // link's own line.
    POINT& last = out[count - 1];
    if (std::abs(first.y - last.y) <= 2) first.y = last.y = std::max(first.y, last.y);
    return count;
}

// Not const, because DrawSwimlane refits the stored rectangles to the visible height. Zoom 0 draws
// the object without its texts. A link returns early and so never shows connection points.
BOOL CNode::Draw(HDC dc, BOOL showPorts, int zoom) {
    if (IsLink()) {
        DrawLink(dc, zoom);
        return TRUE;
    }
    if (m_kind == shape_kind::kSwimlane) {
        DrawSwimlane(dc);
        DrawTexts(dc, zoom);
    } else if (m_kind == shape_kind::kTextField) {
        if (zoom != 0) DrawTexts(dc, zoom);
    } else if (m_kind == shape_kind::kPlainLine) {
        HPEN pen = CreatePen(penStyleOf(m_penStyle), static_cast<int>(m_penWidth), m_lineColor);
        HGDIOBJ old = SelectObject(dc, pen);
        lineBetween(dc, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        SelectObject(dc, old);
        DeleteObject(pen);
        DrawTexts(dc, zoom);
    } else {
        DrawShape(dc);
        DrawTexts(dc, zoom);
    }
    if (showPorts) {
        // COLORREF holds red in its low byte, so 0x0000FF is pure red.
        HPEN black = CreatePen(PS_SOLID, 1, 0x000000);
        HBRUSH red = CreateSolidBrush(0x0000FF);
        HGDIOBJ oldPen = SelectObject(dc, black);
        HGDIOBJ oldBrush = SelectObject(dc, red);
        // m_lastPort is the index of the last point, not a count, hence the `<=`; a negative value
        // draws none.
        for (int i = 0; i <= m_lastPort && i < kConnectionPointCount; ++i)
            Ellipse(dc, m_ports[i].x - 3, m_ports[i].y - 3, m_ports[i].x + 3, m_ports[i].y + 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(red);
        DeleteObject(black);
    }
    return TRUE;
}

// Draws in passes: the shadows of all parts, then the parts, then additions for certain kinds.
// Finishing the shadows first keeps a later part's shadow from falling on an earlier part.
void CNode::DrawShape(HDC dc) const {
    HPEN pen = CreatePen(penStyleOf(m_penStyle), static_cast<int>(m_penWidth), m_lineColor);
    // A group keeps this at 0 and gets the stock hollow brush, so whatever lies behind it stays
    // visible. Only a brush created here is deleted at the end.
    HBRUSH brush = 0;
    if (m_kind != shape_kind::kGroup) {
        HBITMAP pattern = FlowModule().PatternBitmap(m_pattern);
        brush = pattern ? CreatePatternBrush(pattern) : CreateSolidBrush(m_fillColor);
        // A monochrome pattern brush takes its colours from the context: 0 bits appear in the text
        // colour and 1 bits in the background colour. Opaque mode also fills the gaps of dashed
        // pens with the background colour.
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, m_fillColor);
        SetBkColor(dc, m_fillBackColor);
    }
    HGDIOBJ shapeBrush = brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(HOLLOW_BRUSH);
    POINT points[kMaxPolygon];
    const int parts = std::min<int>(m_partCount, kNodePartCount);
    if (m_shadow) {
        HPEN black = CreatePen(PS_SOLID, 1, 0x000000);
        HBRUSH grey = CreateSolidBrush(0x808080);
        HGDIOBJ oldPen = SelectObject(dc, black);
        HGDIOBJ oldBrush = SelectObject(dc, grey);
        for (int i = 0; i < parts; ++i) {
            const NodePart& part = m_parts[i];
            RECT r = part.rect;
            OffsetRect(&r, 10, 10);
            switch (part.kind) {
            case 2: RoundRect(dc, r.left, r.top, r.right, r.bottom, 10, 10); break;
            case 11:
            case 12: Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
            case 20: lineBetween(dc, r.left, r.top, r.right, r.bottom); break;
            case 17:
            case 18: drawArcPart(dc, part, 10, 10); break;
            // Picture parts (kind 21) end up here too and get 0 points, so they cast no shadow.
            default:
                if (const int n = BuildPartPolygon(part, points)) {
                    // The polygon is built from the unshifted part, so the shadow's offset of 10
                    // is added to the points here.
                    for (int k = 0; k < n; ++k) points[k].x += 10, points[k].y += 10;
                    Polygon(dc, points, n);
                }
                break;
            }
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(grey);
        DeleteObject(black);
    }
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, shapeBrush);
    for (int i = 0; i < parts; ++i) {
        const NodePart& part = m_parts[i];
        const RECT& r = part.rect;
        switch (part.kind) {
        case 2: RoundRect(dc, r.left, r.top, r.right, r.bottom, 10, 10); break;
        case 11:
        case 12: Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
        case 17:
        case 18: drawArcPart(dc, part, 0, 0); break;
        case 20: lineBetween(dc, r.left, r.top, r.right, r.bottom); break;
        case 21: drawPicturePart(dc, part); break;
        default:
            if (const int n = BuildPartPolygon(part, points)) Polygon(dc, points, n);
            break;
        }
    }
    // The second part is painted again in black over its first drawing; the shape's brush is then
    // selected back for the steps below.
    if (m_kind == shape_kind::kEnd && parts > 1) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const RECT& r = m_parts[1].rect;
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, shapeBrush);
    }
    if (isListShape(m_kind) && m_textCount > 0) {
        // Row lines under each row of text 0, and three sides of a box below the first row.
        const RECT t = m_texts[0].rect;
        const int left = t.left - 3, right = t.right + 3;
        // With 3 rows of height 20, text top 100 and pen width 1, the row lines fall at y 121 and
        // 141, and the box sides start at 121. Its top stays open because the first line already
        // closes it.
        const int rows = m_route[0].x, h = m_route[0].y;
        for (int i = 1; i < rows; ++i) lineBetween(dc, left, t.top + i * h + static_cast<int>(m_penWidth), right,
                                                    t.top + i * h + static_cast<int>(m_penWidth));
        MoveToEx(dc, left, t.top + h + 1, nullptr);
        LineTo(dc, left, t.bottom - 2);
        LineTo(dc, right, t.bottom - 2);
        LineTo(dc, right, t.top + h + 1);
    }
    if (m_kind == shape_kind::kActivity && parts >= 2) {
        // The capsule filled with the shape's brush, no outline.
        SelectObject(dc, GetStockObject(NULL_PEN));
        // The region covers the outlines the parts left inside the capsule, and the inset by 1
        // spares the outer edge. For m_rect (0, 0, 100, 42) h is 20: the middle runs from x 21 to
        // 79, and the round ends span 2 to 41 and 59 to 99.
        const int l = m_rect.left + 1, t = m_rect.top + 1, r = m_rect.right - 1, b = m_rect.bottom - 1;
        const int h = (b - t) / 2;
        HRGN capsule = CreateRectRgn(l + h, t + 1, r - h, b);
        HRGN end = CreateEllipticRgn(l + 1, t + 1, l + (b - t), b);
        CombineRgn(capsule, capsule, end, RGN_OR);
        // CombineRgn copies the result into `capsule`, so the ellipse can be freed at once and its
        // handle variable reused.
        DeleteObject(end);
        end = CreateEllipticRgn(r - (b - t), t + 1, r, b + 1);
        CombineRgn(capsule, capsule, end, RGN_OR);
        DeleteObject(end);
        FillRgn(dc, capsule, static_cast<HBRUSH>(shapeBrush));
        DeleteObject(capsule);
    }
    // The old objects go back in before the deletes, since a pen or brush must not be deleted
    // while it is selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (brush) DeleteObject(brush);
    DeleteObject(pen);
}

// Stretches the lane over the visible height on each drawing and stores the result in m_rect and
// the parts, so their top and bottom depend on the last context drawn to. Only the horizontal
// positions are kept.
void CNode::DrawSwimlane(HDC dc) {
    POINT origin{0, 0};
    GetWindowOrgEx(dc, &origin);
    int top = origin.y;
    int height = GetDeviceCaps(dc, VERTRES);
    if (PrintMode() == 2) top = 0;
    // A printer or memory context has no window and keeps the device's vertical resolution as
    // height. For a window, the client's bottom edge is converted to logical units: origin 200 and
    // a client height of 600 at one to one give 800, so the height is 600.
    if (HWND window = WindowFromDC(dc)) {
        RECT client{0, 0, 0, 0};
        GetClientRect(window, &client);
        POINT corner{0, client.bottom};
        DPtoLP(dc, &corner, 1);
        height = corner.y - origin.y;
    }
    m_rect.top = top;
    m_rect.bottom = top + height;
    for (int i = 0; i < m_partCount && i < kNodePartCount; ++i) {
        m_parts[i].rect.top = top;
        m_parts[i].rect.bottom = top + height;
    }
    // On a display the first four parts are lines in system colours that together look like a
    // raised bar, and the fifth is black. Other devices get one line at part 0 with whatever pen
    // is selected.
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
        const int colours[4] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNSHADOW};
        for (int i = 0; i < 5 && i < m_partCount; ++i) {
            HPEN pen = i < 4 ? CreatePen(PS_SOLID, 1, GetSysColor(colours[i])) : 0;
            HGDIOBJ old = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN));
            lineBetween(dc, m_parts[i].rect.left, 0, m_parts[i].rect.left, m_parts[i].rect.bottom);
            SelectObject(dc, old);
            if (pen) DeleteObject(pen);
        }
    } else if (m_partCount > 0) {
        lineBetween(dc, m_parts[0].rect.left, 0, m_parts[0].rect.left, m_parts[0].rect.bottom);
    }
}

// Text is scaled in one of two ways: normally by TextMapping, with rectangles converted to its
// units, and in the preview by changing the font height while the rectangles stay as they are.
void CNode::DrawTexts(HDC dc, int zoom) const {
    if (zoom == 0 || m_textCount == 0) return;
    SetBkMode(dc, TRANSPARENT);
    const bool preview = PrintMode() == 2;
    {
        std::unique_ptr<TextMapping> mapping;
        // Held by pointer because the preview has no mapping; the inner block's end restores the
        // context's mapping before the function returns.
        if (!preview) mapping = std::make_unique<TextMapping>(dc, zoom);
        UINT align = DT_LEFT;  // a first text of another alignment reads from the left
        for (int i = 0; i < m_textCount && i < kNodeTextCount; ++i) {
            const NodeText& t = m_texts[i];
            const bool noteText = i == 0 && isNoteShape(m_kind);
            RECT r = t.rect;
            if (noteText) r = RECT{m_rect.left + 4, m_rect.top + 4, m_rect.right - 4, m_rect.bottom - 4};
            LOGFONTA font = t.font;
            // The preview draws in printer units: the text as large as the layout measured it (and
            // as a printed page shows it), its own height at the copy's zoom.
            if (preview) font.lfHeight = font.lfHeight * zoom / 100;
            HFONT made = CreateFontIndirectA(&font);
            HGDIOBJ old = SelectObject(dc, made);
            SetTextColor(dc, t.color);
            if (!preview) r = mapping->Logical(r);
            // Only 0 to 2 (left, centre, right) are accepted; another value keeps the alignment of
            // the text before it. Alignments 1, 9, 2 draw as centre, centre, right.
            if (t.align <= 2) align = t.align;
            if (m_kind != shape_kind::kTextField) {
                // DrawTextA clips to its rectangle here, so 5 units on each side leave room for
                // text slightly wider than measured.
                r.left -= 5;
                r.right += 5;
            }
            DrawTextA(dc, t.text, t.text.GetLength(), &r, align | DT_EXPANDTABS | (noteText ? DT_WORDBREAK : 0));
            SelectObject(dc, old);
            DeleteObject(made);
        }
    }
    SetBkMode(dc, OPAQUE);
}

// Draws the route corner by corner, then the heads over the line's ends, then the texts. Fewer
// than two points draw nothing, since each head needs a neighbouring point for its direction.
void CNode::DrawLink(HDC dc, int zoom) const {
    const int count = std::min(m_routeCount, kRoutePointCount);
    if (count < 2) return;
    HPEN pen = CreatePen(penStyleOf(m_penStyle), static_cast<int>(m_penWidth), m_lineColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, m_route[0].x, m_route[0].y, nullptr);
    if (count == 2) {
        LineTo(dc, m_route[1].x, m_route[1].y);
    } else {
        bool atEnd = false;
        for (int i = 1; i <= count - 2; ++i) {
            const POINT p = m_route[i - 1], c = m_route[i], n = m_route[i + 1];
            if (c.x == p.x || c.y == p.y) {
                const bool verticalIn = c.x == p.x;
                // A sidestep of 10 or less is too short for the rounded corner, so it is drawn
                // square and its far point is skipped as a corner of its own. With c = (100, 50)
                // and n = (108, 50) both lines are drawn directly.
                if (verticalIn ? std::abs(c.x - n.x) <= 10 : std::abs(c.y - n.y) <= 10) {
                    LineTo(dc, c.x, c.y);
                    LineTo(dc, n.x, n.y);
                    atEnd = i + 1 == count - 1;
                    ++i;
                } else {
                    roundCorner(dc, p, c, n, verticalIn);
                }
            }
        }
        // After a rounded corner the last segment is still open; it is already drawn when a short
        // sidestep ended on the final point.
        if (!atEnd) LineTo(dc, m_route[count - 1].x, m_route[count - 1].y);
    }
    // Each head takes its direction from the route point next to its tip. The end head is filled
    // with m_fillColor, the start head with m_fillBackColor.
    DrawHead(dc, m_route[count - 2], m_route[count - 1], m_endHead, m_fillColor, zoom);
    DrawHead(dc, m_route[1], m_route[0], m_startHead, m_fillBackColor, zoom);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (zoom != 0 && m_textCount > 0) DrawLinkTexts(dc, zoom);
}

// Values outside 1 to 7 mean no head. Heads 1 and 7 are filled triangles, the latter covering one
// side of the line only; 2 is an open arrow, 3 and 6 are diamonds, 4 is a box and 5 an ellipse.
// Outlines use the link's pen, which the caller has selected.
void CNode::DrawHead(HDC dc, POINT from, POINT tip, uint16_t head, COLORREF fill, int zoom) const {
    if (head < 1 || head > 7) return;
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    POINT points[4];
    switch (head) {
    case 1:
    case 7: Polygon(dc, points, BuildLinkHead(from, tip, points, head == 1 ? 1 : 3, zoom)); break;
    case 2:
        BuildLinkHead(from, tip, points, 1, zoom);
        // The path runs from side point to tip to side point, leaving the back open.
        MoveToEx(dc, points[2].x, points[2].y, nullptr);
        LineTo(dc, points[0].x, points[0].y);
        LineTo(dc, points[1].x, points[1].y);
        break;
    case 3:
    case 6: Polygon(dc, points, BuildLinkHead(from, tip, points, 2, zoom)); break;
    default: {
        // The centre moves 4 back from the tip so the figure ends there: from (0, 50) to (100, 50)
        // it becomes x = 96 and the box spans 92 to 100. A slanted segment is shifted in x only.
        POINT at = tip;
        if (from.x != tip.x) at.x += from.x < tip.x ? -4 : 4;
        else at.y += from.y < tip.y ? -4 : 4;
        if (head == 4) Rectangle(dc, at.x - 4, at.y - 4, at.x + 4, at.y + 5);
        else Ellipse(dc, at.x - 4, at.y - 4, at.x + 4, at.y + 5);
        break;
    }
    }
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// Unlike DrawTexts, this uses the mapping in the preview as well, and replaces each font's face
// through mappedFont.
void CNode::DrawLinkTexts(HDC dc, int zoom) const {
    const TextMapping mapping(dc, zoom);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < m_textCount && i < kNodeTextCount; ++i) {
        const NodeText& t = m_texts[i];
        const LOGFONTA font = mappedFont(t.font);
        HFONT made = CreateFontIndirectA(&font);
        HGDIOBJ old = SelectObject(dc, made);
        SetTextColor(dc, t.color);
        RECT r = mapping.Logical(t.rect);
        // Rotated text is placed from its anchor point (t.x, t.y), not fitted into a rectangle;
        // the point passes through Logical as an empty rectangle.
        if (t.font.lfEscapement != 0) {
            const RECT anchor = mapping.Logical(RECT{t.x, t.y, t.x, t.y});
            TextOutA(dc, anchor.left, anchor.top, t.text, t.text.GetLength());
        } else {
            // An alignment above 2 means left for this text alone, with nothing carried over from
            // the one before. DT_NOCLIP lets a label run past its rectangle.
            DrawTextA(dc, t.text, t.text.GetLength(), &r, (t.align <= 2 ? t.align : 0) | DT_EXPANDTABS | DT_NOCLIP);
        }
        SelectObject(dc, old);
        DeleteObject(made);
    }
    SetBkMode(dc, oldMode);
}
