// The diagram object in its plain form: made from a shape definition, copied, hit by a point, its
// texts placed around it, its route a straight line between the connection points it owns. The
// geometry of routed links and of text layout by font belongs to the diagram objects' own rules;
// this form keeps every field those rules read and write.
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The text's extent at the grid width: its widest line and all its lines.
SIZE measureText(const NodeText& entry, int zoom) {
    LOGFONTA font = entry.font;
    if (font.lfHeight != 0) {
        int32_t height = font.lfHeight;
        ScaleCoordinate(height, static_cast<float>(zoom) / 100.0f);
        font.lfHeight = height;
    }
    HDC dc = GetDC(0);
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, made);
    SIZE total{0, 0};
    const std::string text = entry.text.str();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
        total.cx = std::max(total.cx, size.cx);
        total.cy += size.cy;
        if (end == std::string::npos) break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    SelectObject(dc, old);
    DeleteObject(made);
    ReleaseDC(0, dc);
    return total;
}

// The value times the zoom as a single-precision factor, truncated toward zero.
int32_t zoomed(int32_t value, float factor) { return static_cast<int32_t>(static_cast<float>(value) * factor); }

bool segmentBoxHolds(POINT a, POINT b, int x, int y, int grow) {
    return x >= std::min(a.x, b.x) - grow && x <= std::max(a.x, b.x) + grow && y >= std::min(a.y, b.y) - grow &&
           y <= std::max(a.y, b.y) + grow;
}

}  // namespace

uint16_t CNodeMap::LowestFreeId() const {
    // Ids 1 to n all taken: n + 1 at once; else the first gap.
    if (nodes_.empty() || (nodes_.begin()->first == 1 && LargestId() == nodes_.size()))
        return LargestId() < 0xFFFF ? static_cast<uint16_t>(LargestId() + 1) : 0;
    uint32_t expected = 1;
    for (const auto& [id, node] : nodes_) {
        if (id == 0) continue;
        if (id != expected) return static_cast<uint16_t>(expected);
        ++expected;
    }
    return expected <= 0xFFFF ? static_cast<uint16_t>(expected) : 0;
}

void ScaleCoordinate(int32_t& value, float factor) {
    const float product = static_cast<float>(value) * factor;
    int32_t truncated = static_cast<int32_t>(product);
    if (product - static_cast<float>(truncated) > 0.5f) ++truncated;
    value = truncated;
}

NodeRecord::NodeRecord() {
    m_name = "No name";
    for (NodeText& t : m_texts) {
        t.text = "     ";
        t.editable = TRUE;
    }
}

