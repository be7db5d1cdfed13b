// Flow walks over the current diagram: phis fed and feeding through decisions and choices, the
// phi-like element indexes, the excluded connector, and loops that must end.
#include "app/diagram/tests/diagram_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "app/store/repository.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <vector>

namespace {

// Shapes on a row 200 pixels apart; a connector joins the right edge of one to the left of the next.
Shape At(uint8_t kind, int column, int32_t objectId) {
    // Each shape is 68 wide with a gap of 132 before the next: column 1 spans x 300 to 368 and y
    // 100 to 140. The element id is the column plus one, so it is never 0 and is unique only
    // within one row.
    return {kind, 100 + 200 * column, 100, 168 + 200 * column, 140, objectId, column + 1};
}
// The default y of 120 is the middle of the shapes' 100 to 140 band. A second connector at the
// same shape needs its own y within that band, as the lower lines at 130 have.
Shape Join(int from, int to, int32_t objectId = 50, int32_t y = 120) {
    return {7, 168 + 200 * from, y, 100 + 200 * to, y, objectId};
}

std::vector<int32_t> Ids(const int32_t* list, int32_t count) { return std::vector<int32_t>(list, list + count); }

}  // namespace

// The walks step through a decision but stop at the first phi on a path, so from the first task
// phi 8 must not appear behind phi 7.
TEST_F(DiagramFixture, PhiWalks_ListPhisDownstreamAndUpstreamThroughDecisions) {
    // task(0) -> phi 7 (1) -> decision (2) -> phi 8 (3) -> task(4)
    auto at = draw({Join(0, 1, 51), Join(1, 2, 52), Join(2, 3, 53), Join(3, 4, 54)},
                   {At(1, 0, 1), At(6, 1, 7), At(8, 2, 9), At(6, 3, 8), At(1, 4, 2)});
    // draw returns the connectors first and then the shapes, each in the order given: with four
    // connectors the first shape is at[4].
    const int32_t task = at[4], decision = at[6], last = at[8];
    int32_t ids[kMaxShapeConnectors] = {};
    EXPECT_EQ(Ids(ids, ListOutputPhiIds(task, ids)), std::vector<int32_t>({7}));
    EXPECT_EQ(Ids(ids, ListOutputPhiIds(decision, ids)), std::vector<int32_t>({8}));
    EXPECT_EQ(Ids(ids, AppendInputPhiIds(last, ids, 0)), std::vector<int32_t>({8}));
    // The downstream phis come first and the upstream ones are appended after them, hence 8 before
    // 7.
    EXPECT_EQ(Ids(ids, ListConnectedPhiIds(decision, ids)), std::vector<int32_t>({8, 7}));
    // The last argument is the number of entries already in the list. The walk must keep slot 0,
    // write from slot 1 on and return the new total of 2, not just the one it added.
    ids[0] = 99;
    EXPECT_EQ(Ids(ids, AppendInputPhiIds(decision, ids, 1)), std::vector<int32_t>({99, 7}));
}

// These walks yield array indexes rather than object ids, which is why the phi here can have
// object id 0 and still be found.
TEST_F(DiagramFixture, CollectPhiElements_GivesIndexesAndHonoursTheExcludedConnector) {
    // task(0) -> phi (1); task(0) -> bundle (2) along a second, lower connector
    auto at = draw({Join(0, 1, 51), {7, 168, 130, 500, 130, 52}}, {At(1, 0, 1), At(6, 1, 0), At(18, 2, 3)});
    int32_t list[kMaxShapeConnectors] = {};
    int32_t count = 0;
    CollectDownstreamPhiElements(at[2], list, &count, 0);
    std::vector<int32_t> got = Ids(list, count);
    // The order of the two indexes is not part of what is checked, so they are sorted before
    // comparing.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<int32_t>({at[3], at[4]}));
    count = 0;
    // Leaving out at[1], the connector to the bundle, leaves only the phi. The count is reset
    // first because the walk appends to what it is given.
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
    // Walks pass through decisions, so this ring has no natural end; a walk that kept following
    // connectors would never return. Both directions are tried, and neither finds a phi.
    EXPECT_EQ(ListOutputPhiIds(at[2], ids), 0);
    EXPECT_EQ(AppendInputPhiIds(at[2], ids, 0), 0);
}

