// The view's history, the zoom and the rows and columns: which actions a recording drops, what
// undo and redo replay and tell the host, a full history, a swimlane's deletion as one step with
// what goes with it, a swimlane that empties the history even from inside an undo, the rescaling of every coordinate, and cells opened and closed with bands.
#include "flow_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HistoryTest : public ClassDiagramTest {
protected:
    CActionStack& History() { return View()->m_history; }
    // Moves of objects that do not exist: their undo tells the host and moves nothing.
    void RecordMoves(std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids) History().RecordMove(id, 0, 0, 10, 10, View());
    }
    std::vector<uint16_t> HeldMoveIds() {
        std::vector<uint16_t> ids;
        for (int i = 0; i < History().Count(); ++i) ids.push_back(static_cast<CMoveAction*>(History().At(i))->m_id);
        return ids;
    }
    bool CanUndo() { return Call(flow_dispid::CanUndo, VTS_NONE).boolVal == VARIANT_TRUE; }
    bool CanRedo() { return Call(flow_dispid::CanRedo, VTS_NONE).boolVal == VARIANT_TRUE; }
    bool Undo() { return Call(flow_dispid::Undo, VTS_NONE).boolVal == VARIANT_TRUE; }
    bool Redo() { return Call(flow_dispid::Redo, VTS_NONE).boolVal == VARIANT_TRUE; }
};

TEST_F(HistoryTest, Recording_DropsWhatWasTakenBack) {
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(Undo()) << "an empty history";
    RecordMoves({1, 2, 3});
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(CanRedo());
    RecordMoves({4});
    EXPECT_EQ(HeldMoveIds(), (std::vector<uint16_t>{1, 4}));
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(History().m_current, 1);

    Call(flow_dispid::ClearActionStack, VTS_NONE);
    RecordMoves({5});
    EXPECT_TRUE(Undo());
    EXPECT_EQ(History().m_current, 0) << "stays at the oldest, taken back";
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(CanRedo());
    RecordMoves({6});
    EXPECT_EQ(HeldMoveIds(), std::vector<uint16_t>{6}) << "the taken-back action is replaced";
    EXPECT_TRUE(CanUndo());
    EXPECT_EQ(CountEvents(flow_event::MoveNode), 3) << "each undo told the host, without an object";
}

TEST_F(HistoryTest, UndoAndRedo_StepOverTheCurrentAction_AndAMoveReplaysWithTheHostsValues) {
    CNode* node = Place(kPackageTool, 200, 200);
    ASSERT_NE(node, nullptr);
    History().RecordMove(node->m_id, 200, 200, 300, 260, View());
    View()->MoveNode(node, 100, 60, FALSE);
    LONG told[4] = {};
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event != flow_event::MoveNode) return;
        for (int i = 0; i < 4; ++i) told[i] = *args.Ref<LONG>(static_cast<UINT>(i + 1));
        EXPECT_EQ(args.Ref<CNode>(0), node);
    };
    EXPECT_TRUE(Undo());
    EXPECT_EQ((std::vector<LONG>(told, told + 4)), (std::vector<LONG>{300, 260, 200, 200})) << "end, then begin";
    EXPECT_EQ(node->Centre().x, 200);
    EXPECT_EQ(node->Centre().y, 200);
    EXPECT_FALSE(Undo()) << "nothing left";
    EXPECT_TRUE(Redo());
    EXPECT_EQ((std::vector<LONG>(told, told + 4)), (std::vector<LONG>{200, 200, 300, 260}));
    EXPECT_EQ(node->Centre().x, 300);
    EXPECT_FALSE(Redo());
}

TEST_F(HistoryTest, AFullHistory_DropsItsOldestAction) {
    for (int i = 1; i <= 1006; ++i) History().RecordMove(static_cast<uint16_t>(i), 0, 0, 1, 1, View());
    EXPECT_EQ(History().Count(), 1001);
    EXPECT_EQ(static_cast<CMoveAction*>(History().At(0))->m_id, 6);
    EXPECT_EQ(static_cast<CMoveAction*>(History().At(1000))->m_id, 1006);
    EXPECT_EQ(History().m_current, 1000);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(static_cast<CMoveAction*>(History().At(1000))->m_undoable, 0);
}

