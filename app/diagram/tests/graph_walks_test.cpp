// Flow walks over the current diagram: phis fed and feeding through decisions and choices, the
// phi-like element indexes, the excluded connector, and loops that must end.
#include "app/diagram/tests/diagram_fixture.h"

#include <algorithm>
#include <vector>

namespace {

// Shapes on a row 200 pixels apart; a connector joins the right edge of one to the left of the next.
Shape At(uint8_t kind, int column, int32_t objectId) {
    return {kind, 100 + 200 * column, 100, 168 + 200 * column, 140, objectId, column + 1};
}
Shape Join(int from, int to, int32_t objectId = 50, int32_t y = 120) {
    return {7, 168 + 200 * from, y, 100 + 200 * to, y, objectId};
}

std::vector<int32_t> Ids(const int32_t* list, int32_t count) { return std::vector<int32_t>(list, list + count); }

}  // namespace

TEST_F(DiagramFixture, PhiWalks_ListPhisDownstreamAndUpstreamThroughDecisions) {
    // task(0) -> phi 7 (1) -> decision (2) -> phi 8 (3) -> task(4)
    auto at = draw({Join(0, 1, 51), Join(1, 2, 52), Join(2, 3, 53), Join(3, 4, 54)},
                   {At(1, 0, 1), At(6, 1, 7), At(8, 2, 9), At(6, 3, 8), At(1, 4, 2)});
    const int32_t task = at[4], decision = at[6], last = at[8];
    int32_t ids[kMaxShapeConnectors] = {};
    EXPECT_EQ(Ids(ids, ListOutputPhiIds(task, ids)), std::vector<int32_t>({7}));
    EXPECT_EQ(Ids(ids, ListOutputPhiIds(decision, ids)), std::vector<int32_t>({8}));
    EXPECT_EQ(Ids(ids, AppendInputPhiIds(last, ids, 0)), std::vector<int32_t>({8}));
    EXPECT_EQ(Ids(ids, ListConnectedPhiIds(decision, ids)), std::vector<int32_t>({8, 7}));
    ids[0] = 99;
    EXPECT_EQ(Ids(ids, AppendInputPhiIds(decision, ids, 1)), std::vector<int32_t>({99, 7}));
}

TEST_F(DiagramFixture, CollectPhiElements_GivesIndexesAndHonoursTheExcludedConnector) {
    // task(0) -> phi (1); task(0) -> bundle (2) along a second, lower connector
    auto at = draw({Join(0, 1, 51), {7, 168, 130, 500, 130, 52}}, {At(1, 0, 1), At(6, 1, 0), At(18, 2, 3)});
    int32_t list[kMaxShapeConnectors] = {};
    int32_t count = 0;
    CollectDownstreamPhiElements(at[2], list, &count, 0);
    std::vector<int32_t> got = Ids(list, count);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<int32_t>({at[3], at[4]}));
    count = 0;
    CollectDownstreamPhiElements(at[2], list, &count, at[1]);
    EXPECT_EQ(Ids(list, count), std::vector<int32_t>({at[3]}));
    count = 0;
    CollectUpstreamPhiElements(at[3], list, &count, 0);
    EXPECT_EQ(count, 0);  // a task feeds the phi; no phi-like element lies upstream
}

TEST_F(DiagramFixture, PhiWalks_LoopOfDecisions_Ends) {
    // decision (0) -> decision (1) and back along a lower line
    auto at = draw({Join(0, 1, 51), {7, 368, 130, 100, 130, 52}}, {At(8, 0, 5), At(8, 1, 6)});
    int32_t ids[kMaxShapeConnectors] = {};
    EXPECT_EQ(ListOutputPhiIds(at[2], ids), 0);
    EXPECT_EQ(AppendInputPhiIds(at[2], ids, 0), 0);
}

TEST_F(DiagramFixture, PhiWalks_NegativeStart_LeavesTheCountAlone) {
    int32_t list[kMaxShapeConnectors] = {};
    int32_t count = 4;
    CollectUpstreamPhiElements(-1, list, &count, 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(AppendInputPhiIds(-1, list, 4), 4);
}
