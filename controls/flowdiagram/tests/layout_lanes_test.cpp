// The modeller's layered arrangement: longest-path and swimlane layering, bend nodes and their ids,
// cycles, and each difference from the control's arrangement on its own.
#include "controls/flowdiagram/layout_graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int h = 100;
constexpr int v = 40;

struct Node {
    int id;
    int lane;
};

// A graph with the spacings above, its nodes added at (500, 500).
class LanesGraph {
public:
    LanesGraph(std::vector<Node> nodes, std::vector<std::pair<int, int>> edges) {
        graph.m_cellWidth = h;
        graph.m_cellHeight = v;
        graph.m_step = 70;
        for (const Node& n : nodes) {
            CTNode t;
            t.id = n.id;
            t.lane = n.lane;
            t.x = t.y = 500;
            t.layerMark = -1;
            graph.AddNode(t);
        }
        for (auto [from, to] : edges) graph.AddEdgeById(from, to);
    }
    const CTNode& At(int id) const { return *graph.m_nodes.Lookup(id); }
    std::vector<const CTNode*> Bends() const {
        std::vector<const CTNode*> out;
        for (const CTNode* n : graph.m_nodes)
            if (n->bend) out.push_back(n);
        return out;
    }
    CGraph graph;
};

TEST(LayeredArrangement, AChainTakesOneLayerPerNode_OneSpacingApart) {
    LanesGraph g({{1, 0}, {2, 0}, {3, 0}}, {{1, 2}, {2, 3}});
    g.graph.Arrange(3, -1, 0);
    EXPECT_EQ(g.At(1).layer, 0);
    EXPECT_EQ(g.At(2).layer, 1);
    EXPECT_EQ(g.At(3).layer, 2);
    // x = (layer + 1) x h; the smallest x is h, which the normalisation keeps.
    EXPECT_EQ(g.At(1).x, h);
    EXPECT_EQ(g.At(2).x, 2 * h);
    EXPECT_EQ(g.At(3).x, 3 * h);
    for (int id : {1, 2, 3}) EXPECT_EQ(g.At(id).y, v / 2) << id;
}

TEST(LayeredArrangement, OneNode_FirstColumn_FirstRow) {
    LanesGraph g({{9, 0}}, {});
    g.graph.Arrange(3, -1, 0);
    EXPECT_EQ(g.At(9).x, h);
    EXPECT_EQ(g.At(9).y, v / 2);
    g.graph.Arrange(2, -1, 0);
    EXPECT_EQ(g.At(9).x, v / 2);
    EXPECT_EQ(g.At(9).y, h);
}

TEST(LayeredArrangement, ACycleIsTurnedForTheLayering_AndTurnedBackAfter) {
    LanesGraph g({{1, 0}, {2, 0}}, {{1, 2}, {2, 1}});
    g.graph.Arrange(3, -1, 0);
    EXPECT_NE(g.At(1).layer, g.At(2).layer);
    ASSERT_EQ(g.graph.m_edges.size(), 2u);
    EXPECT_EQ(g.graph.m_edges[0]->source, 1);
    EXPECT_EQ(g.graph.m_edges[0]->target, 2);
    EXPECT_EQ(g.graph.m_edges[1]->source, 2);
    EXPECT_EQ(g.graph.m_edges[1]->target, 1);
    for (const CEdge* e : g.graph.m_edges) EXPECT_EQ(e->reversed, 0);
    for (int id : {1, 2}) EXPECT_EQ(g.At(id).layerMark, 0) << id;
}

// A long edge 1 -> 4 beside the chain 1 -> 2 -> 3 -> 4.
TEST(LayeredArrangement, ALongEdgeGetsBendNodes_NumberedFrom2000_Marked111) {
    LanesGraph g({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{1, 2}, {2, 3}, {3, 4}, {1, 4}});
    g.graph.Arrange(3, -1, 0);
    const auto bends = g.Bends();
    ASSERT_EQ(bends.size(), 2u);
    EXPECT_EQ(bends[0]->id, 2000);
    EXPECT_EQ(bends[0]->layer, 1);
    EXPECT_EQ(bends[1]->id, 2001);
    EXPECT_EQ(bends[1]->layer, 2);
    for (const CTNode* b : bends) EXPECT_EQ(b->layerMark, -111);
}

