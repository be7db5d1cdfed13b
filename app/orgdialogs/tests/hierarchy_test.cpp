// Hierarchy links of the tree displays: links that would put a unit under itself are refused, the
// chart keeps the error text of the first refused link, and the link test of two units.
#include "app/orgdialogs/hierarchy_tree.h"
#include "app/orgdialogs/org_services.h"

#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Links(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    std::vector<uint8_t> block(pairs.size() * hierarchy_link::kBytes, 0);
    for (size_t i = 0; i < pairs.size(); ++i) {
        bytes::store_i32(block.data(), i * 9 + hierarchy_link::kUpper, pairs[i].first);
        bytes::store_i32(block.data(), i * 9 + hierarchy_link::kLower, pairs[i].second);
    }
    return block;
}

}  // namespace

TEST(HierarchyTree, Link_RefusesCyclesAndKeepsOrder) {
    HierarchyTree tree;
    EXPECT_TRUE(tree.link(1, 0));
    EXPECT_TRUE(tree.link(2, 1));
    EXPECT_TRUE(tree.link(3, 2));
    EXPECT_FALSE(tree.link(1, 3));  // 1 is above 3 already
    EXPECT_FALSE(tree.link(2, 2));
    EXPECT_TRUE(tree.link(4, 1, 0));
    EXPECT_EQ(tree.childrenOf(1), std::vector<int32_t>({4, 2}));
    const auto order = tree.ordered();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], std::make_pair(1, 0));
    EXPECT_EQ(order[3], std::make_pair(3, 2));
}

TEST(HierarchyTree, CanLinkOrgUnits_Table) {
    const auto links = Links({{0, 1}, {1, 2}, {2, 3}});
    struct Case {
        int32_t upper, lower, expected;
    } const cases[] = {{1, 4, 1}, {3, 1, 0}, {2, 2, 0}, {3, 2, 0}, {1, 3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CanLinkOrgUnits(links.data(), 3, c.upper, c.lower), c.expected) << c.upper << "/" << c.lower;
    const auto broken = Links({{0, 1}, {1, 2}, {2, 1}});
    EXPECT_EQ(CanLinkOrgUnits(broken.data(), 3, 1, 4), 0);
}

class OrgChartTest : public OrganisationFixture {};

TEST_F(OrgChartTest, BuildOrgChartTree_KeepsTheFirstRefusedLinkAsError) {
    createOrganisation();
    namespace unit = records::org_unit_table;
    for (auto [key, name] : {std::pair{1, "Head Office"}, std::pair{2, "Sales"}}) {
        records::RecordBuffer r(unit::size);
        r.set(unit::key, key);
        r.set(unit::name, name);
        ASSERT_EQ(addOrgRecord(2, r.bytes()), 0);
    }
    const auto links = Links({{0, 1}, {1, 2}, {2, 1}});
    EXPECT_EQ(BuildOrgChartTree(0, links.data(), 3), 0u);
    EXPECT_EQ(std::string(OrgChartErrorText()), "Error ! Sales cannot be parent of Head Office");
    const auto fine = Links({{0, 1}, {1, 2}});
    BuildOrgChartTree(0, fine.data(), 2);
    EXPECT_EQ(std::string(OrgChartErrorText()), "");
    DestroyTreeDisplay();
}

TEST(TreeLinks, AddTreeLink_RefusesWithABeep) {
    DestroyTreeDisplay();
    EXPECT_EQ(AddTreeLink(2, 1), 1);
    EXPECT_EQ(AddTreeLink(1, 2), 0);
    DestroyTreeDisplay();
}