// A start of -1 means no element. The entries a caller has gathered so far must survive, both
// through the count pointer and through the returned total.
TEST_F(DiagramFixture, PhiWalks_NegativeStart_LeavesTheCountAlone) {
    int32_t list[kMaxShapeConnectors] = {};
    int32_t count = 4;
    CollectUpstreamPhiElements(-1, list, &count, 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(AppendInputPhiIds(-1, list, 4), 4);
}

TEST_F(DiagramFixture, PhiWalks_DecisionWithTwoChoicesToTwoPhis_BothOnceInConnectorOrder) {
    // task(0) -> decision(1) -> choice(2, row 0) -> phi 21 (3, row 0) -> task(4)
    //                         -> choice(2, row 1) -> phi 22 (3, row 1) -> task(4); choice row 1 also -> phi 21
    auto rowShape = [](uint8_t kind, int column, int row, int32_t objectId) {
        // The row is worked into the element id to keep it unique: column 2 gives 3 in row 0 and
        // 13 in row 1.
        return Shape{kind, 100 + 200 * column, 100 + 200 * row, 168 + 200 * column, 140 + 200 * row, objectId,
                     10 * row + column + 1};
    };
    // Eight connectors put the shapes at at[8] to at[14]. Connector 53 ends at x 500, the left
    // edge of the lower choice, and 56 rises from that choice to phi 21, giving that phi two
    // feeders.
    auto at = draw({Join(0, 1, 51), Join(1, 2, 52), {7, 168 + 200, 130, 300 + 200, 320, 53}, Join(2, 3, 54),
                    {7, 568, 320, 700, 320, 55}, {7, 568, 330, 700, 130, 56}, Join(3, 4, 57), {7, 768, 320, 900, 125, 58}},
                   {rowShape(1, 0, 0, 1), rowShape(8, 1, 0, 8), rowShape(12, 2, 0, 12), rowShape(12, 2, 1, 13),
                    rowShape(6, 3, 0, 21), rowShape(6, 3, 1, 22), rowShape(1, 4, 0, 2)});
    const int32_t task = at[8], last = at[14];
    int32_t ids[kMaxShapeConnectors] = {};
    // Phi 21 is reached through connectors 54 and 56 yet is listed once.
    EXPECT_EQ(Ids(ids, ListOutputPhiIds(task, ids)), std::vector<int32_t>({21, 22}));
    EXPECT_EQ(Ids(ids, AppendInputPhiIds(last, ids, 0)), std::vector<int32_t>({21, 22}));
    EXPECT_EQ(Ids(ids, ListFollowingTaskIds(task, ids, 0)), std::vector<int32_t>({}));  // phis filtered out
    // This walk goes on past phis. Both phis lead to task 2, which still appears only once.
    EXPECT_EQ(Ids(ids, ListFollowingTasksAny(task, ids)), std::vector<int32_t>({2}));
    EXPECT_EQ(Ids(ids, ListPrecedingTasksAll(last, ids)), std::vector<int32_t>({1}));
    // The answer is the decision's object id 8, not its element id 2.
    EXPECT_EQ(GetDecisionOfChoice(13), 8);
    EXPECT_EQ(IsFedByDecisionOrChoice(at[12]), 1);
    EXPECT_EQ(IsFedByDecisionOrChoice(at[8]), 0);
    EXPECT_EQ(GetFirstPredecessorId(at[9]), 1);
    // The path is directed: it holds from task 1 to task 2, and the next check with the ends
    // swapped must fail.
    EXPECT_EQ(HasPhiPathBetweenTasks(1, 2, 0, 0), 1);
    EXPECT_EQ(HasPhiPathBetweenTasks(2, 1, 0, 0), 0);
    // Phi 21 already leads to task 2, so the answer is 0; task 3 is not on the diagram and counts
    // as not yet connected.
    EXPECT_EQ(IsTaskNotYetConnected(at[12], 2), 0);
    EXPECT_EQ(IsTaskNotYetConnected(at[12], 3), 1);
    EXPECT_EQ(LeadsOnlyToDecisions(at[0]), 0);  // the decision leads to choices
}

TEST_F(DiagramFixture, PhiWalks_ChoiceWithoutObjectEndsTheWalkExceptForAnyTask) {
    auto at = draw({Join(0, 1, 51), Join(1, 2, 52), Join(2, 3, 53)},
                   {At(8, 0, 8), At(12, 1, 0), At(6, 2, 7), At(1, 3, 2)});
    int32_t ids[kMaxShapeConnectors] = {};
    // The choice has object id 0, so phi 7 behind it stays unseen, while the walk for any task
    // below passes both and reaches task 2.
    EXPECT_EQ(ListOutputPhiIds(at[3], ids), 0);
    EXPECT_EQ(Ids(ids, ListFollowingTasksAny(at[3], ids)), std::vector<int32_t>({2}));
}

TEST_F(DiagramFixture, PhiWalks_ListStopsAtTheCallersCapacity) {
    // One task feeding three phis.
    auto at = draw({{7, 168, 105, 300, 120, 51}, {7, 168, 120, 300, 320, 52}, {7, 168, 135, 300, 520, 53}},
                   {At(1, 0, 1), {6, 300, 100, 368, 140, 7, 2}, {6, 300, 300, 368, 340, 8, 3}, {6, 300, 500, 368, 540, 9, 4}});
    // The third slot is a guard: with a capacity of 2 it must still hold -1 afterwards, although a
    // third phi is there to be listed.
    int32_t ids[3] = {-1, -1, -1};
    EXPECT_EQ(ListOutputPhiIds(at[3], ids, 2), 2);
    EXPECT_EQ(ids[2], -1);
    int32_t count = 5;  // a count beyond the room is taken as full
    CollectDownstreamPhiElements(at[3], ids, &count, 0, 2);
    EXPECT_EQ(count, 2);
}

TEST_F(DiagramFixture, FlowWalks_AShapeOfAHundredConnectors_IsWalkedToItsLastConnector) {
    // Task 1 (0) -> task 2 (1) by 99 connectors, then -> phi 7 (2); task 2 (1) -> task 3 (3) by 99
    // connectors, then phi 7 (2) -> task 3 (3): the phi hangs on the 100th connector of each task.
    std::vector<Shape> connectors(99, Join(0, 1, 51));
    connectors.push_back(Join(0, 2, 52));
    connectors.insert(connectors.end(), 99, Join(1, 3, 53));
    connectors.push_back(Join(2, 3, 54));
    auto at = draw(connectors, {At(1, 0, 1), At(1, 1, 2), At(6, 2, 7), At(1, 3, 3)});
    // The 99 + 1 + 99 + 1 connectors take at[0] to at[199], so the four shapes start at at[200].
    const int32_t first = at[200], last = at[203];
    int32_t ids[kMaxShapeConnectors] = {};
    EXPECT_EQ(Ids(ids, ListOutputPhiIds(first, ids)), std::vector<int32_t>({7}));
    EXPECT_EQ(Ids(ids, AppendInputPhiIds(last, ids, 0)), std::vector<int32_t>({7}));
    // The 99 parallel connectors to task 2 give a single entry; task 3 follows, past the phi on
    // the 100th.
    EXPECT_EQ(Ids(ids, ListFollowingTasksAny(first, ids)), std::vector<int32_t>({2, 3}));
    EXPECT_EQ(Ids(ids, ListPrecedingTasksAll(last, ids)), std::vector<int32_t>({2, 1}));
    int32_t count = 0;
    CollectDownstreamPhiElements(first, ids, &count, 0);
    EXPECT_EQ(Ids(ids, count), std::vector<int32_t>({at[202]}));
}

TEST_F(DiagramFixture, HighlightElementsById_SetsMatchesAndAnswers) {
    auto at = draw({}, {At(1, 0, 1), At(1, 1, 2)});
    EXPECT_EQ(HighlightElementsById(2), 1);
    EXPECT_EQ(element(at[1])[22], 1);
    EXPECT_EQ(element(at[0])[22], 0);
    // An id without a match answers 0 and also clears the earlier highlight, so each call replaces
    // the previous selection.
    EXPECT_EQ(HighlightElementsById(77), 0);
    EXPECT_EQ(element(at[1])[22], 0);
}

TEST_F(DiagramFixture, ConnectionMarks_AndOutgoingTextKeys) {
    // The link records must exist before the marks are set, because the mark is kept in the link
    // record and not on the connector. The keys match the object ids of the two connectors drawn
    // below.
    ASSERT_EQ(addLinkRecord(51, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(52, 1, 3), 0);
    auto at = draw({Join(0, 1, 51), {7, 168, 130, 500, 130, 52}}, {At(1, 0, 1), At(1, 1, 2), At(1, 2, 3)});
    EXPECT_EQ(SetConnectionMark(at[2], 3, 4), 0);
    EXPECT_EQ(GetConnectionMark(at[2], 3), 4);
    // Only the link to task 3 was marked; the one to task 2 from the same source keeps 0.
    EXPECT_EQ(GetConnectionMark(at[2], 2), 0);
    EXPECT_EQ(link(52)[120], 4);
    EXPECT_EQ(GetConnectionMark(at[4], 0), 4);  // incoming side: any link
    // One call writes the key into every outgoing link of the task, here both 51 and 52.
    EXPECT_EQ(UpdateOutgoingLinks(at[2], 77), 0);
    EXPECT_EQ(linkField(51, 69), 77);
    EXPECT_EQ(linkField(52, 69), 77);
}

TEST_F(DiagramFixture, ProcedureReportLists_FillTheBlockAsFarAsItHolds) {
    // phi 7 (0) -> task (1) -> decision 8 (2) -> phi 9 (3) -> task 2 (4)
    auto at = draw({Join(0, 1, 51), Join(1, 2, 52), Join(2, 3, 53), Join(3, 4, 54)},
                   {At(6, 0, 7), At(1, 1, 1), At(8, 2, 8), At(6, 3, 9), At(1, 4, 2)});
    // The listing functions take the handle and lock it themselves. The test locks only to read,
    // and fetches the pointer anew after each call because a moveable block may change address
    // while unlocked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 17 * 4);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(ListPhiElementsLocked(block, 0), 1);  // phi 7 has no incoming connector
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    EXPECT_EQ(bytes::load_i32(p, 0), at[4]);
    GlobalUnlock(block);
    // Each task entry is an element index followed by the shape's left edge, 8 bytes in all; task
    // 1 in column 1 gives 300.
    EXPECT_EQ(ListTaskElementsLocked(block, 0), 2);
    p = static_cast<uint8_t*>(GlobalLock(block));
    EXPECT_EQ(bytes::load_i32(p, 0), at[5]);
    EXPECT_EQ(bytes::load_i32(p, 4), 300);
    GlobalUnlock(block);
    EXPECT_EQ(ListDecisionBranchesLocked(block), 1);
    p = static_cast<uint8_t*>(GlobalLock(block));
    EXPECT_EQ(bytes::load_i32(p, 0), 500);  // the decision's left edge
    EXPECT_EQ(bytes::load_i32(p, 4), 8);
    EXPECT_EQ(bytes::load_i32(p, 8), 53);   // the decision's connector
    EXPECT_EQ(bytes::load_i32(p, 12), 2);   // past the phi: the task
    EXPECT_EQ(p[16], 7);
    GlobalUnlock(block);
    GlobalFree(block);
    // Eight bytes hold one entry, so the second task is dropped and the count is what was written,
    // not what the diagram contains.
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    EXPECT_EQ(ListTaskElementsLocked(small, 0), 1);
    GlobalFree(small);
}

TEST_F(DiagramFixture, DuplicatePhiConnections_SameBranchOfTheSourceOnly) {
    namespace pu = records::phi_use_record;
    records::RecordBuffer use(pu::size);
    use.set(pu::key, 31);
    use.set(pu::phi, 5);
    use.set(pu::name, "Invoice");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, use.data()).status, 0);
    records::RecordBuffer asked(pu::size);
    asked.set(pu::phi, 5);
    asked.set(pu::name, "Invoice");
    // Decision 8: its right exit feeds phi 30 and phi 32, its foot phi 31 (the same name, another branch).
    auto at = draw({{7, 168, 120, 300, 120, 51}, {7, 134, 140, 300, 320, 52}, {7, 168, 125, 300, 520, 53}},
                   {{8, 100, 100, 168, 140, 8, 1}, {6, 300, 100, 368, 140, 30, 2}, {6, 300, 300, 368, 340, 31, 3},
                    {6, 300, 500, 368, 540, 32, 4}});
    // Phi 31 uses the same name but hangs on the decision's foot, while phi 30 follows the right
    // exit, so it does not count as a duplicate.
    EXPECT_EQ(IsDuplicatePhiConnection(0, at[4], asked.data()), 0);
    EXPECT_EQ(IsPhiAlreadyFedBySource(at[4]), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    // Phi 32 becomes a use of the same name: it already follows the same branch.
    setInt(at[6], 31, 31);
    EXPECT_EQ(IsDuplicatePhiConnection(0, at[4], asked.data()), 1);
    // One box in total: the two negative answers above were silent, and only the duplicate raises
    // a message.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This element already sends a connector to this phi.");
}
