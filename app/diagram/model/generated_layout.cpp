// Draws the diagram of a process that a library generated: its element records (table 15) and
// connector links (table 17) become a graph that is laid out on the grid as a left-to-right flow.
// Elements take even columns by their longest path from the start, flows the odd columns between
// them (where their phi shapes stand); elements are strung on horizontal tracks, and the tracks are
// stacked so that their flows do not collide. Connectors come first in the array, then shapes and
// phi shapes; phi uses that no drawn flow carries are deleted.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/base/message_boxes.h"
#include "app/store/record_walks.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace de = diagram_element;
namespace dop = draw_options;

namespace {

constexpr int32_t kLayoutToolboxShift = 23;
constexpr int32_t kLayoutArrayFullMessage = 360;
// New records draw their element ids from separate bases: nodes add their node index, connectors
// the running last-connector index, and phi shapes their place in the array. Shapes drawn for the
// outer end of a flow without a phi add their edge index to the phi base.
constexpr int32_t kLayoutFirstNodeId = 1000;
constexpr int32_t kLayoutPhiIdBase = 2000;
constexpr int32_t kLayoutConnectorIdBase = 100;
// RankLayoutLevel gives columns to at most this many outgoing flows of a node within one level. A
// target still waiting for a later flow is ranked with the nodes on closed paths.
constexpr size_t kLayoutRankedEdgesPerNode = 50;
constexpr int32_t kLayoutLinkTextKeyOffset = 69;
constexpr int32_t kLayoutDecisionTypeOffset = 259;
constexpr uint8_t kLayoutBundleUseKind = 18;

// Header records of the shape groups whose default sizes the layout uses.
constexpr int32_t kLayoutDecisionHeader = 3, kLayoutTaskHeader = 5, kLayoutPhiHeader = 9, kLayoutProcessHeader = 13, kLayoutEntityHeader = 15,
                  kLayoutGoToHeader = 21, kLayoutStopHeader = 23, kLayoutChoiceHeader = 25;

// Routing of an edge on the tracks.
enum LayoutRoute : int32_t {
    // Not routed yet. The value also stays on the flows strung behind one that ends in another
    // track; PlaceLayoutLevel starts those at the track's own row, after the consecutive ones.
    kRouteNone = -1,
    // Part of a path that runs out of the level, or the outside flow that begins a track. These
    // are placed before the track's other flows and so have first claim on its row.
    kRouteConsecutive = 0,
    // Both ends lie on the same track without being strung together. Each further flow of this
    // sort in a column starts one row higher.
    kRouteSameTrack = 1,
    // Leads from its own track to otherTrack and starts one row beside its own, on the side where
    // the other lies.
    kRouteOtherTrack = 2,
    // Comes from the frame or from another level; it is placed like a flow within one track.
    kRouteFromOutside = 3,
    // The last incoming flow of a node for which the walk chose no predecessor. It is placed from
    // the row of the track it joins and does not lengthen its own track.
    kRouteJoins = 4,
    // The flow that opens a new track and ends at a node that already has another one.
    kRouteEndsInTrack = 5,
};

// A node stands for one element; in and out hold indices into LayoutGraph::edges, and container is
// the index of the node whose inner level it lies in, or of the frame. An index, rank or cell of
// -1 is not yet set.
struct LayoutNode {
    int32_t key = 0;
    uint8_t kind = 0;
    uint8_t aux3 = 0;
    bool twoWay = false;
    std::vector<int32_t> in, out;
    int32_t container = -1;
    int32_t rank = -1, track = -1, row = -1, column = -1;
    int32_t elementId = 0;
};

// One flow within one level. The frame node takes the place of an end that lies outside the level,
// so a link between two different inner levels becomes two edges.
struct LayoutEdge {
    int32_t linkKey = 0;
    int32_t phi = 0;
    int32_t container = -1;
    int32_t source = -1, target = -1;
    int32_t crossing = 0;  // 0 inside one level, 2 entering an inner level, 3 leaving it
    // The node at the far side of a crossing flow: the outer element itself, or the other
    // container when both ends lie in inner levels.
    int32_t outer = -1;
    bool twoWayStart = false;
    int32_t column = -1;
    int32_t track = -1, otherTrack = -1;
    int32_t route = kRouteNone;
    int32_t row = -1, gridColumn = -1;
    // The edge whose phi point this one shares; that edge is never merged itself, so one step
    // leads to the point.
    int32_t mergedInto = -1;
    int32_t textKey = 0;
    bool bundle = false;
    // Index into the emitter's shapes; firstConnector is likewise an index into its connectors,
    // and counterpart an index into the edges.
    int32_t phiShape = -1;
    int32_t firstConnector = -1;
    int32_t counterpart = -1;
    bool copied = false;
};

// Flows leaving a node by direction. Straight flows are split in two: those counted above the
// track's row and those moved below it.
struct LayoutTrackCounts {
    int32_t up = 0, down = 0, straight = 0, moved = 0;
};

struct LayoutTrack {
    // An untouched span has first above last, so loops over its columns do not run.
    int32_t first = INT_MAX, last = INT_MIN;
    int32_t row = 0;
    // The sort key while the tracks are being ordered; the row is what placing uses.
    double position = 0;
    std::map<int32_t, LayoutTrackCounts> counts;  // by column
    LayoutTrackCounts at(int32_t column) const {
        auto it = counts.find(column);
        return it == counts.end() ? LayoutTrackCounts{} : it->second;
    }
    void span(int32_t column) {
        // A flow that was given no column must not stretch the track.
        if (column < 0) return;
        first = std::min(first, column);
        last = std::max(last, column);
    }
};

struct LayoutGraph {
    std::vector<LayoutNode> nodes;  // the frame node is the last one
    std::vector<LayoutEdge> edges;
    std::vector<LayoutTrack> tracks;
    // The cells in use in the level being laid out; LayOutLevel clears it for each level, since
    // levels have grids of their own.
    std::set<std::pair<int32_t, int32_t>> taken;  // (column, row)
    int32_t frame = 0;

