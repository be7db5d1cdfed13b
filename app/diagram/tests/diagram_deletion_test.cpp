// Deleting elements and connectors: attached connectors go along, the records a kind owns, refusals
// that change nothing, the links of flows through a phi, proxies on inner levels, choices cleared
// with their decision, and the repaint regions.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"

#include <vector>

namespace {

namespace de = diagram_element;

std::vector<int32_t>& DeletedRecords() {
    static std::vector<int32_t> keys;
    return keys;
}

int32_t NoteDeletion(int32_t elementId, int32_t, int32_t) {
    DeletedRecords().push_back(elementId);
    return 0;
}

bool Deleted(const std::vector<uint8_t>& e) { return e[21] == 100; }

}  // namespace

TEST_F(DiagramFixture, DeleteDiagramElement_ThreeInTwoOut_SixRecordsGo) {
    // Three connectors into the task at (300,100)-(368,140), two out of it; one more elsewhere.
    auto at = draw({{7, 50, 105, 300, 105}, {7, 50, 120, 300, 120}, {7, 50, 135, 300, 135}, {7, 368, 110, 500, 110},
                    {7, 368, 130, 500, 130}, {7, 600, 500, 700, 500}},
                   {{1, 300, 100, 368, 140, 0, 1}, {1, 600, 480, 650, 520, 0, 2}});
    ASSERT_EQ(elementCount(), 43);
    ASSERT_EQ(lastConnector(), 40);
    EXPECT_EQ(DeleteDiagramElement(at[6], nullptr, 1, 0), 0);
    EXPECT_EQ(elementCount(), 37);
    EXPECT_EQ(lastConnector(), 35);
    EXPECT_EQ(field(35, de::kLeft), 600);  // the unrelated connector stays
}

// An imported task may carry more connectors than the editor lets one draw (60 a side): deleting it
// takes every one of its 70 incoming and 65 outgoing connectors along; the connector elsewhere stays.
TEST_F(DiagramFixture, DeleteDiagramElement_AShapeOfMoreThanSixtyConnectors_TakesThemAll) {
    std::vector<Shape> connectors;
    for (int32_t k = 0; k < 70; ++k) connectors.push_back({7, 20 + k, 105 + k % 30, 300, 105 + k % 30});
    for (int32_t k = 0; k < 65; ++k) connectors.push_back({7, 368, 105 + k % 30, 500 + k, 105 + k % 30});
    connectors.push_back({7, 600, 500, 700, 500});
    auto at = draw(connectors, {{1, 300, 100, 368, 140, 0, 1}, {1, 600, 480, 650, 520, 0, 2}});
    ASSERT_EQ(lastConnector(), 35 + 135);
    EXPECT_EQ(DeleteDiagramElement(at[136], nullptr, 1, 0), 0);
    EXPECT_EQ(lastConnector(), 35);
    EXPECT_EQ(elementCount(), 37);
    EXPECT_EQ(field(35, de::kLeft), 600);  // the unrelated connector stays
}

TEST_F(DiagramFixture, DeleteDiagramElement_RecordsByKind) {
    SetElementRecordDeleter(NoteDeletion);
    SetPhiUseReleaser([](int32_t key) { return key == 66 ? 1 : 0; });
    struct Case {
        uint8_t kind;
        int32_t objectId;
        int32_t result;
        std::vector<int32_t> deleted;
    } const cases[] = {
        {1, 5, 0, {5}},    // a task: its element record
        {2, 5, 0, {}},     // a sub-task: no record of its own
        {6, 65, 0, {}},    // a phi releases its use instead
        {6, 66, 1, {}},    // ... and stays when the release is refused
        {13, 7, 0, {7}},   // an annotation
        {1, 0, 0, {}},     // no object yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        DeletedRecords().clear();
        const int32_t before = elementCount();
        auto at = draw({}, {{c.kind, 300, 100, 368, 140, c.objectId, 1}});
        setInt(at[0], de::kAux1, 44);
        EXPECT_EQ(DeleteDiagramElement(at[0], nullptr, 0, 1), c.result);
        EXPECT_EQ(DeletedRecords(), c.deleted);
        EXPECT_EQ(Deleted(element(at[0])), c.result == 0);
        if (c.kind == 13) {
            EXPECT_EQ(field(at[0], de::kAux1), 0);
        }
        CompactDiagramElements();
        if (c.result != 0) {
            MarkElementDeleted(at[0]);
            CompactDiagramElements();
        }
        EXPECT_EQ(elementCount(), before);
    }
}

