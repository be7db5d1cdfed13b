// The diagram object: made from a shape definition, copied, its style and parts taken from a
// definition. Its geometry is node_geometry.cpp, its text layout text_layout.cpp, its connection
// points connection_points.cpp and its drawing node_drawing.cpp.
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The value times the zoom as a single-precision factor, truncated toward zero.
int32_t zoomed(int32_t value, float factor) { return static_cast<int32_t>(static_cast<float>(value) * factor); }

}  // namespace

// Finds the smallest unused id, counting from 1, and returns 0 when none is left. Ids 1, 2, 4 fail
// the quick test (largest 4, size 3), so the ordered scan meets 4 while expecting 3 and returns 3.
// The scan relies on the map being sorted by id.
uint16_t CNodeMap::LowestFreeId() const {
    // Ids 1 to n all taken: n + 1 at once; else the first gap.
    if (nodes_.empty() || (nodes_.begin()->first == 1 && LargestId() == nodes_.size()))
        return LargestId() < 0xFFFF ? static_cast<uint16_t>(LargestId() + 1) : 0;
    uint32_t expected = 1;
    for (const auto& [id, node] : nodes_) {
        // An entry with id 0 does not take part in the count. It also makes the quick test fail,
        // since the first key is then not 1.
        if (id == 0) continue;
        if (id != expected) return static_cast<uint16_t>(expected);
        ++expected;
    }
    // Reached when the ids form an unbroken run beside an entry with id 0. The counter is 32 bits
    // wide, so after id 65535 it holds 65536 instead of wrapping, and the result is 0.
    return expected <= 0xFFFF ? static_cast<uint16_t>(expected) : 0;
}

// Scales in place. A positive product goes to the nearest integer with an exact half going down: 5
// at 0.5 is 2.5 and gives 2, while 7 at 0.4 is 2.8 and gives 3. A negative product is cut toward
// zero.
void ScaleCoordinate(int32_t& value, float factor) {
    const float product = static_cast<float>(value) * factor;
    int32_t truncated = static_cast<int32_t>(product);
    if (product - static_cast<float>(truncated) > 0.5f) ++truncated;
    value = truncated;
}

// Returns TRUE only when the caller still has to apply a new rectangle from bounds. For links and
// swimlanes the change is made in the node itself, and bounds is left unwritten.
BOOL ScaleNodeGeometry(CNode& node, float f, RECT* bounds) {
    if (node.IsLink()) {
        for (int i = 0; i < node.m_routeCount && i < kRoutePointCount; ++i) {
            ScaleCoordinate(node.m_route[i].x, f);
            ScaleCoordinate(node.m_route[i].y, f);
        }
        return FALSE;
    }
    // A swimlane is moved sideways but keeps its width and its vertical position. With left 100,
    // right 300 and factor 0.5 the shift is -50, giving 50 to 250, and the parts follow by the
    // same shift.
    if (node.m_kind == shape_kind::kSwimlane) {
        int32_t left = node.m_rect.left;
        ScaleCoordinate(left, f);
        const int shift = left - node.m_rect.left;
        node.m_rect.left += shift;
        node.m_rect.right += shift;
        for (NodePart& part : node.m_parts) {
            part.rect.left += shift;
            part.rect.right += shift;
        }
        return FALSE;
    }
    // The node's own rectangle stays as it was, and the scaled one is handed back. The connection
    // points, however, are already scaled in place here, so calling this twice scales them twice.
    RECT r = node.m_rect;
    for (LONG* v : {&r.left, &r.top, &r.right, &r.bottom}) ScaleCoordinate(*v, f);
    // m_lastPort is an index, not a count: -1 means no connection points, hence the <= in the
    // loop.
    for (int i = 0; i <= node.m_lastPort && i < kConnectionPointCount; ++i) {
        ScaleCoordinate(node.m_ports[i].x, f);
        ScaleCoordinate(node.m_ports[i].y, f);
    }
    *bounds = r;
    return TRUE;
}

NodeRecord::NodeRecord() {
    // These defaults survive loading in text slots past the stored count, because Serialize reads
    // just m_textCount texts.
    m_name = "No name";
    for (NodeText& t : m_texts) {
        t.text = "     ";
        t.editable = TRUE;
    }
}

