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
    // The list owns its nodes and the graph nested in each. A nested graph is emptied first, which
    // runs this same clearing on its own nodes, so deletion works from the deepest level outwards.
    for (CTNode* node : nodes_) {
        if (node->nested) {
            node->nested->Clear();
            delete node->nested;
        }
        delete node;
    }
    nodes_.clear();
    // The map holds plain pointers to the nodes just deleted, so it has to be emptied together
    // with the list.
    firstById_.clear();
}

// Gives the node registered first under the id, or null when the id is unknown. Duplicate ids stay
// in the list but cannot be reached through here.
CTNode* CNodeList::Lookup(int id) const {
    const auto found = firstById_.find(id);
    return found == firstById_.end() ? nullptr : found->second;
}

// Copies the caller's node into a heap node owned by the list and returns its index. The fields
// not named here, such as order, savedOrder and barycentre, start at their defaults. The nested
// graph is not cloned: the pointer is shared, and Clear deletes it, so the caller must not delete
// it too.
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
    // An index out of range leaves the list as it is.
    if (index < 0 || index >= GetCount()) return;
    CTNode* gone = nodes_[index];
    nodes_.erase(nodes_.begin() + index);
    const auto found = firstById_.find(gone->id);
    if (found != firstById_.end() && found->second == gone) {
        firstById_.erase(found);
        // A node hidden behind the removed one by the same id now has to become findable. With ids
        // 5, 7, 5, removing index 0 makes id 5 lead to the node now at index 1. The removed node
        // has already left the vector, so it cannot be picked again.
        for (CTNode* node : nodes_)
            if (node->id == gone->id) {
                firstById_.emplace(node->id, node);
                break;
            }
    }
    // Deleted last, because the search above still reads its id.
    delete gone;
}

// ---- Building the graph ------------------------------------------------------------------------------

void CGraph::Clear() {
    // The graph owns the edges of all three lists, so each edge object may stand in only one of
    // them.
    for (auto* list : {&m_edges, &m_outBoundary, &m_inBoundary}) {
        for (CEdge* edge : *list) delete edge;
        list->clear();
    }
    m_nodes.Clear();
    // The adjacency lists point at the nodes just deleted and must not outlive them.
    ReleaseAdjacency();
}

int CGraph::AddNode(const CTNode& node) { return m_nodes.Add(node); }

// Self edges are refused, and so is a second edge with the same source and target, in which case
// the first keeps its flag. The opposite direction counts as a different edge. Neither id is
// checked against the node list.
void CGraph::AddEdgeWithFlag(const CTNode& source, const CTNode& target, int reversed) {
    if (source.id == target.id) return;
    for (const CEdge* edge : m_edges)
        if (edge->source == source.id && edge->target == target.id) return;
    m_edges.push_back(new CEdge(source.id, target.id, reversed));
}

// The two nodes are only carriers for the ids; nothing is added to the node list.
void CGraph::AddEdgeById(int source, int target) {
    CTNode from, to;
    from.id = source;
    to.id = target;
    AddEdgeWithFlag(from, to, 0);
}

void CGraph::RemoveEdgesOf(const CTNode& node) {
    // The predicate deletes an edge at the moment it rejects it. That works because remove_if asks
    // once per element and afterwards only moves the pointers that are kept. The boundary lists
    // are not touched.
    auto it = std::remove_if(m_edges.begin(), m_edges.end(), [&](CEdge* edge) {
        if (edge->source != node.id && edge->target != node.id) return false;
        delete edge;
        return true;
    });
    m_edges.erase(it, m_edges.end());
}

// Takes out the first node with this id and leaves its edges in the list. The neighbour queries
// skip an edge whose other end Find does not resolve, so RemoveEdgesOf is a separate step for the
// caller.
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
    // While the adjacency is fixed the answer comes from the stored list; otherwise every edge is
    // walked. Both ways give edge-list order, so a result does not depend on which one was taken.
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
        // An end that does not resolve to a node is left out, just as the edge walks leave it out.
        // The neighbours list mixes both directions and serves the pull calculation.
        if (target) {
            m_adjacency[edge->source].successors.push_back(target);
            m_adjacency[edge->source].neighbours.push_back(target);
        }
        if (source) {
            m_adjacency[edge->target].predecessors.push_back(source);
            // A self edge would otherwise put the node into its own neighbours twice for one edge.
            if (edge->target != edge->source) m_adjacency[edge->target].neighbours.push_back(source);
        }
    }
    // From here on the queries answer from the lists. Adding, turning or removing an edge does not
    // update them, so the graph must keep its shape until ReleaseAdjacency.
    m_adjacencyFixed = true;
}

void CGraph::ReleaseAdjacency() {
    m_adjacency.clear();
    m_adjacencyFixed = false;
}

// Null means the lists are not fixed and the caller has to walk the edges. A fixed graph answers a
// node without edges with a shared empty entry instead, so the two cases stay apart.
const CGraph::Adjacency* CGraph::Known(const CTNode& node) const {
    if (!m_adjacencyFixed) return nullptr;
    static const Adjacency none;
    const auto found = m_adjacency.find(node.id);
    return found == m_adjacency.end() ? &none : &found->second;
}

