// Partner-role records between the elements before and after a partner interaction go when a
// connector change leaves no phi path between them; the others stay.
#include "app/diagram/model/partner_links.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A partner-role record (96 bytes): key at 0, first element at 4, second element at 13.
void AddPartnerRole(int32_t key, int32_t first, int32_t second) {
    std::vector<uint8_t> r(96, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, first);
    bytes::store_i32(r.data(), 13, second);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 87, 1, 0, r.data()).status, 0);
}

// "first>second" of every partner-role record left, in key order.
std::string PartnerRolesLeft() {
    std::vector<std::vector<uint8_t>> all;
    CopyRecordsInIndexOrder(87, 0, all);
    std::string left;
    for (const auto& r : all)
        left += std::to_string(bytes::load_i32(r.data(), 4)) + ">" + std::to_string(bytes::load_i32(r.data(), 13)) + " ";
    return left;
}

}  // namespace

class PartnerLinksTest : public DiagramFixture {
protected:
    // In a new process: partner roles 1>2, 1>3 and 2>1, and task 1 -> partner interaction 7 ->
    // task 2, with a second flow from task 1 to task 2 through phi 8 when asked. The indexes:
    // the connectors first (the one after the interaction second), then task 1, the interaction,
    // task 2 and the phi.
    std::vector<int32_t> drawFlow(const std::string& name, bool secondFlow) {
        processId_ = newProcess(name);
        EXPECT_NE(processId_, 0);
        AddPartnerRole(1, 1, 2);
        AddPartnerRole(2, 1, 3);
        AddPartnerRole(3, 2, 1);
        std::vector<Shape> connectors{{7, 168, 120, 300, 120, 41}, {7, 368, 120, 500, 120, 42}};
        std::vector<Shape> shapes{{1, 100, 100, 168, 140, 1, 1}, {17, 300, 100, 368, 140, 7, 2}, {1, 500, 100, 568, 140, 2, 3}};
        if (secondFlow) {
            connectors.push_back({7, 168, 130, 300, 230, 43});
            connectors.push_back({7, 368, 230, 500, 130, 44});
            shapes.push_back({6, 300, 210, 368, 250, 8, 4});
        }
        for (const Shape& c : connectors) EXPECT_EQ(addLinkRecord(c.objectId, 0, 0), 0);
        connectorCount_ = static_cast<int32_t>(connectors.size());
        return draw(connectors, shapes);
    }
    int32_t connectorCount_ = 0;
};

TEST_F(PartnerLinksTest, DropsOnlyTheRecordsNoOtherPhiPathKeeps) {
    struct Case {
        const char* what;
        bool secondFlow;
        bool connectorGiven;
        const char* left;
    } const cases[] = {
        {"the only path goes", false, true, "1>3 2>1 "},
        {"a phi still leads from task 1 to task 2", true, true, "1>2 1>3 2>1 "},
        {"no connector: nothing is checked", false, false, "1>2 1>3 2>1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> at = drawFlow(c.what, c.secondFlow);
        const int32_t interaction = at[connectorCount_ + 1], task2 = at[connectorCount_ + 2];
        EXPECT_EQ(DropStalePipLinksOfConnector(interaction, task2, c.connectorGiven ? at[1] : 0), 0);
        EXPECT_EQ(PartnerRolesLeft(), c.left);
    }
}

TEST_F(PartnerLinksTest, NeitherEndAPartnerInteraction_KeepsEveryRecord) {
    const std::vector<int32_t> at = drawFlow("Plain ends", false);
    EXPECT_EQ(DropStalePipLinksOfConnector(at[2], -1, at[0]), 0);
    EXPECT_EQ(PartnerRolesLeft(), "1>2 1>3 2>1 ");
}

TEST_F(PartnerLinksTest, DeletingTheConnectorAfterTheInteraction_DropsItsRecord) {
    const std::vector<int32_t> at = drawFlow("Deleted", false);
    DeleteConnector(at[1], nullptr, 0);
    EXPECT_EQ(PartnerRolesLeft(), "1>3 2>1 ");
}

TEST_F(PartnerLinksTest, AnInteractionFedByManyTasks_DropsTheRecordOfTheLastTaskToo) {
    // Tasks 100, 101, ... feed partner interaction 7, which leads to task 2 (an imported shape may
    // carry more than 60 connectors); the connector after the interaction goes.
    for (const int tasks : {60, 61, 80}) {
        SCOPED_TRACE(tasks);
        processId_ = newProcess("Fed by " + std::to_string(tasks));
        ASSERT_NE(processId_, 0);
        AddPartnerRole(1, 100, 2);
        AddPartnerRole(2, 100 + tasks - 1, 2);
        AddPartnerRole(3, 2, 1);
        std::vector<Shape> connectors{{7, 368, 120, 500, 120, 42}};
        std::vector<Shape> shapes{{17, 300, 100, 368, 140, 7, 1}, {1, 500, 100, 568, 140, 2, 2}};
        for (int k = 0; k < tasks; ++k) {
            const int32_t top = 100 + 30 * k;
            connectors.push_back({7, 168, top + 10, 300, 100 + k % 40, 500 + k});
            shapes.push_back({1, 100, top, 168, top + 20, 100 + k, 3 + k});
        }
        const std::vector<int32_t> at = draw(connectors, shapes);
        const size_t shapeBase = connectors.size();
        EXPECT_EQ(DropStalePipLinksOfConnector(at[shapeBase], at[shapeBase + 1], at[0]), 0);
        EXPECT_EQ(PartnerRolesLeft(), "2>1 ");
    }
}