    bool inLevel(const LayoutEdge& e, int32_t level) const { return e.container == level; }
    // Enters the edge in the lists of both its end nodes, so source and target must be valid node
    // indices. Appending may move the edges, and references to them are then stale.
    int32_t addEdge(LayoutEdge e) {
        const int32_t index = static_cast<int32_t>(edges.size());
        edges.push_back(e);
        nodes[static_cast<size_t>(e.source)].out.push_back(index);
        nodes[static_cast<size_t>(e.target)].in.push_back(index);
        return index;
    }
    // Searches downwards from the wanted row, never above row 0, and takes the cell it finds. With
    // rows 2 and 3 taken, a request for row 2 gives 4.
    int32_t freeRow(int32_t column, int32_t from) {
        int32_t row = std::max(from, 0);
        while (taken.count({column, row})) ++row;
        taken.insert({column, row});
        return row;
    }
};

std::vector<std::vector<uint8_t>> LayoutReadAllByKey(int32_t table, int32_t field) {
    std::vector<std::vector<uint8_t>> out;
    if (CopyRecordsInIndexOrder(table, field, out) != 0) out.clear();
    return out;
}

int32_t LayoutHeaderWidth(const uint8_t* options, int32_t header) {
    // Header numbers are odd and start at 3, so header 5 is group 1 and header 9 is group 3.
    return bytes::load_i32(options + dop::GroupOffset((header - 3) / 2), dop::kDefaultWidth);
}

int32_t LayoutHeaderHeight(const uint8_t* options, int32_t header) {
    return bytes::load_i32(options + dop::GroupOffset((header - 3) / 2), dop::kDefaultHeight);
}

// The shape an element kind is drawn as: its kind, the header record of its size (0: no size) and
// its aux1.
struct LayoutShapeKind {
    uint8_t kind;
    int32_t header;
    uint8_t aux1;
};

LayoutShapeKind LayoutShapeKindOf(uint8_t elementKind, bool inner) {
    const uint8_t task = inner ? 2 : 1;
    switch (elementKind) {
    case 1: case 2: return {task, kLayoutTaskHeader, 0};
    case 3: return {5, kLayoutEntityHeader, 1};
    case 4: return {4, kLayoutProcessHeader, 0};
    case 5: case 19: return {5, kLayoutEntityHeader, 0};
    case 8: return {8, kLayoutDecisionHeader, 0};
    case 10: return {10, kLayoutGoToHeader, 0};
    case 11: return {11, kLayoutStopHeader, 0};
    case 12: return {12, kLayoutChoiceHeader, 0};
    // Other kinds have no size; sizedShape then sets only their top left corner.
    default: return {task, 0, 0};
    }
}

// The width that connectors meet at a node of the kind.
int32_t LayoutConnectorWidth(const uint8_t* options, uint8_t elementKind) {
    switch (elementKind) {
    case 8: return LayoutHeaderWidth(options, kLayoutDecisionHeader);
    case 10: return LayoutHeaderWidth(options, kLayoutGoToHeader);
    case 11: return LayoutHeaderWidth(options, kLayoutStopHeader);
    // The remaining kinds, External Entities among them, are met at the width of a task.
    default: return LayoutHeaderWidth(options, kLayoutTaskHeader);
    }
}

std::vector<uint8_t> NewLayoutRecord(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::vector<uint8_t> e(de::kBytes, 0);
    bytes::store_i32(e.data(), de::kLeft, x1);
    bytes::store_i32(e.data(), de::kTop, y1);
    bytes::store_i32(e.data(), de::kRight, x2);
    bytes::store_i32(e.data(), de::kBottom, y2);
    e[de::kKind] = kind;
    return e;
}

void BuildLayoutGraph(LayoutGraph& g, const std::vector<std::vector<uint8_t>>& elements,
                      const std::vector<std::vector<uint8_t>>& links, const std::set<int32_t>& bundles) {
    namespace er = records::element_record;
    namespace cl = records::connector_link_table;
    std::map<int32_t, int32_t> byKey;
    std::vector<int32_t> elementContainer;
    for (const auto& r : elements) {
        records::RecordView v(r.data(), er::size);
        LayoutNode n;
        n.key = v.get(er::key);
        n.kind = v.get(er::kind);
        n.aux3 = v.get(er::integration_application);
        n.twoWay = n.kind == 8 && bytes::load_i32(r.data(), kLayoutDecisionTypeOffset) == 2;
        // When two records have the same key, links and containers resolve to the first.
        byKey.emplace(n.key, static_cast<int32_t>(g.nodes.size()));
        elementContainer.push_back(v.get(er::container));
        g.nodes.push_back(n);
    }
    g.frame = static_cast<int32_t>(g.nodes.size());
    g.nodes.emplace_back();
    // Key 0 and keys that name no element both resolve to the frame, so later code can index the
    // nodes without testing for a missing one.
    auto resolve = [&](int32_t key) {
        auto it = key == 0 ? byKey.end() : byKey.find(key);
        return it == byKey.end() ? g.frame : it->second;
    };
    // Done after all nodes exist, because an element may come before its container in the list.
    for (int32_t i = 0; i < g.frame; ++i) g.nodes[static_cast<size_t>(i)].container = resolve(elementContainer[static_cast<size_t>(i)]);
    for (const auto& r : links) {
        records::RecordView v(r.data(), cl::size);
        LayoutEdge e;
        e.linkKey = v.get(cl::key);
        e.phi = v.get(cl::passes_through);
        e.textKey = bytes::load_i32(r.data(), kLayoutLinkTextKeyOffset);
        e.bundle = e.phi != 0 && bundles.count(e.phi) != 0;
        const int32_t s = resolve(v.get(cl::source)), t = resolve(v.get(cl::target));
        int32_t sc = resolve(v.get(cl::source_outer)), tc = resolve(v.get(cl::target_outer));
        if (s == g.frame && t == g.frame) continue;  // a link between no elements at all
        // An end that names no element is the outside of the other end's level: a generated case's
        // flow that enters from outside (or leaves to it) with the phi it carries.
        if (s == g.frame) sc = tc;
        if (t == g.frame) tc = sc;
        // The level named by a link replaces the one from the element record, and a later link
        // replaces an earlier one.
        for (const auto& [node, container] : {std::pair{s, sc}, std::pair{t, tc}}) {
            if (node == g.frame) continue;
            g.nodes[static_cast<size_t>(node)].container = container;
        }
        e.twoWayStart = s != g.frame && g.nodes[static_cast<size_t>(s)].twoWay;
        if (sc == tc) {
            e.container = sc, e.source = s, e.target = t;
            // Both ends share a level, so one edge is enough.
            g.addEdge(e);
        } else if (tc == g.frame) {
            // The target lies on the outermost level. On the inner level the flow ends at the
            // frame, and outer remembers the real target.
            e.container = sc, e.source = s, e.target = g.frame, e.crossing = 3, e.outer = t;
            g.addEdge(e);
        } else if (sc == g.frame) {
            e.container = tc, e.source = g.frame, e.target = t, e.crossing = 2, e.outer = s;
            g.addEdge(e);
        } else {
            // The ends lie in two different inner levels: one edge leaves the source's level, the
            // other enters the target's, and each names the other's container as its outer node.
            LayoutEdge leaving = e, entering = e;
            leaving.container = sc, leaving.source = s, leaving.target = g.frame, leaving.crossing = 3, leaving.outer = tc;
            entering.container = tc, entering.source = g.frame, entering.target = t, entering.crossing = 2,
            entering.outer = sc;
            // The entering half begins at the frame, not at the decision, so it must not start
            // from the decision's lower corner.
            entering.twoWayStart = false;
            g.addEdge(leaving);
            g.addEdge(entering);
        }
    }
    // Nodes without incoming or outgoing flows are tied to the frame, so that ranking can start at
    // the frame and the tracks can be walked back from it. These edges have neither link nor phi,
    // and emitConnectors draws nothing for them.
    for (int32_t i = 0; i < g.frame; ++i) {
        LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.in.empty()) {
            LayoutEdge e;
            e.container = n.container, e.source = g.frame, e.target = i;
            g.addEdge(e);
        }
        if (g.nodes[static_cast<size_t>(i)].out.empty()) {
            LayoutEdge e;
            e.container = g.nodes[static_cast<size_t>(i)].container, e.source = i, e.target = g.frame;
            e.twoWayStart = g.nodes[static_cast<size_t>(i)].twoWay;
            g.addEdge(e);
        }
    }
}

