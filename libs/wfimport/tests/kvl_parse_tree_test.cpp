// The parse tree's registry, reductions, token leaves and list hoisting.
#include "libs/wfimport/kvl_parse_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(KvlParseTree, IndexZeroIsNoNodeAndChildrenKeepTheirOrder) {
    KvlParseTree tree;
    EXPECT_EQ(tree.NodeAt(0), nullptr);
    EXPECT_EQ(tree.NodeAt(1), nullptr);
    EXPECT_EQ(tree.NodeAt(-1), nullptr);
    const int32_t a = tree.ReduceToken(934, "A");
    const int32_t b = tree.ReduceToken(937, "12");
    EXPECT_EQ(a, 1);
    const int32_t parent = tree.ReduceProduction(588, {0, a, 77, b});
    const CParseNode* node = tree.NodeAt(parent);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->firstChild, tree.NodeAt(a));
    EXPECT_EQ(node->lastChild, tree.NodeAt(b));
    EXPECT_EQ(node->firstChild->next, node->lastChild);
    EXPECT_EQ(node->lastChild->previous, node->firstChild);
    EXPECT_EQ(FirstChildText(node), "A");
    EXPECT_EQ(LeafNumber(node->lastChild), 12);
    const CParseNode* keywordsOnly = tree.NodeAt(tree.ReduceProduction(597, {}));
    EXPECT_EQ(keywordsOnly->firstChild, nullptr);
}

TEST(KvlParseTree, TokenTextsAndNumbers) {
    const struct {
        const char* text;
        const char* stored;
        int32_t length;
        int32_t number;
    } cases[] = {
        {"\"", "", 0, 0}, {"'", "", 0, 0}, {"\"\"", "\"\"", 2, 0}, {"", "", 0, 0},
        {"Sales", "Sales", 5, 0}, {"42", "42", 2, 42}, {"-7", "-7", 2, -7}, {"4x", "4x", 2, 0},
    };
    for (const auto& c : cases) {
        KvlParseTree tree;
        const auto* leaf = static_cast<const CParseLeaf*>(tree.NodeAt(tree.ReduceToken(935, c.text)));
        ASSERT_TRUE(leaf->IsLeaf());
        EXPECT_EQ(leaf->text, c.stored) << c.text;
        EXPECT_EQ(leaf->length, c.length) << c.text;
        EXPECT_EQ(LeafNumber(leaf), c.number) << c.text;
    }
}

TEST(KvlParseTree, HoistListNodeMovesTheNestedListBehindItsParentList) {
    KvlParseTree tree;
    const int32_t inner = tree.ReduceProduction(593, {tree.ReduceProduction(595, {})});
    const int32_t outer = tree.ReduceProduction(593, {tree.ReduceProduction(594, {}), inner});
    const int32_t holder = tree.ReduceProduction(591, {outer});
    CParseNode* list = tree.NodeAt(outer);
    HoistListNode(list, tree.NodeAt(inner));
    const CParseNode* h = tree.NodeAt(holder);
    EXPECT_EQ(h->firstChild, list);
    EXPECT_EQ(list->next, tree.NodeAt(inner));
    EXPECT_EQ(h->lastChild, tree.NodeAt(inner));
    EXPECT_EQ(tree.NodeAt(inner)->parent, h);
    EXPECT_EQ(list->firstChild, list->lastChild);
    EXPECT_EQ(list->firstChild->production, 594);
}

TEST(KvlParseTree, ProductionNamesOfTheDebugDisplay) {
    EXPECT_STREQ(ProductionName(934), "KVLYaccProdaNameIden");
    EXPECT_STREQ(ProductionName(935), "KVLYaccProdaNameString");
    EXPECT_STREQ(ProductionName(48), "KVLYaccProdIdTypeSTRING");
    EXPECT_STREQ(ProductionName(587), "Other");
}

}  // namespace
