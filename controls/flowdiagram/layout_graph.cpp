// The layered layout graph: its lists, the layering with the cycle breaker and the bend nodes, the
// ordering of each layer against crossings, the block moves along the order axis and the final
// normalisation, compaction and placement of unconnected nodes.
#include "controls/flowdiagram/layout_graph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// ---- Lists -----------------------------------------------------------------------------------------

void CNodeList::Clear() {
    for (CTNode* node : nodes_) {
        if (node->nested) {
            node->nested->Clear();
            delete node->nested;
        }
        delete node;
    }
    nodes_.clear();
    firstById_.clear();
}

CTNode* CNodeList::Lookup(int id) const {
    const auto found = firstById_.find(id);
    return found == firstById_.end() ? nullptr : found->second;
}

int CNodeList::Add(const CTNode& node) {
    auto* made = new CTNode;
    made->x = node.x;
    made->y = node.y;
    made->id = node.id;
    made->layerMark = node.layerMark;
    made->layer = node.layer;
    made->lane = node.lane;
    made->bend = node.bend;
    made->nested = node.nested;
    nodes_.push_back(made);
    firstById_.emplace(made->id, made);  // an id already there keeps its first node
    return GetCount() - 1;
}

void CNodeList::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return;
    CTNode* gone = nodes_[index];
    nodes_.erase(nodes_.begin() + index);
    const auto found = firstById_.find(gone->id);
    if (found != firstById_.end() && found->second == gone) {
        firstById_.erase(found);
        for (CTNode* node : nodes_)
            if (node->id == gone->id) {
                firstById_.emplace(node->id, node);
                break;
            }
    }
    delete gone;
}

// ---- Building the graph ------------------------------------------------------------------------------

void CGraph::Clear() {
    for (auto* list : {&m_edges, &m_outBoundary, &m_inBoundary}) {
        for (CEdge* edge : *list) delete edge;
        list->clear();
    }
    m_nodes.Clear();
    ReleaseAdjacency();
}

int CGraph::AddNode(const CTNode& node) { return m_nodes.Add(node); }

void CGraph::AddEdgeWithFlag(const CTNode& source, const CTNode& target, int reversed) {
    if (source.id == target.id) return;
    for (const CEdge* edge : m_edges)
        if (edge->source == source.id && edge->target == target.id) return;
    m_edges.push_back(new CEdge(source.id, target.id, reversed));
}

void CGraph::AddEdgeById(int source, int target) {
    CTNode from, to;
    from.id = source;
    to.id = target;
    AddEdgeWithFlag(from, to, 0);
}

void CGraph::RemoveEdgesOf(const CTNode& node) {
    auto it = std::remove_if(m_edges.begin(), m_edges.end(), [&](CEdge* edge) {
        if (edge->source != node.id && edge->target != node.id) return false;
        delete edge;
        return true;
    });
    m_edges.erase(it, m_edges.end());
}

void CGraph::RemoveNode(int id) {
    for (int i = 0; i < m_nodes.GetCount(); ++i) {
        if (m_nodes.GetAt(i)->id == id) {
            m_nodes.RemoveAt(i);
            return;
        }
    }
}

int CGraph::GetPredecessors(CNodesPtrList& out, const CTNode& node) const {
    out.RemoveAll();
    if (const Adjacency* known = Known(node)) {
        for (CTNode* source : known->predecessors) out.Add(source);
        return out.GetCount();
    }
    for (const CEdge* edge : m_edges)
        if (edge->target == node.id)
            if (CTNode* source = Find(edge->source)) out.Add(source);
    return out.GetCount();
}

int CGraph::GetSuccessors(CNodesPtrList& out, const CTNode& node) const {
    out.RemoveAll();
    if (const Adjacency* known = Known(node)) {
        for (CTNode* target : known->successors) out.Add(target);
        return out.GetCount();
    }
    for (const CEdge* edge : m_edges)
        if (edge->source == node.id)
            if (CTNode* target = Find(edge->target)) out.Add(target);
    return out.GetCount();
}