// Parallel flows of one node through the same phi share one phi point.
void MergeParallelPhiEdges(LayoutGraph& g) {
    for (LayoutNode& n : g.nodes) {
        for (size_t i = 0; i < n.out.size(); ++i) {
            const LayoutEdge& first = g.edges[static_cast<size_t>(n.out[i])];
            // Flows already merged are passed over, so merging stays one step deep.
            // PlaceLayoutLevel relies on this when it copies the cell of the edge merged into.
            if (first.phi == 0 || first.mergedInto >= 0) continue;
            for (size_t j = i + 1; j < n.out.size(); ++j) {
                LayoutEdge& later = g.edges[static_cast<size_t>(n.out[j])];
                // The container must match as well, because the frame's list holds flows of
                // several levels.
                if (later.mergedInto < 0 && later.phi == first.phi && later.container == first.container)
                    later.mergedInto = n.out[i];
            }
        }
    }
}

// Works through the nodes from the frame at rank 0. A node joins the queue once its incoming flows
// in the level have columns, so the predecessor handled last, which has the highest rank, sets its
// rank. With A leading to B and C, and B to C, the ranks are A 2, B 4 and C 6, and the flow from A
// to C takes column 3.
void RankLayoutLevel(LayoutGraph& g, int32_t level) {
    LayoutNode& frame = g.nodes[static_cast<size_t>(g.frame)];
    frame.rank = 0;
    std::vector<int32_t> queue{g.frame};
    for (size_t q = 0; q < queue.size(); ++q) {
        const int32_t u = queue[q];
        const int32_t rank = g.nodes[static_cast<size_t>(u)].rank;
        size_t seen = 0;
        for (int32_t ei : g.nodes[static_cast<size_t>(u)].out) {
            LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
            if (!g.inLevel(e, level)) continue;
            if (seen++ >= kLayoutRankedEdgesPerNode) break;
            e.column = rank + 1;
            // The frame is both start and end of the level, so a flow back to it gets a column but
            // does not rank it again.
            if (e.target == g.frame) continue;
            LayoutNode& t = g.nodes[static_cast<size_t>(e.target)];
            if (t.container != level || t.rank >= 0) continue;
            // One incoming flow without a column means that a predecessor is still to come; that
            // predecessor will look at this node again.
            bool ready = true;
            for (int32_t in : t.in) {
                const LayoutEdge& p = g.edges[static_cast<size_t>(in)];
                if (g.inLevel(p, level) && p.column < 0) ready = false;
            }
            if (!ready) continue;
            t.rank = rank + 2;
            queue.push_back(e.target);
        }
    }
    // Nodes on a closed path wait for each other and are never reached: they follow the last column
    // of the drawing, each in its own column, so that nothing lands left of the origin.
    int32_t highest = 0;
    for (int32_t i = 0; i < g.frame; ++i) {
        const LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.container == level) highest = std::max(highest, n.rank);
    }
    for (int32_t i = 0; i < g.frame; ++i) {
        LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.container != level || n.rank >= 0) continue;
        // Steps of 2 keep elements on even columns and leave the odd ones to their flows.
        highest += 2;
        n.rank = highest;
        for (int32_t ei : n.out) {
            LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
            if (g.inLevel(e, level)) e.column = n.rank + 1;
        }
    }
    // Flows from outside were first put in column 1. Here each moves directly in front of its
    // target: for a target of rank 6 it goes to column 5.
    for (int32_t ei : frame.out) {
        LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
        if (g.inLevel(e, level) && e.target != g.frame) e.column = g.nodes[static_cast<size_t>(e.target)].rank - 1;
    }
}

// Adding a track may move the others, so hold on to the index and not to a reference.
int32_t OpenLayoutTrack(LayoutGraph& g) {
    g.tracks.emplace_back();
    return static_cast<int32_t>(g.tracks.size()) - 1;
}

// Walks backwards from the flow d into track T, stringing each node's latest predecessor.
void WalkLayoutTrack(LayoutGraph& g, int32_t level, int32_t d, int32_t T, bool endsAtFrame, std::vector<int32_t>& work) {
    // Each round puts the node and the flow that led to it on track T, then picks one incoming
    // flow to go on with. A chosen source has no track yet and gets one in the next round, so the
    // walk ends even on a closed path.
    int32_t s = g.edges[static_cast<size_t>(d)].source;
    while (true) {
        LayoutNode& node = g.nodes[static_cast<size_t>(s)];
        LayoutEdge& edge = g.edges[static_cast<size_t>(d)];
        node.track = T;
        edge.track = T;
        if (endsAtFrame) edge.route = kRouteConsecutive;
        int32_t chosen = -1, lastOutside = -1;
        for (size_t i = 0; i < node.in.size(); ++i) {
            const int32_t ei = node.in[i];
            LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
            if (!g.inLevel(e, level)) continue;
            const LayoutNode& from = g.nodes[static_cast<size_t>(e.source)];
            if (e.source == g.frame || from.container != level) {
                e.route = kRouteFromOutside;
                e.track = T;
                lastOutside = ei;
            } else if (from.track >= 0) {
                // The source already has a track, so the flow belongs to that one and names T as
                // the other. It counts as joining only when it is the last incoming flow and no
                // predecessor has been chosen.
                e.route = (i + 1 == node.in.size() && chosen < 0) ? kRouteJoins : kRouteOtherTrack;
                e.track = from.track;
                e.otherTrack = T;
            } else if (chosen < 0) {
                chosen = ei;
            } else if (from.rank >= g.nodes[static_cast<size_t>(g.edges[static_cast<size_t>(chosen)].source)].rank) {
                // The source with the highest rank continues the track, the later flow winning a
                // tie. For sources of rank 4, 6 and 6 the third flow is chosen, and the first two
                // wait in work for walks of their own.
                work.push_back(chosen);
                chosen = ei;
            } else {
                work.push_back(ei);
            }
        }
        if (chosen < 0) {
            // With no predecessor left to string, the last flow from outside becomes the start of
            // the track and may claim its row.
            if (lastOutside >= 0) g.edges[static_cast<size_t>(lastOutside)].route = kRouteConsecutive;
            return;
        }
        d = chosen;
        s = g.edges[static_cast<size_t>(chosen)].source;
    }
}