CNode::CNode(int x, int y, ShapeKindFlags kind, const ShapeDefinition& d, CMainView* view, int zoom) {
    m_kind = kind;
    m_shapeIndex = d.slot;
    // The definition's size and parts at the zoom, each product truncated.
    RECT size = d.defaultRect;
    ShapePrimitive parts[kShapePrimitiveCount];
    std::copy(std::begin(d.primitives), std::end(d.primitives), parts);
    if (zoom != 100) {
        const float factor = static_cast<float>(zoom) * 0.01f;
        for (LONG* v : {&size.left, &size.top, &size.right, &size.bottom}) *v = zoomed(*v, factor);
        for (ShapePrimitive& p : parts)
            for (int32_t* v : {&p.x1, &p.y1, &p.x2, &p.y2}) *v = zoomed(*v, factor);
    }
    const int halfWidth = size.right / 2, halfHeight = size.bottom / 2;
    m_rect = RECT{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
    TakeShapeStyle(d);
    m_name = d.name;
    m_pView = view;
    m_partCount = std::min<uint16_t>(d.primitiveCount, kShapePrimitiveCount);
    for (int i = 0; i < m_partCount; ++i) {
        const ShapePrimitive& p = parts[i];
        m_parts[i] = NodePart{RECT{m_rect.left + p.x1, m_rect.top + p.y1, m_rect.left + p.x2, m_rect.top + p.y2},
                              p.memoryValue, p.partKind};
    }
    m_textCount = std::min<uint16_t>(d.textCount, kNodeTextCount);
    std::copy(std::begin(d.texts), std::end(d.texts), m_texts);
    for (int i = 0; i < m_textCount; ++i) PlaceText(i, 100, 0);
}

CNode::CNode(POINT at, const ShapeDefinition& d, CMainView* view) {
    m_kind = shape_kind::kTextField;
    m_shapeIndex = d.slot;
    m_rect = RECT{at.x - 20, at.y - 10, at.x + 20, at.y + 10};
    TakeShapeStyle(d);
    m_connectRule = NodeConnectRule{};  // a free text field takes no links
    if (d.textCount > 0) m_texts[0] = d.texts[0];
    m_texts[0].rect = m_rect;
    m_textCount = 1;
    m_pView = view;
    PlaceText(0, 100, 0);
}

CNode::CNode(POINT source, POINT target, ShapeKindFlags kind, const ShapeDefinition& d, CMainView* view) {
    m_kind = kind;
    m_shapeIndex = d.slot;
    m_routeCount = 2;
    m_routeReserved = 0;
    m_route[0] = source;
    m_route[1] = target;
    m_textAlongLink = 0;
    TakeShapeStyle(d);
    m_pView = view;
    m_textCount = std::min<uint16_t>(d.textCount, kNodeTextCount);
    std::copy(std::begin(d.texts), std::end(d.texts), m_texts);
    for (int i = 0; i < m_textCount; ++i) PlaceText(i, 100, 0);
}

void CNode::CopyFrom(const CNode& source, BOOL keepOid) {
    if (&source == this) return;
    const int32_t oid = m_modelOid;
    static_cast<NodeRecord&>(*this) = source;
    if (keepOid) m_modelOid = oid;
}

BOOL CNode::HitTest(int x, int y) const {
    if (IsLink()) {
        for (int i = 0; i + 1 < m_routeCount && i + 1 < kRoutePointCount; ++i)
            if (segmentBoxHolds(m_route[i], m_route[i + 1], x, y, 4)) return TRUE;
        return FALSE;
    }
    const int left = std::min(m_rect.left, m_rect.right), right = std::max(m_rect.left, m_rect.right);
    const int top = std::min(m_rect.top, m_rect.bottom), bottom = std::max(m_rect.top, m_rect.bottom);
    return x >= left && x <= right && y >= top && y <= bottom;
}

void CNode::PlaceText(int index, int zoom, int) {
    if (index < 0 || index >= kNodeTextCount) return;
    NodeText& t = m_texts[index];
    const SIZE size = measureText(t, zoom);
    const int w = size.cx, h = size.cy;
    if (IsLink()) {
        if (m_routeCount < 2) return;
        const POINT first = m_route[0], last = m_route[std::min(m_routeCount, kRoutePointCount) - 1];
        POINT at;
        if (t.placement == 1) at = POINT{first.x + (last.x > first.x ? 6 : -6 - w), first.y - h - 2};
        else if (t.placement == 3) at = POINT{last.x + (last.x > first.x ? -6 - w : 6), last.y - h - 2};
        else at = POINT{(first.x + last.x) / 2 - w / 2, (first.y + last.y) / 2 - h - 2};
        t.x = at.x;
        t.y = at.y;
        t.rect = RECT{at.x, at.y, at.x + w, at.y + h};
        return;
    }
    if (m_kind == shape_kind::kTextField) {
        t.rect = RECT{m_rect.left, m_rect.top, m_rect.left + std::max<int>(w, t.rect.right - t.rect.left),
                      m_rect.top + std::max<int>(h, t.rect.bottom - t.rect.top)};
        return;
    }
    const RECT& r = m_rect;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (m_kind == shape_kind::kClass && index < 3) {
        // The class's compartments lie between its horizontal lines.
        std::vector<int> lines{r.top};
        for (int i = 0; i < m_partCount; ++i)
            if (m_parts[i].kind == 20 && m_parts[i].rect.top == m_parts[i].rect.bottom) lines.push_back(m_parts[i].rect.top);
        lines.push_back(r.bottom);
        std::sort(lines.begin(), lines.end());
        const int top = lines[std::min<size_t>(index, lines.size() - 2)];
        const int bottom = lines[std::min<size_t>(index + 1, lines.size() - 1)];
        const int left = index == 0 ? cx - w / 2 : r.left + 4;
        t.rect = RECT{left, top + 2, left + w, top + 2 + std::min(h, std::max(0, bottom - top - 2))};
        return;
    }
    int left = cx - w / 2, top = cy - h / 2;
    switch (t.placement) {
    case 1: left = r.left - 4 - w; break;
    case 2: top = r.top - 4 - h; break;
    case 3: left = r.right + 4; break;
    case 4: top = r.bottom + 4; break;
    case 6: left = r.left - 4; top = r.top - 4 - h; break;
    case 7: left = r.right + 4 - w; top = r.top - 4 - h; break;
    case 8: left = r.left - 4; top = r.bottom + 4; break;
    case 9: left = r.right + 4 - w; top = r.bottom + 4; break;
    case 10: left = r.left + 8; break;
    case 11: left = r.right - 8 - w; break;
    default: break;
    }
    t.rect = RECT{left, top, left + w, top + h};
}

void CNode::RouteLink(const CNode* source, const CNode* target, int) {
    if (!source || !target || !IsLink()) return;
    if (m_fromPort > source->m_lastPort || m_toPort > target->m_lastPort) return;
    m_routeCount = 2;
    m_route[0] = source->m_ports[m_fromPort];
    m_route[1] = target->m_ports[m_toPort];
    m_textAlongLink = 1;
}

void CNode::AttachLinkEnds(const CNode* source, const CNode* target) {
    if (!source || !target || m_routeCount < 2 || m_routeCount > kRoutePointCount) return;
    if (m_fromPort > source->m_lastPort || m_toPort > target->m_lastPort) return;
    const int last = m_routeCount - 1;
    auto follow = [](POINT& next, POINT old, POINT moved) {
        if (next.x == old.x) next.x = moved.x;
        else if (next.y == old.y) next.y = moved.y;
    };
    const POINT start = source->m_ports[m_fromPort], end = target->m_ports[m_toPort];
    if (last > 1) follow(m_route[1], m_route[0], start);
    m_route[0] = start;
    if (last > 1) follow(m_route[last - 1], m_route[last], end);
    m_route[last] = end;
}

void CNode::SpreadLinkEnds(BOOL, RECT* before, RECT* after) {
    // Each end keeps the point it was given: nothing moves, nothing to repaint.
    if (before) *before = RECT{0, 0, 0, 0};
    if (after) *after = RECT{0, 0, 0, 0};
}

void CNode::TakeShapeStyle(const ShapeDefinition& d) {
    m_lineColor = d.lineColour;
    m_penStyle = d.lineStyle;
    m_penWidth = d.lineWidth;
    m_fillColor = d.fillColour;
    m_fillBackColor = d.patternBackColour;
    if (IsLink()) {
        // Decorations are a link's; the pattern, the shape word, the flag and the rule a shape's.
        m_startHead = d.startArrowHead;
        m_endHead = d.endArrowHead;
        return;
    }
    m_pattern = d.fillPattern;
    m_shapeWord = d.spareValue;
    m_resizable = d.memoryOnlyValue;
    m_connectRule = NodeConnectRule{d.inShapesMask, d.outShapesMask, d.inSides, d.outSides};
}

void CNode::TakeTextLayouts(const ShapeDefinition& d) {
    m_textCount = std::min<uint16_t>(d.textCount, kNodeTextCount);
    for (int i = 0; i < kNodeTextCount; ++i) {
        const CString own = m_texts[i].text;
        m_texts[i] = d.texts[i];
        m_texts[i].text = own;
    }
}

void CNode::TakeParts(const ShapeDefinition& d) {
    m_partCount = std::min<uint16_t>(d.primitiveCount, kShapePrimitiveCount);
    for (int i = 0; i < m_partCount; ++i) {
        const ShapePrimitive& p = d.primitives[i];
        m_parts[i] = NodePart{RECT{p.x1 + m_rect.left, p.y1 + m_rect.top, p.x2 + m_rect.left, p.y2 + m_rect.top},
                              p.memoryValue, p.partKind};
    }
}

void CNode::CentreDefaultSize(const ShapeDefinition& d) {
    const POINT c = Centre();
    const int width = d.defaultRect.right - d.defaultRect.left, height = d.defaultRect.bottom - d.defaultRect.top;
    m_rect = RECT{c.x - width / 2, c.y - height / 2, c.x - width / 2 + width, c.y - height / 2 + height};
}

void CNode::KeepPortsOnSides(const RECT& old, const RECT& now) {
    for (int i = 0; i <= m_lastPort && i < kConnectionPointCount; ++i) {
        POINT& p = m_ports[i];
        if (std::abs(p.x - old.left) <= 2) p.x = now.left;
        else if (std::abs(p.x - old.right) <= 2) p.x = now.right;
        if (std::abs(p.y - old.top) <= 2) p.y = now.top;
        else if (std::abs(p.y - old.bottom) <= 2) p.y = now.bottom;
        if (p.y < now.top - 2 || p.y > now.bottom + 2) p.y = (now.top + now.bottom) / 2;
        if (p.x < now.left - 2 || p.x > now.right + 2) p.x = (now.left + now.right) / 2;
    }
}

int CNode::AddPort(POINT at) {
    if (m_lastPort + 1 >= kConnectionPointCount) return -1;
    m_ports[++m_lastPort] = at;
    return m_lastPort;
}