// Once the edges are final (bend nodes in, cycles turned), the ordering and the block moves ask
// for each node's neighbours many times over: they are listed once, in edge-list order.
void CGraph::FixAdjacency() {
    m_adjacency.clear();
    for (const CEdge* edge : m_edges) {
        CTNode* source = Find(edge->source);
        CTNode* target = Find(edge->target);
        if (target) {
            m_adjacency[edge->source].successors.push_back(target);
            m_adjacency[edge->source].neighbours.push_back(target);
        }
        if (source) {
            m_adjacency[edge->target].predecessors.push_back(source);
            if (edge->target != edge->source) m_adjacency[edge->target].neighbours.push_back(source);
        }
    }
    m_adjacencyFixed = true;
}

void CGraph::ReleaseAdjacency() {
    m_adjacency.clear();
    m_adjacencyFixed = false;
}

const CGraph::Adjacency* CGraph::Known(const CTNode& node) const {
    if (!m_adjacencyFixed) return nullptr;
    static const Adjacency none;
    const auto found = m_adjacency.find(node.id);
    return found == m_adjacency.end() ? &none : &found->second;
}

bool CGraph::HasPredecessor(const CTNode& node) const {
    return std::any_of(m_edges.begin(), m_edges.end(), [&](const CEdge* e) { return e->target == node.id && Find(e->source); });
}

bool CGraph::HasSuccessor(const CTNode& node) const {
    return std::any_of(m_edges.begin(), m_edges.end(), [&](const CEdge* e) { return e->source == node.id && Find(e->target); });
}

int CGraph::GetRoots(CNodesPtrList& out) const {
    out.RemoveAll();
    for (CTNode* node : m_nodes)
        if (!HasPredecessor(*node)) out.Add(node);
    return out.GetCount();
}

int CGraph::GetSinks(CNodesPtrList& out) const {
    out.RemoveAll();
    for (CTNode* node : m_nodes)
        if (!HasSuccessor(*node)) out.Add(node);
    return out.GetCount();
}

// ---- Layers ------------------------------------------------------------------------------------------

// Walks the node list from its head: a node not yet placed whose predecessors are all placed gets
// the layer after the highest of theirs, and the walk starts again at the head.
void CGraph::LayerScan(bool givesOrphansLayerOne, int* highest) {
    CNodesPtrList predecessors;
    bool placed = true;
    while (placed) {
        placed = false;
        for (CTNode* node : m_nodes) {
            if (node->layerMark != -1) continue;
            const int count = GetPredecessors(predecessors, *node);
            if (count == 0 && !givesOrphansLayerOne) continue;
            bool ready = true;
            int top = 0;
            for (const CTNode* p : predecessors) {
                if (p->layerMark != 0) {
                    ready = false;
                    break;
                }
                top = std::max(top, p->layer + 1);
            }
            if (!ready) continue;
            node->layer = count == 0 ? 1 : top;
            node->layerMark = 0;
            if (highest) *highest = std::max(*highest, node->layer);
            placed = true;
            break;
        }
    }
}

void CGraph::AssignLayers(Layers& layers, int startId, bool keepLoners) {
    CNodesPtrList predecessors;
    for (CTNode* node : m_nodes) {
        node->layerMark = -1;
        node->layer = -1;
        if (GetPredecessors(predecessors, *node) == 0) {
            node->layerMark = 0;
            node->layer = 0;
        }
    }
    LayerScan(false, nullptr);
    if (std::any_of(m_nodes.begin(), m_nodes.end(), [](const CTNode* n) { return n->layerMark == -1; })) BreakCycles();

    const int count = m_nodes.GetCount();
    CTNode* start = startId == -1 ? nullptr : Find(startId);
    for (CTNode* node : m_nodes) {
        node->layerMark = -1;
        node->layer = -1;
        const bool first = start ? node == start : GetPredecessors(predecessors, *node) == 0;
        if (!first) continue;
        node->layerMark = 0;
        node->layer = 0;
        node->x = m_cellWidth * count;
        node->y = m_cellHeight * count;
    }
    int highest = 0;
    LayerScan(start != nullptr, &highest);
    InsertBendNodes();

    CNodesPtrList successors;
    for (int layer = 0; layer <= highest; ++layer) {
        layers.emplace_back();
        for (CTNode* node : m_nodes) {
            if (node->layer != layer) continue;
            if (!keepLoners && layer == 0 && GetSuccessors(successors, *node) == 0) continue;  // unconnected: placed last
            layers.back().Add(node);
        }
    }
}

void CGraph::BreakCycles() { BreakCyclesAmong(nullptr, 0); }

