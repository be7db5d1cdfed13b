// Whatever the graph, a layered layout never puts two objects on one another: random graphs of 2 to
// 50 nodes, with and without links back, laid out as the control does a class diagram (layers top to
// bottom) and as the modeller does a state diagram (by longest path) and an activity diagram (by
// lanes), beside the hand cases that once stacked nodes.
#include "controls/flowdiagram/layout_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct GraphBox {
    int id, width, height, lane;
};

enum class LayoutKind { kClass, kState, kActivity };

// Graph node centres and the object boxes around them; every object's box is its own size.
struct LaidGraph {
    std::vector<GraphBox> boxes;
    std::vector<std::pair<int, int>> edges;
    int laneCount = 0;
};

// Lays the drawing out with cells sized as the hosts size them (1.5 and 1.4 times the largest box).
void LayOut(const LaidGraph& d, LayoutKind how, CGraph& graph) {
    int widest = 0, tallest = 0;
    for (const GraphBox& b : d.boxes) {
        widest = std::max(widest, b.width);
        tallest = std::max(tallest, b.height);
        CTNode t;
        t.id = b.id;
        t.x = 400;
        t.y = 300;
        t.lane = b.lane;
        t.layerMark = -1;
        graph.AddNode(t);
    }
    for (auto [from, to] : d.edges) graph.AddEdgeById(from, to);
    const int most = std::max(widest, tallest);
    if (how == LayoutKind::kClass) {
        graph.m_cellWidth = widest * 3 / 2;
        graph.m_cellHeight = tallest * 3 / 2;
        graph.m_step = most / 2 + most / 4;
        graph.Arrange(2);
    } else {
        graph.m_cellWidth = widest * 14 / 10;
        graph.m_cellHeight = tallest * 14 / 10;
        graph.m_step = most / 5 + most / 2;
        graph.Arrange(3, -1, how == LayoutKind::kActivity ? d.laneCount : 0);
    }
}

// Empty when no two boxes overlap and no layer holds two nodes at one place; else what is wrong.
std::string LayoutFaults(const LaidGraph& d, const CGraph& graph, bool layersRunDown) {
    std::ostringstream out;
    std::map<int, const GraphBox*> boxOf;
    for (const GraphBox& b : d.boxes) boxOf[b.id] = &b;
    std::vector<const CTNode*> real;
    for (const CTNode* n : graph.m_nodes)
        if (!n->bend) real.push_back(n);
    for (size_t i = 0; i < real.size(); ++i)
        for (size_t j = i + 1; j < real.size(); ++j) {
            const CTNode& a = *real[i];
            const CTNode& b = *real[j];
            const GraphBox& p = *boxOf[a.id];
            const GraphBox& q = *boxOf[b.id];
            const bool apartX = 2 * std::abs(a.x - b.x) >= p.width + q.width;
            const bool apartY = 2 * std::abs(a.y - b.y) >= p.height + q.height;
            if (!apartX && !apartY)
                out << "objects " << a.id << " at (" << a.x << ", " << a.y << ") and " << b.id << " at (" << b.x << ", " << b.y
                    << ") overlap; ";
        }
    std::map<std::pair<int, int>, int> places;  // (layer, place along the layer) -> node
    for (const CTNode* n : graph.m_nodes) {
        const int along = layersRunDown ? n->x : n->y;
        const auto [at, fresh] = places.emplace(std::pair{n->layer, along}, n->id);
        if (!fresh) out << "layer " << n->layer << " holds " << at->second << " and " << n->id << " at " << along << "; ";
    }
    return out.str();
}

TEST(LayoutNeverStacks, TwoSinksOfTwoSources_StandApart) {
    // 1 -> 3, 1 -> 4, 2 -> 3, 2 -> 4: the two sinks once shared one place.
    LaidGraph d;
    for (int id : {1, 2, 3, 4}) d.boxes.push_back({id, 100, 40, 0});
    d.edges = {{1, 3}, {1, 4}, {2, 3}, {2, 4}};
    for (const LayoutKind how : {LayoutKind::kClass, LayoutKind::kState}) {
        CGraph graph;
        LayOut(d, how, graph);
        EXPECT_EQ(LayoutFaults(d, graph, how == LayoutKind::kClass), "") << static_cast<int>(how);
    }
    // The control's cells of this case: the sinks are one cell height apart.
    CGraph graph;
    graph.m_cellWidth = 150;
    graph.m_cellHeight = 120;
    graph.m_step = 90;
    for (int id : {1, 2, 3, 4}) {
        CTNode t;
        t.id = id;
        graph.AddNode(t);
    }
    for (auto [from, to] : d.edges) graph.AddEdgeById(from, to);
    graph.Arrange(3);
    const CTNode& three = *graph.m_nodes.Lookup(3);
    const CTNode& four = *graph.m_nodes.Lookup(4);
    EXPECT_EQ(three.x, four.x);
    EXPECT_GE(std::abs(three.y - four.y), 120) << three.y << " " << four.y;
}

TEST(LayoutNeverStacks, ClassesOfOneLayer_StandAClassWidthApart) {
    // A general class with three specialisations below it: 160-wide boxes in one row.
    LaidGraph d;
    for (int id : {1, 2, 3, 4}) d.boxes.push_back({id, 160, 80, 0});
    d.edges = {{1, 2}, {1, 3}, {1, 4}};
    CGraph graph;
    LayOut(d, LayoutKind::kClass, graph);
    EXPECT_EQ(LayoutFaults(d, graph, true), "");
    std::vector<int> xs;
    for (int id : {2, 3, 4}) xs.push_back(graph.m_nodes.Lookup(id)->x);
    std::sort(xs.begin(), xs.end());
    EXPECT_GE(xs[1] - xs[0], 160);
    EXPECT_GE(xs[2] - xs[1], 160);
}