bool CGraph::HasPredecessor(const CTNode& node) const {
    if (const Adjacency* known = Known(node)) return !known->predecessors.empty();
    // An edge whose source id has no node does not count, so such a node is still a root.
    return std::any_of(m_edges.begin(), m_edges.end(), [&](const CEdge* e) { return e->target == node.id && Find(e->source); });
}

bool CGraph::HasSuccessor(const CTNode& node) const {
    if (const Adjacency* known = Known(node)) return !known->successors.empty();
    return std::any_of(m_edges.begin(), m_edges.end(), [&](const CEdge* e) { return e->source == node.id && Find(e->target); });
}

int CGraph::GetRoots(CNodesPtrList& out) const {
    out.RemoveAll();
    // A node without any edges is listed here and by GetSinks as well.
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

namespace {

// The predecessors of each node as the edges stand (one entry per edge whose source is a node),
// by the target's id, and for each node the nodes that list it: a layering pass reads them
// instead of walking every edge for every node.
struct PredecessorLists {
    std::unordered_map<int, std::vector<CTNode*>> byTarget;
    // Keyed by pointer rather than id, so two nodes with the same id are counted down separately.
    std::unordered_map<const CTNode*, std::vector<CTNode*>> dependents;
    const std::vector<CTNode*>& Of(const CTNode& node) const {
        static const std::vector<CTNode*> none;
        const auto found = byTarget.find(node.id);
        return found == byTarget.end() ? none : found->second;
    }
};

}  // namespace

// A node not yet placed whose predecessors are all placed gets the layer after the highest of
// theirs (layer 1 for one without any when `givesOrphansLayerOne`). Every node so placed comes out
// at the same layer whatever the order the nodes are taken in, so each is taken once, as soon as
// its last predecessor is placed.
void CGraph::LayerScan(bool givesOrphansLayerOne, int* highest) {
    PredecessorLists lists;
    for (const CEdge* edge : m_edges)
        if (CTNode* source = Find(edge->source)) lists.byTarget[edge->target].push_back(source);
    std::unordered_map<const CTNode*, int> waiting;  // predecessor entries not yet placed
    std::vector<CTNode*> ready;
    for (CTNode* node : m_nodes) {
        // A layerMark of -1 means not yet placed and 0 means placed; the caller sets both before
        // the scan.
        if (node->layerMark != -1) continue;
        const std::vector<CTNode*>& predecessors = lists.Of(*node);
        if (predecessors.empty() && !givesOrphansLayerOne) continue;
        int open = 0;
        // A predecessor listed twice raises the count twice and also enters the node twice in its
        // dependents, so the countdown still ends at zero. Predecessors placed before the scan are
        // not waited for; only their layer is read later.
        for (CTNode* p : predecessors) {
            if (p->layerMark == 0) continue;
            ++open;
            lists.dependents[p].push_back(node);
        }
        if (open == 0) ready.push_back(node);
        else waiting[node] = open;
    }
    while (!ready.empty()) {
        CTNode* node = ready.back();
        ready.pop_back();
        const std::vector<CTNode*>& predecessors = lists.Of(*node);
        int top = 0;
        // With predecessors on layers 0 and 2 the candidates are 1 and 3, so the node goes to
        // layer 3 and each of these edges leads to a higher layer.
        for (const CTNode* p : predecessors) top = std::max(top, p->layer + 1);
        node->layer = predecessors.empty() ? 1 : top;
        node->layerMark = 0;
        if (highest) *highest = std::max(*highest, node->layer);
        const auto found = lists.dependents.find(node);
        if (found == lists.dependents.end()) continue;
        // A node on a cycle, or behind one, never counts down to zero. It keeps layerMark -1,
        // which is how AssignLayers learns that there is a cycle.
        for (CTNode* next : found->second)
            if (--waiting[next] == 0) ready.push_back(next);
    }
}

// Layers the graph twice. The first pass is a trial that shows whether cycles exist; the second,
// after any edges have been turned, gives the layers that count. Then long edges are split and the
// nodes are handed out to the layer lists.
void CGraph::AssignLayers(Layers& layers, int startId, bool keepLoners) {
    std::unordered_map<int, int> predecessorCount;  // by target id, one per edge whose source is a node
    auto countPredecessors = [&] {
        predecessorCount.clear();
        for (const CEdge* edge : m_edges)
            if (Find(edge->source)) ++predecessorCount[edge->target];
    };
    auto isRoot = [&](const CTNode& node) { return predecessorCount.find(node.id) == predecessorCount.end(); };
    countPredecessors();
    for (CTNode* node : m_nodes) {
        node->layerMark = -1;
        node->layer = -1;
        if (isRoot(*node)) {
            node->layerMark = 0;
            node->layer = 0;
        }
    }
    LayerScan(false, nullptr);
    if (std::any_of(m_nodes.begin(), m_nodes.end(), [](const CTNode* n) { return n->layerMark == -1; })) {
        BreakCycles();
        // Turning edges changes which nodes have predecessors, so the roots have to be found anew.
        countPredecessors();
    }

    const int count = m_nodes.GetCount();
    CTNode* start = startId == -1 ? nullptr : Find(startId);
    for (CTNode* node : m_nodes) {
        node->layerMark = -1;
        node->layer = -1;
        // With a start node found, it alone begins on layer 0, and other nodes without
        // predecessors get layer 1 from the scan. An unknown startId leaves start null and falls
        // back to the ordinary roots.
        const bool first = start ? node == start : isRoot(*node);
        if (!first) continue;
        node->layerMark = 0;
        node->layer = 0;
        node->x = m_cellWidth * count;
        node->y = m_cellHeight * count;
    }
    int highest = 0;
    LayerScan(start != nullptr, &highest);
    // Needs the final layers, and has to run before the lists are filled so that the bend nodes
    // get into them. Bends lie strictly between two existing layers, so the highest layer stays as
    // measured.
    InsertBendNodes();

    std::unordered_map<int, int> successorCount;  // by source id, one per edge whose target is a node
    for (const CEdge* edge : m_edges)
        if (Find(edge->target)) ++successorCount[edge->source];
    layers.resize(static_cast<size_t>(highest) + 1);
    for (CTNode* node : m_nodes) {
        // A node the scan could not place still has layer -1 and must not be used as an index.
        if (node->layer < 0 || node->layer > highest) continue;
        const bool loner = successorCount.find(node->id) == successorCount.end();
        if (!keepLoners && node->layer == 0 && loner) continue;  // unconnected: placed last
        layers[node->layer].Add(node);
    }
}

void CGraph::BreakCycles() { BreakCyclesAmong(nullptr, 0); }

// Greedy: sinks go to the back of the sequence and sources to its front, and when neither is left
// the node with most more successors than predecessors (the first of equals) goes to the front;
// every edge against the sequence is turned round. Over the nodes `within` takes and the edges
// between them, each counted once.
void CGraph::BreakCyclesAmong(bool (*within)(const CTNode&, int), int lane) {
    // A null filter takes in every node; a null node, from an id that does not resolve, is never
    // inside.
    auto inside = [&](const CTNode* node) { return node && (!within || within(*node, lane)); };
    std::vector<CTNode*> nodes;
    std::unordered_map<int, int> place;  // id -> index in nodes
    // Only the first node with an id enters the sequence, because edges name ids and could not
    // tell duplicates apart.
    for (CTNode* node : m_nodes)
        if (inside(node) && place.emplace(node->id, static_cast<int>(nodes.size())).second) nodes.push_back(node);
    const size_t n = nodes.size();
    std::vector<std::vector<int>> successors(n), predecessors(n);
    std::vector<int> outgoing(n, 0), incoming(n, 0);
    {
        std::unordered_map<long long, char> seen;
        for (const CEdge* edge : m_edges) {
            if (edge->source == edge->target) continue;
            if (!inside(Find(edge->source)) || !inside(Find(edge->target))) continue;
            const auto from = place.find(edge->source);
            const auto to = place.find(edge->target);
            if (from == place.end() || to == place.end()) continue;
            // Source id in the upper 32 bits, target id in the lower. The cast to unsigned keeps a
            // negative target from spreading its sign over the source half.
            const long long key = (static_cast<long long>(edge->source) << 32) ^ static_cast<unsigned int>(edge->target);
            if (!seen.emplace(key, 1).second) continue;
            successors[from->second].push_back(to->second);
            predecessors[to->second].push_back(from->second);
            ++outgoing[from->second];
            ++incoming[to->second];
        }
    }
    std::vector<char> taken(n, 0);
    size_t left = n;
    std::vector<int> front, back;
    // Removes a node from the remaining graph by lowering the counts of neighbours not yet taken.
    // This is what turns further nodes into sinks or sources for the next pass.
    auto take = [&](int i) {
        taken[i] = 1;
        --left;
        for (int s : successors[i])
            if (!taken[s]) --incoming[s];
        for (int p : predecessors[i])
            if (!taken[p]) --outgoing[p];
    };
    std::vector<int> pass;
    while (left > 0) {
        pass.clear();
        // The sinks are collected before any is taken, so a node that becomes a sink through this
        // pass waits for the next round. A node without edges has no outgoing ones and therefore
        // ends up here.
        for (size_t i = 0; i < n; ++i)
            if (!taken[i] && outgoing[i] == 0) pass.push_back(static_cast<int>(i));
        for (int i : pass) {
            take(i);
            back.push_back(i);  // read backwards: each sink goes in front of those before it
        }
        pass.clear();
        for (size_t i = 0; i < n; ++i)
            if (!taken[i] && incoming[i] == 0) pass.push_back(static_cast<int>(i));
        for (int i : pass) {
            take(i);
            front.push_back(i);
        }
        if (left == 0) break;
        int best = -1;
        int most = -1000;
        // Over the nodes left, outgoing and incoming counts have the same sum, so the largest
        // balance is at least 0 and a node is found. In a ring A to B to C to A all balances are 0
        // and A, the first, is taken; then C is a sink and B a source.
        for (size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            const int balance = outgoing[i] - incoming[i];
            if (balance > most) {
                most = balance;
                best = static_cast<int>(i);
            }
        }
        if (best < 0) break;
        take(best);
        front.push_back(best);
    }
    // The back list was filled from the end of the sequence, so it is appended in reverse. In the
    // ring above, front holds A, B and back holds C, which gives the orders 1, 2, 3.
    front.insert(front.end(), back.rbegin(), back.rend());
    for (size_t i = 0; i < front.size(); ++i) nodes[front[i]]->order = static_cast<int>(i) + 1;
    for (CEdge* edge : m_edges) {
        const CTNode* source = Find(edge->source);
        const CTNode* target = Find(edge->target);
        // Afterwards every edge inside runs from a lower to a higher order, so no cycle can remain
        // among them. In the ring only C to A runs from 3 to 1 and is turned into A to C.
        if (!inside(source) || !inside(target) || source->order <= target->order) continue;
        std::swap(edge->source, edge->target);
        // The flag lets ComputeLayout give the edge its own direction back at the end.
        edge->reversed = 1;
    }
}

void CGraph::RetargetBoundaryEdges(CGraph* graph, int from, int to, int bend, bool outgoing) {
    // Callers pass a node's nested graph without checking it, and most recursion ends here too.
    if (!graph) return;
    for (CEdge* edge : outgoing ? graph->m_outBoundary : graph->m_inBoundary) {
        // When a long edge is replaced by a chain, boundary edges inside the source's nested graph
        // that led to its target now lead to the first bend. Those inside the target's nested
        // graph that came from its source now come from the last bend.
        if (outgoing && edge->target == to) edge->target = bend;
        if (!outgoing && edge->source == from) edge->source = bend;
    }
    for (CTNode* node : graph->m_nodes) RetargetBoundaryEdges(node->nested, from, to, bend, outgoing);
}

void CGraph::InsertBendNodes() {
    // The pairs the edge list holds (a turned edge may repeat one), so that an edge of a chain that
    // is already there is not added twice; a long edge leaves the list when its walk is done.
    std::unordered_map<long long, int> pairs;
    auto key = [](int source, int target) { return (static_cast<long long>(source) << 32) ^ static_cast<unsigned int>(target); };
    for (const CEdge* edge : m_edges) ++pairs[key(edge->source, edge->target)];
    auto addEdge = [&](int source, int target, int reversed) {
        if (source == target) return;
        int& held = pairs[key(source, target)];
        if (held > 0) return;
        ++held;
        m_edges.push_back(new CEdge(source, target, reversed));
    };
    bool removed = false;
    // The list grows during this loop, so it goes by index and reads the size anew each time. The
    // chain edges it meets later span one layer and are passed over.
    for (size_t i = 0; i < m_edges.size(); ++i) {
        CEdge* edge = m_edges[i];
        CTNode* source = Find(edge->source);
        CTNode* target = Find(edge->target);
        if (!source || !target || target->layer - source->layer <= 1) continue;
        const int sourceId = source->id, targetId = target->id, reversed = edge->reversed;
        // Only the layers strictly between the ends get a bend: from layer 1 to layer 4 they are 2
        // and 3, which makes two bends and three edges.
        const int firstLayer = source->layer + 1, lastLayer = target->layer - 1;
        CGraph* sourceNested = source->nested;
        CGraph* targetNested = target->nested;
        int previous = sourceId;
        int firstBend = -1, lastBend = -1;
        for (int layer = firstLayer; layer <= lastLayer; ++layer) {
            CTNode bend;
            bend.id = m_nodes.m_bendCounter++;
            bend.bend = 1;
            bend.layer = layer;
            // Marks the bend as placed, since its layer is known and no scan follows.
            bend.layerMark = 0;
            bend.x = bend.y = 10;
            AddNode(bend);
            // Each link of the chain inherits the reversed flag, so turning every flagged edge
            // back at the end restores the direction of the whole path.
            addEdge(previous, bend.id, reversed);
            previous = bend.id;
            if (firstBend < 0) firstBend = bend.id;
            lastBend = bend.id;
        }
        addEdge(previous, targetId, reversed);
        RetargetBoundaryEdges(sourceNested, sourceId, targetId, firstBend, true);
        RetargetBoundaryEdges(targetNested, sourceId, targetId, lastBend, false);
        // The long edge goes; the chain appended behind it is walked in its turn.
        --pairs[key(edge->source, edge->target)];
        delete edge;
        // The slot is emptied instead of erased, so the indexes of the edges still to be visited
        // hold; the empty slots are removed in one go after the loop.
        m_edges[i] = nullptr;
        removed = true;
    }
    if (removed) m_edges.erase(std::remove(m_edges.begin(), m_edges.end(), nullptr), m_edges.end());
}

// ---- Crossings -------------------------------------------------------------------------------------

// Two links leaving the layer cross when the node placed first in the layer reaches a node of a
// higher order than a node placed after it reaches: counted node by node against the orders the
// nodes before it reach, kept in a Fenwick tree over the orders met.
long long CGraph::CountCrossings(const CNodesPtrList& layer) const {
    // The distinct successor orders are squeezed into ranks from 1 up, so the tree's size depends
    // on the number of links rather than on how large the orders are.
    std::vector<int> values;
    for (const CTNode* node : layer)
        if (const Adjacency* known = Known(*node))
            for (const CTNode* s : known->successors) values.push_back(s->order);
    // One link cannot cross anything.
    if (values.size() < 2) return 0;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<int> tree(values.size() + 1, 0);
    auto rankOf = [&](int order) { return static_cast<int>(std::lower_bound(values.begin(), values.end(), order) - values.begin()) + 1; };
    long long crossings = 0;
    long long before = 0;  // orders reached by the nodes already passed
    for (const CTNode* node : layer) {
        const Adjacency* known = Known(*node);
        if (!known) continue;
        for (const CTNode* s : known->successors) {
            long long notHigher = 0;
            // Adds up the earlier links that reach the same or a lower order; the rest of them
            // cross this one. If the first node reaches order 2 and the second order 1, then
            // before is 1 and notHigher 0, giving one crossing. Links to the same order do not
            // count.
            for (int i = rankOf(s->order); i > 0; i -= i & -i) notHigher += tree[i];
            crossings += before - notHigher;
        }
        // Entered only after all links of this node were counted, because links leaving the same
        // node do not cross each other.
        for (const CTNode* s : known->successors) {
            for (int i = rankOf(s->order); i < static_cast<int>(tree.size()); i += i & -i) ++tree[i];
            ++before;
        }
    }
    return crossings;
}

// Sets up a cache of crossing counts, one per layer, with each count marked stale so that it is
// computed on first use. The feeders of a layer are the layers with a link into it, whose counts
// depend on its orders.
void CGraph::StartTally(const Layers& layers) {
    const size_t count = layers.size();
    m_tally.counts.assign(count, 0);
    m_tally.stale.assign(count, 1);
    m_tally.feeders.assign(count, {});
    std::unordered_map<const CTNode*, int> layerOf;
    for (size_t l = 0; l < count; ++l)
        for (const CTNode* node : layers[l]) layerOf.emplace(node, static_cast<int>(l));
    for (size_t l = 0; l < count; ++l)
        for (const CTNode* node : layers[l])
            if (const Adjacency* known = Known(*node))
                for (const CTNode* s : known->successors) {
                    const auto found = layerOf.find(s);
                    if (found != layerOf.end()) m_tally.feeders[found->second].push_back(static_cast<int>(l));
                }
    for (std::vector<int>& feeders : m_tally.feeders) {
        std::sort(feeders.begin(), feeders.end());
        feeders.erase(std::unique(feeders.begin(), feeders.end()), feeders.end());
    }
    m_tally.active = true;
}

// Resetting the whole tally also clears active, after which LayerCrossings counts afresh on every
// call.
void CGraph::StopTally() { m_tally = CrossingTally(); }

void CGraph::OrdersChanged(int layer) {
    // A layer's count depends on its own list positions and on the orders of its successors. New
    // orders in one layer therefore spoil its own count and those of its feeders, while other
    // counts can be kept.
    if (!m_tally.active || layer < 0 || layer >= static_cast<int>(m_tally.stale.size())) return;
    m_tally.stale[layer] = 1;
    for (int feeder : m_tally.feeders[layer]) m_tally.stale[feeder] = 1;
}

long long CGraph::LayerCrossings(const Layers& layers, int layer) {
    if (!m_tally.active) return CountCrossings(layers[layer]);
    if (m_tally.stale[layer]) {
        m_tally.counts[layer] = CountCrossings(layers[layer]);
        m_tally.stale[layer] = 0;
    }
    return m_tally.counts[layer];
}

long long CGraph::TotalCrossings(const Layers& layers) {
    long long total = 0;
    // Written as i + 1 < size so that an empty set of layers does not wrap below zero.
    for (size_t i = 0; i + 1 < layers.size(); ++i) total += LayerCrossings(layers, static_cast<int>(i));
    return total;
}

namespace {

void saveOrders(CNodesPtrList& layer) {
    // Lets a layer that a sweep does not sort take part in RestoreOrders unchanged; without it, an
    // older saved order would come back.
    for (CTNode* node : layer) node->savedOrder = node->order;
}

// A stable sort of the layer list: a node goes before one placed ahead of it only when its key is
// smaller. False when the list was in that order already.
template <class Key>
bool sortList(CNodesPtrList& layer, Key key) {
    std::vector<CTNode*> nodes(layer.begin(), layer.end());
    auto less = [&](const CTNode* a, const CTNode* b) { return key(a) < key(b); };
    if (std::is_sorted(nodes.begin(), nodes.end(), less)) return false;
    std::stable_sort(nodes.begin(), nodes.end(), less);
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) layer.SetAt(i, nodes[i]);
    return true;
}

int orderOf(const CTNode* node) { return node->order; }

}  // namespace