TEST(LayeredArrangement, BendIdsStayAboveEveryRealId) {
    LanesGraph g({{1, 0}, {2000, 0}, {2001, 0}, {4, 0}}, {{1, 2000}, {2000, 2001}, {2001, 4}, {1, 4}});
    g.graph.Arrange(3, -1, 0);
    const auto bends = g.Bends();
    ASSERT_EQ(bends.size(), 2u);
    EXPECT_EQ(bends[0]->id, 2002);
    EXPECT_EQ(bends[1]->id, 2003);
    EXPECT_EQ(g.At(2000).bend, 0);
}

TEST(LayeredArrangement, TwoLanes_OneEmptyLayerBetweenThem) {
    // Lane 0: 1 -> 2, lane 1: 3 -> 4, and 2 -> 3 across.
    LanesGraph g({{1, 0}, {2, 0}, {3, 1}, {4, 1}}, {{1, 2}, {3, 4}, {2, 3}});
    g.graph.Arrange(3, -1, 2);
    EXPECT_EQ(g.At(1).x, h);
    EXPECT_EQ(g.At(2).x, 2 * h);
    EXPECT_EQ(g.At(3).x, 4 * h);
    EXPECT_EQ(g.At(4).x, 5 * h);
    // The empty layer is dropped from the layer numbers only.
    EXPECT_EQ(g.At(3).layer, 2);
    EXPECT_TRUE(g.Bends().empty());
}

TEST(LayeredArrangement, ACycleInsideALane_EveryNodeIsPlaced) {
    LanesGraph g({{1, 0}, {2, 0}, {3, 0}, {4, 1}}, {{1, 2}, {2, 3}, {3, 1}, {3, 4}});
    g.graph.Arrange(3, -1, 2);
    for (int id : {1, 2, 3, 4}) {
        EXPECT_EQ(g.At(id).layerMark, 0) << id;
        EXPECT_GE(g.At(id).layer, 0) << id;
        EXPECT_GE(g.At(id).x, h) << id;
    }
    EXPECT_NE(g.At(1).layer, g.At(2).layer);
    EXPECT_NE(g.At(2).layer, g.At(3).layer);
    for (const CEdge* e : g.graph.m_edges) EXPECT_EQ(e->reversed, 0);
}

TEST(LayeredArrangement, NodesWithoutElementFollowTheirPlacedPredecessor) {
    // 3 is a synchronisation bar (lane -1) after 1 of lane 0.
    LanesGraph g({{1, 0}, {2, 0}, {3, -1}}, {{1, 2}, {1, 3}});
    g.graph.Arrange(3, -1, 1);
    EXPECT_EQ(g.At(3).layerMark, 0);
    EXPECT_EQ(g.At(3).x, 2 * h);
}

// ---- Each option on its own --------------------------------------------------------------------------

TEST(LayeredArrangement, LaneOption_LanesLayeredApart_ElseOneLongestPath) {
    LanesGraph lanes({{1, 0}, {2, 1}}, {{1, 2}});
    lanes.graph.ArrangeLayered(3, -1, {2, 1.0f, false});
    EXPECT_EQ(lanes.At(2).x - lanes.At(1).x, 2 * h);
    LanesGraph plain({{1, 0}, {2, 1}}, {{1, 2}});
    plain.graph.ArrangeLayered(3, -1, {0, 1.0f, false});
    EXPECT_EQ(plain.At(2).x - plain.At(1).x, h);
}

TEST(LayeredArrangement, RowOption_ClosesTheRowsTheBlockMovesLeaveEmpty) {
    // 1 -> 2 and 1 -> 4, 3 alone: the block moves carry 1, 2 and 4 far down, away from 3.
    auto run = [](bool rows) {
        LanesGraph g({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{1, 2}, {1, 4}});
        g.graph.ArrangeLayered(3, -1, {0, 1.0f, rows});
        return std::vector<int>{g.At(1).y, g.At(2).y, g.At(3).y, g.At(4).y};
    };
    EXPECT_EQ(run(false), (std::vector<int>{1220, 1220, 20, 1260}));
    EXPECT_EQ(run(true), (std::vector<int>{60, 60, 20, 100}));
}

TEST(LayeredArrangement, BendWeightOption_PullsTheBendNodesNeighboursFurther) {
    // 1 -> 5 and 2 -> 5 skip layer 1 and get bend nodes there.
    auto run = [](float weight) {
        LanesGraph g({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {{1, 5}, {2, 5}, {2, 4}, {4, 5}});
        g.graph.ArrangeLayered(3, -1, {0, weight, false});
        return std::vector<int>{g.At(2).y, g.At(4).y, g.At(5).y};
    };
    EXPECT_EQ(run(1.0f), (std::vector<int>{100, 60, 60}));
    EXPECT_EQ(run(1.5f), (std::vector<int>{140, 100, 100}));
}

}  // namespace