TEST_F(HistoryTest, CreateAndDelete_AreUndone_AndTheDeletedNodeComesBackWithItsLinksAndData) {
    CNode* a = Place(kClassTool, 200, 200);
    CNode* b = Place(kClassTool, 500, 200);
    ASSERT_TRUE(a && b);
    a->m_modelOid = 41;
    a->m_texts[0].text = "Customer";
    CNode* link = View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0);
    ASSERT_NE(link, nullptr);
    const int bPorts = b->m_lastPort;
    events.clear();
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, 1, FALSE, TRUE);
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::AskToDeleteNode, flow_event::DeleteNode, flow_event::DeleteNode}));
    EXPECT_EQ(History().Count(), 1);
    EXPECT_EQ(History().At(0)->m_kind, 2);
    events.clear();
    EXPECT_TRUE(Undo());
    ASSERT_EQ(control->m_nodes.GetCount(), 3);
    const CNode* back = control->m_nodes.Find(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_modelOid, 41);
    EXPECT_EQ(back->m_texts[0].text, "Customer");
    const CNode* linkBack = control->m_nodes.Find(3);
    ASSERT_NE(linkBack, nullptr);
    EXPECT_EQ(linkBack->m_fromId, 1);
    EXPECT_EQ(linkBack->m_toId, 2);
    EXPECT_EQ(b->m_lastPort, bPorts) << "the neighbour keeps its points";
    EXPECT_EQ(CountEvents(flow_event::UpdateNodeData), 2);
    EXPECT_TRUE(Redo());
    EXPECT_EQ(control->m_nodes.GetCount(), 1);

    // A node made by the host's CreateNewNode is one step; undone it goes, redone it comes back.
    ShapeKindFlags package = 0x1000;
    const int id = Call(flow_dispid::CreateNewNode, VTS_I4 VTS_I4 VTS_PI2, 300, 450, &package).iVal;
    ASSERT_NE(id, 0);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(control->m_nodes.Find(static_cast<uint16_t>(id)), nullptr);
    EXPECT_TRUE(Redo());
    ASSERT_NE(control->m_nodes.Find(static_cast<uint16_t>(id)), nullptr);
    EXPECT_EQ(control->m_nodes.Find(static_cast<uint16_t>(id))->Centre().x, 300);
}

TEST_F(HistoryTest, ASwimlaneDropped_OrItsCreationUndone_EmptiesTheHistory_EvenFromInsideAnUndo) {
    Call(flow_dispid::DiagramInit, VTS_I2, 8);
    CNode* lane = CreateKind(shape_kind::kSwimlane, 300, 200);
    ASSERT_NE(lane, nullptr);
    EXPECT_TRUE(CanUndo());
    // Undoing the creation deletes the swimlane, which empties the history the undo runs in.
    EXPECT_TRUE(Undo());
    EXPECT_EQ(control->m_nodes.GetCount(), 0);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(History().Count(), 0);

    lane = CreateKind(shape_kind::kSwimlane, 300, 200);
    ASSERT_NE(lane, nullptr);
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, lane->m_id, FALSE, FALSE);
    EXPECT_FALSE(CanUndo()) << "a swimlane deleted unrecorded leaves nothing to undo";

    lane = CreateKind(shape_kind::kSwimlane, 300, 200);
    ASSERT_NE(lane, nullptr);
    EXPECT_TRUE(CanUndo());
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(600, BN_CLICKED), 0);
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 200));
    View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(450, 200));
    EXPECT_EQ(lane->Centre().x, 450);
    EXPECT_FALSE(CanUndo()) << "a dropped swimlane empties the history";
}