void CGraph::BreakCyclesAmong(bool (*within)(const CTNode&, int), int lane) {
    CGraph scratch;
    auto inside = [&](const CTNode* node) { return node && (!within || within(*node, lane)); };
    for (const CTNode* node : m_nodes)
        if (inside(node)) scratch.AddNode(*node);
    for (const CEdge* edge : m_edges)
        if (inside(Find(edge->source)) && inside(Find(edge->target))) scratch.AddEdgeById(edge->source, edge->target);
    std::vector<int> front, back;
    CNodesPtrList list, other;
    auto take = [&](CTNode* node, std::vector<int>& into, bool atHead) {
        const int id = node->id;
        scratch.RemoveEdgesOf(*node);
        scratch.RemoveNode(id);
        if (atHead) into.insert(into.begin(), id);
        else into.push_back(id);
    };
    while (scratch.m_nodes.GetCount() > 0) {
        scratch.GetSinks(list);
        std::vector<int> ids;
        for (const CTNode* n : list) ids.push_back(n->id);
        for (int id : ids) take(scratch.Find(id), back, true);
        scratch.GetRoots(list);
        ids.clear();
        for (const CTNode* n : list) ids.push_back(n->id);
        for (int id : ids) take(scratch.Find(id), front, false);
        if (scratch.m_nodes.GetCount() == 0) break;
        CTNode* best = nullptr;
        int most = -1000;
        for (CTNode* node : scratch.m_nodes) {
            const int balance = scratch.GetSuccessors(list, *node) - scratch.GetPredecessors(other, *node);
            if (balance > most) {
                most = balance;
                best = node;
            }
        }
        if (best) take(best, front, false);
        else break;
    }
    front.insert(front.end(), back.begin(), back.end());
    for (size_t i = 0; i < front.size(); ++i)
        if (CTNode* node = Find(front[i])) node->order = static_cast<int>(i) + 1;
    for (CEdge* edge : m_edges) {
        const CTNode* source = Find(edge->source);
        const CTNode* target = Find(edge->target);
        if (!inside(source) || !inside(target) || source->order <= target->order) continue;
        std::swap(edge->source, edge->target);
        edge->reversed = 1;
    }
    scratch.Clear();
}

void CGraph::RetargetBoundaryEdges(CGraph* graph, int from, int to, int bend, bool outgoing) {
    if (!graph) return;
    for (CEdge* edge : outgoing ? graph->m_outBoundary : graph->m_inBoundary) {
        if (outgoing && edge->target == to) edge->target = bend;
        if (!outgoing && edge->source == from) edge->source = bend;
    }
    for (CTNode* node : graph->m_nodes) RetargetBoundaryEdges(node->nested, from, to, bend, outgoing);
}

void CGraph::InsertBendNodes() {
    for (size_t i = 0; i < m_edges.size();) {
        CEdge* edge = m_edges[i];
        CTNode* source = Find(edge->source);
        CTNode* target = Find(edge->target);
        if (!source || !target || target->layer - source->layer <= 1) {
            ++i;
            continue;
        }
        const int sourceId = source->id, targetId = target->id, reversed = edge->reversed;
        const int firstLayer = source->layer + 1, lastLayer = target->layer - 1;
        CGraph* sourceNested = source->nested;
        CGraph* targetNested = target->nested;
        CTNode previous = *source;
        int firstBend = -1, lastBend = -1;
        for (int layer = firstLayer; layer <= lastLayer; ++layer) {
            CTNode bend;
            bend.id = m_nodes.m_bendCounter++;
            bend.bend = 1;
            bend.layer = layer;
            bend.layerMark = 0;
            bend.x = bend.y = 10;
            AddNode(bend);
            AddEdgeWithFlag(previous, bend, reversed);
            previous = bend;
            if (firstBend < 0) firstBend = bend.id;
            lastBend = bend.id;
        }
        CTNode end;
        end.id = targetId;
        AddEdgeWithFlag(previous, end, reversed);
        RetargetBoundaryEdges(sourceNested, sourceId, targetId, firstBend, true);
        RetargetBoundaryEdges(targetNested, sourceId, targetId, lastBend, false);
        // The long edge goes; the chain appended behind it is walked in its turn.
        auto at = std::find(m_edges.begin(), m_edges.end(), edge);
        delete edge;
        m_edges.erase(at);
    }
}