// Sorts by the barycentres, which the caller must have set for the whole layer, and renumbers the
// nodes 1 to n by position. Nodes with equal barycentres keep their relative places.
void CGraph::SortLayer(Layers& layers, int layer, bool save) {
    CNodesPtrList& list = layers[layer];
    sortList(list, [](const CTNode* n) { return n->barycentre; });
    int order = 0;
    for (CTNode* node : list) {
        // Saved before the next line overwrites it, so that a restore can undo this sort.
        if (save) node->savedOrder = node->order;
        node->order = ++order;
    }
    // Needed even when no node moved, since the numbers may have changed.
    OrdersChanged(layer);
}

void CGraph::SortListsByOrder(Layers& layers) {
    // Only the list positions change here, not the order values. The feeders read order values
    // alone, so just the layer's own count goes stale.
    for (size_t l = 0; l < layers.size(); ++l)
        if (sortList(layers[l], orderOf) && m_tally.active) m_tally.stale[l] = 1;
}

void CGraph::RestoreOrders(Layers& layers) {
    // Relies on each layer having saved its orders since the state to return to. The lists are
    // sorted after that, because their positions still follow the rejected orders.
    for (CNodesPtrList& layer : layers)
        for (CTNode* node : layer) node->order = node->savedOrder;
    for (size_t l = 0; l < layers.size(); ++l) OrdersChanged(static_cast<int>(l));
    SortListsByOrder(layers);
}