// A swimlane deleted with what the host deletes while it goes (the objects in it, recorded) is one
// step: undone, the swimlane comes back first and then everything in it, links and all; redone, it
// goes again with its objects.
TEST_F(HistoryTest, ASwimlaneDeleted_IsOneStepWithWhatTheHostDeletesMeanwhile) {
    Call(flow_dispid::DiagramInit, VTS_I2, 8);
    CNode* lane = CreateKind(shape_kind::kSwimlane, 300, 200);
    CNode* first = CreateKind(shape_kind::kActivity, 250, 150);
    CNode* second = CreateKind(shape_kind::kActivity, 250, 350);
    CNode* outside = CreateKind(shape_kind::kActivity, 500, 150);
    ASSERT_TRUE(lane && first && second && outside);
    const uint16_t transition = control->FindShapeCommand(0x0020000000000000ull);
    ASSERT_NE(transition, 0);
    CNode* link = View()->CreateLink(250, 150, 250, 350, transition, FALSE, 0, 0);
    ASSERT_NE(link, nullptr);
    const uint16_t laneId = lane->m_id, firstId = first->m_id, secondId = second->m_id, linkId = link->m_id;
    const uint16_t outsideId = outside->m_id;
    first->m_texts[0].text = "Take order";
    Call(flow_dispid::ClearActionStack, VTS_NONE);
    // The host deletes what lies in the lane, recorded, when it hears of the lane's deletion.
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event != flow_event::DeleteNode || args.Ref<CNode>(0)->m_kind != shape_kind::kSwimlane) return;
        for (uint16_t id : {firstId, secondId}) Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, id, TRUE, TRUE);
    };
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, laneId, FALSE, TRUE);
    onEvent = nullptr;
    ASSERT_EQ(control->m_nodes.GetCount(), 1);
    EXPECT_EQ(History().Count(), 1) << "one step";
    ASSERT_TRUE(CanUndo());

    std::vector<uint16_t> made;
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event == flow_event::CreateNode) made.push_back(args.Ref<CNode>(0)->m_id);
    };
    EXPECT_TRUE(Undo());
    EXPECT_EQ(control->m_nodes.GetCount(), 5);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front(), laneId) << "the swimlane first, so that what it held comes back into it";
    for (uint16_t id : {laneId, firstId, secondId, linkId, outsideId}) EXPECT_NE(control->m_nodes.Find(id), nullptr) << id;
    if (const CNode* back = control->m_nodes.Find(linkId)) {
        EXPECT_EQ(back->m_fromId, firstId);
        EXPECT_EQ(back->m_toId, secondId);
    }
    if (const CNode* back = control->m_nodes.Find(firstId)) { EXPECT_EQ(back->m_texts[0].text, "Take order"); }
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(CanRedo());

    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event != flow_event::DeleteNode || args.Ref<CNode>(0)->m_kind != shape_kind::kSwimlane) return;
        for (uint16_t id : {firstId, secondId}) Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, id, TRUE, TRUE);
    };
    EXPECT_TRUE(Redo());
    onEvent = nullptr;
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    EXPECT_NE(control->m_nodes.Find(outsideId), nullptr);
    EXPECT_EQ(History().Count(), 1) << "the redo recorded nothing of its own";
    EXPECT_TRUE(Undo());
    EXPECT_EQ(control->m_nodes.GetCount(), 5);
}

