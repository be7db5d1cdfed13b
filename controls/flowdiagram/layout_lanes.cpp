// The layered arrangement as the modeller runs it for activity diagrams: layers by longest path or
// grouped by swimlane, the bend nodes and crossing reduction of the graph, thirty rounds of block
// moves on a grid of rows, normalisation, and the closing up of empty rows.
#include "controls/flowdiagram/layout_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Passed to BreakCyclesAmong as a plain function pointer, which is why the lane comes in as a
// parameter and not as a capture.
bool inLane(const CTNode& node, int lane) { return node.lane == lane; }

}  // namespace

// ---- Layering by swimlane ----------------------------------------------------------------------------

bool CGraph::PlaceLane(int lane, int base, int* top) {
    // Longest-path layering of one lane: a node without a predecessor in the lane goes to layer
    // base, every other node one layer below its highest predecessor in the lane. Edges from other
    // lanes are ignored. With base 4 the chain A, B, C gets layers 4, 5 and 6, and top rises to 6.
    // Sources do not raise top, so the caller takes the maximum with base itself.
    CNodesPtrList predecessors;
    auto lanePredecessors = [&](const CTNode& node, std::vector<CTNode*>* out) {
        GetPredecessors(predecessors, node);
        out->clear();
        for (CTNode* p : predecessors)
            if (p->lane == lane) out->push_back(p);
    };
    std::vector<CTNode*> within;
    // Marks and layers are cleared here and not just by the caller, because the lane is placed a
    // second time after its cycles are broken.
    for (CTNode* node : m_nodes) {
        if (node->lane != lane) continue;
        node->layerMark = -1;
        node->layer = -1;
        lanePredecessors(*node, &within);
        if (within.empty()) {
            node->layerMark = 0;
            node->layer = base;
        }
    }
    bool placed = true;
    while (placed) {
        placed = false;
        for (CTNode* node : m_nodes) {
            if (node->lane != lane || node->layerMark != -1) continue;
            lanePredecessors(*node, &within);
            bool ready = true;
            // A node that gets this far has a predecessor in its lane, since those without one
            // were marked above, so highest ends up at base or more.
            int highest = 0;
            for (const CTNode* p : within) {
                if (p->layerMark != 0) {
                    ready = false;
                    break;
                }
                highest = std::max(highest, p->layer);
            }
            if (!ready) continue;
            node->layer = highest + 1;
            node->layerMark = 0;
            *top = std::max(*top, node->layer);
            placed = true;
            // The scan starts again from the first node after each placement. The list order does
            // not affect the result, because a node waits until all its predecessors in the lane
            // have their final layer.
            break;
        }
    }
    // A lane without nodes counts as placed and leaves top as it was.
    return std::none_of(m_nodes.begin(), m_nodes.end(), [&](const CTNode* n) { return n->lane == lane && n->layerMark == -1; });
}

void CGraph::AssignLaneLayers(Layers& layers, int laneCount) {
    // Any lane number outside -1 to laneCount is put into group laneCount, so the loop over the
    // groups and the pass for -1 together reach every node.
    for (CTNode* node : m_nodes) {
        node->layerMark = -1;
        node->layer = -1;
        if (node->lane < -1 || node->lane > laneCount) node->lane = laneCount;
    }
    int base = 0, top = 0;
    // The loop includes laneCount itself, the group of nodes lying in no lane. Each group starts
    // two layers below the last one: if lane 0 fills layers 0 to 2, lane 1 starts at 4 and layer 3
    // stays empty.
    for (int lane = 0; lane <= laneCount; ++lane) {
        int laneTop = top;
        // A cycle inside the lane would leave its nodes unplaced: turn it round as the longest-path
        // layering does, for this lane's nodes and edges only, and place the lane again.
        if (!PlaceLane(lane, base, &laneTop)) {
            BreakCyclesAmong(inLane, lane);
            // The failed attempt may have raised laneTop already, so it starts again from the
            // value before this lane.
            laneTop = top;
            PlaceLane(lane, base, &laneTop);
        }
        top = std::max(laneTop, base);
        base = top + 2;
    }
    // Nodes without an element: after the highest placed predecessor, else in the first layer.
    CNodesPtrList predecessors;
    // Predecessors that are themselves in lane -1 do not count, so the order in which these nodes
    // are visited cannot change their layers.
    for (CTNode* node : m_nodes) {
        if (node->lane != -1) continue;
        GetPredecessors(predecessors, *node);
        int layer = 0;
        for (const CTNode* p : predecessors)
            if (p->layerMark == 0 && p->lane != -1) layer = std::max(layer, p->layer + 1);
        node->layer = layer;
        node->layerMark = 0;
        top = std::max(top, layer);
    }
    // Columns come from the numbers before the gaps are closed, so the free layer between two
    // lanes remains visible as an empty column. Renumbering below changes only the layer.
    for (CTNode* node : m_nodes) node->x = (node->layer + 1) * m_cellWidth;

    // Layer numbers no node uses go; the following ones move down.
    std::set<int> used;
    for (const CTNode* node : m_nodes) used.insert(node->layer);
    // With layers 0, 1, 2 and 4 in use the table becomes 0, 1, 2, 3, 3: layer 4 moves to 3, and
    // the entry for the unused layer 3 is not read by any node.
    std::vector<int> newNumber(static_cast<size_t>(top) + 1, 0);
    int next = 0;
    for (int layer = 0; layer <= top; ++layer) {
        newNumber[layer] = next;
        if (used.count(layer)) ++next;
    }
    for (CTNode* node : m_nodes)
        if (node->layer >= 0 && node->layer <= top) node->layer = newNumber[node->layer];
    top = std::max(0, next - 1);

    // Bend nodes depend on the final layer numbers, otherwise an edge across a lane gap would get
    // a bend in a layer that disappears. They must also exist before the lists are filled, so that
    // each layer contains its own.
    InsertBendNodes();
    for (int layer = 0; layer <= top; ++layer) {
        layers.emplace_back();
        for (CTNode* node : m_nodes)
            if (node->layer == layer) layers.back().Add(node);
    }
}

