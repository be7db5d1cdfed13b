// Drawing of a diagram object in its plain form: each part by its part kind with the object's pen
// and fill (a pattern from the module's patterns over the pattern back colour), a link as its
// route with its arrow heads, and the texts in their rectangles.
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

int penStyleOf(uint16_t style) { return style <= PS_INSIDEFRAME ? style : PS_SOLID; }

void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void polygon(HDC dc, std::initializer_list<POINT> points) {
    std::vector<POINT> p(points);
    Polygon(dc, p.data(), static_cast<int>(p.size()));
}

void drawPart(HDC dc, const NodePart& part) {
    const RECT& r = part.rect;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int w = r.right - r.left, h = r.bottom - r.top;
    switch (part.kind) {
    case 2: RoundRect(dc, r.left, r.top, r.right, r.bottom, std::min(w, h) / 2, std::min(w, h) / 2); break;
    case 11:
    case 12: Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
    case 20: line(dc, r.left, r.top, r.right, r.bottom); break;
    case 6:
    case 7: polygon(dc, {{cx, r.top}, {r.right, cy}, {cx, r.bottom}, {r.left, cy}}); break;
    case 19:  // a note with its corner folded
        polygon(dc, {{r.left, r.top}, {r.right - w / 6, r.top}, {r.right, r.top + w / 6}, {r.right, r.bottom},
                     {r.left, r.bottom}});
        line(dc, r.right - w / 6, r.top, r.right - w / 6, r.top + w / 6);
        line(dc, r.right - w / 6, r.top + w / 6, r.right, r.top + w / 6);
        break;
    case 4:
        polygon(dc, {{r.left + w / 3, r.top}, {r.right - w / 3, r.top}, {r.right - w / 3, r.top + h / 3},
                     {r.right, r.top + h / 3}, {r.right, r.bottom - h / 3}, {r.right - w / 3, r.bottom - h / 3},
                     {r.right - w / 3, r.bottom}, {r.left + w / 3, r.bottom}, {r.left + w / 3, r.bottom - h / 3},
                     {r.left, r.bottom - h / 3}, {r.left, r.top + h / 3}, {r.left + w / 3, r.top + h / 3}});
        break;
    case 5:
    case 10:
        polygon(dc, {{r.left + w / 3, r.top}, {r.right - w / 3, r.top}, {r.right, r.top + h / 3},
                     {r.right, r.bottom - h / 3}, {r.right - w / 3, r.bottom}, {r.left + w / 3, r.bottom},
                     {r.left, r.bottom - h / 3}, {r.left, r.top + h / 3}});
        break;
    case 9: {  // a star of five points
        std::vector<POINT> points;
        for (int i = 0; i < 10; ++i) {
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double radius = i % 2 ? 0.4 : 1.0;
            points.push_back(POINT{cx + static_cast<LONG>(std::lround(radius * w / 2 * std::cos(angle))),
                                   cy + static_cast<LONG>(std::lround(radius * h / 2 * std::sin(angle)))});
        }
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        break;
    }
    case 17:  // the rounded ends of an activity: arcs through the part's ends
    case 18: {
        const int radius = std::abs(h) / 2;
        const int x = r.left;
        const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        if (part.kind == 18)
            Arc(dc, x - radius, top, x + radius, bottom, x, bottom, x, top);
        else
            Arc(dc, x - radius, top, x + radius, bottom, x, top, x, bottom);
        break;
    }
    case 22: polygon(dc, {{r.left + w / 6, r.top}, {r.right, r.top}, {r.right - w / 6, r.bottom}, {r.left, r.bottom}}); break;
    default: Rectangle(dc, r.left, r.top, r.right, r.bottom); break;
    }
}