TEST_F(DiagramFixture, DeleteDiagramElement_SubTaskKeepsRecordButLosesConnectors) {
    SetElementRecordDeleter(NoteDeletion);
    DeletedRecords().clear();
    auto at = draw({{7, 168, 120, 300, 120}, {7, 368, 120, 500, 120}},
                   {{1, 100, 100, 168, 140, 1, 1}, {2, 300, 100, 368, 140, 5, 2}, {1, 500, 100, 568, 140, 3, 3}});
    EXPECT_EQ(DeleteDiagramElement(at[3], nullptr, 1, 0), 0);
    EXPECT_TRUE(DeletedRecords().empty());
    EXPECT_EQ(elementCount(), 37);
    EXPECT_EQ(lastConnector(), 34);
}

TEST_F(DiagramFixture, DeleteDiagramElement_RefusedDecisionKeepsItsChoices) {
    SetElementRecordDeleter([](int32_t id, int32_t, int32_t) { return id == 8 ? 1 : 0; });
    ASSERT_EQ(addLinkRecord(40, 8, 9), 0);
    auto at = draw({{7, 168, 120, 300, 120, 40}}, {{8, 100, 100, 168, 140, 8, 1}, {12, 300, 100, 368, 140, 9, 2}});
    EXPECT_EQ(DeleteDiagramElement(at[1], nullptr, 1, 0), 1);
    EXPECT_EQ(field(at[2], de::kObjectId), 9);
    EXPECT_EQ(field(at[0], de::kObjectId), 40);
    EXPECT_TRUE(recordExists(17, 0, 40));
    EXPECT_EQ(elementCount(), 38);
    // Allowed, the choice loses its object and the decision's link goes.
    SetElementRecordDeleter([](int32_t, int32_t, int32_t) { return 0; });
    EXPECT_EQ(DeleteDiagramElement(at[1], nullptr, 0, 0), 0);
    EXPECT_EQ(field(at[2], de::kObjectId) & 0xFFFF, 0);
    EXPECT_FALSE(recordExists(17, 0, 40));
}

TEST_F(DiagramFixture, DeleteConnector_BrokenDownTarget_DropsTheProxyAndItsConnector) {
    // Task 1 -> task 2 (broken down, element id 2); on level 2 a proxy of task 1 feeds an inner task.
    ASSERT_EQ(addLinkRecord(40, 1, 2), 0);
    auto at = draw({{7, 168, 120, 300, 120, 40}, {7, 168, 520, 300, 520, 0, 0, 2}},
                   {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}, {1, 100, 500, 168, 540, 0, 3, 2},
                    {1, 300, 500, 368, 540, 0, 4, 2}});
    setByte(at[3], de::kState, 1);
    setInt(at[4], de::kElbowX, 1);  // the proxy stands for element 1
    DeleteConnector(at[0], nullptr, 0);
    EXPECT_TRUE(Deleted(element(at[0])));
    EXPECT_TRUE(Deleted(element(at[1])));  // the proxy's outgoing connector
    EXPECT_TRUE(Deleted(element(at[4])));  // the proxy
    EXPECT_FALSE(Deleted(element(at[5])));
    EXPECT_FALSE(recordExists(17, 0, 40));
}

