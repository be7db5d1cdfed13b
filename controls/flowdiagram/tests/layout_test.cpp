// The layered layout graph on its own (layers, cycles, bend nodes, block targets, the column of
// unconnected nodes) and the control's Layout member by diagram kind.
#include "flow_fixture.h"

#include "controls/flowdiagram/layout_graph.h"

#include <gtest/gtest.h>

#include <vector>
#include <random>

namespace {

// Checks positions on two levels: a CGraph filled by hand, and a control whose own nodes are laid
// out by a Layout call. The graph tests set cell sizes, add nodes, then edges by id, call Arrange
// and read the results back from m_nodes. The control tests first choose a diagram kind, since
// that decides which shapes can be created and whether Layout acts, and then compare centres,
// events and undo state around the call. One test joins the levels by building the graph it
// expects from the control's nodes and comparing the two results.
constexpr int W = 120;
constexpr int H = 60;

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        graph.m_cellWidth = W;
        graph.m_cellHeight = H;
        graph.m_step = 34;
    }
    void AddNodes(std::initializer_list<int> ids) {
        for (int id : ids) {
            CTNode node;
            node.id = id;
            // All nodes start at the same point, which matches no expected result, so the
            // positions checked later can only come from Arrange.
            node.x = 500;
            node.y = 500;
            graph.AddNode(node);
        }
    }
    // The lookup result is dereferenced unchecked, so the id must already be in the graph.
    const CTNode& At(int id) const { return *graph.m_nodes.Lookup(id); }
    CGraph graph;
};

TEST_F(GraphTest, OneNode_EndsInTheFirstCell_AndTurnedWithTheAxes) {
    AddNodes({7});
    graph.Arrange(3);
    EXPECT_EQ(At(7).x, W / 2);
    EXPECT_EQ(At(7).y, H / 2);
    // The same graph is arranged again without Clear, so this also shows that a second run does
    // not add to the first one's positions.
    graph.Arrange(2);
    // Turned, the node stands in a row of cells a cell width wide, half of one from the left, and
    // the row is a cell height high.
    EXPECT_EQ(At(7).x, W / 2);
    EXPECT_EQ(At(7).y, H / 2);
}

TEST_F(GraphTest, AChain_StandsInOneRow_OneCellApart) {
    AddNodes({1, 2, 3});
    graph.AddEdgeById(1, 2);
    graph.AddEdgeById(2, 3);
    graph.Arrange(3);
    // Layers run along x here, each node in the middle of its cell: 60, 180 and 300 for a cell
    // width of 120.
    EXPECT_EQ(At(1).x, W / 2);
    EXPECT_EQ(At(2).x, 3 * W / 2);
    EXPECT_EQ(At(3).x, 5 * W / 2);
    for (int id : {1, 2, 3}) EXPECT_EQ(At(id).y, H / 2) << id;
    EXPECT_EQ(At(3).layer, 2);
}

TEST_F(GraphTest, TwoNodesJoinedBothWays_TheCycleIsTurnedAndTurnedBack) {
    AddNodes({1, 2});
    graph.AddEdgeById(1, 2);
    graph.AddEdgeById(2, 1);
    ASSERT_EQ(graph.m_edges.size(), 2u) << "the reverse pair is another edge";
    graph.Arrange(3);
    // The two edges contradict each other, and the first one added wins: node 1 stays in front.
    EXPECT_EQ(At(1).layer, 0);
    EXPECT_EQ(At(2).layer, 1);
    ASSERT_EQ(graph.m_edges.size(), 2u);
    // The edge turned to break the cycle keeps its index and has its own direction again, so
    // callers never see the temporary reversal.
    EXPECT_EQ(graph.m_edges[1]->source, 2);
    EXPECT_EQ(graph.m_edges[1]->target, 1);
    EXPECT_EQ(graph.m_edges[1]->reversed, 0);
}

TEST_F(GraphTest, EdgesAreAddedOnce_NeverToTheSameNode) {
    AddNodes({1, 2});
    graph.AddEdgeById(1, 1);
    graph.AddEdgeById(1, 2);
    graph.AddEdgeById(1, 2);
    ASSERT_EQ(graph.m_edges.size(), 1u);
    CNodesPtrList out;
    EXPECT_EQ(graph.GetSuccessors(out, At(1)), 1);
    // The list still holds node 2 from the call before. Finding node 1 at index 0 and null at
    // index 1 shows that each query refills the list instead of appending to it.
    EXPECT_EQ(graph.GetRoots(out), 1);
    EXPECT_EQ(out.GetAt(0)->id, 1);
    EXPECT_EQ(out.GetAt(1), nullptr);
    EXPECT_EQ(graph.GetSinks(out), 1);
    EXPECT_EQ(out.GetAt(0)->id, 2);
}