void arrowHead(HDC dc, POINT from, POINT to, uint16_t head) {
    if (head == 0) return;
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length < 1) return;
    const double ux = dx / length, uy = dy / length;
    const double size = 10, half = 5;
    const POINT left{static_cast<LONG>(std::lround(to.x - ux * size - uy * half)),
                     static_cast<LONG>(std::lround(to.y - uy * size + ux * half))};
    const POINT right{static_cast<LONG>(std::lround(to.x - ux * size + uy * half)),
                      static_cast<LONG>(std::lround(to.y - uy * size - ux * half))};
    switch (head) {
    case 1:  // a filled head
    case 3: {
        HGDIOBJ old = SelectObject(dc, GetStockObject(head == 1 ? BLACK_BRUSH : WHITE_BRUSH));
        polygon(dc, {to, left, right});
        SelectObject(dc, old);
        break;
    }
    case 7: line(dc, to.x, to.y, left.x, left.y); break;  // one barb
    default:
        line(dc, to.x, to.y, left.x, left.y);
        line(dc, to.x, to.y, right.x, right.y);
        break;
    }
}

void drawTexts(HDC dc, const CNode& node, int gridWidth) {
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < node.m_textCount && i < kNodeTextCount; ++i) {
        const NodeText& t = node.m_texts[i];
        if (t.text.IsEmpty()) continue;
        LOGFONTA font = t.font;
        if (font.lfHeight != 0 && gridWidth != 100) {
            int32_t height = font.lfHeight;
            ScaleCoordinate(height, static_cast<float>(gridWidth) / 100.0f);
            font.lfHeight = height;
        }
        HFONT made = CreateFontIndirectA(&font);
        HGDIOBJ old = SelectObject(dc, made);
        SetTextColor(dc, t.color);
        RECT r = t.rect;
        const UINT align = t.align == 1 ? DT_CENTER : t.align == 2 ? DT_RIGHT : DT_LEFT;
        DrawTextA(dc, t.text, t.text.GetLength(), &r, align | DT_NOPREFIX | DT_NOCLIP);
        SelectObject(dc, old);
        DeleteObject(made);
    }
}

}  // namespace

void CNode::Draw(HDC dc, int, int gridWidth) const {
    HPEN pen = CreatePen(penStyleOf(m_penStyle), std::max<int>(1, m_penWidth), m_lineColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (IsLink()) {
        const int count = std::min(m_routeCount, kRoutePointCount);
        if (count >= 2) {
            Polyline(dc, m_route, count);
            HPEN solid = CreatePen(PS_SOLID, 1, m_lineColor);
            SelectObject(dc, solid);
            arrowHead(dc, m_route[count - 2], m_route[count - 1], m_endHead);
            arrowHead(dc, m_route[1], m_route[0], m_startHead);
            SelectObject(dc, pen);
            DeleteObject(solid);
        }
        drawTexts(dc, *this, gridWidth);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        return;
    }
    HBRUSH brush = 0;
    const COLORREF oldText = SetTextColor(dc, m_fillColor);
    const COLORREF oldBack = SetBkColor(dc, m_fillBackColor);
    if (m_kind == shape_kind::kSwimlane || m_kind == shape_kind::kGroup) {
        brush = 0;
    } else if (m_pattern > 0 && FlowModule().PatternBitmap(m_pattern)) {
        brush = CreatePatternBrush(FlowModule().PatternBitmap(m_pattern));
    } else {
        brush = CreateSolidBrush(m_fillColor);
    }
    HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(NULL_BRUSH));
    if (m_shadow && brush) {
        HBRUSH grey = CreateSolidBrush(0x808080);
        RECT shadow{m_rect.left + 5, m_rect.top + 5, m_rect.right + 5, m_rect.bottom + 5};
        FillRect(dc, &shadow, grey);
        DeleteObject(grey);
    }
    for (int i = 0; i < m_partCount && i < kNodePartCount; ++i) drawPart(dc, m_parts[i]);
    SelectObject(dc, oldBrush);
    if (brush) DeleteObject(brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    drawTexts(dc, *this, gridWidth);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}
