// The data-name tree: nodes and their children, the containers built from tables 58 and 59, and
// the dotted paths of fields inside structures, cycles of structures included.
#include "app/calc/tests/expression_fixture.h"

#include "app/calc/expressions/data_name_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int32_t kSales = 240, kMoney = 241, kAmount = 242, kLoose = 243, kLoopA = 244, kLoopB = 245, kBoth = 246,
                  kLeft = 247, kRight = 248, kShared = 249;

class DataNameTreeTest : public ExpressionFixture {
protected:
    void SetUp() override {
        ExpressionFixture::SetUp();
        addField(kSales, "  Sales", 4);
        addField(kMoney, "Money", 4);
        addField(kAmount, "Amount", 2);
        addField(kLoose, "Loose", 1);
        addField(kLoopA, "LoopA", 4);
        addField(kLoopB, "LoopB", 4);
        addField(kBoth, "Both", 4);
        addField(kLeft, "Left", 4);
        addField(kRight, "Right", 4);
        addField(kShared, "Shared", 1);
        addMember(20, kSales, kMoney);
        addMember(21, kMoney, kAmount);
        addMember(22, kLoopA, kLoopB);
        addMember(23, kLoopB, kLoopA);
        addMember(24, kSales, 999);  // its data field was deleted
        addMember(25, kSales, kFieldA);
        addMember(26, kBoth, kLeft);
        addMember(27, kBoth, kRight);
        addMember(28, kRight, kShared);
        addMember(29, kLeft, kShared);
    }
};

TEST_F(DataNameTreeTest, PathsOfFieldsInStructures) {
    CDataNameResolver resolver;
    struct Case {
        int32_t structure, field;
        const char* path;
    };
    const Case cases[] = {
        {kSales, kFieldA, "Sales.A"},             // a direct member
        {kSales, kAmount, "Sales.Money.Amount"},  // a member of a member structure
        {kBoth, kShared, "Both.Left.Shared"},     // the first member structure in member order wins
        {kSales, kLoose, ""},                     // in no structure reachable from Sales
        {kLoopA, kLoose, ""},                     // structures that contain each other: the search ends
        {kLoopA, kAmount, ""},
        {kFieldOrder, kFieldTotal, "Order.Total"},
        {999, kFieldA, ""},                       // no such structure
        {kSales, 999, ""},                        // no such field
        {kLoose, kFieldA, ""},                    // a field that is no structure
    };
    for (const Case& c : cases) EXPECT_EQ(resolver.QualifiedFieldPath(c.structure, c.field), c.path) << c.structure << "/" << c.field;
    EXPECT_TRUE(resolver.loaded());
    EXPECT_EQ(resolver.DataFieldName(kAmount), "Amount");
    EXPECT_EQ(resolver.DataFieldName(kSales), "Sales");
    EXPECT_EQ(resolver.DataFieldName(999), "");
    resolver.Clear();
    EXPECT_FALSE(resolver.loaded());
    // Loaded once: a field added afterwards is not seen until the tree is cleared.
    EXPECT_EQ(resolver.DataFieldName(kMoney), "Money");
    addField(260, "Later", 1);
    EXPECT_EQ(resolver.DataFieldName(260), "");
    resolver.Clear();
    EXPECT_EQ(resolver.DataFieldName(260), "Later");
}

TEST_F(DataNameTreeTest, ContainersHoldOneNodePerFieldAndStructure) {
    CDataFieldNode fields;
    EXPECT_EQ(fields.Load(), 0);
    CStructureNode structures;
    structures.SetFieldContainer(&fields);
    EXPECT_EQ(structures.Load(), 0);
    EXPECT_EQ(fields.kind(), 3);
    EXPECT_EQ(fields.FindChild(0, kAmount)->name(), "Amount");
    // Sales has three records in table 59 but one node, with its members in table order.
    int salesNodes = 0;
    for (const auto& child : structures.children()) salesNodes += child->key() == kSales ? 1 : 0;
    EXPECT_EQ(salesNodes, 1);
    const CDataNameNode* sales = structures.FindChild(1, kSales);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->name(), "Sales");
    EXPECT_EQ(sales->parent(), &structures);
    ASSERT_EQ(sales->children().size(), 3u);
    EXPECT_EQ(sales->children()[0]->name(), "Money");
    EXPECT_EQ(sales->children()[0]->key(), 20);
    EXPECT_EQ(sales->children()[1]->name(), "");  // the deleted field's member never matches
    EXPECT_EQ(sales->children()[1]->key(), 24);
    EXPECT_EQ(sales->FindChildByName(2, ""), nullptr);
    EXPECT_EQ(sales->FindChildByName(2, "A"), sales->children()[2].get());
    EXPECT_EQ(structures.FindChildByName(1, "Money")->key(), kMoney);
    EXPECT_EQ(structures.FindChild(1, kAmount), nullptr);

    // A second child of the same kind and key is refused.
    CDataNameNode root(3, "", 0);
    EXPECT_TRUE(root.AddChild(std::make_unique<CDataNameNode>(0, " x ", 5)));
    EXPECT_FALSE(root.AddChild(std::make_unique<CDataNameNode>(0, "y", 5)));
    EXPECT_TRUE(root.AddChild(std::make_unique<CDataNameNode>(1, "y", 5)));
    ASSERT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.children()[0]->name(), "x");
    EXPECT_EQ(root.FindChildByName(1, "y")->key(), 5);
}

}  // namespace