// Places a shape centred on (x, y). The kind is stored first because TakeShapeStyle branches on
// IsLink(), and the texts are laid out last, once rectangle, view and texts are in place.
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
    // The halves come from right and bottom alone, so the definition's rectangle is taken to start
    // at 0,0. An odd size loses one unit: right 81 gives a half of 40 and a node 80 wide.
    const int halfWidth = size.right / 2, halfHeight = size.bottom / 2;
    m_rect = RECT{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
    TakeShapeStyle(d);
    m_name = d.name;
    m_pView = view;
    m_partCount = std::min<uint16_t>(d.primitiveCount, kShapePrimitiveCount);
    for (int i = 0; i < m_partCount; ++i) {
        const ShapePrimitive& p = parts[i];
        // Primitive coordinates are relative to the shape's top left corner; the node's parts hold
        // diagram coordinates.
        m_parts[i] = NodePart{RECT{m_rect.left + p.x1, m_rect.top + p.y1, m_rect.left + p.x2, m_rect.top + p.y2},
                              p.memoryValue, p.partKind};
    }
    m_textCount = std::min<uint16_t>(d.textCount, kNodeTextCount);
    std::copy(std::begin(d.texts), std::end(d.texts), m_texts);
    for (int i = 0; i < m_textCount; ++i) LayoutText(i, 100, nullptr);
}

CNode::CNode(POINT at, const ShapeDefinition& d, CMainView* view) {
    m_kind = shape_kind::kTextField;
    m_shapeIndex = d.slot;
    m_rect = RECT{at.x - 20, at.y - 10, at.x + 20, at.y + 10};
    // Must come before the rule is cleared, because it fills m_connectRule from the definition.
    TakeShapeStyle(d);
    m_connectRule = NodeConnectRule{};  // a free text field takes no links
    if (d.textCount > 0) m_texts[0] = d.texts[0];
    // The definition's text rectangle is replaced by the node's 40 by 20 box, so this has to
    // follow the copy of the text.
    m_texts[0].rect = m_rect;
    m_textCount = 1;
    m_pView = view;
    LayoutText(0, 100, nullptr);
}

CNode::CNode(POINT source, POINT target, ShapeKindFlags kind, const ShapeDefinition& d, CMainView* view) {
    m_kind = kind;
    m_shapeIndex = d.slot;
    // A new link is a straight line of two points, which is also the smallest route count
    // Serialize accepts when loading.
    m_routeCount = 2;
    m_routeReserved = 0;
    m_route[0] = source;
    m_route[1] = target;
    m_textAlongLink = 0;
    TakeShapeStyle(d);
    m_pView = view;
    m_textCount = std::min<uint16_t>(d.textCount, kNodeTextCount);
    std::copy(std::begin(d.texts), std::end(d.texts), m_texts);
    for (int i = 0; i < m_textCount; ++i) LayoutText(i, 100, nullptr);
}

// Assigns the NodeRecord part alone, so anything CNode holds outside it stays with this object.
// With keepOid the OID is saved before the assignment overwrites it and put back afterwards.
void CNode::CopyFrom(const CNode& source, BOOL keepOid) {
    if (&source == this) return;
    const int32_t oid = m_modelOid;
    static_cast<NodeRecord&>(*this) = source;
    if (keepOid) m_modelOid = oid;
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

// Replaces position, font, colour and the other layout fields of all text slots, while the node
// keeps its own wording. No layout is run here.
void CNode::TakeTextLayouts(const ShapeDefinition& d) {
    m_textCount = std::min<uint16_t>(d.textCount, kNodeTextCount);
    for (int i = 0; i < kNodeTextCount; ++i) {
        const CString own = m_texts[i].text;
        m_texts[i] = d.texts[i];
        m_texts[i].text = own;
    }
}

// Reads m_rect for the offset, so the rectangle must be final before the call. The definition's
// coordinates are used without zoom.
void CNode::TakeParts(const ShapeDefinition& d) {
    m_partCount = std::min<uint16_t>(d.primitiveCount, kShapePrimitiveCount);
    for (int i = 0; i < m_partCount; ++i) {
        const ShapePrimitive& p = d.primitives[i];
        m_parts[i] = NodePart{RECT{p.x1 + m_rect.left, p.y1 + m_rect.top, p.x2 + m_rect.left, p.y2 + m_rect.top},
                              p.memoryValue, p.partKind};
    }
}

// Keeps the centre and takes the definition's size. Adding the full width to the left edge
// preserves odd sizes: width 81 around 100 gives 60 to 141. The parts do not move with it;
// TakeParts has to run afterwards.
void CNode::CentreDefaultSize(const ShapeDefinition& d) {
    const POINT c = Centre();
    const int width = d.defaultRect.right - d.defaultRect.left, height = d.defaultRect.bottom - d.defaultRect.top;
    m_rect = RECT{c.x - width / 2, c.y - height / 2, c.x - width / 2 + width, c.y - height / 2 + height};
}

// Returns the index of the new point, or -1 with nothing changed when the array is full.
int CNode::AddPort(POINT at) {
    if (m_lastPort + 1 >= kConnectionPointCount) return -1;
    m_ports[++m_lastPort] = at;
    return m_lastPort;
}
