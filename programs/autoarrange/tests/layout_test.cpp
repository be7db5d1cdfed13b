// The layout of a graph (rows and columns of every node for the graphs a caller hands over) and the
// layout exchange file as read and rewritten: links cleaned, decisions' branches typed, records in
// placement order, the links between placed nodes by output index.
#include "tidyform_test_files.h"

#include <map>
#include <set>
#include <utility>

namespace {

using Cell = std::pair<int32_t, int32_t>;  // row, column

// The cell of each element value in rewritten bytes; fails when two nodes share one or a node was
// left without a row or column.
std::map<int32_t, Cell> CellsOf(const std::vector<uint8_t>& out) {
    std::map<int32_t, Cell> cells;
    std::set<Cell> taken;
    const int32_t nodes = bytes::load_i32(out.data(), 0);
    for (int32_t i = 0; i < nodes; ++i) {
        const uint8_t* r = out.data() + 12 + 16 * i;
        const Cell cell{bytes::load_i32(r, 4), bytes::load_i32(r, 8)};
        EXPECT_GE(cell.first, 1) << "record " << i;
        EXPECT_GE(cell.second, 1) << "record " << i;
        EXPECT_TRUE(taken.insert(cell).second) << "two nodes on " << cell.first << "," << cell.second;
        cells[bytes::load_i32(r, 0)] = cell;
    }
    return cells;
}

struct LayoutCase {
    const char* graph;
    std::vector<FileNode> nodes;
    std::vector<FileLink> links;
    std::map<int32_t, Cell> cells;
};

TEST(TidyformLayoutTest, GraphsGetTheirRowsAndColumns) {
    const LayoutCase cases[] = {
        {"one node", {{'A'}}, {}, {{'A', {1, 1}}}},
        {"A->B->C", {{'A'}, {'B'}, {'C'}}, {{0, 1}, {1, 2}}, {{'A', {1, 1}}, {'B', {2, 1}}, {'C', {3, 1}}}},
        {"A->B, A->C", {{'A'}, {'B'}, {'C'}}, {{0, 1}, {0, 2}}, {{'A', {1, 1}}, {'B', {2, 1}}, {'C', {2, 2}}}},
        {"decision with both branches",
         {{'A'}, {'D', 99}, {'Y'}, {'N'}},
         {{0, 1}, {1, 3, 2}, {1, 2, 1}},
         {{'A', {1, 1}}, {'D', {2, 1}}, {'Y', {3, 1}}, {'N', {3, 2}}}},
        {"decision with its no branch only",
         {{'A'}, {'D', 99}, {'N'}},
         {{0, 1}, {1, 2, 2}},
         {{'A', {1, 1}}, {'D', {2, 1}}, {'N', {3, 2}}}},
        {"roots A, B -> C", {{'A'}, {'B'}, {'C'}}, {{0, 2}, {1, 2}}, {{'B', {1, 1}}, {'A', {2, 1}}, {'C', {3, 1}}}},
        {"one unlinked node among linked ones",
         {{'A'}, {'X'}, {'B'}},
         {{0, 2}},
         {{'X', {1, 1}}, {'A', {2, 2}}, {'B', {3, 2}}}},
        {"rework loop A->B->C->B", {{'A'}, {'B'}, {'C'}}, {{0, 1}, {1, 2}, {2, 1}},
         {{'A', {1, 1}}, {'B', {2, 1}}, {'C', {3, 1}}}},
        {"every node on a cycle", {{'A'}, {'B'}}, {{0, 1}, {1, 0}}, {{'A', {1, 1}}, {'B', {2, 1}}}},
        {"a node linked only to itself", {{'A'}, {'S'}, {'B'}}, {{1, 1}, {0, 2}},
         {{'S', {1, 1}}, {'A', {2, 2}}, {'B', {3, 2}}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.graph);
        EXPECT_EQ(CellsOf(Arranged(LayoutFile(c.nodes, c.links, 0x51))), c.cells);
    }
    // Column 1 of row 3 stays empty when the decision has no yes branch.
    const auto noBranch = CellsOf(Arranged(LayoutFile({{'A'}, {'D', 99}, {'N'}}, {{0, 1}, {1, 2, 2}}, 0)));
    for (const auto& [element, cell] : noBranch) EXPECT_NE(cell, Cell(3, 1)) << element;
}

// A loop back to the first task and a rework loop inside a fork: every node placed once, on its own
// cell, and every link written back between the placed nodes.
TEST(TidyformLayoutTest, LoopsAreLaidOutAndTheirLinksWrittenBack) {
    const std::vector<uint8_t> in = LayoutFile({{'A'}, {'B'}, {'C'}, {'D', 99}, {'E'}, {'F'}},
                                               {{0, 1, 0, 1}, {1, 2, 0, 2}, {2, 3, 0, 3}, {3, 0, 2, 4}, {3, 4, 1, 5},
                                                {4, 5, 0, 6}, {5, 4, 0, 7}},
                                               9);
    const std::vector<uint8_t> out = Arranged(in);
    EXPECT_EQ(CellsOf(out).size(), 6u);
    std::set<int32_t> connectors;
    for (int32_t k = 0; k < 7; ++k) connectors.insert(bytes::load_i32(out.data(), 12 + 6 * 16 + 20 * k + 8));
    EXPECT_EQ(connectors, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

// Repeats and out-of-range ends are dropped (the count with them); a decision's untyped branch
// becomes the yes branch; records come in placement order with their element values and kinds; the
// links join output indexes, ordered by their targets' placing, the extra value 0.
TEST(TidyformLayoutTest, TheFileIsCleanedAndRewrittenInPlacementOrder) {
    // Node 0 is placed last: it feeds only node 2, which waits for node 1.
    const std::vector<uint8_t> in = LayoutFile({{70, 4}, {71, 99}, {72, 3}, {73, 1}},
                                               {{1, 2, 0, 901},
                                                {1, 2, 2, 902},   // the same from and to: dropped
                                                {0, 2, 5, 903},
                                                {1, 4, 1, 904},   // to = N: dropped
                                                {-1, 2, 1, 905},  // from below 0: dropped
                                                {1, 3, 2, 906}},
                                               0xABCDu);
    TidyformLayout layout;
    const std::vector<uint8_t> out = Arranged(in, &layout);
    ASSERT_EQ(layout.linkCount(), 3);
    EXPECT_EQ(layout.keptLinks()[0].type, 1);  // leaves the decision untyped
    EXPECT_EQ(layout.keptLinks()[0].connector, 901);
    EXPECT_EQ(layout.keptLinks()[1].type, 5);  // leaves no decision
    EXPECT_EQ(layout.keptLinks()[2].type, 2);

    ASSERT_EQ(out.size(), 12u + 4 * 16 + 3 * 20);
    EXPECT_EQ(bytes::load_i32(out.data(), 0), 4);
    EXPECT_EQ(bytes::load_i32(out.data(), 4), 3);
    EXPECT_EQ(bytes::load_u32(out.data(), 8), 0xABCDu);
    // Placed: the two roots on row 1 (71, then 70, which keeps a column for the decision's waiting
    // child), then the decision's no branch 73, and 72, which waited for both roots.
    const int32_t records[4][4] = {{71, 1, 1, 99}, {70, 1, 3, 4}, {73, 2, 2, 1}, {72, 2, 3, 3}};
    for (int i = 0; i < 4; ++i)
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(bytes::load_i32(out.data(), 12 + 16 * i + 4 * f), records[i][f]) << i << "," << f;
    const int32_t links[3][5] = {{0, 2, 906, 0, 2}, {0, 3, 901, 0, 1}, {1, 3, 903, 0, 5}};
    for (int k = 0; k < 3; ++k)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(bytes::load_i32(out.data(), 12 + 64 + 20 * k + 4 * f), links[k][f]) << k << "," << f;
}

TEST(TidyformLayoutTest, NoNodes_ABareHeaderWithTheWindow) {
    TidyformLayout layout;
    const std::vector<uint8_t> out = Arranged(LayoutFile({}, {{0, 1}, {1, 0}}, 0x77), &layout);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(bytes::load_i32(out.data(), 0), 0);
    EXPECT_EQ(bytes::load_i32(out.data(), 4), 0);
    EXPECT_EQ(bytes::load_u32(out.data(), 8), 0x77u);
    // Bytes beyond the records are not read: the file is rewritten without them.
    std::vector<uint8_t> longer = LayoutFile({{5}}, {}, 1);
    longer.resize(longer.size() + 9, 0xEE);
    EXPECT_EQ(Arranged(longer).size(), 28u);
}

}  // namespace