// Expects RankLayoutLevel to have run. Starts from the flows that leave the level and walks back
// from each, while the walks add the branches they passed by; afterwards it routes the flows no
// walk touched and measures the tracks.
void StringLayoutTracks(LayoutGraph& g, int32_t level, int32_t firstTrack) {
    std::vector<int32_t> work;
    for (size_t i = 0; i < g.edges.size(); ++i) {
        const LayoutEdge& e = g.edges[i];
        if (g.inLevel(e, level) && e.target == g.frame && e.source != g.frame) work.push_back(static_cast<int32_t>(i));
    }
    for (size_t done = 0; done < work.size(); ++done) {
        // The waiting part is sorted again in each round because a walk may have added flows. The
        // flow in the highest column goes first, so the longest paths get their tracks before the
        // side branches.
        std::stable_sort(work.begin() + static_cast<std::ptrdiff_t>(done), work.end(), [&](int32_t a, int32_t b) {
            return g.edges[static_cast<size_t>(a)].column > g.edges[static_cast<size_t>(b)].column;
        });
        const int32_t d = work[done];
        LayoutEdge& edge = g.edges[static_cast<size_t>(d)];
        // An earlier walk may have settled this flow while it was waiting.
        if (edge.track >= 0 && edge.route != kRouteNone) continue;
        const int32_t a = g.nodes[static_cast<size_t>(edge.source)].track;
        const int32_t b = edge.target == g.frame ? a : g.nodes[static_cast<size_t>(edge.target)].track;
        // Both end nodes have been reached, so the flow only connects tracks and opens none.
        if (a >= 0 && b >= 0) {
            edge.track = a;
            edge.otherTrack = b;
            edge.route = a == b ? kRouteSameTrack : kRouteOtherTrack;
            continue;
        }
        const int32_t T = OpenLayoutTrack(g);
        // The target already has a track; the new one runs backwards from it and must not be
        // treated as a path that leaves the level.
        if (b >= 0) {
            edge.route = kRouteEndsInTrack;
            edge.otherTrack = b;
        }
        WalkLayoutTrack(g, level, d, T, b < 0, work);
    }
    // Nodes that no walk reached (a closed path without a way out) get a track of their own each.
    for (int32_t i = 0; i < g.frame; ++i) {
        LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.container != level || n.track >= 0) continue;
        n.track = OpenLayoutTrack(g);
        for (int32_t ei : n.in) {
            LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
            // Flows from outside have no source node in this level that could give them a track,
            // so they take the target's.
            if (g.inLevel(e, level) && e.track < 0 && (e.source == g.frame || g.nodes[static_cast<size_t>(e.source)].container != level)) {
                e.track = n.track;
                e.route = kRouteFromOutside;
            }
        }
    }
    // What is left here are flows between nodes that have their tracks by now; the flow belongs to
    // the track of its source.
    for (int32_t i = 0; i < g.frame; ++i) {
        LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.container != level) continue;
        for (int32_t ei : n.out) {
            LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
            if (!g.inLevel(e, level) || e.track >= 0) continue;
            const int32_t other = e.target == g.frame ? n.track : g.nodes[static_cast<size_t>(e.target)].track;
            e.track = n.track;
            e.otherTrack = other;
            e.route = other == n.track ? kRouteSameTrack : kRouteOtherTrack;
        }
    }
    for (int32_t i = 0; i < g.frame; ++i) {
        const LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.container == level && n.track >= firstTrack) g.tracks[static_cast<size_t>(n.track)].span(n.rank);
    }
    for (const LayoutEdge& e : g.edges) {
        // A joining flow is placed from the other track's row, so it takes no room along its own.
        if (g.inLevel(e, level) && e.track >= firstTrack && e.route != kRouteJoins)
            g.tracks[static_cast<size_t>(e.track)].span(e.column);
    }
}

// How many of S straight flows move below the track, given U flows leaving upwards and D downwards.
int32_t LayoutMovedStraightFlows(int32_t up, int32_t down, int32_t straight) {
    if (down < up) return straight < up - down ? straight : up + straight / 2 - down;
    // Reached when at least as many flows leave downwards as upwards. With 1 up, 2 down and 3
    // straight, (1 + 3 - 2) / 2 = 1 moves, which leaves 3 above and 3 below. With 0 up, 3 down and
    // 1 straight nothing moves.
    return straight < down - up ? 0 : (up + straight - down) / 2;
}

// Counts the flows that leave each node by direction, then gives the tracks rows from top to
// bottom in the order of their positions. The counts depend on those positions, so they are worked
// out anew on each call.
void ComputeLayoutTrackRows(LayoutGraph& g, int32_t level, int32_t firstTrack) {
    const int32_t count = static_cast<int32_t>(g.tracks.size());
    for (int32_t i = 0; i < g.frame; ++i) {
        const LayoutNode& n = g.nodes[static_cast<size_t>(i)];
        if (n.container != level || n.track < firstTrack) continue;
        LayoutTrack& own = g.tracks[static_cast<size_t>(n.track)];
        int32_t up = 0, down = 0, straight = 0;
        for (int32_t ei : n.out) {
            const LayoutEdge& e = g.edges[static_cast<size_t>(ei)];
            if (!g.inLevel(e, level)) continue;
            if (e.route == kRouteSameTrack || e.route == kRouteFromOutside) {
                ++straight;
            } else if ((e.route == kRouteOtherTrack || e.route == kRouteJoins) && e.otherTrack >= 0) {
                // A track at the same position counts as lying above.
                if (g.tracks[static_cast<size_t>(e.otherTrack)].position <= own.position) ++up;
                else ++down;
            }
        }
        const int32_t moved = straight > 0 ? LayoutMovedStraightFlows(up, down, straight) : 0;
        own.counts[n.rank] = {up, down, straight - moved, moved};
    }
    std::vector<int32_t> order;
    for (int32_t t = firstTrack; t < count; ++t) order.push_back(t);
    // The stable sort keeps tracks of equal position in the order in which they were opened.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return g.tracks[static_cast<size_t>(a)].position < g.tracks[static_cast<size_t>(b)].position;
    });
    int32_t previous = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        LayoutTrack& t = g.tracks[static_cast<size_t>(order[i])];
        int32_t row = previous;
        for (int32_t c = t.first; c <= t.last && t.first != INT_MAX; ++c) {
            const LayoutTrackCounts k = t.at(c);
            // Leaves room above the track for the flows that go up or stay on that side: a first
            // track with one of each cannot lie higher than row 2.
            if (row < k.up + k.straight) row = previous + k.up + k.straight;
        }
        for (size_t j = 0; j < i; ++j) {
            const LayoutTrack& k = g.tracks[static_cast<size_t>(order[j])];
            // A track never lies above one that comes before it. The two may share a row when
            // their columns do not overlap, since the check below covers shared columns only.
            row = std::max(row, k.row);
            const int32_t from = std::max(k.first, t.first), to = std::min(k.last, t.last);
            for (int32_t c = from; c <= to; ++c) {
                const LayoutTrackCounts above = k.at(c), own = t.at(c);
                // The rows between two tracks must hold the lower flows of the upper one and the
                // upper flows of this one. With the upper track at row 2, one flow down, one moved
                // and one of our own going up, the limit is 5 and this track goes to row 6.
                const int32_t limit = k.row + above.down + above.moved + own.up + own.straight;
                if (row <= limit) row = limit + 1;
            }
        }
        t.row = row;
        previous = row;
    }
}