TEST_F(GraphTest, ALongEdge_GetsBendNodesFrom2000_AndTheCountGoesOnAfterClear) {
    auto build = [&] {
        AddNodes({1, 2, 3, 4});
        graph.AddEdgeById(1, 2);
        graph.AddEdgeById(2, 3);
        graph.AddEdgeById(3, 4);
        // The chain puts node 4 in layer 3, so this edge crosses layers 1 and 2 and needs one bend
        // node in each.
        graph.AddEdgeById(1, 4);
    };
    build();
    graph.Arrange(3);
    std::vector<int> bends;
    for (const CTNode* node : graph.m_nodes)
        if (node->bend) bends.push_back(node->id);
    EXPECT_EQ(bends, (std::vector<int>{2000, 2001}));
    EXPECT_EQ(graph.m_nodes.Lookup(2001)->layer, 2);
    graph.Clear();
    build();
    graph.Arrange(3);
    bends.clear();
    for (const CTNode* node : graph.m_nodes)
        if (node->bend) bends.push_back(node->id);
    // Clear empties the graph but does not reset the id counter, so code must not expect a reused
    // graph to start at 2000 again.
    EXPECT_EQ(bends, (std::vector<int>{2002, 2003}));
}

TEST_F(GraphTest, UnconnectedNodes_FormAColumnBelowTheRootsWithSuccessors) {
    AddNodes({1, 2, 3, 4});
    graph.AddEdgeById(1, 2);
    graph.Arrange(3);
    EXPECT_EQ(At(3).x, At(1).x);
    EXPECT_EQ(At(3).y, At(1).y + H);
    EXPECT_EQ(At(4).y, At(3).y + H);
}

TEST_F(GraphTest, UnconnectedNodesTurnedIntoARow_StandACellWidthApart) {
    // Boxes as wide as the cell width allows must not overlap once the axes are exchanged.
    AddNodes({1, 2, 3});
    graph.Arrange(2);
    // The centres are 60 plus multiples of the cell width. Stepping by the cell height would put
    // them only 60 apart, half the width a box may have.
    EXPECT_EQ(At(1).x, 60);
    EXPECT_EQ(At(2).x, 180);
    EXPECT_EQ(At(3).x, 300);
    for (int id : {1, 2, 3}) EXPECT_EQ(At(id).y, H / 2) << id;
}

TEST(GraphPull, AWholeStepOrASmallRemainder_IsUsedUnchanged) {
    struct Case {
        int pull, target;
    };
    // The two directions switch at different values for a step of 34: 17 is already raised to 34
    // while 16 stays, but -19 stays and only -20 becomes -34.
    for (const Case c : {Case{20, 34}, Case{-19, -19}, Case{-20, -34}, Case{68, 68}, Case{16, 16}, Case{17, 34},
                         Case{0, 0}})
        EXPECT_EQ(CGraph::PullTarget(c.pull, 34), c.target) << c.pull;
}

// ---- The control's Layout ---------------------------------------------------------------------------

class LayoutTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MakeControl();
    }
    // The shape is looked up among those of the current diagram kind, so DiagramInit has to run
    // before this.
    CNode* Make(ShapeKindFlags shape, int x, int y, uint16_t id = 0) {
        return View()->CreateNode(control->FindShapeCommand(shape), x, y, id, 0);
    }
    // Centres come in the iteration order of m_nodes, so two results can be compared by index only
    // if no object was added or removed in between.
    std::vector<POINT> Centres() const {
        std::vector<POINT> out;
        for (const auto& [id, node] : control->m_nodes) out.push_back(node->Centre());
        return out;
    }
};

constexpr ShapeKindFlags kComponent = 0x0000020000000000ull;
constexpr ShapeKindFlags kDependency = 0x0200000000000000ull;

TEST_F(LayoutTest, StateAndActivityDiagrams_AreLeftToTheHost) {
    for (int16_t kind : {7, 8}) {
        Call(flow_dispid::DiagramInit, VTS_I2, kind);
        ASSERT_NE(View()->CreateNode(kind == 7 ? 513 : 514, 400, 400, 0, 0), nullptr);
        const std::vector<POINT> before = Centres();
        // Creating the node may raise events too; clearing them lets the check below demand
        // exactly one event from Layout.
        events.clear();
        Call(flow_dispid::Layout, VTS_I2 VTS_I4, 1, 0);
        EXPECT_EQ(events, std::vector<LONG>{flow_event::LayOutActivity}) << kind;
        EXPECT_EQ(Centres()[0].x, before[0].x);
        EXPECT_EQ(Centres()[0].y, before[0].y);
        // Leaves the control empty so that index 0 is the new node in the next round.
        control->DeleteAllNodes();
    }
}