TEST_F(HistoryTest, Zoom_RescalesEveryCoordinate_AndIsUndone) {
    CNode* node = Place(kPackageTool, 200, 200);
    ASSERT_NE(node, nullptr);
    node->m_rect = RECT{7, 7, 107, 57};
    node->AddPort(POINT{7, 30});
    View()->SetZoom(50, FALSE);
    EXPECT_EQ(node->m_rect.left, 3) << "3.5 rounds down";
    EXPECT_EQ(node->m_rect.right, 53) << "53.5 rounds down";
    EXPECT_EQ(node->m_ports[0].x, 3);
    EXPECT_EQ(control->m_template.gridWidth, 50);
    View()->SetZoom(100, FALSE);
    node->m_rect = RECT{7, 7, 107, 57};
    View()->SetZoom(55, FALSE);
    EXPECT_EQ(node->m_rect.left, 4) << "3.85 rounds up";
    View()->SetZoom(0, FALSE);
    EXPECT_EQ(View()->m_gridWidth, 55) << "a grid width of 0 is refused";

    Call(flow_dispid::DiagramInit, VTS_I2, 8);
    View()->SetZoom(100, FALSE);
    CNode* lane = CreateKind(shape_kind::kSwimlane, 400, 200);
    ASSERT_NE(lane, nullptr);
    lane->m_rect.left = 300;
    lane->m_rect.right = 500;
    const LONG top = lane->m_rect.top;
    View()->SetZoom(50, FALSE);
    EXPECT_EQ(lane->m_rect.left, 150);
    EXPECT_EQ(lane->m_rect.right, 350) << "it keeps its width";
    EXPECT_EQ(lane->m_rect.top, top);

    // The bar's Reduce Scale takes the list's previous value; undone, the zoom comes back.
    View()->SetZoom(100, FALSE);
    Call(flow_dispid::ClearActionStack, VTS_NONE);
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32807, BN_CLICKED), 0);
    EXPECT_EQ(View()->m_gridWidth, 90);
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32806, BN_CLICKED), 0);
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32806, BN_CLICKED), 0);
    EXPECT_EQ(View()->m_gridWidth, 125);
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(Undo());
    EXPECT_EQ(View()->m_gridWidth, 90);
    EXPECT_EQ(control->m_template.gridWidth, 90);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(View()->m_gridWidth, 100);
    int shown = 0;
    ASSERT_TRUE(Frame()->GetChosenZoom(&shown));
    EXPECT_EQ(shown, 100);
}

TEST_F(HistoryTest, Columns_CloseOnlyWhenEmpty_AndRowsChangeTheirBand) {
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    CNode* inside = Place(kPackageTool, 250, 150);
    CNode* right = Place(kPackageTool, 450, 150);
    ASSERT_TRUE(inside && right);
    View()->ShiftColumns(200, 0, -1, FALSE);
    EXPECT_EQ(inside->Centre().x, 250) << "a node is centred in the column";
    EXPECT_EQ(right->Centre().x, 450);
    View()->DeleteNode(inside->m_id, FALSE);
    View()->ShiftColumns(200, 0, -1, FALSE);
    EXPECT_EQ(right->Centre().x, 350);
    CNode* onLine = Place(kPackageTool, 250, 450);
    ASSERT_NE(onLine, nullptr);
    View()->ShiftColumns(250, 0, 1, FALSE);
    EXPECT_EQ(onLine->Centre().x, 250) << "centred on the line: stays";
    EXPECT_EQ(right->Centre().x, 450);

    records::RecordSpan bands = control->m_template.Bands();
    bands.set(band_settings::enabled, int16_t{1});
    bands.set(band_settings::count, int16_t{3});
    for (int i = 0; i < 3; ++i) bands.set(band_settings::EntryRows(i), static_cast<int16_t>(2 + i));
    View()->ShiftRows(0, 480, 1, FALSE);
    EXPECT_EQ(bands.get(band_settings::EntryRows(1)), 4) << "the second band reaches 500";
    // The host's InsertRow counts rows too: 200 pixels at g 100 are two rows.
    Call(flow_dispid::InsertRow, VTS_I4 VTS_I4 VTS_I4, 0, 480, 200);
    EXPECT_EQ(bands.get(band_settings::EntryRows(1)), 6);
    EXPECT_EQ(onLine->Centre().y, 450) << "above the line";
    Call(flow_dispid::InsertRow, VTS_I4 VTS_I4 VTS_I4, 0, 150, -900);
    EXPECT_EQ(bands.get(band_settings::EntryRows(0)), 0) << "never below 0";

    View()->m_gridWidth = 0;  // a damaged template
    View()->InsertRowAt(0, 100, 200, TRUE);
    View()->ShiftRows(0, 100, 1, TRUE);
    EXPECT_EQ(onLine->Centre().y, 450 - 900) << "nothing moved without a grid width";
}

}  // namespace