// ---- Crossings -------------------------------------------------------------------------------------

int CGraph::CountCrossings(const CNodesPtrList& layer) const {
    // The successors' orders of each node, looked up once for all the pairs: node i's are
    // orders[from[i]] to orders[from[i + 1] - 1].
    const int count = layer.GetCount();
    std::vector<int> orders, from(static_cast<size_t>(count) + 1, 0);
    CNodesPtrList successors;
    for (int i = 0; i < count; ++i) {
        GetSuccessors(successors, *layer.GetAt(i));
        for (const CTNode* s : successors) orders.push_back(s->order);
        from[i + 1] = static_cast<int>(orders.size());
    }
    int crossings = 0;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            for (int a = from[i]; a < from[i + 1]; ++a)
                for (int b = from[j]; b < from[j + 1]; ++b)
                    if (orders[b] < orders[a]) ++crossings;
    return crossings;
}

int CGraph::TotalCrossings(const Layers& layers) const {
    int total = 0;
    for (size_t i = 0; i + 1 < layers.size(); ++i) total += CountCrossings(layers[i]);
    return total;
}

namespace {

// Stable insertion sort: a node moves in front of the one before it only while its key is smaller.
template <class Key>
void insertionSort(CNodesPtrList& layer, Key key) {
    for (int i = 1; i < layer.GetCount(); ++i) {
        CTNode* moving = layer.GetAt(i);
        int j = i;
        while (j > 0 && key(moving) < key(layer.GetAt(j - 1))) {
            layer.SetAt(j, layer.GetAt(j - 1));
            --j;
        }
        layer.SetAt(j, moving);
    }
}

void saveOrders(CNodesPtrList& layer) {
    for (CTNode* node : layer) node->savedOrder = node->order;
}

}  // namespace

void CGraph::SortLayer(CNodesPtrList& layer, bool save) {
    insertionSort(layer, [](const CTNode* n) { return n->barycentre; });
    int order = 0;
    for (CTNode* node : layer) {
        if (save) node->savedOrder = node->order;
        node->order = ++order;
    }
}

void CGraph::RestoreOrders(Layers& layers) {
    for (CNodesPtrList& layer : layers)
        for (CTNode* node : layer) node->order = node->savedOrder;
    for (CNodesPtrList& layer : layers) insertionSort(layer, [](const CTNode* n) { return n->order; });
}

void CGraph::RestoreLayerOrder(Layers& layers, CNodesPtrList& layer) {
    for (CTNode* node : layer) node->order = node->savedOrder;
    for (CNodesPtrList& each : layers) insertionSort(each, [](const CTNode* n) { return n->order; });
}

float CGraph::MeanOrder(const CTNode& node, bool ofPredecessors) const {
    CNodesPtrList neighbours;
    const int count = ofPredecessors ? GetPredecessors(neighbours, node) : GetSuccessors(neighbours, node);
    float sum = 0.0f;
    for (const CTNode* n : neighbours) sum += static_cast<float>(n->order);
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void CGraph::ReduceCrossings(Layers& layers) {
    if (layers.empty()) return;
    auto meanOrder = [this](CTNode* node, bool ofPredecessors) { return MeanOrder(*node, ofPredecessors); };
    auto upSweep = [&] {
        for (int l = static_cast<int>(layers.size()) - 2; l >= 0; --l) {
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, false);
            SortLayer(layers[l], true);
        }
    };
    for (int round = 0; round < 2; ++round) {
        int best = TotalCrossings(layers);
        saveOrders(layers.front());
        for (size_t l = 1; l < layers.size(); ++l) {
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, true);
            SortLayer(layers[l], true);
        }
        int now = TotalCrossings(layers);
        if (now > best) RestoreOrders(layers);
        best = now;
        saveOrders(layers.back());
        upSweep();
        if (TotalCrossings(layers) > best) RestoreOrders(layers);
        for (int l = static_cast<int>(layers.size()) - 2; l >= 0; --l) {
            best = TotalCrossings(layers);
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, false);
            SortLayer(layers[l], true);
            if (CountCrossings(layers[l]) > best) RestoreLayerOrder(layers, layers[l]);
        }
    }
    for (CNodesPtrList& layer : layers)
        for (CTNode* node : layer)
            node->y = static_cast<int>(node->order * m_cellHeight + 0.5 * m_cellHeight);
}