TEST_F(LayoutTest, AComponentDiagram_WithoutADirection_MovesNothing_AndRecordsNothing) {
    Call(flow_dispid::DiagramInit, VTS_I2, 9);
    ASSERT_NE(Make(kComponent, 200, 200), nullptr);
    ASSERT_NE(Make(kComponent, 500, 300), nullptr);
    const std::vector<POINT> before = Centres();
    for (int16_t dir : {3, 0, -1}) {
        Call(flow_dispid::Layout, VTS_I2 VTS_I4, dir, 0);
        const std::vector<POINT> after = Centres();
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x) << dir;
            EXPECT_EQ(after[i].y, before[i].y) << dir;
        }
        // This holds only because nodes created directly through the view leave no undo step here.
        EXPECT_FALSE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal) << dir;
    }
    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 2, 0);
    EXPECT_TRUE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal) << "direction 2 lays out, one step";
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_EQ(Centres()[1].y, before[1].y);
}

TEST_F(LayoutTest, DiagramInitRefused_StillLaysOutInLayers_AndBendNodesMoveNoObject) {
    EXPECT_FALSE(Call(flow_dispid::DiagramInit, VTS_I2, 12).boolVal);
    EXPECT_EQ(control->m_diagramKind, 12) << "kind kept";
    // The Generic shapes are inactive; the component shapes of kind 9 are found by a set-up.
    Call(flow_dispid::DiagramInit, VTS_I2, 9);
    // Setting the member directly bypasses DiagramInit, so the component shapes of kind 9 stay
    // available while Layout sees kind 12.
    control->m_diagramKind = 12;
    CNode* a = Make(kComponent, 100, 100, 1);
    CNode* b = Make(kComponent, 300, 300, 2000);  // an id a bend node gets too
    CNode* c = Make(kComponent, 500, 100, 2001);
    ASSERT_TRUE(a && b && c);
    const uint16_t dependency = control->FindShapeCommand(kDependency);
    // These links put a, b and c in layers 0, 1 and 2; the direct link from a to c skips a layer
    // and so needs one bend node.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{a, c}}) {
        const POINT p = from->Centre(), q = to->Centre();
        ASSERT_NE(View()->CreateLink(p.x, p.y, q.x, q.y, dependency, FALSE, 0, 0), nullptr);
    }
    // The same graph on its own gives where each object is to go; its cells hold a component with
    // its name below it.
    CGraph expected;
    ASSERT_GT(a->m_texts[0].rect.bottom, a->m_rect.bottom) << "the name stands below the component";
    // Reach is used rather than m_rect because it has to include the name. Measuring a alone is
    // enough only while all three components are the same size.
    const int width = a->Reach().cx, height = a->Reach().cy;
    expected.m_cellWidth = static_cast<int>(width * 1.5);
    expected.m_cellHeight = static_cast<int>(height * 1.5);
    const int most = std::max(width, height);
    // Each division truncates separately, so a size of 7 gives 3 + 1 = 4, not 5. The sum must be
    // formed this way to match the control to the pixel.
    expected.m_step = most / 2 + most / 4;
    // The graph takes its starting positions from the objects, so it has to be built before Layout
    // moves them.
    for (const CNode* n : {a, b, c}) {
        CTNode t;
        t.id = n->m_id;
        t.x = n->Centre().x;
        t.y = n->Centre().y;
        expected.AddNode(t);
    }
    expected.AddEdgeById(1, 2000);
    expected.AddEdgeById(2000, 2001);
    expected.AddEdgeById(1, 2001);
    expected.Arrange(3);
    int bends = 0;
    for (const CTNode* each : expected.m_nodes) bends += each->bend && each->id == 2000;
    ASSERT_EQ(bends, 1) << "the long edge's bend node has the id of an object";

    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 1, 0);
    for (const CNode* n : {a, b, c}) {
        const CTNode* t = nullptr;
        // Id 2000 now belongs to both an object and a bend node, so a lookup by id alone could
        // return the wrong one; the bend flag tells them apart.
        for (const CTNode* each : expected.m_nodes)
            if (each->id == n->m_id && !each->bend) t = each;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(n->Centre().x, t->x) << n->m_id;
        EXPECT_EQ(n->Centre().y, t->y + 50) << n->m_id << ": 50 below its graph node";
    }
}

