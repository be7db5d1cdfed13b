// Linking new connectors: direct flows, flows through a phi (one link for both legs, a copy link and
// a twin for a second consumer, joined producers), objects missing, twins when the array is full,
// and the choice and decision helpers.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "platform/win32/bytes.h"
#include "app/store/repository.h"
#include "shared/records/process_records.h"

#include <vector>

namespace {

namespace de = diagram_element;

// Shapes on rows 200 pixels apart; a connector joins the right edge of one to the left of another.
Shape Cell(uint8_t kind, int column, int row, int32_t objectId, int32_t elementId) {
    return {kind, 100 + 200 * column, 100 + 200 * row, 168 + 200 * column, 140 + 200 * row, objectId, elementId};
}

std::vector<uint8_t> ConnectorBetween(int fromColumn, int fromRow, int toColumn, int toRow, int dy = 0) {
    std::vector<uint8_t> c(53, 0);
    c[20] = 7;
    bytes::store_i32(c.data(), 0, 168 + 200 * fromColumn);
    bytes::store_i32(c.data(), 4, 120 + 200 * fromRow + dy);
    bytes::store_i32(c.data(), 8, 100 + 200 * toColumn);
    bytes::store_i32(c.data(), 12, 120 + 200 * toRow + dy);
    bytes::store_i32(c.data(), 16, -1);
    return c;
}

// Appends the connector as the last connector and links it; its index.
int32_t DrawAndLink(const std::vector<uint8_t>& c, int32_t levelDepth = 1) {
    const int32_t index = AppendDiagramElement(c.data());
    EXPECT_GE(index, 35);
    EXPECT_EQ(LinkNewConnector(index, levelDepth), 0);
    return index;
}

int32_t ObjectOf(int32_t index) {
    ElementArray array;
    return array.valid(index) ? ElementObjectId(array.at(index)) : -1;
}

}  // namespace

TEST_F(DiagramFixture, LinkNewConnector_TaskPhiTask_OneLinkCarriedByBothConnectors) {
    draw({}, {Cell(1, 0, 0, 1, 1), Cell(6, 1, 0, 7, 2), Cell(1, 2, 0, 2, 3)});
    const int32_t in = DrawAndLink(ConnectorBetween(0, 0, 1, 0));
    const int32_t key = ObjectOf(in);
    ASSERT_NE(key, 0);
    EXPECT_EQ(linkField(key, 4), 7);   // through the phi
    EXPECT_EQ(linkField(key, 12), 1);  // from the first task
    EXPECT_EQ(linkField(key, 20), 0);  // no consumer yet
    const int32_t out = DrawAndLink(ConnectorBetween(1, 0, 2, 0));
    EXPECT_EQ(ObjectOf(out), key);
    EXPECT_EQ(linkField(key, 4), 7);
    EXPECT_EQ(linkField(key, 12), 1);
    EXPECT_EQ(linkField(key, 20), 2);
    EXPECT_EQ(link(key + 1).size(), 0u);  // no second link
}

TEST_F(DiagramFixture, LinkNewConnector_SecondConsumer_AddsCopyLinkAndTwinOfProducerLeg) {
    draw({}, {Cell(1, 0, 0, 1, 1), Cell(6, 1, 0, 7, 2), Cell(1, 2, 0, 2, 3), Cell(1, 2, 1, 3, 4)});
    const int32_t producer = DrawAndLink(ConnectorBetween(0, 0, 1, 0));
    DrawAndLink(ConnectorBetween(1, 0, 2, 0));
    const int32_t first = ObjectOf(producer);
    const int32_t countBefore = elementCount(), lastBefore = lastConnector();
    std::vector<uint8_t> second = ConnectorBetween(1, 0, 2, 1);
    bytes::store_i32(second.data(), 4, 125);  // leaves the phi lower down
    const int32_t consumer = DrawAndLink(second);
    const int32_t key = ObjectOf(consumer);
    ASSERT_NE(key, first);
    EXPECT_EQ(linkField(key, 4), 7);
    EXPECT_EQ(linkField(key, 12), 1);
    EXPECT_EQ(linkField(key, 20), 3);
    EXPECT_EQ(linkField(first, 20), 2);  // the first flow keeps its consumer
    // The new connector and a twin of the producer's leg.
    EXPECT_EQ(elementCount(), countBefore + 2);
    EXPECT_EQ(lastConnector(), lastBefore + 2);
    const std::vector<uint8_t> twin = element(lastConnector());
    const std::vector<uint8_t> original = element(producer);
    EXPECT_TRUE(std::equal(twin.begin(), twin.begin() + 31, original.begin()));  // same geometry and element id
    EXPECT_EQ(bytes::load_i32(twin.data(), 31) & 0xFFFF, key);
}