// Brings connected tracks close together by repeated averaging: each track's position becomes a
// weighted sum of its own and its neighbours' positions, rows are worked out from that order, and
// the rows serve as positions for the next round.
void OrderLayoutTracks(LayoutGraph& g, int32_t level, int32_t firstTrack) {
    const int32_t count = static_cast<int32_t>(g.tracks.size()) - firstTrack;
    if (count <= 0) return;
    std::vector<std::vector<double>> weight(static_cast<size_t>(count), std::vector<double>(static_cast<size_t>(count), 0));
    double total = count;
    // Its own weight of 1 lets a track keep part of its position; a track without neighbours would
    // otherwise fall to 0.
    for (int32_t t = 0; t < count; ++t) weight[static_cast<size_t>(t)][static_cast<size_t>(t)] = 1;
    for (const LayoutEdge& e : g.edges) {
        // Leaves out flows without a second track and tracks of levels laid out before.
        if (!g.inLevel(e, level) || e.track < firstTrack || e.otherTrack < firstTrack) continue;
        // The larger the weight, the harder two tracks pull on each other: a flow that joins a
        // track counts five times as much as one that merely leads to it.
        const double w = e.route == kRouteOtherTrack ? 1 : e.route == kRouteEndsInTrack ? 2 : e.route == kRouteJoins ? 5 : 0;
        if (w == 0) continue;
        const size_t a = static_cast<size_t>(e.track - firstTrack), b = static_cast<size_t>(e.otherTrack - firstTrack);
        weight[a][b] += w;
        if (a != b) weight[b][a] += w;
        total += w;
    }
    for (int32_t t = 0; t < count; ++t) g.tracks[static_cast<size_t>(firstTrack + t)].position = t + 1;
    for (int32_t round = 0; round < count; ++round) {
        // New positions are gathered apart, so that each sum uses the positions from before this
        // round.
        std::vector<double> next(static_cast<size_t>(count), 0);
        for (int32_t a = 0; a < count; ++a) {
            for (int32_t b = 0; b < count; ++b)
                next[static_cast<size_t>(a)] += weight[static_cast<size_t>(a)][static_cast<size_t>(b)] *
                                                 g.tracks[static_cast<size_t>(firstTrack + b)].position;
        }
        // The total is the same for all the tracks, so dividing by it keeps the numbers small
        // without changing the order.
        for (int32_t a = 0; a < count; ++a) g.tracks[static_cast<size_t>(firstTrack + a)].position = next[static_cast<size_t>(a)] / total;
        ComputeLayoutTrackRows(g, level, firstTrack);
        for (int32_t a = 0; a < count; ++a) {
            LayoutTrack& t = g.tracks[static_cast<size_t>(firstTrack + a)];
            // Counted from 1, because a track at position 0 would add nothing to its neighbours'
            // sums.
            t.position = t.row + 1;
        }
    }
}

// Turns tracks and ranks into grid cells. Nodes stand in even columns and flows in odd ones, so
// they do not compete for cells; within a column freeRow moves later arrivals down.
void PlaceLayoutLevel(LayoutGraph& g, int32_t level, int32_t firstTrack) {
    for (int32_t t = firstTrack; t < static_cast<int32_t>(g.tracks.size()); ++t) {
        const LayoutTrack& track = g.tracks[static_cast<size_t>(t)];
        for (int32_t i = 0; i < g.frame; ++i) {
            LayoutNode& n = g.nodes[static_cast<size_t>(i)];
            if (n.container != level || n.track != t) continue;
            n.column = n.rank;
            n.row = g.freeRow(n.column, track.row);
        }
        std::map<int32_t, int32_t> straightAtColumn;
        auto place = [&](LayoutEdge& e) {
            e.gridColumn = e.column;
            int32_t start = track.row;
            const int32_t otherRow = e.otherTrack >= 0 ? g.tracks[static_cast<size_t>(e.otherTrack)].row : track.row;
            // The first step goes towards the other track. Of several same-track flows in one
            // column each starts a row higher than the last: on row 3 the second starts at row 2.
            if (e.route == kRouteOtherTrack) start = otherRow > track.row ? track.row + 1 : track.row - 1;
            else if (e.route == kRouteJoins) start = otherRow;
            else if (e.route == kRouteSameTrack || e.route == kRouteFromOutside) start = track.row - straightAtColumn[e.column]++;
            e.row = g.freeRow(e.gridColumn, start);
        };
        // The strung flows come first, so that they get the track's row before its other flows
        // look for cells.
        for (LayoutEdge& e : g.edges) {
            if (g.inLevel(e, level) && e.track == t && e.mergedInto < 0 && e.route == kRouteConsecutive) place(e);
        }
        for (LayoutEdge& e : g.edges) {
            if (g.inLevel(e, level) && e.track == t && e.mergedInto < 0 && e.route != kRouteConsecutive) place(e);
        }
    }
    // Runs after both loops, when the cell of the edge merged into is known.
    for (LayoutEdge& e : g.edges) {
        if (!g.inLevel(e, level) || e.mergedInto < 0) continue;
        const LayoutEdge& into = g.edges[static_cast<size_t>(e.mergedInto)];
        e.row = into.row;
        e.gridColumn = into.gridColumn;
    }
}

// The steps depend on each other in this order: tracks need the columns, ordering needs the
// routes, and placing needs the rows. Tracks of earlier levels stay in the list, and firstTrack
// keeps them out of this one.
void LayOutLevel(LayoutGraph& g, int32_t level) {
    const int32_t firstTrack = static_cast<int32_t>(g.tracks.size());
    g.taken.clear();
    RankLayoutLevel(g, level);
    StringLayoutTracks(g, level, firstTrack);
    OrderLayoutTracks(g, level, firstTrack);
    for (size_t t = static_cast<size_t>(firstTrack); t < g.tracks.size(); ++t) g.tracks[t].position = 0;
    PlaceLayoutLevel(g, level, firstTrack);
}

// Emits the records of the laid-out graph.
class LayoutEmitter {
public:
    // lastConnector: the array's last-connector index; kept: the shapes it already holds.
    LayoutEmitter(LayoutGraph& g, const uint8_t* options, int32_t lastConnector, int32_t kept)
        : g_(g), options_(options), lastConnector_(lastConnector), kept_(kept) {
        step_ = bytes::load_i32(options, dop::kGridStep);
        phiSide_ = LayoutHeaderWidth(options, kLayoutPhiHeader);
    }