void CGraph::RestoreLayerOrder(Layers& layers, int layer) {
    for (CTNode* node : layers[layer]) node->order = node->savedOrder;
    OrdersChanged(layer);
    SortListsByOrder(layers);
}

// Neighbours with orders 1 and 4 give 2.5. A node without neighbours on the side asked for gets 0
// and so sorts ahead of the others, as orders start at 1.
float CGraph::MeanOrder(const CTNode& node, bool ofPredecessors) const {
    CNodesPtrList listed;
    const std::vector<CTNode*>* neighbours = nullptr;
    if (const Adjacency* known = Known(node)) {
        neighbours = ofPredecessors ? &known->predecessors : &known->successors;
    } else {
        if (ofPredecessors) GetPredecessors(listed, node);
        else GetSuccessors(listed, node);
        neighbours = &listed.Items();
    }
    float sum = 0.0f;
    for (const CTNode* n : *neighbours) sum += static_cast<float>(n->order);
    return !neighbours->empty() ? sum / static_cast<float>(neighbours->size()) : 0.0f;
}

// Runs two rounds. Each goes down the layers placing nodes by the mean order of their
// predecessors, then up placing them by their successors, then up once more layer by layer. The
// orders must already be numbered, as the first means are taken from them.
void CGraph::ReduceCrossings(Layers& layers) {
    if (layers.empty()) return;
    StartTally(layers);
    auto meanOrder = [this](CTNode* node, bool ofPredecessors) { return MeanOrder(*node, ofPredecessors); };
    const int last = static_cast<int>(layers.size()) - 1;
    auto upSweep = [&] {
        for (int l = last - 1; l >= 0; --l) {
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, false);
            SortLayer(layers, l, true);
        }
    };
    for (int round = 0; round < 2; ++round) {
        long long best = TotalCrossings(layers);
        // The downward sweep starts at layer 1 and would not save the orders of the first layer
        // itself.
        saveOrders(layers.front());
        for (int l = 1; l <= last; ++l) {
            // The layer before was sorted in the previous step, so the mean already uses its new
            // orders.
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, true);
            SortLayer(layers, l, true);
        }
        const long long now = TotalCrossings(layers);
        if (now > best) RestoreOrders(layers);
        best = now;
        // The upward sweep starts at the last layer but one, so the last layer is saved here.
        saveOrders(layers.back());
        upSweep();
        if (TotalCrossings(layers) > best) RestoreOrders(layers);
        for (int l = last - 1; l >= 0; --l) {
            best = TotalCrossings(layers);
            for (CTNode* node : layers[l]) node->barycentre = meanOrder(node, false);
            SortLayer(layers, l, true);
            if (LayerCrossings(layers, l) > best) RestoreLayerOrder(layers, l);
        }
    }
    StopTally();
    // Turns the final order into a starting y for the block moves: order 3 with a cell height of
    // 40 gives 3 * 40 + 20 = 140.
    for (CNodesPtrList& layer : layers)
        for (CTNode* node : layer)
            node->y = static_cast<int>(node->order * m_cellHeight + 0.5 * m_cellHeight);
}