TEST_F(DiagramFixture, LinkNewConnector_TwinsOfLinkKeysBeyond16Bits_KeepTheProducersHighWord) {
    draw({}, {Cell(1, 0, 0, 1, 1), Cell(6, 1, 0, 7, 2), Cell(1, 2, 0, 2, 3), Cell(1, 2, 1, 3, 4)});
    const int32_t producer = DrawAndLink(ConnectorBetween(0, 0, 1, 0));
    setInt(producer, 31, static_cast<int32_t>(0x00050000u | static_cast<uint32_t>(ObjectOf(producer))));
    DrawAndLink(ConnectorBetween(1, 0, 2, 0));
    // The copy link's key is 0x10011: only its low word (0x11) fits into an object reference.
    ASSERT_EQ(addLinkRecord(0x10010, 0, 0), 0);
    std::vector<uint8_t> second = ConnectorBetween(1, 0, 2, 1);
    bytes::store_i32(second.data(), 4, 125);
    const int32_t consumer = DrawAndLink(second);
    const uint32_t twinRef = static_cast<uint32_t>(bytes::load_i32(element(lastConnector()).data(), 31));
    ASSERT_EQ(ObjectOf(consumer), 0x11);
    EXPECT_EQ(twinRef & 0xFFFFu, 0x11u);
    EXPECT_EQ(twinRef >> 16, 0x0005u);
}

TEST_F(DiagramFixture, LinkNewConnector_SecondProducer_JoinsTheFlowsOutOfThePhi) {
    // phi -> two consumers first; then a producer: its link takes the first flow, a twin the second.
    draw({}, {Cell(1, 0, 0, 1, 1), Cell(6, 1, 0, 7, 2), Cell(1, 2, 0, 2, 3), Cell(1, 2, 1, 3, 4)});
    const int32_t out1 = DrawAndLink(ConnectorBetween(1, 0, 2, 0));
    std::vector<uint8_t> lower = ConnectorBetween(1, 0, 2, 1);
    bytes::store_i32(lower.data(), 4, 125);
    const int32_t out2 = DrawAndLink(lower);
    const int32_t k1 = ObjectOf(out1), k2 = ObjectOf(out2);
    EXPECT_EQ(linkField(k1, 12), 0);  // no producer yet
    const int32_t lastBefore = lastConnector();
    const int32_t in = DrawAndLink(ConnectorBetween(0, 0, 1, 0));
    EXPECT_EQ(ObjectOf(in), k1);
    EXPECT_EQ(linkField(k1, 12), 1);
    EXPECT_EQ(linkField(k2, 12), 1);
    EXPECT_EQ(lastConnector(), lastBefore + 2);
    EXPECT_EQ(ObjectOf(lastConnector()), k2);
}

TEST_F(DiagramFixture, LinkNewConnector_DirectFlowAndMissingObjects) {
    draw({}, {Cell(1, 0, 0, 1, 1), Cell(1, 1, 0, 2, 2), Cell(1, 2, 0, 0, 3)});
    const int32_t direct = DrawAndLink(ConnectorBetween(0, 0, 1, 0));
    const int32_t key = ObjectOf(direct);
    ASSERT_NE(key, 0);
    EXPECT_EQ(linkField(key, 4), 0);
    EXPECT_EQ(linkField(key, 12), 1);
    EXPECT_EQ(linkField(key, 20), 2);
    EXPECT_EQ(link(key)[39], 2);  // transfer duration in hours
    const int32_t none = DrawAndLink(ConnectorBetween(1, 0, 2, 0));  // the target has no object
    EXPECT_EQ(ObjectOf(none), 0);
}

TEST_F(DiagramFixture, AddTwinConnector_FullArray_ShowsMessage360AndWritesNothing) {
    auto at = draw({{7, 168, 120, 300, 120, 5}}, {Cell(1, 0, 0, 1, 1)});
    std::vector<uint8_t> filler(53, 0);
    filler[20] = 1;
    bytes::store_i32(filler.data(), 23, 99);  // on a level nobody shows
    while (elementCount() < 1236) ASSERT_GE(AppendDiagramElement(filler.data()), 0);
    const int32_t last = lastConnector();
    EXPECT_EQ(AddTwinConnector(at[0], 9), -1);
    EXPECT_EQ(elementCount(), 1236);
    EXPECT_EQ(lastConnector(), last);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The diagram is full: no more elements can be added to it.");
}