    // Records are only gathered here; LayoutGeneratedProcess writes them once it has made sure
    // that there is room.
    std::vector<std::vector<uint8_t>> connectors, shapes;

    void emit() {
        // Ids are given out before any record is built, because records name the id of their
        // container. The frame's id 0 marks the outermost level.
        for (size_t i = 0; i < g_.nodes.size(); ++i)
            g_.nodes[i].elementId = static_cast<int32_t>(i) == g_.frame ? 0 : kLayoutFirstNodeId + static_cast<int32_t>(i);
        findCounterparts();
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < g_.edges.size(); ++i) {
                // The first pass takes the outermost level and the second the inner ones, since a
                // crossing flow copies a connector that its counterpart must already have.
                if ((g_.edges[i].container == g_.frame) == (pass == 0)) emitConnectors(static_cast<int32_t>(i));
            }
        }
        // Shapes follow when the connectors are complete, because the ids of the phi shapes count
        // on the final last-connector index.
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t i = 0; i < g_.frame; ++i) {
                if ((g_.nodes[static_cast<size_t>(i)].container == g_.frame) == (pass == 0)) emitNodeShape(i);
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < g_.edges.size(); ++i) {
                if ((g_.edges[i].container == g_.frame) == (pass == 0)) emitPhiShape(static_cast<int32_t>(i));
            }
        }
        // A phi shape names the phi shape of its counterpart on the outer level.
        for (const LayoutEdge& e : g_.edges) {
            if (e.phiShape < 0 || e.counterpart < 0) continue;
            const LayoutEdge& other = g_.edges[static_cast<size_t>(e.counterpart)];
            if (other.phiShape >= 0)
                bytes::store_i32(shapes[static_cast<size_t>(e.phiShape)].data(), de::kElbowX,
                                 bytes::load_i32(shapes[static_cast<size_t>(other.phiShape)].data(), de::kElementId));
        }
    }