// 1,000 random graphs in all; each seed gives one graph and one arrangement.
TEST(LayoutNeverStacks, RandomGraphs_NoTwoObjectsOverlap) {
    int laidOut = 0;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const LayoutKind how = static_cast<LayoutKind>(seed % 3);
        LaidGraph d;
        d.laneCount = how == LayoutKind::kActivity ? pick(0, 4) : 0;
        const int n = seed <= 30 ? 2 + static_cast<int>(seed % 4) : pick(2, 50);
        for (int i = 1; i <= n; ++i)
            d.boxes.push_back({i, how == LayoutKind::kClass ? 160 : pick(20, 200), pick(20, 200), pick(-1, d.laneCount)});
        const bool backLinks = seed % 2 == 0;
        const int links = pick(0, 2 * n);
        for (int k = 0; k < links; ++k) {
            int from = pick(1, n), to = pick(1, n);
            if (!backLinks && from > to) std::swap(from, to);
            d.edges.emplace_back(from, to);
        }
        CGraph graph;
        LayOut(d, how, graph);
        const std::string faults = LayoutFaults(d, graph, how == LayoutKind::kClass);
        ASSERT_EQ(faults, "") << "seed " << seed << ", " << n << " nodes, " << links << " links";
        ++laidOut;
    }
    EXPECT_EQ(laidOut, 1000);
}

// Graphs laid out as they always were: every node's place, layer and order, every edge and the bend
// count after the layout, folded into one number per graph, for random graphs of up to 200 nodes
// (1 to 4 links per node, links back, an end no node has, ids that meet the bend counter), laid
// out by Arrange turned and not, from a start node, by lanes and by the modeller's longest path.
TEST(LayoutAsBefore, RandomGraphs_EveryNodeStandsWhereTheLayoutAlwaysPutIt) {
    struct Case {
        unsigned seed;
        int largest;  // nodes at most
        unsigned long long digest;
    } cases[] = {
        {7, 60, 0xf9f00bb05f7b9097ull},      {28, 60, 0x86018e529dbed97aull},    {44, 60, 0x856078faa3684324ull},
        {77, 60, 0xad1eaae6822b81e2ull},     {3003, 200, 0x00e287e7c0875a93ull}, {3004, 200, 0x6cf830bfe7685f1dull},
        {3006, 200, 0xd7d5b3df386fc04aull},  {3007, 200, 0x916cf06c4dfbd5ccull}, {3010, 200, 0xe7169546bd418286ull},
        {3014, 200, 0x2eb80c1f848ec9c8ull},  {3015, 200, 0x62a477a5c042b768ull},
    };
    auto fold = [](unsigned long long h, long long v) { return (h ^ static_cast<unsigned long long>(v)) * 1099511628211ull; };
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const unsigned seed = c.seed;
        const int mode = static_cast<int>(seed % 5);
        const int n = pick(1, c.largest);
        const int lanes = mode == 3 ? pick(1, 4) : 0;
        CGraph g;
        g.m_cellWidth = pick(10, 300);
        g.m_cellHeight = pick(10, 300);
        g.m_step = pick(1, 200);
        for (int i = 1; i <= n; ++i) {
            CTNode t;
            t.id = seed % 7 == 0 ? 1990 + i : i;
            t.x = pick(0, 1000);
            t.y = pick(0, 1000);
            t.lane = pick(-1, lanes);
            t.layerMark = -1;
            g.AddNode(t);
        }
        const int links = pick(0, 4 * n);
        for (int k = 0; k < links; ++k) {
            int a = pick(1, n), b = pick(1, n);
            if (seed % 2 != 0 && a > b) std::swap(a, b);
            if (seed % 7 == 0) {
                a += 1990;
                b += 1990;
            }
            if (seed % 11 == 0 && k % 5 == 0) b = 5000;
            g.AddEdgeById(a, b);
        }
        switch (mode) {
        case 0: g.Arrange(3); break;
        case 1: g.Arrange(2); break;
        case 2: g.ComputeLayout(seed % 4 == 0 ? 2 : 3, pick(1, n + 2)); break;
        case 3: g.Arrange(seed % 4 == 0 ? 2 : 3, -1, lanes); break;
        default: g.ArrangeLayered(3, pick(-1, n), {0, 1.0f, seed % 3 == 0}); break;
        }
        unsigned long long h = 1469598103934665603ull;
        for (const CTNode* t : g.m_nodes) {
            for (long long v : {static_cast<long long>(t->id), static_cast<long long>(t->x), static_cast<long long>(t->y),
                                static_cast<long long>(t->layer), static_cast<long long>(t->order),
                                static_cast<long long>(t->savedOrder), static_cast<long long>(t->layerMark),
                                static_cast<long long>(t->bend)})
                h = fold(h, v);
            h = fold(h, static_cast<long long>(t->barycentre * 1000));
        }
        for (const CEdge* e : g.m_edges) h = fold(fold(fold(h, e->source), e->target), e->reversed);
        h = fold(h, g.m_nodes.m_bendCounter);
        EXPECT_EQ(h, c.digest) << "seed " << seed << ", mode " << mode << ", " << g.m_nodes.GetCount() << " nodes";
    }
}

}  // namespace