TEST_F(DiagramFixture, DeleteConnector_PhiToOnlyConsumer_LeavesTheFlowOpen) {
    // task 1 -> phi 7 -> task 2, one link 40 carried by both connectors.
    ASSERT_EQ(addLinkRecord(40, 1, 2, 7), 0);
    auto at = draw({{7, 168, 120, 300, 120, 40}, {7, 368, 120, 500, 120, 40}},
                   {{1, 100, 100, 168, 140, 1, 1}, {6, 300, 100, 368, 140, 7, 2}, {1, 500, 100, 568, 140, 2, 3}});
    DeleteConnector(at[1], nullptr, 0);
    EXPECT_TRUE(Deleted(element(at[1])));
    EXPECT_FALSE(Deleted(element(at[0])));
    EXPECT_EQ(linkField(40, 20), 0);  // no consumer any more
    EXPECT_EQ(linkField(40, 12), 1);
    // The producer's leg then goes with the link.
    DeleteConnector(at[0], nullptr, 0);
    EXPECT_TRUE(link(40).empty());
}

// A decision's branch labels stand in its cell beside and under the diamond and change with its
// connectors: deleting the task on its right exit repaints the whole label there. Only the
// connector's strip was repainted, and the label under it was left half erased ("Yes").
TEST_F(DiagramFixture, DeleteDiagramElement_TheTaskAfterADecision_RepaintsTheDecisionsLabels) {
    auto at = draw({{7, 150, 125, 250, 125}, {7, 125, 150, 125, 250}},
                   {{8, 100, 100, 150, 150, 0, 1}, {1, 250, 105, 318, 145, 0, 2}, {1, 91, 250, 159, 290, 0, 3}});
    setInt(at[0], de::kElbowX, -1);
    setInt(at[1], de::kElbowX, -1);
    const int32_t half = field(0, de::kGridStep) / 2;
    ASSERT_GT(half, 20);
    HRGN region = 0;
    ASSERT_EQ(DeleteDiagramElement(at[3], &region, 1, 0), 0);
    ASSERT_NE(region, 0u);
    // The right-exit label's quarter cell, right of the centre (125,125) and down from it.
    for (const POINT p : {POINT{152, 135}, POINT{125 + half - 2, 125 + half - 2}, POINT{152, 125 + half - 2}})
        EXPECT_TRUE(PtInRegion(region, p.x, p.y)) << p.x << "," << p.y;
    DeleteObject(region);
}

TEST_F(DiagramFixture, DeleteConnector_Regions_StraightOneRectElbowThree) {
    auto at = draw({{7, 168, 120, 300, 120}, {7, 168, 130, 300, 330}}, {});
    setInt(at[0], de::kElbowX, -1);
    setInt(at[1], de::kElbowX, 240);
    HRGN straight = 0, elbow = 0;
    DeleteConnector(at[0], &straight, 0);
    DeleteConnector(at[1], &elbow, 0);
    ASSERT_NE(straight, 0u);
    ASSERT_NE(elbow, 0u);
    RECT box{};
    GetRgnBox(straight, &box);
    EXPECT_EQ(box.left, 162);
    EXPECT_EQ(box.top, 114);
    EXPECT_EQ(box.right, 306);
    EXPECT_EQ(box.bottom, 126);
    GetRgnBox(elbow, &box);
    EXPECT_EQ(box.left, 165);
    EXPECT_EQ(box.top, 127);
    EXPECT_EQ(box.right, 306);
    EXPECT_EQ(box.bottom, 336);
    EXPECT_FALSE(PtInRegion(elbow, 200, 300));  // an L, not its bounding box
    DeleteObject(straight);
    DeleteObject(elbow);
}

TEST_F(DiagramFixture, Deletion_RunsTheObjectPagesCleanUp) {
    static std::vector<std::vector<int32_t>> calls;
    calls.clear();
    SetStaleMappingsCleanup([](int32_t s, int32_t t, int32_t c) {
        calls.push_back({1, s, t, c});
        return 0;
    });
    ASSERT_EQ(addLinkRecord(40, 1, 2), 0);
    auto at = draw({{7, 168, 120, 300, 120, 40}, {7, 168, 130, 300, 130}},
                   {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}});
    DeleteConnector(at[1], nullptr, 0);  // no link: nothing to clean
    EXPECT_TRUE(calls.empty());
    DeleteConnector(at[0], nullptr, 0);
    EXPECT_EQ(calls, (std::vector<std::vector<int32_t>>{{1, at[2], at[3], at[0]}}));
}