// ---- Coordinates -----------------------------------------------------------------------------------

float CGraph::NodePull(const CTNode& node) const {
    if (const Adjacency* known = Known(node)) return PullOf(node, *known);
    float sum = 0.0f;
    int count = 0;
    for (const CEdge* edge : m_edges) {
        // INT_MIN stands for an edge that does not touch this node.
        const int other = edge->source == node.id ? edge->target : edge->target == node.id ? edge->source : INT_MIN;
        if (other == INT_MIN) continue;
        const CTNode* n = Find(other);
        if (!n) continue;
        sum += static_cast<float>(n->y - node.y);
        if (node.bend && !n->bend) sum *= m_bendPullWeight;
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

float CGraph::PullOf(const CTNode& node, const Adjacency& known) const {
    float sum = 0.0f;
    for (const CTNode* n : known.neighbours) {
        // The distance is signed: a neighbour at a larger y pulls the node towards larger y, one
        // at a smaller y towards smaller.
        sum += static_cast<float>(n->y - node.y);
        if (node.bend && !n->bend) sum *= m_bendPullWeight;
    }
    const size_t count = known.neighbours.size();
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;  // a node without edges pulls nowhere
}

std::vector<const CGraph::Adjacency*> CGraph::KnownOf(const CNodesPtrList& layer) const {
    static const Adjacency none;
    std::vector<const Adjacency*> lists;
    lists.reserve(static_cast<size_t>(layer.GetCount()));
    for (const CTNode* node : layer) {
        // The entries stand in the same positions as the layer's nodes, and the callers index both
        // with one number. They stay valid while the list is not reordered and the adjacency is
        // not released.
        const Adjacency* known = Known(*node);
        lists.push_back(known ? known : &none);
    }
    return lists;
}

std::vector<std::pair<int, int>> CGraph::BuildBlocks(const CNodesPtrList& layer, const std::vector<const Adjacency*>& known) const {
    std::vector<std::pair<int, int>> blocks;
    std::vector<float> pulls;
    pulls.reserve(known.size());
    // All pulls are worked out once, since each is compared with both the one before and the one
    // after it.
    for (int i = 0; i < layer.GetCount(); ++i) pulls.push_back(PullOf(*layer.GetAt(i), *known[i]));
    for (int i = 0; i < layer.GetCount(); ++i) {
        const CTNode* node = layer.GetAt(i);
        const CTNode* before = i > 0 ? layer.GetAt(i - 1) : nullptr;
        // Two nodes join when the earlier is pulled further towards larger y than the later, so
        // that separate moves would press them together. With close nodes and pulls of 30, 10 and
        // 20, the blocks are 0 to 1 and 2 to 2. The first node never joins, so there is always a
        // block to extend.
        const bool joins = before && node->order > before->order && pulls[i - 1] > pulls[i] && node->y - before->y <= m_cellWidth;
        if (joins) blocks.back().second = i;
        else blocks.emplace_back(i, i);
    }
    return blocks;
}

int CGraph::BlockPull(const CNodesPtrList& layer, const std::vector<const Adjacency*>& known, int first, int last) const {
    if (first > last) return 0;
    float sum = 0.0f;
    // The block moves as one, so it follows the mean of its members: pulls of 30 and 10 give 20.
    // The fraction is cut off towards zero.
    for (int i = first; i <= last; ++i) sum += PullOf(*layer.GetAt(i), *known[i]);
    return static_cast<int>(sum / static_cast<float>(last - first + 1));
}

int CGraph::PullTarget(int pull, int step) {
    if (step <= 0) return 0;
    // The remainder takes the sign of the pull, so each direction has its own threshold. With step
    // 20, a pull of 33 leaves 13 and goes up to 40, while 25 stays 25. Downwards the threshold is
    // about 11.8: -32 becomes -40, while -31 stays as it is.
    const int remainder = pull % step;
    if (remainder > 0 && remainder >= step / 2) return (pull / step) * step + step;
    if (remainder < 0 && std::abs(remainder) >= (10.0 / 17.0) * step) return (pull / step) * step - step;
    return pull;
}

void CGraph::MoveBlock(const CNodesPtrList& layer, int first, int last, int pull) {
    if (first > last) return;
    const int target = PullTarget(pull, m_step);
    const int room2 = 2 * m_step;
    long long move = 0;
    if (target > 0) {
        const CTNode* next = layer.GetAt(last + 1);
        // The room is the gap to the next node less two steps. Without a next node the pull target
        // alone sets the move.
        const long long room = next ? static_cast<long long>(next->y) - layer.GetAt(last)->y - room2 : target;
        move = next && std::llabs(target) >= room ? room : target;
    } else {
        const CTNode* previous = layer.GetAt(first - 1);
        const long long room = previous ? static_cast<long long>(layer.GetAt(first)->y) - previous->y - room2 : 0;
        move = previous && std::llabs(target) >= room ? room : std::llabs(target);
    }
    // Moves go in whole units of two steps. With step 10, a target of 50 and the next node 65
    // away, the room is 45 and the block moves 40.
    const long long whole = (move / room2) * room2;
    if (target == 0 || whole == 0) return;
    // One distance for the whole block keeps the gaps inside it.
    for (int i = first; i <= last; ++i) layer.GetAt(i)->y += static_cast<int>(target > 0 ? whole : -whole);
}

void CGraph::Normalize(bool horizontal) {
    const int half = (horizontal ? m_cellWidth : m_cellHeight) / 2;
    // Ends as the smaller of half a cell and the lowest coordinate less half a cell. Subtracting
    // it puts the lowest node at half a cell: with half 20, a node at 5 gives -15 and moves to 20,
    // and one at 30 gives 10 and also moves to 20. From 40 upwards nothing is shifted.
    long long least = half;
    for (const CTNode* node : m_nodes) least = std::min<long long>(least, static_cast<long long>(horizontal ? node->x : node->y) - half);
    if (least >= half) return;
    for (CTNode* node : m_nodes) (horizontal ? node->x : node->y) -= static_cast<int>(least);
}

bool CGraph::IsBandUsed(bool rows, int from, int to) const {
    const int half = (rows ? m_cellHeight : m_cellWidth) / 2;
    for (const CTNode* node : m_nodes) {
        const long long at = rows ? node->y : node->x;
        // A node covers half a cell to each side of its centre, and the band is used when either
        // end of that stretch falls inside it. Merely touching the border from outside does not
        // count.
        if ((at - half >= from && at - half < to) || (at + half > from && at + half < to)) return true;
    }
    return false;
}

void CGraph::Compact(bool rows) {
    const int cell = rows ? m_cellHeight : m_cellWidth;
    // A cell of 0 would keep the search below from advancing. If the first band is in use there is
    // no empty margin to remove.
    if (cell <= 0 || m_nodes.GetCount() == 0 || IsBandUsed(rows, 0, cell)) return;
    long long farthest = 0;
    for (const CTNode* node : m_nodes) farthest = std::max<long long>(farthest, (rows ? node->y : node->x) + cell);
    long long k = cell;
    while (k <= farthest && !IsBandUsed(rows, static_cast<int>(k), static_cast<int>(k + cell))) k += cell;
    if (k > farthest) return;  // every node lies before the first band: nothing to close up
    // Everything shifts by the same amount, so only the empty bands in front disappear and gaps
    // between nodes remain. With cell 40 and the first node at 100, the bands at 0 and 40 are
    // empty, the one at 80 is used, and the node moves to 20.
    for (CTNode* node : m_nodes) (rows ? node->y : node->x) -= static_cast<int>(k);
}

void CGraph::PlaceCoordinates(Layers& layers) {
    // Collected once for all rounds, because the moves change only y and leave the lists and the
    // adjacency alone.
    std::vector<std::vector<const Adjacency*>> known;
    for (const CNodesPtrList& layer : layers) known.push_back(KnownOf(layer));
    // Every round reads the positions the previous moves left, so a shift in one layer passes on
    // to others step by step. The blocks are built anew each time, as they depend on the current
    // pulls and gaps.
    for (int round = 0; round < 25; ++round) {
        for (size_t l = 0; l < layers.size(); ++l) {
            const CNodesPtrList& layer = layers[l];
            for (const auto& [first, last] : BuildBlocks(layer, known[l]))
                MoveBlock(layer, first, last, BlockPull(layer, known[l], first, last));
        }
    }
    // Spreading only pushes nodes to larger y, so it comes before the steps that shift the whole
    // drawing to the origin.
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
        // Counts down from the layer's size: in a layer of five with three nodes already numbered
        // 1 to 3, the first sink gets 5 and the second 4.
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
        // Works on a sorted copy, so the layer lists keep their sequence. Nodes at the same y go
        // by their order.
        std::vector<CTNode*> byPlace(layer.begin(), layer.end());
        std::stable_sort(byPlace.begin(), byPlace.end(), [](const CTNode* a, const CTNode* b) {
            return a->y != b->y ? a->y < b->y : a->order < b->order;
        });
        // Each node is compared with the already corrected one before it, so a push carries on
        // down the layer: with cell height 40, places 10, 20 and 30 become 10, 50 and 90.
        for (size_t i = 1; i < byPlace.size(); ++i)
            byPlace[i]->y = std::max(byPlace[i]->y, byPlace[i - 1]->y + m_cellHeight);
    }
}

// ---- The whole layout ------------------------------------------------------------------------------

void CGraph::ComputeLayout(int orientation, int startId) {
    // With no nodes, or with a cell size or step that is not positive, the graph is left
    // untouched.
    if (m_nodes.GetCount() == 0 || m_cellWidth <= 0 || m_cellHeight <= 0 || m_step <= 0) return;
    // Turned (orientation 2) a layer becomes a row: its nodes stand side by side and need the cell
    // width between them, and the rows are a cell height apart. The layout runs with the two cell
    // sizes exchanged and gives them back at the end.
    const bool turned = orientation == 2;
    if (turned) std::swap(m_cellWidth, m_cellHeight);
    Layers layers;
    AssignLayers(layers, startId);
    // Has to follow AssignLayers, which may still turn and replace edges, and comes before the
    // steps below that ask for neighbours repeatedly.
    FixAdjacency();
    CNodesPtrList successors;
    for (size_t k = 0; k < layers.size(); ++k) {
        int counter = 0;
        for (CTNode* node : layers[k]) {
            // Each layer gets one x: with a cell width of 100, layer 0 lies at 150 and layer 1 at
            // 250.
            node->x = static_cast<int>((k + 1) * m_cellWidth + 0.5 * m_cellWidth);
            if (GetSuccessors(successors, *node) > 0) node->order = ++counter;
        }
    }
    // Relies on the nodes with successors having just been numbered from 1, so that together the
    // orders in a layer run from 1 to its size without a gap.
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
            // The column takes the x of the last connected root, and bottom is kept one cell
            // beyond the furthest root seen. With a cell of 40, a root at 60 moves bottom from 20
            // to 100, and a later root at 20 leaves it there.
            column = root->x;
            if (bottom <= root->y) bottom = root->y + along;
        } else {
            root->x = root->y = 0;
            alone.push_back(root);
        }
    }
    // Runs after all roots were seen, since only then are the column and the first free place
    // known.
    for (CTNode* node : alone) {
        node->x = column;
        node->y = bottom;
        bottom += along;
    }
    // Released only now because GetRoots and HasSuccessor above still use the lists, and before
    // the edges are turned back, which would make the lists disagree with them.
    ReleaseAdjacency();
    if (turned) {
        // The layout ran with the layers along x, so exchanging the coordinates turns them into
        // rows.
        for (CTNode* node : m_nodes) std::swap(node->x, node->y);
        std::swap(m_cellWidth, m_cellHeight);
    }
    // Gives the edges turned by the cycle breaker, and the chains made from them, their own
    // direction again. Clearing the flag keeps a later layout from turning them a second time. The
    // bend nodes and their chains stay in the graph.
    for (CEdge* edge : m_edges) {
        if (!edge->reversed) continue;
        std::swap(edge->source, edge->target);
        edge->reversed = 0;
    }
}