// ---- Crossings and blocks --------------------------------------------------------------------------

void CGraph::ReduceCrossingsLayered(Layers& layers) {
    // Each of the two passes sorts downwards by predecessors, upwards by successors, then upwards
    // once more with a check after every single layer. The first two sweeps are judged as a whole
    // and undone as a whole if crossings increased.
    if (layers.empty()) return;
    StartTally(layers);
    auto meanOrder = [this](CTNode* node, bool ofPredecessors) { return MeanOrder(*node, ofPredecessors); };
    const int last = static_cast<int>(layers.size()) - 1;
    for (int pass = 0; pass < 2; ++pass) {
        long long before = TotalCrossings(layers);
        // The sweep does not sort the first layer, so its order is saved by hand; RestoreOrders
        // would otherwise bring back an outdated one. The upward sweep does the same for the last
        // layer.
        for (CTNode* node : layers.front()) node->savedOrder = node->order;
        for (int l = 1; l <= last; ++l) {
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, true);
            SortLayer(layers, l, true);
        }
        if (TotalCrossings(layers) > before) RestoreOrders(layers);

        before = TotalCrossings(layers);
        for (CTNode* node : layers.back()) node->savedOrder = node->order;
        for (int l = last - 1; l >= 0; --l) {
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, false);
            SortLayer(layers, l, true);
        }
        if (TotalCrossings(layers) > before) RestoreOrders(layers);

        for (int l = last - 1; l >= 0; --l) {
            before = TotalCrossings(layers);
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, false);
            SortLayer(layers, l, true);
            // Only this layer goes back: the layers sorted before it keep their gain.
            if (TotalCrossings(layers) > before) RestoreLayerOrder(layers, l);
        }
    }
    StopTally();
    // Orders start at 1, so with a cell height of 40 the first node lands at y 60 and the second
    // at 100, in the middle of their rows.
    for (CNodesPtrList& layer : layers)
        for (CTNode* node : layer) node->y = static_cast<int>(m_cellHeight * node->order + 0.5 * m_cellHeight);
}

// All thirty passes run, with no early stop. Positions change in place, so later layers and later
// blocks already see the moves made before them.
void CGraph::PlaceBlocksLayered(Layers& layers) {
    const int row = m_cellHeight;
    for (int pass = 0; pass < 30; ++pass) {
        for (CNodesPtrList& layer : layers) {
            std::vector<std::vector<int>> blocks;  // places in the layer
            for (int i = 0; i < layer.GetCount(); ++i) {
                const CTNode* node = layer.GetAt(i);
                const CTNode* q = i > 0 ? layer.GetAt(i - 1) : nullptr;
                // Two neighbours join when the upper one is pulled down more strongly than the
                // lower one and no free row lies between them: moved separately they would block
                // each other. The first node always opens a block, so blocks.back() exists here.
                if (q && q->order < node->order && NodePull(*q) > NodePull(*node) && node->y - q->y <= row)
                    blocks.back().push_back(i);
                else
                    blocks.push_back({i});
            }
            for (const std::vector<int>& block : blocks) {
                float sum = 0.0f;
                for (int i : block) sum += NodePull(*layer.GetAt(i));
                // For a single node a pull of exactly half a unit would be cut to zero by the cast
                // to int; doubled, it survives as one unit.
                if (std::fabs(sum) == 0.5f) sum *= 2.0f;
                int shift = static_cast<int>(sum / static_cast<float>(block.size()));
                shift = PullTarget(shift, row);
                if (shift == 0) continue;
                long long amount = std::llabs(static_cast<long long>(shift));
                // The room up to the next node outside the block limits the move. With rows of 40,
                // a shift of 80 and the next node 100 further down, 60 units are free, and
                // rounding to whole rows leaves 40.
                if (shift > 0) {
                    const CTNode* lastNode = layer.GetAt(block.back());
                    if (const CTNode* next = layer.GetAt(block.back() + 1))
                        amount = std::min<long long>(amount, static_cast<long long>(next->y) - lastNode->y - row);
                } else {
                    const CTNode* firstNode = layer.GetAt(block.front());
                    if (const CTNode* previous = layer.GetAt(block.front() - 1))
                        amount = std::min<long long>(amount, static_cast<long long>(firstNode->y) - previous->y - row);
                }
                // Neighbours already closer than a row give a negative room, which becomes no move
                // at all.
                amount = std::max<long long>(0, (amount / row) * row);
                for (int i : block) layer.GetAt(i)->y += static_cast<int>(shift > 0 ? amount : -amount);
            }
        }
    }
}