private:
    int32_t containerId(int32_t container) const { return g_.nodes[static_cast<size_t>(container)].elementId; }
    int32_t containerKey(int32_t container) const {
        return container == g_.frame ? 0 : g_.nodes[static_cast<size_t>(container)].key;
    }

    // Looks for the same flow on the level outside, among the flows of the container node: same
    // far node and same phi. Without such a flow the edge loses its crossing mark and is drawn as
    // an ordinary flow from or to the outside.
    void findCounterparts() {
        for (size_t i = 0; i < g_.edges.size(); ++i) {
            LayoutEdge& e = g_.edges[i];
            if (e.crossing == 0) continue;
            const LayoutNode& c = g_.nodes[static_cast<size_t>(e.container)];
            const std::vector<int32_t>& list = e.crossing == 3 ? c.out : c.in;
            for (int32_t ci : list) {
                const LayoutEdge& o = g_.edges[static_cast<size_t>(ci)];
                if ((e.crossing == 3 ? o.target : o.source) == e.outer && o.phi == e.phi) {
                    e.counterpart = ci;
                    break;
                }
            }
            if (e.counterpart < 0) e.crossing = 0;
        }
    }

    // The vertical offset of the node's k-th of n spread connectors.
    int32_t spread(int32_t node, int32_t edge, bool outgoing) const {
        const std::vector<int32_t>& list = outgoing ? g_.nodes[static_cast<size_t>(node)].out : g_.nodes[static_cast<size_t>(node)].in;
        int32_t n = 0, k = -1;
        for (int32_t ei : list) {
            // Merged flows are not counted, so they take no place in the spread, and a merged flow
            // itself keeps offset 0.
            if (g_.edges[static_cast<size_t>(ei)].mergedInto >= 0) continue;
            if (ei == edge) k = n;
            ++n;
        }
        if (n <= 1 || k < 0) return 0;
        return static_cast<int32_t>((2.0 * k / (n - 1)) * step_ / 18.0 - 1.0);
    }

    // Fits a spread point onto the ellipse of an External Entity shape.
    void fitEllipse(int32_t& x, int32_t& offset, bool start) const {
        const int32_t a = LayoutHeaderWidth(options_, kLayoutEntityHeader) / 2, b = LayoutHeaderHeight(options_, kLayoutEntityHeader) / 2;
        if (b == 0) return;
        int32_t f = offset / 2;
        if (f > b) f = offset / 4;
        const int64_t q = static_cast<int64_t>((a * a) / (b * b)) * (b * b - f * f);
        if (q < 0) {
            // A height beyond the ellipse has no point on its edge; x and offset then stay as they
            // were.
            ShowErrorBox(CurrentDiagramWindow(), "Negative value", 0, MB_OK);
            return;
        }
        const int32_t shift = static_cast<int32_t>(std::sqrt(static_cast<double>(q)));
        x += start ? -shift : shift;
        offset = f;
    }

    // atNode tells a point on an element's shape from one at a flow's grid cell; connect uses it
    // to choose the end near which the elbow goes.
    struct End {
        int32_t x, y;
        bool atNode;
    };

    End nodeStart(int32_t node, int32_t edge) const {
        const LayoutNode& n = g_.nodes[static_cast<size_t>(node)];
        const LayoutEdge& e = g_.edges[static_cast<size_t>(edge)];
        // The branch of a two-way decision leaves from the middle of the shape's lower edge.
        if (e.twoWayStart)
            return {n.column * step_ + step_ / 2, n.row * step_ + step_ / 2 + LayoutHeaderHeight(options_, kLayoutDecisionHeader) / 2, true};
        const int32_t w = LayoutConnectorWidth(options_, n.kind);
        // The right edge of a shape centred in its cell: with a step of 136, a width of 100 and
        // column 2 this is 272 + 118 = 390. In nodeEnd the left edge of the same shape is 272 + 18
        // = 290.
        int32_t x = n.column * step_ + (w + step_) / 2, offset = spread(node, edge, true);
        if (offset != 0 && (n.kind == 3 || n.kind == 5)) fitEllipse(x, offset, true);
        return {x, n.row * step_ + step_ / 2 + offset, true};
    }

    End nodeEnd(int32_t node, int32_t edge) const {
        const LayoutNode& n = g_.nodes[static_cast<size_t>(node)];
        const int32_t w = LayoutConnectorWidth(options_, n.kind);
        int32_t x = n.column * step_ + (step_ - w) / 2, offset = spread(node, edge, false);
        if (offset != 0 && (n.kind == 3 || n.kind == 5)) fitEllipse(x, offset, false);
        return {x, n.row * step_ + step_ / 2 + offset, true};
    }

    // Gives the right edge of a shape of width side centred in the flow's cell; cellEnd gives the
    // left edge.
    End cellStart(const LayoutEdge& e, int32_t side) const {
        return {e.gridColumn * step_ + (side + step_) / 2, e.row * step_ + step_ / 2, false};
    }
    End cellEnd(const LayoutEdge& e, int32_t side) const {
        return {e.gridColumn * step_ + (step_ - side) / 2, e.row * step_ + step_ / 2, false};
    }

    void connect(int32_t edge, End from, End to) {
        LayoutEdge& e = g_.edges[static_cast<size_t>(edge)];
        const int32_t dy = std::abs(from.y - to.y);
        // The elbow goes near the element when the line runs from an element to a cell, and
        // otherwise near the line's end. It lies a fifth of a step away, a little less for each
        // row crossed: with a step of 136 and one row the distance is 27 - 4 = 23, so lines to
        // different rows bend at different places.
        const int32_t elbow = from.atNode && !to.atNode ? from.x + step_ / 5 - (4 * dy) / step_
                                                        : to.x - step_ / 5 + (4 * dy) / step_;
        std::vector<uint8_t> c = NewLayoutRecord(de::kConnectorKind, from.x, from.y, to.x, to.y);
        bytes::store_i32(c.data(), de::kElbowX, elbow);
        bytes::store_i32(c.data(), de::kLevelId, containerId(e.container));
        bytes::store_i32(c.data(), de::kElementId, lastConnector_ + kLayoutConnectorIdBase);
        // The upper half holds the container's key and the lower half the link's key: container 3
        // and link 7 give 196615.
        bytes::store_i32(c.data(), de::kObjectId, (containerKey(e.container) << 16) | (e.linkKey & 0xFFFF));
        if (e.firstConnector < 0) e.firstConnector = static_cast<int32_t>(connectors.size());
        connectors.push_back(c);
        ++lastConnector_;
    }

    // A flow with a phi is drawn in two pieces, through its phi point. One without is drawn
    // directly, or, when it crosses levels, to the cell where the outer element is shown.
    void emitConnectors(int32_t edge) {
        LayoutEdge& e = g_.edges[static_cast<size_t>(edge)];
        const bool fromFrame = e.source == g_.frame, toFrame = e.target == g_.frame;
        if (e.phi != 0) {
            if (!toFrame) connect(edge, cellStart(e, phiSide_), nodeEnd(e.target, edge));
            // A flow merged into another shares its connector to the phi point.
            if (!fromFrame && e.mergedInto < 0) connect(edge, nodeStart(e.source, edge), cellEnd(e, phiSide_));
        } else if (!fromFrame && !toFrame) {
            connect(edge, nodeStart(e.source, edge), nodeEnd(e.target, edge));
        } else if (e.crossing != 0 && e.outer >= 0) {
            const int32_t w = LayoutConnectorWidth(options_, g_.nodes[static_cast<size_t>(e.outer)].kind);
            if (e.crossing == 3 && !fromFrame) connect(edge, nodeStart(e.source, edge), cellEnd(e, w));
            if (e.crossing == 2 && !toFrame) connect(edge, cellStart(e, w), nodeEnd(e.target, edge));
        } else {
            // The flows that BuildLayoutGraph added to tie nodes to the frame end here without a
            // connector.
            return;
        }
        if (e.crossing != 0 && e.counterpart >= 0) {
            LayoutEdge& other = g_.edges[static_cast<size_t>(e.counterpart)];
            // The inner level also gets a copy of the outer flow's first connector, with its place
            // and level id unchanged but with an object id and element id of its own. The copied
            // flag allows one copy for each outer flow.
            if (other.firstConnector >= 0 && !other.copied) {
                other.copied = true;
                std::vector<uint8_t> copy = connectors[static_cast<size_t>(other.firstConnector)];
                bytes::store_i32(copy.data(), de::kObjectId, (containerKey(e.container) << 16) | (e.linkKey & 0xFFFF));
                bytes::store_i32(copy.data(), de::kElementId, lastConnector_ + kLayoutConnectorIdBase);
                connectors.push_back(copy);
                ++lastConnector_;
            }
        }
    }

    std::vector<uint8_t> sizedShape(uint8_t elementKind, bool inner, int32_t column, int32_t row) const {
        const LayoutShapeKind k = LayoutShapeKindOf(elementKind, inner);
        const int32_t x = column * step_, y = row * step_;
        if (k.header == 0) {
            std::vector<uint8_t> s = NewLayoutRecord(k.kind, x, y, 0, 0);
            return s;
        }
        const int32_t w = LayoutHeaderWidth(options_, k.header), h = LayoutHeaderHeight(options_, k.header);
        // Centres the shape in its cell: with a step of 136 and a width of 100 it starts 18 from
        // the cell's left edge.
        const int32_t x1 = x + (step_ - w) / 2, y1 = y + (step_ - h) / 2;
        std::vector<uint8_t> s = NewLayoutRecord(k.kind, x1, y1, x1 + w, y1 + h);
        bytes::store_i32(s.data(), de::kAux1, k.aux1);
        return s;
    }

    void emitNodeShape(int32_t node) {
        const LayoutNode& n = g_.nodes[static_cast<size_t>(node)];
        std::vector<uint8_t> s = sizedShape(n.kind, n.container != g_.frame, n.column, n.row);
        bytes::store_i32(s.data(), de::kLevelId, containerId(n.container));
        bytes::store_i32(s.data(), de::kElementId, n.elementId);
        bytes::store_i32(s.data(), de::kObjectId, (containerKey(n.container) << 16) | (n.key & 0xFFFF));
        s[de::kAux3] = n.aux3;
        shapes.push_back(s);
    }

    void emitPhiShape(int32_t edge) {
        LayoutEdge& e = g_.edges[static_cast<size_t>(edge)];
        // Merged flows are left out because the edge they are merged into draws the shared point.
        if (e.phi != 0 && e.mergedInto < 0) {
            const int32_t x1 = e.gridColumn * step_ + (step_ - phiSide_) / 2, y1 = e.row * step_ + (step_ - phiSide_) / 2;
            std::vector<uint8_t> s = NewLayoutRecord(e.bundle ? de::kBundleKind : de::kPhiKind, x1, y1, x1 + phiSide_, y1 + phiSide_);
            s[de::kState] = static_cast<uint8_t>(e.crossing);
            bytes::store_i32(s.data(), de::kLevelId, containerId(e.container));
            e.phiShape = static_cast<int32_t>(shapes.size());
            // The number added to the base is the index the shape will have in the finished array:
            // after the connectors, the shapes kept from before and the new shapes so far.
            // phiShape must therefore be set first.
            bytes::store_i32(s.data(), de::kElementId, lastConnector_ + 1 + kept_ + e.phiShape + kLayoutPhiIdBase);
            bytes::store_i32(s.data(), de::kTextKey, e.textKey);
            // On a crossing flow the object id is the plain phi key; within one level the
            // container's key is packed into the upper half.
            bytes::store_i32(s.data(), de::kObjectId, e.crossing != 0 ? e.phi : (containerKey(e.container) << 16) | (e.phi & 0xFFFF));
            shapes.push_back(s);
        } else if (e.phi == 0 && e.crossing != 0 && e.container != g_.frame && e.outer >= 0) {
            // A crossing flow without a phi shows the outer element itself in its cell. For this
            // shape the elbow field holds the element id of the original on the outer level.
            const LayoutNode& outer = g_.nodes[static_cast<size_t>(e.outer)];
            std::vector<uint8_t> s = sizedShape(outer.kind, false, e.gridColumn, e.row);
            s[de::kState] = static_cast<uint8_t>(e.crossing);
            bytes::store_i32(s.data(), de::kLevelId, containerId(e.container));
            bytes::store_i32(s.data(), de::kElementId, edge + kLayoutPhiIdBase);
            bytes::store_i32(s.data(), de::kElbowX, outer.elementId);
            bytes::store_i32(s.data(), de::kObjectId, outer.key);
            s[de::kAux3] = outer.aux3;
            shapes.push_back(s);
        }
    }

    LayoutGraph& g_;
    const uint8_t* options_;
    int32_t step_ = 0, phiSide_ = 0;
    int32_t lastConnector_;
    int32_t kept_;
};

