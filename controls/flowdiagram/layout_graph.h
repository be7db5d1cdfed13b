// The layered layout of a diagram: a directed graph of layout nodes (one per diagram object that is
// not a link, each known by the object's id) and edges (one per link), which computes a drawing in
// layers: layers by longest path from the sources after a greedy cycle breaker, bend nodes on long
// edges, barycentre ordering against crossings, 25 rounds of block moves towards the neighbours,
// normalisation and compaction, a column for the unconnected nodes and an optional exchange of the
// axes. The lists the graph is built from are here too, with the owning list of diagram objects.
//
// A layout needs at least one node and positive cell width, cell height and step; Arrange and
// ComputeLayout do nothing otherwise. Bend nodes carry their flag and ids from 2000 up (the count
// survives Clear), so the caller tells them apart by the flag. The nodes a caller adds have ids of
// their own (a diagram object's id): the cycle breaker tells them apart by id.
//
// A layout takes time about in proportion to the nodes and edges with their bend nodes (times the
// logarithm of a layer's links for the crossing counts): each layer's crossings are counted again
// only after an order they depend on changed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CGraph;
class CNode;

// A layout node; copied by value into every graph operation.
class CTNode {
public:
    CTNode() = default;
    virtual ~CTNode() = default;
    CTNode(const CTNode&) = default;
    CTNode& operator=(const CTNode&) = default;

    int x = 0;
    int y = 0;
    int id = -1;
    int layerMark = -1;  // -1 while the layering has not placed the node, 0 once it has
    int layer = 0;
    // The swimlane group of the node in a layering by lanes: 0 to n - 1 for the lanes, n for a node
    // whose element lies in none, -1 for a node without an element.
    int lane = 0;
    int order = 0;       // 1-based place in the layer
    int savedOrder = 0;
    float barycentre = 0.0f;
    int bend = 0;  // 1 for a bend node made by the layout
    CGraph* nested = nullptr;  // owned
};

class CEdge {
public:
    CEdge(int source0 = 0, int target0 = 0, int reversed0 = 0) : source(source0), target(target0), reversed(reversed0) {}
    virtual ~CEdge() = default;
    int source;
    int target;
    int reversed;  // 1 while the cycle breaker has turned the edge round
};

// Pointers to layout nodes it does not own (a layer, a block, an answer of the graph).
class CNodesPtrList {
public:
    CNodesPtrList() = default;
    ~CNodesPtrList() { RemoveAll(); }
    CNodesPtrList(const CNodesPtrList&) = default;
    CNodesPtrList& operator=(const CNodesPtrList&) = default;
    void Add(CTNode* node) { nodes_.push_back(node); }
    // Null outside the list.
    CTNode* GetAt(int index) const { return index >= 0 && index < GetCount() ? nodes_[index] : nullptr; }
    void SetAt(int index, CTNode* node) { nodes_[index] = node; }
    int GetCount() const { return static_cast<int>(nodes_.size()); }
    const std::vector<CTNode*>& Items() const { return nodes_; }
    void RemoveAll() { nodes_.clear(); }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::vector<CTNode*> nodes_;
};

// The owning list of a graph's nodes, in insertion order, with the bend counter.
class CNodeList {
public:
    CNodeList() = default;
    ~CNodeList() { Clear(); }
    CNodeList(const CNodeList&) = delete;
    CNodeList& operator=(const CNodeList&) = delete;
    // Deletes every node (a nested graph cleared and deleted first); the bend counter stays.
    void Clear();
    // The first node with the id (linear), null when none.
    CTNode* Lookup(int id) const;
    // A new node copying x, y, id, layer mark, layer, lane, bend flag and nested graph; returns its place.
    int Add(const CTNode& node);
    void RemoveAt(int index);
    int GetCount() const { return static_cast<int>(nodes_.size()); }
    CTNode* GetAt(int index) const { return index >= 0 && index < GetCount() ? nodes_[index] : nullptr; }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

    int m_bendCounter = 2000;
    // Set by the construction; no layout reads them.
    int m_reserved[4] = {-1000, -1000, 1000, 0};

private:
    std::vector<CTNode*> nodes_;
    std::unordered_map<int, CTNode*> firstById_;  // the first node of each id
};

// What the modeller's arrangement does beyond the control's: layers grouped by lane, a bend node's
// pull made stronger by each edge to a real node, and empty rows closed up at the end.
struct LayeredLayoutOptions {
    int laneCount = 0;             // 0: layering by longest path
    float bendPullWeight = 1.0f;   // 1: no weighting
    bool compactRows = false;
};

