// The automatic layout of an activity diagram: the diagram's objects and links become a layered
// graph in which each swimlane has its own group of layers, the objects move to the computed
// places, and each lane is then fitted to its content and its separator moved to its new border.
#include "programs/umlmodeller/activity_layout.h"

#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/layout_graph.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

ActivitySpacing ActivityLayoutSpacing(int widest, int tallest, int grid) {
    const int most = std::max(widest, tallest);
    ActivitySpacing s;
    if (grid <= 0) {
        s.h = static_cast<int>(1.4 * widest);
        s.v = static_cast<int>(1.4 * tallest);
        s.margin = most / 5 + most / 2;
    } else {
        s.h = grid * static_cast<int>(std::ceil(1.2 * widest / grid));
        s.v = grid * static_cast<int>(std::ceil(1.2 * tallest / grid));
        s.margin = (grid * static_cast<int>(std::ceil(2.0 * (most / 10 + most / 2) / grid))) / 2;
    }
    return s;
}

namespace {

int NodeCentreX(const CNode* node) { return (node->m_rect.left + node->m_rect.right) / 2; }
int NodeCentreY(const CNode* node) { return (node->m_rect.top + node->m_rect.bottom) / 2; }

CMTransiantState* LayoutElement(const CMStateActivityDiagram* diagram, LONG oid) {
    if (oid == 0 || oid == -1) return nullptr;
    if (CMState* state = diagram->FindState(oid)) return state;
    if (CMActivity* activity = diagram->FindActivity(oid)) return activity;
    return diagram->FindDecision(oid);
}

// The lanes in the order they get their layers. With `fromImport` 0 from left to right; with 1
// the lane with the most start objects first, then each time the lane the current one sends most
// links to. Each lane is taken once, also when separators stand at one x.
std::vector<SwimLaneData*> OrderLanes(const SwimLaneList& byPosition, BYTE fromImport, const CMStateActivityDiagram* diagram,
                                      const std::vector<CNode*>& objects) {
    std::vector<SwimLaneData*> ordered;
    const int count = byPosition.Count();
    if (count == 0) return ordered;
    auto laneOfObject = [&](const CNode* node) -> const CMSwimLane* {
        const CMTransiantState* element = LayoutElement(diagram, node->m_modelOid);
        return element ? element->GetSwimLane() : nullptr;
    };
    std::map<uint16_t, const CNode*> byId;
    for (const CNode* node : objects) byId[node->m_id] = node;
    SwimLaneData* current = nullptr;
    if (fromImport == 0) {
        for (int i = 0; i < count; ++i)
            if (!current || byPosition.At(i)->end < current->end) current = byPosition.At(i);
    } else {
        int most = -1;
        for (int i = 0; i < count; ++i) {
            SwimLaneData* record = byPosition.At(i);
            int starts = 0;
            for (const CNode* node : objects) {
                if (node->IsLink() || laneOfObject(node) != record->pLane) continue;
                const bool incoming = std::any_of(objects.begin(), objects.end(), [&](const CNode* l) { return l->IsLink() && l->m_toId == node->m_id; });
                if (!incoming) ++starts;
            }
            if (starts > most) {
                most = starts;
                current = record;
            }
        }
    }
    while (current) {
        current->done = 1;
        ordered.push_back(current);
        SwimLaneData* next = nullptr;
        if (fromImport == 0) {
            for (int i = 0; i < count; ++i) {
                SwimLaneData* r = byPosition.At(i);
                if (r->done || r->end < current->end) continue;
                if (!next || r->end < next->end) next = r;
            }
        } else {
            int most = 0;
            SwimLaneData* best = nullptr;
            for (int l = 0; l < diagram->GetSwimLanesCount(); ++l) {
                const CMSwimLane* lane = diagram->GetSwimLaneAt(l);
                if (lane == current->pLane) continue;
                int links = 0;
                for (const CNode* link : objects) {
                    if (!link->IsLink()) continue;
                    const auto from = byId.find(link->m_fromId);
                    const auto to = byId.find(link->m_toId);
                    if (from == byId.end() || to == byId.end()) continue;
                    if (laneOfObject(from->second) == current->pLane && laneOfObject(to->second) == lane) ++links;
                }
                if (links > most) {
                    most = links;
                    best = byPosition.FindByLane(lane);
                }
            }
            if (best && !best->done) next = best;
            else
                for (int i = 0; i < count && !next; ++i)
                    if (!byPosition.At(i)->done) next = byPosition.At(i);
        }
        current = next;
    }
    return ordered;
}

}  // namespace