// Rows are open intervals, so a node exactly on a boundary occupies neither row. The division
// relies on the positive cell height that ArrangeLayered has checked.
void CGraph::CompactEmptyRows() {
    const int row = m_cellHeight;
    int deepest = 0;
    for (const CTNode* node : m_nodes) deepest = std::max(deepest, node->y);
    // Closing a row pulls the next one into its place, which the scan then passes over, so
    // adjacent empty rows need several rounds. With rows of 40 and nodes at 20 and 140, the first
    // round moves the second node to 100 and the next one to 60.
    for (int round = 0; round < 7; ++round) {
        for (int i = 0; i <= deepest / row + 1; ++i) {
            const long long a = static_cast<long long>(i) * row;
            const bool used = std::any_of(m_nodes.begin(), m_nodes.end(), [&](const CTNode* n) { return a < n->y && n->y < a + row; });
            if (used) continue;
            for (CTNode* node : m_nodes)
                if (node->y > a) node->y -= row;
        }
    }
}

// ---- The whole arrangement -------------------------------------------------------------------------

void CGraph::ArrangeLayered(int mode, int startId, const LayeredLayoutOptions& options) {
    if (m_nodes.GetCount() == 0 || m_cellWidth <= 0 || m_cellHeight <= 0) return;
    m_bendPullWeight = options.bendPullWeight;
    // Bend ids must not meet real ids: with a largest id of 5000 the counter moves to 5001, with
    // 1500 it stays where it was.
    int largest = 0;
    for (const CTNode* node : m_nodes) largest = std::max(largest, node->id);
    m_nodes.m_bendCounter = std::max(m_nodes.m_bendCounter, largest + 1);

    const bool lanes = options.laneCount > 0;
    Layers layers;
    if (lanes) AssignLaneLayers(layers, options.laneCount);
    else AssignLayers(layers, startId, true);
    // From here to ReleaseAdjacency the edges must not change, as neighbours are read from the
    // fixed lists. Layering comes first because it turns edges round and inserts bend nodes.
    FixAdjacency();

    CNodesPtrList successors;
    for (CNodesPtrList& layer : layers) {
        int c = 0;
        for (CTNode* node : layer) {
            if (!lanes) node->x = (node->layer + 1) * m_cellWidth;
            node->y = static_cast<int>(c * m_cellHeight + 0.5 * m_cellHeight);
            // Only nodes with successors are numbered here; NumberSinks gives the others their
            // order, which the crossing reduction needs before it starts.
            if (GetSuccessors(successors, *node) > 0) node->order = ++c;
        }
    }
    NumberSinks(layers);
    ReduceCrossingsLayered(layers);
    PlaceBlocksLayered(layers);
    SpreadLayers(layers);
    Normalize(true);
    Normalize(false);
    Compact(true);
    // Lanes skip this second compaction, as they also skip the new x above, so the columns set by
    // AssignLaneLayers are not compacted here.
    if (!lanes) Compact(false);
    layers.clear();

    ReleaseAdjacency();
    // Rows are measured along y, so this has to happen before mode 2 exchanges the axes.
    if (options.compactRows) CompactEmptyRows();
    for (CTNode* node : m_nodes)
        if (node->bend) node->layerMark = -111;
    if (mode == 2)
        for (CTNode* node : m_nodes) std::swap(node->x, node->y);
    // Edges turned round by the cycle breaker get their direction back, after the layout no longer
    // needs a graph without cycles.
    for (CEdge* edge : m_edges) {
        if (!edge->reversed) continue;
        std::swap(edge->source, edge->target);
        edge->reversed = 0;
    }
    // The weight is a member, so it is reset to keep it from affecting a later layout that does
    // not set it.
    m_bendPullWeight = 1.0f;
}