// Deletes the phi uses that no drawn flow inside one level carries.
void DeleteUnusedPhiUses(const LayoutGraph& g, const std::vector<std::vector<uint8_t>>& uses) {
    namespace pu = records::phi_use_record;
    std::vector<int32_t> unused;
    for (const auto& r : uses) {
        const int32_t key = bytes::load_i32(r.data(), pu::key.offset);
        int32_t carried = 0;
        for (const LayoutEdge& e : g.edges) {
            // Crossing flows do not count, unless findCounterparts has cleared their mark. The
            // emitter must therefore have run before this.
            if (e.phi == key && e.crossing == 0 && e.mergedInto < 0) ++carried;
        }
        if (carried == 0) unused.push_back(key);
    }
    for (int32_t key : unused) {
        // The record is read again by its key just before the delete request, which is given the
        // whole record; one that is no longer found is passed over.
        RepoReply found = RunRepoRequest(repo_op::FindAll, pu::table.number, 0, pu::key_index, &key);
        if (found.status != 0 || !found.block) {
            if (found.block) GlobalFree(found.block);
            continue;
        }
        std::vector<uint8_t> record(pu::size.bytes, 0);
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            std::memcpy(record.data(), p, std::min<size_t>(record.size(), GlobalSize(found.block)));
            GlobalUnlock(found.block);
        }
        GlobalFree(found.block);
        RunRepoRequest(repo_op::Delete, pu::table.number, 1, 0, record.data());
    }
}

}  // namespace

// Returns 1 only when the new records do not fit. It also returns 0 when the array or the tables
// cannot be read, and the diagram is then unchanged.
int32_t LayoutGeneratedProcess() {
    namespace er = records::element_record;
    namespace cl = records::connector_link_table;
    namespace pu = records::phi_use_record;
    uint8_t options[dop::kBytes] = {};
    int32_t lastConnector = 0, count = 0;
    {
        ElementArray array;
        if (!array.ok() || array.count() < de::kFirstElement) return 0;
        // The options are copied out, so that the layout does not depend on the array staying in
        // place.
        std::memcpy(options, array.at(0), dop::kBytes);
        lastConnector = array.lastConnector();
        count = array.count();
    }
    std::vector<std::vector<uint8_t>> elements, links;
    if (CopyRecordsInIndexOrder(er::table.number, er::key_index, elements) != 0) return 0;
    if (CopyRecordsInIndexOrder(cl::table.number, cl::key_index, links) != 0) return 0;
    const auto uses = LayoutReadAllByKey(pu::table.number, pu::key_index);
    std::set<int32_t> bundles;
    for (const auto& r : uses) {
        if (r.size() > pu::kind.offset && r[pu::kind.offset] == kLayoutBundleUseKind) bundles.insert(bytes::load_i32(r.data(), pu::key.offset));
    }

    LayoutGraph g;
    BuildLayoutGraph(g, elements, links, bundles);
    MergeParallelPhiEdges(g);
    LayOutLevel(g, g.frame);
    // Inner levels are laid out the same way, each on a grid of its own.
    for (int32_t i = 0; i < g.frame; ++i) {
        bool holds = false;
        // Elements that contain nothing have no inner level to lay out.
        for (const LayoutNode& n : g.nodes) holds = holds || n.container == i;
        if (holds) LayOutLevel(g, i);
    }

    // Connectors fill the array up to lastConnector and the shapes follow: with 12 records and
    // lastConnector 6 there are 5 shapes, at 7 to 11.
    const int32_t kept = count - lastConnector - 1;
    LayoutEmitter emitter(g, options, lastConnector, kept);
    emitter.emit();
    // Room for every new record first: a layout that does not fit leaves the diagram as it was.
    const int32_t added = static_cast<int32_t>(emitter.connectors.size() + emitter.shapes.size());
    if (added > 0 && GrowElementArray(added) != 0) {
        ShowCatalogError(CurrentDiagramWindow(), kLayoutArrayFullMessage, 0);
        return 1;
    }
    // The array keeps its header and whatever it held; new connectors go before its shapes.
    std::vector<std::vector<uint8_t>> keptShapes;
    {
        ElementArray array;
        // The old shapes are taken out and the array is cut back to its connectors, so that new
        // connectors are added directly behind the old ones. The shapes are put back afterwards.
        for (int32_t i = lastConnector + 1; i < array.count(); ++i) keptShapes.emplace_back(array.at(i), array.at(i) + de::kBytes);
        array.setCounts(lastConnector + 1, lastConnector);
    }
    const bool shift = options[dop::kToolboxPlacement] == 1;
    auto append = [&](std::vector<uint8_t>& e) {
        // Makes room for the toolbox by moving new records down. Elbows are horizontal positions
        // and need no change, and the kept shapes are added back without passing through here.
        if (shift) {
            bytes::store_i32(e.data(), de::kTop, bytes::load_i32(e.data(), de::kTop) + kLayoutToolboxShift);
            bytes::store_i32(e.data(), de::kBottom, bytes::load_i32(e.data(), de::kBottom) + kLayoutToolboxShift);
        }
        return RunRepoRequest(repo_op::Add, 14, 1, 0, e.data()).status;
    };
    for (auto& c : emitter.connectors) {
        // Counts only the connectors that were really added, because this number is written back
        // as the boundary between connectors and shapes.
        if (append(c) == 0) ++lastConnector;
    }
    // The kept shapes go in before the new ones, the order on which the ids of the phi shapes were
    // computed.
    for (auto& s : keptShapes) RunRepoRequest(repo_op::Add, 14, 1, 0, s.data());
    for (auto& s : emitter.shapes) append(s);
    {
        ElementArray array;
        array.setCounts(array.count(), lastConnector);
    }
    DeleteUnusedPhiUses(g, uses);
    return 0;
}
