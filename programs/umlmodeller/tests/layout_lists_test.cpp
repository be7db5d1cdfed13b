// The node and edge lists under the activity layout, checked as the modeller's layout uses them:
// look-ups, releasing nested graphs, references out of range, and bend keys over a clear.
#include "controls/flowdiagram/layout_graph.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int g_graphsDeleted = 0;

class CountedGraph : public CGraph {
public:
    ~CountedGraph() override { ++g_graphsDeleted; }
};

CTNode NodeWithKey(int key, int x = 0) {
    CTNode node;
    node.id = key;
    node.x = x;
    return node;
}

TEST(LayoutLists, FindNode_EmptyAbsentAndDuplicatedKeys) {
    CNodeList list;
    EXPECT_EQ(list.Lookup(7), nullptr);
    list.Add(NodeWithKey(7, 10));
    list.Add(NodeWithKey(7, 20));
    list.Add(NodeWithKey(8, 30));
    EXPECT_EQ(list.Lookup(9), nullptr);
    ASSERT_NE(list.Lookup(7), nullptr);
    EXPECT_EQ(list.Lookup(7)->x, 10) << "the node added first";
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(LayoutLists, Clear_ReleasesEachNestedGraphOnce_KeepsTheBendCounter) {
    g_graphsDeleted = 0;
    CNodeList list;
    for (int key : {1, 2, 3}) {
        CTNode node = NodeWithKey(key);
        node.nested = new CountedGraph;
        node.nested->AddNode(NodeWithKey(100 + key));
        list.Add(node);  // the list's node takes the nested graph over
    }
    list.Add(NodeWithKey(4));
    list.m_bendCounter = 2005;
    list.Clear();
    EXPECT_EQ(g_graphsDeleted, 3);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_bendCounter, 2005);
    list.Clear();
    EXPECT_EQ(g_graphsDeleted, 3);
}

TEST(LayoutLists, CellAt_TheCountAndBeyond_GiveNone) {
    CTNode a = NodeWithKey(1), b = NodeWithKey(2);
    CNodesPtrList cells;
    EXPECT_EQ(cells.GetAt(0), nullptr);
    cells.Add(&a);
    cells.Add(&b);
    EXPECT_EQ(cells.GetAt(1), &b);
    EXPECT_EQ(cells.GetAt(2), nullptr);
    EXPECT_EQ(cells.GetAt(-1), nullptr);
    cells.RemoveAll();
    EXPECT_EQ(a.id, 1) << "the referenced nodes stay";
}

TEST(LayoutLists, BendKeys_StartAt2000_AndStayAboveThoseHandedOutAfterAClear) {
    CGraph graph;
    graph.m_cellWidth = graph.m_cellHeight = graph.m_step = 50;
    auto build = [&] {
        for (int key : {1, 2, 3}) graph.AddNode(NodeWithKey(key));
        graph.AddEdgeById(1, 2);
        graph.AddEdgeById(2, 3);
        graph.AddEdgeById(1, 3);  // spans two layers: a bend node
    };
    auto bendKeys = [&] {
        std::vector<int> keys;
        for (const CTNode* node : graph.m_nodes)
            if (node->bend) keys.push_back(node->id);
        return keys;
    };
    build();
    graph.Arrange(1);
    const std::vector<int> first = bendKeys();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 2000);
    graph.Clear();
    build();
    graph.Arrange(1);
    const std::vector<int> second = bendKeys();
    ASSERT_FALSE(second.empty());
    EXPECT_GT(*std::min_element(second.begin(), second.end()), *std::max_element(first.begin(), first.end()));
}

}  // namespace