TEST_F(DiagramFixture, FindCounterProxy_AndIsChoiceValueTaken) {
    // A proxy on level 5 standing for element 9; decision -> two choices of one definition -> task.
    ASSERT_EQ(addElementRecord(21, 12), 0);
    ASSERT_EQ(addElementRecord(22, 12), 0);
    auto at = draw({{7, 168, 120, 300, 120}, {7, 168, 130, 300, 330}, {7, 368, 120, 500, 120},
                    {7, 368, 320, 500, 125}},
                   {Cell(8, 0, 0, 8, 1), Cell(12, 1, 0, 21, 2), Cell(12, 1, 1, 22, 3), Cell(1, 2, 0, 4, 4),
                    {1, 900, 900, 968, 940, 0, 6, 5}});
    setInt(at[8], de::kElbowX, 9);
    EXPECT_EQ(FindCounterProxy(5, 9), at[8]);
    EXPECT_EQ(FindCounterProxy(5, 8), 0);
    // Both choices stand for definition 0 (the fixture's records have none): the same value.
    EXPECT_EQ(IsChoiceValueTaken(at[7], at[5], 0, 21), 1);
    EXPECT_EQ(IsChoiceValueTaken(at[7], at[5], 3, 21), 0);
}

TEST_F(DiagramFixture, ChoiceLinks_UpdatedFromTheDefinitionAndDetachedWithTheDecision) {
    namespace er = records::element_record;
    records::RecordBuffer choice(er::size);
    choice.set(er::key, 9);
    choice.set(er::kind, 12);
    choice.set(er::definition, 44);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, choice.data()).status, 0);
    ASSERT_EQ(addLinkRecord(40, 8, 9), 0);
    ASSERT_EQ(addLinkRecord(41, 9, 2, 7), 0);
    // decision 8 -> choice 9 -> phi 7 -> task 2
    auto at = draw({{7, 168, 120, 300, 120, 40}, {7, 368, 120, 500, 120, 41}, {7, 568, 120, 700, 120, 41}},
                   {Cell(8, 0, 0, 8, 1), Cell(12, 1, 0, 9, 2), Cell(6, 2, 0, 7, 3), Cell(1, 3, 0, 2, 4)});
    EXPECT_EQ(UpdateChoiceLinks(at[3]), -1);
    EXPECT_EQ(UpdateChoiceLinks(at[4]), 0);
    EXPECT_EQ(linkField(40, 64), 44);
    static std::vector<int32_t> deleted;
    deleted.clear();
    SetElementRecordDeleter([](int32_t id, int32_t, int32_t) {
        deleted.push_back(id);
        return 0;
    });
    EXPECT_EQ(DetachDecisionChoices(at[4]), -1);
    EXPECT_EQ(DetachDecisionChoices(at[3]), 0);
    EXPECT_EQ(deleted, std::vector<int32_t>({9}));
    EXPECT_EQ(ObjectOf(at[4]), 0);
    EXPECT_EQ(ObjectOf(at[0]), 0);
    EXPECT_TRUE(link(40).empty());
    EXPECT_EQ(element(at[1])[21], 100);  // the choice's connector into the phi went
    EXPECT_EQ(linkField(41, 12), 0);     // the flow through the phi lost its source
    EXPECT_EQ(linkField(41, 20), 2);
}

// A phi of an imported diagram with 61 producers, the 61st of whose flows is still open (no
// consumer): a consumer drawn out of the phi closes that flow rather than copying one of the others,
// though the editor itself never draws more than 60 connectors into a shape.
TEST_F(DiagramFixture, LinkNewConnector_TheOpenFlowPastTheSixtiethProducer_IsTheOneClosed) {
    std::vector<Shape> producers;
    for (int32_t k = 0; k < 61; ++k) {
        ASSERT_EQ(addLinkRecord(101 + k, 1, k < 60 ? 5 : 0, 7), 0);
        producers.push_back({7, 168, 120, 300, 101 + k % 27, 101 + k});
    }
    draw(producers, {Cell(1, 0, 0, 1, 1), Cell(6, 1, 0, 7, 2), Cell(1, 2, 0, 2, 3)});
    const int32_t countBefore = elementCount();
    const int32_t consumer = DrawAndLink(ConnectorBetween(1, 0, 2, 0));
    EXPECT_EQ(ObjectOf(consumer), 161);
    EXPECT_EQ(linkField(161, 20), 2);
    EXPECT_EQ(elementCount(), countBefore + 1) << "no twin of a producer";
    for (int32_t key = 101; key <= 160; ++key) EXPECT_EQ(linkField(key, 20), 5) << key;
}