// ---- Coordinates -----------------------------------------------------------------------------------

float CGraph::NodePull(const CTNode& node) const {
    float sum = 0.0f;
    int count = 0;
    auto pullOf = [&](const CTNode* n) {
        sum += static_cast<float>(n->y - node.y);
        if (node.bend && !n->bend) sum *= m_bendPullWeight;
        ++count;
    };
    if (const Adjacency* known = Known(node)) {
        for (const CTNode* n : known->neighbours) pullOf(n);
    } else {
        for (const CEdge* edge : m_edges) {
            const int other = edge->source == node.id ? edge->target : edge->target == node.id ? edge->source : INT_MIN;
            if (other == INT_MIN) continue;
            if (const CTNode* n = Find(other)) pullOf(n);
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;  // a node without edges pulls nowhere
}

std::vector<std::vector<CTNode*>> CGraph::BuildBlocks(const CNodesPtrList& layer) const {
    std::vector<std::vector<CTNode*>> blocks;
    const CTNode* before = nullptr;
    for (CTNode* node : layer) {
        const bool joins = before && node->order > before->order && NodePull(*before) > NodePull(*node) &&
                           node->y - before->y <= m_cellWidth;
        if (joins) blocks.back().push_back(node);
        else blocks.push_back({node});
        before = node;
    }
    return blocks;
}

int CGraph::BlockPull(const std::vector<CTNode*>& block) const {
    if (block.empty()) return 0;
    float sum = 0.0f;
    for (const CTNode* node : block) sum += NodePull(*node);
    return static_cast<int>(sum / static_cast<float>(block.size()));
}

int CGraph::PullTarget(int pull, int step) {
    if (step <= 0) return 0;
    const int remainder = pull % step;
    if (remainder > 0 && remainder >= step / 2) return (pull / step) * step + step;
    if (remainder < 0 && std::abs(remainder) >= (10.0 / 17.0) * step) return (pull / step) * step - step;
    return pull;
}

void CGraph::MoveBlock(const CNodesPtrList& layer, const std::vector<CTNode*>& block, int pull) {
    if (block.empty()) return;
    const int target = PullTarget(pull, m_step);
    auto indexOf = [&](const CTNode* node) {
        for (int i = 0; i < layer.GetCount(); ++i)
            if (layer.GetAt(i) == node) return i;
        return -1;
    };
    const int room2 = 2 * m_step;
    long long move = 0;
    if (target > 0) {
        const int last = indexOf(block.back());
        if (last >= 0) {
            const CTNode* next = layer.GetAt(last + 1);
            const long long room = next ? static_cast<long long>(next->y) - block.back()->y - room2 : target;
            move = next && std::llabs(target) >= room ? room : target;
        }
    } else {
        const int first = indexOf(block.front());
        if (first >= 0) {
            const CTNode* previous = layer.GetAt(first - 1);
            const long long room = previous ? static_cast<long long>(block.front()->y) - previous->y - room2 : 0;
            move = previous && std::llabs(target) >= room ? room : std::llabs(target);
        }
    }
    const long long whole = (move / room2) * room2;
    if (target == 0 || whole == 0) return;
    for (CTNode* node : block) node->y += static_cast<int>(target > 0 ? whole : -whole);
}

void CGraph::Normalize(bool horizontal) {
    const int half = (horizontal ? m_cellWidth : m_cellHeight) / 2;
    long long least = half;
    for (const CTNode* node : m_nodes) least = std::min<long long>(least, static_cast<long long>(horizontal ? node->x : node->y) - half);
    if (least >= half) return;
    for (CTNode* node : m_nodes) (horizontal ? node->x : node->y) -= static_cast<int>(least);
}

bool CGraph::IsBandUsed(bool rows, int from, int to) const {
    const int half = (rows ? m_cellHeight : m_cellWidth) / 2;
    for (const CTNode* node : m_nodes) {
        const long long at = rows ? node->y : node->x;
        if ((at - half >= from && at - half < to) || (at + half > from && at + half < to)) return true;
    }
    return false;
}

void CGraph::Compact(bool rows) {
    const int cell = rows ? m_cellHeight : m_cellWidth;
    if (cell <= 0 || m_nodes.GetCount() == 0 || IsBandUsed(rows, 0, cell)) return;
    long long farthest = 0;
    for (const CTNode* node : m_nodes) farthest = std::max<long long>(farthest, (rows ? node->y : node->x) + cell);
    long long k = cell;
    while (k <= farthest && !IsBandUsed(rows, static_cast<int>(k), static_cast<int>(k + cell))) k += cell;
    if (k > farthest) return;  // every node lies before the first band: nothing to close up
    for (CTNode* node : m_nodes) (rows ? node->y : node->x) -= static_cast<int>(k);
}

void CGraph::PlaceCoordinates(Layers& layers) {
    for (int round = 0; round < 25; ++round) {
        for (CNodesPtrList& layer : layers) {
            const std::vector<std::vector<CTNode*>> blocks = BuildBlocks(layer);
            for (const std::vector<CTNode*>& block : blocks) MoveBlock(layer, block, BlockPull(block));
        }
    }
    SpreadLayers(layers);
    Normalize(true);
    Normalize(false);
    Compact(true);
    Compact(false);
}

// Every node of a layer gets its own place in the layer: the nodes with successors were numbered
// first, the others take the places after them, the last place first.
void CGraph::NumberSinks(Layers& layers) const {
    CNodesPtrList successors;
    for (CNodesPtrList& layer : layers) {
        int c = layer.GetCount();
        for (CTNode* node : layer)
            if (GetSuccessors(successors, *node) == 0) node->order = c--;
    }
}

// The block moves may leave two nodes of a layer closer than a cell height (or on one place when a
// step is smaller than the cell): walking each layer by place, a node too close to the one before
// it is pushed on to a cell height from it.
void CGraph::SpreadLayers(const Layers& layers) {
    for (const CNodesPtrList& layer : layers) {
        std::vector<CTNode*> byPlace(layer.begin(), layer.end());
        std::stable_sort(byPlace.begin(), byPlace.end(), [](const CTNode* a, const CTNode* b) {
            return a->y != b->y ? a->y < b->y : a->order < b->order;
        });
        for (size_t i = 1; i < byPlace.size(); ++i)
            byPlace[i]->y = std::max(byPlace[i]->y, byPlace[i - 1]->y + m_cellHeight);
    }
}

// ---- The whole layout ------------------------------------------------------------------------------

void CGraph::ComputeLayout(int orientation, int startId) {
    if (m_nodes.GetCount() == 0 || m_cellWidth <= 0 || m_cellHeight <= 0 || m_step <= 0) return;
    // Turned (orientation 2) a layer becomes a row: its nodes stand side by side and need the cell
    // width between them, and the rows are a cell height apart. The layout runs with the two cell
    // sizes exchanged and gives them back at the end.
    const bool turned = orientation == 2;
    if (turned) std::swap(m_cellWidth, m_cellHeight);
    Layers layers;
    AssignLayers(layers, startId);
    FixAdjacency();
    CNodesPtrList successors;
    for (size_t k = 0; k < layers.size(); ++k) {
        int counter = 0;
        for (CTNode* node : layers[k]) {
            node->x = static_cast<int>((k + 1) * m_cellWidth + 0.5 * m_cellWidth);
            if (GetSuccessors(successors, *node) > 0) node->order = ++counter;
        }
    }
    NumberSinks(layers);
    ReduceCrossings(layers);
    PlaceCoordinates(layers);
    layers.clear();

    // Unconnected nodes: one column below the first layer.
    const int along = m_cellHeight;
    int bottom = along / 2;
    int column = m_cellWidth / 2;
    CNodesPtrList roots;
    GetRoots(roots);
    std::vector<CTNode*> alone;
    for (CTNode* root : roots) {
        if (HasSuccessor(*root)) {
            column = root->x;
            if (bottom <= root->y) bottom = root->y + along;
        } else {
            root->x = root->y = 0;
            alone.push_back(root);
        }
    }
    for (CTNode* node : alone) {
        node->x = column;
        node->y = bottom;
        bottom += along;
    }
    ReleaseAdjacency();
    if (turned) {
        for (CTNode* node : m_nodes) std::swap(node->x, node->y);
        std::swap(m_cellWidth, m_cellHeight);
    }
    for (CEdge* edge : m_edges) {
        if (!edge->reversed) continue;
        std::swap(edge->source, edge->target);
        edge->reversed = 0;
    }
}
