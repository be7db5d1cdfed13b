// The layout of a generated process: element and link records become shapes and connectors, the
// connectors first, joined by geometry to the shapes of their ends.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/draw_options.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"

namespace de = diagram_element;

TEST_F(DiagramFixture, LayoutGeneratedProcess_DrawsConnectedShapesLeftToRight) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    ASSERT_EQ(addElementRecord(2, 1), 0);
    ASSERT_EQ(addElementRecord(3, 11), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(11, 2, 3, 7), 0);  // through a phi
    EXPECT_EQ(LayoutGeneratedProcess(), 0);
    // 3 connectors (one direct, two around the phi), 3 shapes and 1 phi shape.
    EXPECT_EQ(lastConnector(), 37);
    EXPECT_EQ(elementCount(), 42);
    auto shapeOf = [&](int32_t objectId, uint8_t kind) {
        for (int32_t i = lastConnector() + 1; i < elementCount(); ++i) {
            const auto e = element(i);
            if ((bytes::load_i32(e.data(), de::kObjectId) & 0xFFFF) == objectId && e[de::kKind] == kind) return i;
        }
        return -1;
    };
    const int32_t first = shapeOf(1, 1), second = shapeOf(2, 1), stop = shapeOf(3, 11), phi = shapeOf(7, 6);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(stop, 0);
    ASSERT_GT(phi, 0);
    EXPECT_EQ(FindConnectorSource(35), first);
    EXPECT_EQ(FindConnectorTarget(35), second);
    EXPECT_LT(field(first, de::kLeft), field(second, de::kLeft));
    EXPECT_LT(field(second, de::kLeft), field(stop, de::kLeft));
    EXPECT_EQ(FindConnectorSource(36), second);
    EXPECT_EQ(FindConnectorTarget(36), phi);
    EXPECT_EQ(FindConnectorSource(37), phi);
    EXPECT_EQ(FindConnectorTarget(37), stop);
}

TEST_F(DiagramFixture, LayoutGeneratedProcess_ToolboxOnTop_MovesEverythingDown) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    InitDrawOptionsForNewProcess();
    ASSERT_EQ(element(0)[draw_options::kToolboxPlacement], 1);
    EXPECT_EQ(LayoutGeneratedProcess(), 0);
    ASSERT_EQ(elementCount(), 36);
    const int32_t step = field(0, draw_options::kGridStep);
    EXPECT_EQ(field(35, de::kTop), (step - 40) / 2 + 23);
}

TEST_F(DiagramFixture, LayoutGeneratedProcess_NoRoomForTheNewRecords_Message360AndNothingChanged) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    ASSERT_EQ(addElementRecord(2, 1), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    std::vector<uint8_t> filler(53, 0);
    filler[20] = 1;
    bytes::store_i32(filler.data(), 23, 99);
    while (elementCount() < 1234) ASSERT_GE(AppendDiagramElement(filler.data()), 0);  // room for 2, not 3
    const int32_t last = lastConnector();
    EXPECT_EQ(LayoutGeneratedProcess(), 1);
    EXPECT_EQ(elementCount(), 1234);
    EXPECT_EQ(lastConnector(), last);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The diagram is full: no more elements can be added to it.");
}
