// The print snapshot. Plain objects are refitted to their scaled bounds from their shape definition,
// so a printed shape is drawn as its definition draws it at that size, not as scaled parts would.
#include "controls/flowdiagram/print_snapshot.h"

#include "controls/flowdiagram/flow_control.h"

#include <algorithm>

namespace {

bool carriesLifeline(const CNode& node) { return node.m_kind == shape_kind::kSequenceObject; }

// Drops the fraction on both sides of zero: 3.7 gives 3 and -3.7 gives -3.
int towardZero(double v) { return static_cast<int>(v); }

}  // namespace

// The map owns the copies, which the destructor deletes. The control is only borrowed and must
// outlive this object, as RefitParts reads its shape definitions.
CPrintData::CPrintData(const CQz_FlowCtrl& control, int zoom) : m_zoom(zoom), m_control(&control) {
    for (const auto& [id, node] : control.m_nodes) {
        auto* copy = new CNode;
        copy->CopyFrom(*node, FALSE);
        copy->SetView(control.View());
        m_nodes.SetAt(id, copy);
    }
}

CPrintData::~CPrintData() {
    for (const auto& [id, node] : m_nodes) delete node;
    m_nodes.RemoveAll();
}

// The factor is relative to the current zoom: going from 100 to 200 and then to 400 doubles twice.
// A zoom below 1 on either side changes nothing.
void CPrintData::Scale(int zoom) {
    if (m_zoom < 1 || zoom < 1) return;
    const float f = static_cast<float>(static_cast<double>(zoom) / m_zoom);
    m_zoom = zoom;
    for (const auto& [id, node] : m_nodes) {
        RECT bounds;
        if (ScaleNodeGeometry(*node, f, &bounds)) RefitParts(*node, bounds);
    }
}

// Scales the definition's default rectangle to the new size and shifts it so that the centres
// meet. For a default of 100 x 50 and bounds from (200, 100) to (400, 200), both scales are 2 and
// the shift is (200, 100), so a part's x of 10 becomes 220.
void CPrintData::RefitParts(CNode& node, const RECT& n) {
    // Without a usable definition, or with one of zero width or height below, only the rectangle
    // changes and the parts stay as they were.
    if (!m_control || node.m_shapeIndex >= kShapeSlotCount) {
        node.m_rect = n;
        return;
    }
    const ShapeDefinition& d = m_control->m_template.shapes[node.m_shapeIndex];
    const int dw = d.defaultRect.right - d.defaultRect.left;
    const int dh = d.defaultRect.bottom - d.defaultRect.top;
    if (dw == 0 || dh == 0) {
        node.m_rect = n;
        return;
    }
    const double sx = static_cast<double>(n.right - n.left) / dw;
    const float sy = static_cast<float>(n.bottom - n.top) / static_cast<float>(dh);
    const RECT scaled{towardZero(d.defaultRect.left * sx), towardZero(d.defaultRect.top * sy),
                      towardZero(d.defaultRect.right * sx), towardZero(d.defaultRect.bottom * sy)};
    const int ox = (n.left + n.right) / 2 - (scaled.left + scaled.right) / 2;
    const int oy = (n.top + n.bottom) / 2 - (scaled.top + scaled.bottom) / 2;
    node.m_partCount = std::min<uint16_t>(d.primitiveCount, kShapePrimitiveCount);
    for (int i = 0; i < node.m_partCount; ++i) {
        const ShapePrimitive& p = d.primitives[i];
        node.m_parts[i] = NodePart{RECT{towardZero(p.x1 * sx) + ox, towardZero(p.y1 * sy) + oy,
                                        towardZero(p.x2 * sx) + ox, towardZero(p.y2 * sy) + oy},
                                   p.memoryValue, p.partKind};
    }
    node.m_rect = n;
    // The rebuilt parts have the definition's lifeline length, so the lifelines must be fitted to
    // the messages again.
    if (carriesLifeline(node)) AdjustLifelines();
}

void CPrintData::AdjustLifelines() {
    int lowest = 100;
    for (const auto& [id, link] : m_nodes) {
        if (!link->IsLink() || link->m_routeCount < 1) continue;
        // The stored count is capped at the array's size before it is used as an index.
        const int last = std::min<int>(link->m_routeCount, kRoutePointCount) - 1;
        const CNode* source = m_nodes.Find(link->m_fromId);
        if (source && carriesLifeline(*source)) {
            link->m_route[0].x = source->LifelineBar().right;
            lowest = std::max<int>(lowest, link->m_route[0].y);
        }
        const CNode* target = m_nodes.Find(link->m_toId);
        if (target && carriesLifeline(*target)) {
            link->m_route[last].x = target->LifelineBar().left;
            lowest = std::max<int>(lowest, link->m_route[last].y);
        }
    }
    // This needs the lowest end over all links, hence a second pass. Part 1 hangs from the bottom
    // of part 0; with message ends at 180 and 260, every bar ends at 300.
    for (const auto& [id, node] : m_nodes) {
        if (!carriesLifeline(*node) || node->m_partCount < 2) continue;
        node->m_parts[1].rect.top = node->m_parts[0].rect.bottom;
        node->m_parts[1].rect.bottom = lowest + 40;
    }
}

// Measures from the diagram's origin, so empty space left of or above the objects counts: a single
// object from x = 500 to 620 gives a width of 620.
SIZE GetPrintExtent(const CNodeMap& nodes) {
    SIZE extent{100, 100};
    for (const auto& [id, node] : nodes) {
        if (node->IsLink() || node->m_kind == shape_kind::kSwimlane) continue;
        extent.cx = std::max<LONG>(extent.cx, node->m_rect.right);
        extent.cy = std::max<LONG>(extent.cy, node->m_rect.bottom);
        if (carriesLifeline(*node) && node->m_partCount > 1)
            extent.cy = std::max<LONG>(extent.cy, node->m_parts[1].rect.bottom);
    }
    return extent;
}

// The limits are uneven: 600 dpi prints a zoom of 100 at 400 and 360 dpi at 350, but exactly 300
// dpi gives 200 and exactly 150 leaves 100. Multiplying before halving keeps precision: 75 becomes
// 262.
int PrintZoom(int viewZoom, int dpi) {
    if (dpi >= 600) return viewZoom * 4;
    if (dpi > 300) return viewZoom * 7 / 2;
    if (dpi > 150) return viewZoom * 2;
    return viewZoom;
}