TEST_F(LayoutTest, NothingSizeable_MovesNothing) {
    Call(flow_dispid::DiagramInit, VTS_I2, 8);
    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 1, 0);  // empty, and kind 8: the host's
    // Kind 8 would be left to the host whatever the diagram holds. Switching to 9 makes the next
    // call test the empty diagram itself.
    control->m_diagramKind = 9;
    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 1, 0);
    EXPECT_FALSE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal) << "an empty diagram is not laid out";
    ShapeKindFlags swimlane = shape_kind::kSwimlane;
    ASSERT_NE(Call(flow_dispid::CreateNewNode, VTS_I4 VTS_I4 VTS_PI2, 300, 200, &swimlane).iVal, 0);
    // Drops whatever creating the swimlane recorded, so the CanUndo check below speaks for Layout
    // alone.
    Call(flow_dispid::ClearActionStack, VTS_NONE);
    const std::vector<POINT> before = Centres();
    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 1, 0);
    EXPECT_EQ(Centres()[0].x, before[0].x) << "only a swimlane";
    EXPECT_FALSE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal);
    // A node of size 0.
    CNode* flat = Make(0x4, 600, 200);
    ASSERT_NE(flat, nullptr);
    // Collapses the node to a point, leaving the diagram without any object that has a size.
    flat->m_rect = RECT{600, 200, 600, 200};
    // Direction 2 does lay out a component diagram of kind 9, so the direction is not what keeps
    // this node in place.
    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 2, 0);
    EXPECT_EQ(flat->m_rect.left, 600);
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    Call(flow_dispid::Layout, VTS_I2 VTS_I4, 2, 0);
    EXPECT_EQ(flat->m_rect.left, 600);
}

}  // namespace

namespace {

// Random class diagrams laid out by the control itself, with and without the grid: no two class
// boxes overlap afterwards, whatever the generalisations and associations between them.
TEST_F(LayoutTest, RandomClassDiagrams_NoTwoClassesOverlapAfterLayout) {
    Call(flow_dispid::DiagramInit, VTS_I2, 1);
    const int classCommand = control->FindShapeCommand(shape_kind::kClass);
    const int linkCommands[2] = {control->FindShapeCommand(shape_kind::kGeneralization),
                                 control->FindShapeCommand(0x0040000000000000ull)};
    ASSERT_GT(classCommand, 0);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Each seed gives a repeatable diagram, so the seed in a failure message is enough to
        // rebuild it with the same standard library.
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        control->DeleteAllNodes();
        Call(flow_dispid::EnableGrid, VTS_BOOL, seed % 2 == 0 ? TRUE : FALSE);
        const int n = pick(2, 20);
        std::vector<CNode*> classes;
        for (int i = 0; i < n; ++i) {
            // Six to a row: the class with i = 7 is created at (300, 250). Links find their ends
            // by position, so the classes must start apart.
            CNode* c = View()->CreateNode(classCommand, 100 + 200 * (i % 6), 100 + 150 * (i / 6), 0, 0);
            ASSERT_NE(c, nullptr) << "seed " << seed;
            classes.push_back(c);
        }
        // Pairs are drawn independently, so the same two classes can be linked repeatedly and in
        // both directions, which brings in cycles and duplicate edges.
        const int links = pick(0, 2 * n);
        for (int k = 0; k < links; ++k) {
            const CNode* from = classes[pick(0, n - 1)];
            const CNode* to = classes[pick(0, n - 1)];
            if (from == to) continue;
            const POINT p = from->Centre(), q = to->Centre();
            View()->CreateLink(p.x, p.y, q.x, q.y, linkCommands[pick(0, 1)], FALSE, 0, 0);
        }
        Call(flow_dispid::Layout, VTS_I2 VTS_I4, 1, 0);
        for (size_t i = 0; i < classes.size(); ++i)
            for (size_t j = i + 1; j < classes.size(); ++j) {
                RECT common;
                // IntersectRect reports only a non-empty common area, so boxes that merely share
                // an edge pass.
                EXPECT_FALSE(IntersectRect(&common, &classes[i]->m_rect, &classes[j]->m_rect))
                    << "seed " << seed << ": classes " << classes[i]->m_id << " and " << classes[j]->m_id << " overlap at ("
                    << classes[i]->Centre().x << ", " << classes[i]->Centre().y << ") and (" << classes[j]->Centre().x
                    << ", " << classes[j]->Centre().y << ")";
            }
        // EXPECT does not stop the test, so this ends it after the first failing seed, once all of
        // that diagram's overlaps are reported.
        if (HasFailure()) return;
    }
}

}  // namespace