class CGraph {
public:
    CGraph() = default;
    virtual ~CGraph() { Clear(); }
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // Deletes every edge of the three edge lists and every node.
    void Clear();
    int AddNode(const CTNode& node);
    // Nothing for equal ids or an edge with the same source and target already there.
    void AddEdge(const CTNode& source, const CTNode& target) { AddEdgeById(source.id, target.id); }
    void AddEdgeWithFlag(const CTNode& source, const CTNode& target, int reversed);
    void AddEdgeById(int source, int target);
    void RemoveEdgesOf(const CTNode& node);
    void RemoveNode(int id);
    // The out list is emptied, then holds one entry per edge; the count is returned.
    int GetPredecessors(CNodesPtrList& out, const CTNode& node) const;
    int GetSuccessors(CNodesPtrList& out, const CTNode& node) const;
    int GetRoots(CNodesPtrList& out) const;
    int GetSinks(CNodesPtrList& out) const;
    // Orientation 2 exchanges the axes at the end; start id -1 (or one no node has) means none.
    void ComputeLayout(int orientation, int startId);
    void Arrange(int orientation) { ComputeLayout(orientation, -1); }
    // The modeller's arrangement (mode 2 exchanges the axes at the end): lane layering with
    // laneCount > 0, bend pulls weighted by 1.5 and row compaction. Bend ids start above the
    // largest id of a real node, so they never name an object.
    void Arrange(int mode, int startId, int laneCount) { ArrangeLayered(mode, startId, {laneCount, 1.5f, true}); }
    void ArrangeLayered(int mode, int startId, const LayeredLayoutOptions& options);

    // The step a block pulled by `pull` aims at: whole steps, a remainder of half a step or more
    // rounded up (for a pull towards smaller y, 10/17 of a step or more).
    static int PullTarget(int pull, int step);

    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_step = 0;
    int m_reserved1 = 1;
    std::vector<CEdge*> m_outBoundary;  // of a nested graph: edges leaving it
    std::vector<CEdge*> m_inBoundary;   // edges entering it
    CNodeList m_nodes;
    std::vector<CEdge*> m_edges;
    int m_reserved2 = 0;

private:
    using Layers = std::vector<CNodesPtrList>;
    CTNode* Find(int id) const { return m_nodes.Lookup(id); }
    bool HasPredecessor(const CTNode& node) const;
    bool HasSuccessor(const CTNode& node) const;
    // Unconnected sources stay out of the layer lists unless `keepLoners` (they get their own column).
    void AssignLayers(Layers& layers, int startId, bool keepLoners = false);
    void AssignLaneLayers(Layers& layers, int laneCount);
    // Places the nodes of lane `lane`, from layer `base`; false when a cycle left one unplaced.
    bool PlaceLane(int lane, int base, int* top);
    // The cycle breaker over the nodes `within` accepts (all when null) and the edges between them.
    void BreakCyclesAmong(bool (*within)(const CTNode&, int), int lane);
    void ReduceCrossingsLayered(Layers& layers);
    void PlaceBlocksLayered(Layers& layers);
    void CompactEmptyRows();
    void LayerScan(bool givesOrphansLayerOne, int* highest);
    void BreakCycles();
    void InsertBendNodes();
    void RetargetBoundaryEdges(CGraph* graph, int from, int to, int bend, bool outgoing);
    // Crossings of the links leaving each layer but the last, and of the links leaving one layer.
    long long TotalCrossings(const Layers& layers);
    long long LayerCrossings(const Layers& layers, int layer);
    long long CountCrossings(const CNodesPtrList& layer) const;
    void SortLayer(Layers& layers, int layer, bool save);
    void RestoreOrders(Layers& layers);
    void RestoreLayerOrder(Layers& layers, int layer);
    void ReduceCrossings(Layers& layers);
    // The mean order of a node's predecessors (or successors), one entry per edge; 0 without any.
    float MeanOrder(const CTNode& node, bool ofPredecessors) const;
    float NodePull(const CTNode& node) const;
    void PlaceCoordinates(Layers& layers);
    void NumberSinks(Layers& layers) const;
    // No two nodes of a layer closer than a cell height along the layer.
    void SpreadLayers(const Layers& layers);
    // Blocks of neighbouring places of a layer (the first and last place of each), with each
    // place's lists from KnownOf.
    struct Adjacency;
    std::vector<const Adjacency*> KnownOf(const CNodesPtrList& layer) const;
    float PullOf(const CTNode& node, const Adjacency& known) const;
    std::vector<std::pair<int, int>> BuildBlocks(const CNodesPtrList& layer, const std::vector<const Adjacency*>& known) const;
    int BlockPull(const CNodesPtrList& layer, const std::vector<const Adjacency*>& known, int first, int last) const;
    void MoveBlock(const CNodesPtrList& layer, int first, int last, int pull);
    void Normalize(bool horizontal);
    void Compact(bool rows);
    bool IsBandUsed(bool rows, int from, int to) const;

    // The crossings of each layer while the layers are ordered, counted again only after the
    // layer's own order or the order of a layer its links reach has changed.
    struct CrossingTally {
        std::vector<long long> counts;
        std::vector<char> stale;
        std::vector<std::vector<int>> feeders;  // per layer: the layers whose links reach it
        bool active = false;
    };
    void StartTally(const Layers& layers);
    void StopTally();
    // The layer's orders changed: its own count and those of the layers linking into it are stale.
    void OrdersChanged(int layer);
    // Every layer list sorted by order again; a list that changes has a stale count.
    void SortListsByOrder(Layers& layers);
    CrossingTally m_tally;

    float m_bendPullWeight = 1.0f;

    // Each node's successors, predecessors and neighbours by id while the edges stay as they are.
    struct Adjacency {
        std::vector<CTNode*> successors, predecessors, neighbours;
    };
    void FixAdjacency();
    void ReleaseAdjacency();
    // The node's lists once fixed (empty ones for a node without edges); null before.
    const Adjacency* Known(const CTNode& node) const;
    std::unordered_map<int, Adjacency> m_adjacency;
    bool m_adjacencyFixed = false;
};