void CDiagramView::LayoutActivityDiagram(BYTE fromImport) {
    m_swimLanes.Clear();
    CMStateActivityDiagram* diagram = StateDiagram();
    if (!diagram || !m_bControlReady) return;
    const LONG width = GridWidth();
    const int g = width > 0 ? static_cast<int>(width) : 0;
    const int scale = LaneScale(width);
    m_flow.InvokeHelper(flow_dispid::ClearActionStack, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);

    std::vector<CNode*> objects;
    ForEachNode([&](CNode* node) { objects.push_back(node); });

    // Lanes by the position of their separators, in diagram units while they are ordered.
    SwimLaneList byPosition;
    for (auto [lane, separator] : LaneSeparators()) {
        auto record = std::make_unique<SwimLaneData>();
        record->separator = separator;
        record->pLane = lane;
        record->end = NodeCentreX(separator);
        byPosition.Add(std::move(record));
    }
    const std::vector<SwimLaneData*> ordered = OrderLanes(byPosition, fromImport, diagram, objects);
    const int n = static_cast<int>(ordered.size());
    auto laneIndex = [&](const CMSwimLane* lane) {
        for (int i = 0; i < n; ++i)
            if (ordered[i]->pLane == lane) return i;
        return n;
    };

    CGraph graph;
    int widest = 0, tallest = 0;
    for (const CNode* node : objects) {
        if (node->IsLink()) {
            // The ends are the link's own objects: an end without an element is still that object.
            graph.AddEdgeById(node->m_fromId, node->m_toId);
            continue;
        }
        if (node->m_kind == view_kind::kSwimlane) continue;
        CTNode t;
        t.x = NodeCentreX(node);
        t.y = NodeCentreY(node);
        t.id = node->m_id;
        t.layerMark = -1;
        const CMTransiantState* element = LayoutElement(diagram, node->m_modelOid);
        t.lane = element ? laneIndex(element->GetSwimLane()) : -1;
        graph.AddNode(t);
        // The cells hold each object with its texts, so a name beside or over its object stays
        // clear of the neighbouring objects.
        const SIZE reach = node->Reach();
        widest = std::max<int>(widest, reach.cx);
        tallest = std::max<int>(tallest, reach.cy);
    }
    const ActivitySpacing spacing = ActivityLayoutSpacing(widest, tallest, g);
    graph.m_cellWidth = spacing.h;
    graph.m_cellHeight = spacing.v;
    graph.m_step = spacing.margin;
    graph.Arrange(3, -1, n);

    auto move = [&](uint16_t id, int dx, int dy) {
        m_flow.InvokeHelper(flow_dispid::MoveNode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2 VTS_I4 VTS_I4, static_cast<int>(id), dx, dy);
    };
    for (const CTNode* t : graph.m_nodes) {
        if (t->bend) continue;
        const CNode* node = FindNodeById(static_cast<uint16_t>(t->id));
        if (!node) continue;
        const int cx = NodeCentreX(node), cy = NodeCentreY(node);
        if (g == 0) move(node->m_id, t->x - cx, t->y - cy + 50);
        else move(node->m_id, ((t->x + spacing.h / 2) / g) * g + g / 2 - cx, (t->y / g + 1) * g + g / 2 - cy);
    }
    graph.Clear();

    // Each lane ends one spacing right of its rightmost element; an empty lane is two spacings wide.
    int right = 0;
    for (const SwimLaneData* lane : ordered) {
        int rightmost = 0;
        for (const CMTransiantState* element : ElementsInLane(diagram, lane->pLane))
            if (const CNode* node = FindNodeByOid(element->getOID())) rightmost = std::max(rightmost, NodeCentreX(node));
        int end = rightmost > 0 ? rightmost + spacing.h : right + 2 * spacing.h + (spacing.h == 0 ? std::abs(static_cast<int>(width)) : 0);
        if (g > 0) end = (g * static_cast<int>(std::ceil(2.0 * end / g))) / 2;
        auto record = std::make_unique<SwimLaneData>();
        record->separator = lane->separator;
        record->pLane = lane->pLane;
        record->done = 1;
        record->end = end;
        m_swimLanes.Add(std::move(record))->start = right;
        right = end;
    }
    for (CNode* node : objects) {
        if (node->m_kind != view_kind::kSwimlane) continue;
        SwimLaneData* record = m_swimLanes.FindByLane(diagram->FindSwimLane(node->m_modelOid));
        if (!record) continue;
        const int cx = NodeCentreX(node), cy = NodeCentreY(node);
        if (g == 0) move(node->m_id, record->end - cx, cy + 50);
        else move(node->m_id, (record->end / g) * g + g / 2 - cx, cy + g);
        record->start = ToLaneUnits(record->start, scale);
        record->end = ToLaneUnits(record->end, scale);
    }
    m_flow.InvokeHelper(flow_dispid::UpdateView, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2, -1);
}
