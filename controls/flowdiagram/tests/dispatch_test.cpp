// The host's side of the control: every dispatch member by id and name with its parameter kinds,
// and what the members that decide something answer (grid and snap, DeleteNode with its events and
// history, ConnectTwoNode, the bars, printing, the About box), and the diagram rules they meet.
#include "flow_fixture.h"

#include "platform/win32/memory.h"
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class DispatchTest : public ClassDiagramTest {
protected:
    bool Bool(DISPID id) { return Call(id, VTS_NONE).boolVal == VARIANT_TRUE; }
};

// One table, in dispatch-id order: each member is found by its name and takes its kinds of
// parameters.
TEST_F(DispatchTest, EveryMember_IsCalledByIdAndName_WithItsParameterKinds) {
    WriteProfileStringA("procyra", "PrintFolder", settings_.path().c_str());
    ASSERT_NE(Place(kClassTool, 200, 200), nullptr);
    ShapeKindFlags kind = shape_kind::kClass;
    ShapeKindFlags association = 0x0080000000000000ull;
    LONG window = 0;
    MSG message;
    struct Member {
        DISPID id;
        const char* name;
    };
    const Member members[] = {
        {1, "BackColor"},       {2, "SelectedNode"},   {3, "Serial"},           {4, "DiagramInit"},
        {5, "GetMap"},          {6, "EnableGrid"},     {7, "UpdateNode"},       {8, "SnapToGrid"},
        {9, "PrintDiagram"},    {10, "CreateNewNode"}, {11, "ConnectTwoNode"},  {12, "Cut"},
        {13, "Paste"},          {14, "Copy"},          {15, "ActivateEditField"}, {16, "TestMessage"},
        {17, "PrintPreview"},   {18, "Undo"},          {19, "Redo"},            {20, "CanUndo"},
        {21, "CanRedo"},        {22, "GetMainWindow"}, {23, "GetNodeLong"},     {24, "DeleteNode"},
        {25, "GetNode"},        {26, "Layout"},        {27, "InsertRow"},       {28, "EditTemplate"},
        {29, "MoveNode"},       {30, "LoadCurrentDefaultTemplate"}, {31, "InsertColumn"}, {32, "ClearActionStack"},
        {33, "GetGridWidth"},   {34, "UpdateView"},    {35, "PrintSetup"},      {36, "ToolBarStatus"},
        {-552, "AboutBox"},
    };
    for (const Member& m : members) {
        DISPID found = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(m.name, &found), S_OK) << m.name;
        EXPECT_EQ(found, m.id) << m.name;
    }
    VARIANT r;
    auto invoke = [&](DISPID id, WORD flags, const char* params, auto... args) {
        VariantInit(&r);
        const HRESULT hr = InvokeHelper(dispatch, id, flags, &r, params, args...);
        VariantClear(&r);
        return hr;
    };
    EXPECT_EQ(invoke(1, DISPATCH_PROPERTYGET, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(1, DISPATCH_PROPERTYPUT, VTS_I4, 0xFF), S_OK);
    EXPECT_EQ(invoke(2, DISPATCH_PROPERTYPUT, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(2, DISPATCH_PROPERTYGET, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(3, DISPATCH_METHOD, VTS_I4, 0), S_OK) << "no block: nothing";
    EXPECT_EQ(invoke(4, DISPATCH_METHOD, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(6, DISPATCH_METHOD, VTS_BOOL, TRUE), S_OK);
    EXPECT_EQ(invoke(7, DISPATCH_METHOD, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(8, DISPATCH_METHOD, VTS_BOOL, FALSE), S_OK);
    PrintDialogAnswer toPdf;
    toPdf.choice.printer = "PDF";
    presenter_->answerPrint(toPdf);
    EXPECT_EQ(invoke(9, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_TRUE(std::filesystem::exists(settings_.file("Diagram.pdf"))) << "printed on the printer chosen in the dialog";
    EXPECT_EQ(invoke(10, DISPATCH_METHOD, VTS_I4 VTS_I4 VTS_PI2, 600, 200, &kind), S_OK);
    EXPECT_EQ(invoke(11, DISPATCH_METHOD, VTS_I2 VTS_I2 VTS_PI2, 1, 2, &association), S_OK);
    EXPECT_EQ(invoke(14, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(13, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(12, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(15, DISPATCH_METHOD, VTS_I2 VTS_I2, 1, 0), S_OK);
    EXPECT_EQ(invoke(16, DISPATCH_METHOD, VTS_PI2, &message), S_OK);
    EXPECT_EQ(invoke(17, DISPATCH_METHOD, VTS_NONE), S_OK);
    for (DISPID id : {18, 19, 20, 21}) EXPECT_EQ(invoke(id, DISPATCH_METHOD, VTS_NONE), S_OK) << id;
    EXPECT_EQ(invoke(22, DISPATCH_METHOD, VTS_PI4, &window), S_OK);
    EXPECT_EQ(invoke(23, DISPATCH_METHOD, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(25, DISPATCH_METHOD, VTS_I4, 5), S_OK);
    EXPECT_EQ(invoke(26, DISPATCH_METHOD, VTS_I2 VTS_I4, 1, 0), S_OK);
    EXPECT_EQ(invoke(27, DISPATCH_METHOD, VTS_I4 VTS_I4 VTS_I4, 0, 100, 100), S_OK);
    EXPECT_EQ(invoke(28, DISPATCH_METHOD, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(29, DISPATCH_METHOD, VTS_I2 VTS_I4 VTS_I4, 1, 10, 10), S_OK);
    EXPECT_EQ(invoke(30, DISPATCH_METHOD, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(31, DISPATCH_METHOD, VTS_I4 VTS_I4 VTS_I4 VTS_I2, 100, 0, 100, 0), S_OK);
    EXPECT_EQ(invoke(32, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(33, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(34, DISPATCH_METHOD, VTS_I2, 1), S_OK);
    EXPECT_EQ(invoke(35, DISPATCH_METHOD, VTS_NONE), S_OK);
    EXPECT_EQ(invoke(36, DISPATCH_PROPERTYGET, VTS_I2, 2), S_OK);
    EXPECT_EQ(invoke(36, DISPATCH_PROPERTYPUT, VTS_I2 VTS_BOOL, 2, TRUE), S_OK);
    EXPECT_EQ(invoke(24, DISPATCH_METHOD, VTS_I2 VTS_BOOL VTS_BOOL, 1, TRUE, FALSE), S_OK);
    EXPECT_EQ(invoke(-552, DISPATCH_METHOD, VTS_NONE), S_OK);
    const std::vector<std::string>& dialogs = presenter_->dialogsShown();
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "#117"), dialogs.end()) << "the About box";
    // GetMap hands over a block the caller frees: read it before the variant is cleared.
    VariantInit(&r);
    EXPECT_EQ(InvokeHelper(dispatch, 5, DISPATCH_METHOD, &r, VTS_NONE), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    GlobalFree(static_cast<HGLOBAL>(r.lVal));
    VariantClear(&r);
    EXPECT_EQ(invoke(37, DISPATCH_METHOD, VTS_NONE), DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchTest, DiagramInit_RefusesKind0And10_ButKeepsThem) {
    for (int16_t kind : {0, 10}) {
        EXPECT_EQ(Call(flow_dispid::DiagramInit, VTS_I2, kind).boolVal, VARIANT_FALSE) << kind;
        EXPECT_EQ(control->m_diagramKind, kind);
    }
    EXPECT_EQ(Call(flow_dispid::DiagramInit, VTS_I2, 9).boolVal, VARIANT_TRUE);
}

TEST_F(DispatchTest, GridAndSnap_GridWidthIsNegativeExactlyWhenSnapIsOff) {
    auto gridWidth = [&] { return Call(flow_dispid::GetGridWidth, VTS_NONE).lVal; };
    EXPECT_EQ(gridWidth(), -100);
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    EXPECT_EQ(gridWidth(), 100);
    EXPECT_TRUE(control->m_gridShown);
    Call(flow_dispid::SnapToGrid, VTS_BOOL, FALSE);
    EXPECT_EQ(gridWidth(), -100);
    EXPECT_TRUE(control->m_gridShown) << "snapping never changes whether the grid is drawn";
    Call(flow_dispid::SnapToGrid, VTS_BOOL, TRUE);
    Call(flow_dispid::EnableGrid, VTS_BOOL, FALSE);
    EXPECT_EQ(gridWidth(), -100) << "the grid off ends snapping too";
    EXPECT_FALSE(control->m_gridShown);
    View()->SetZoom(50, FALSE);
    Call(flow_dispid::SnapToGrid, VTS_BOOL, TRUE);
    EXPECT_EQ(gridWidth(), 50);
}

TEST_F(DispatchTest, ConnectTwoNode_OverlappingNodesMoveApart_AndCoincidingCentresAre10Apart) {
    CNode a, b;
    a.m_rect = b.m_rect = RECT{100, 100, 200, 180};
    POINT from, to;
    ConnectionEnds(a, b, &from, &to);
    EXPECT_EQ(to.x - from.x, 10);
    EXPECT_EQ(from.y, to.y);
    b.m_rect = RECT{100, 300, 200, 380};
    ConnectionEnds(a, b, &from, &to);
    EXPECT_EQ(from.y, 145) << "5 towards the other";
    EXPECT_EQ(to.y, 335);

    CNode* first = Place(kClassTool, 300, 300);
    CNode* second = Place(kClassTool, 300, 300);
    ASSERT_TRUE(first && second);
    ShapeKindFlags association = 0x0080000000000000ull;
    events.clear();
    const int link = Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, first->m_id, second->m_id, &association).iVal;
    ASSERT_NE(link, 0);
    EXPECT_EQ(first->Centre().x, 300 + 2 * 160) << "moved right by twice the second's width";
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::Connect, flow_event::CreateNode}));
    ShapeKindFlags none = 0x4000;
    EXPECT_EQ(Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, first->m_id, second->m_id, &none).iVal, 0);
    EXPECT_EQ(Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, first->m_id, 99, &association).iVal, 0);
    EXPECT_EQ(control->m_nodes.Find(99), nullptr) << "no lookup adds an entry";
}

TEST_F(DispatchTest, DeleteNode_SilentTellsNothing_ALinkIsRecordedAsAnyObject_AndWithoutRecordingTheHistoryIsEmptied) {
    CNode* a = Place(kClassTool, 200, 200);
    CNode* b = Place(kClassTool, 500, 200);
    ASSERT_TRUE(a && b);
    CNode* link = View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0);
    ASSERT_NE(link, nullptr);
    ShapeKindFlags package = 0x1000;
    ASSERT_NE(CreateKind(package, 300, 500), nullptr);
    events.clear();
    // Silent and recorded: no event, one step.
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, 4, TRUE, TRUE);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(View()->m_history.Count(), 2) << "the creation, then the deletion";
    EXPECT_FALSE(control->m_eventsSuppressed) << "the flag is restored";
    // A link with recording asked: one more step, which brings the link back between its objects.
    const uint16_t linkId = link->m_id, from = link->m_fromId, to = link->m_toId;
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, linkId, FALSE, TRUE);
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::AskToDeleteNode, flow_event::DeleteNode}));
    EXPECT_EQ(control->m_nodes.Find(linkId), nullptr);
    EXPECT_EQ(View()->m_history.Count(), 3);
    ASSERT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    const CNode* back = control->m_nodes.Find(linkId);
    ASSERT_NE(back, nullptr) << "the link is back";
    EXPECT_EQ(back->m_fromId, from);
    EXPECT_EQ(back->m_toId, to);
    // Without recording: the history is emptied first.
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, linkId, FALSE, FALSE);
    EXPECT_EQ(control->m_nodes.Find(linkId), nullptr);
    EXPECT_FALSE(Bool(flow_dispid::CanUndo));
    EXPECT_FALSE(Bool(flow_dispid::CanRedo));
    // Refused: nothing goes, but the history was emptied before asking.
    View()->m_history.RecordMove(1, 0, 0, 1, 1, View());
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::AskToDeleteNode) *args.Ref<BOOL>(1) = FALSE;
    };
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, 1, FALSE, FALSE);
    EXPECT_NE(control->m_nodes.Find(1), nullptr);
    EXPECT_FALSE(Bool(flow_dispid::CanUndo));
    onEvent = nullptr;
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, 77, FALSE, TRUE);  // no such object: nothing
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, 1, FALSE, FALSE);
    EXPECT_EQ(control->m_nodes.Find(1), nullptr);
    EXPECT_FALSE(Bool(flow_dispid::CanUndo));
}

TEST_F(DispatchTest, UpdateView_GivesEveryObjectItsShapeAgainAt100_AndKind0OnlyRepaints) {
    CNode* node = Place(kClassTool, 300, 300);
    ASSERT_NE(node, nullptr);
    node->m_texts[0].text = "Order";
    node->m_fillColor = 0x00FF00;
    node->m_rect = RECT{250, 270, 330, 310};
    Call(flow_dispid::UpdateView, VTS_I2, 0);
    EXPECT_EQ(node->m_fillColor, 0x00FF00u);
    View()->SetZoom(50, FALSE);
    Call(flow_dispid::UpdateView, VTS_I2, 1);
    EXPECT_EQ(View()->m_gridWidth, 100);
    EXPECT_EQ(node->m_fillColor, 0xFFFFFFu);
    // The definition's shape, laid out again round its texts: "Order" is 5 x 13 wide, plus two
    // letters H, 5 and 25; three lines of 24 plus the pen, plus 5.
    EXPECT_EQ(node->m_rect.right - node->m_rect.left, 121);
    EXPECT_EQ(node->m_rect.bottom - node->m_rect.top, 80);
    EXPECT_EQ(node->m_texts[0].text, "Order") << "its own texts stay";
}

TEST_F(DispatchTest, ToolBarStatus_ShowsAndHidesEachBar) {
    for (int16_t bar : {1, 2, 3, 4}) {
        EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, bar).boolVal, VARIANT_TRUE) << bar;
        EXPECT_EQ(Put(flow_dispid::ToolBarStatus, VTS_I2 VTS_BOOL, bar, FALSE), S_OK);
        EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, bar).boolVal, VARIANT_FALSE) << bar;
        Put(flow_dispid::ToolBarStatus, VTS_I2 VTS_BOOL, bar, TRUE);
        EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, bar).boolVal, VARIANT_TRUE) << bar;
    }
    EXPECT_TRUE(control->IsModified());
}

TEST_F(DispatchTest, Rules_OneStart_NoOverridingSwimlanes_AndSequenceObjectsAtY80) {
    Call(flow_dispid::DiagramInit, VTS_I2, 8);
    ASSERT_NE(CreateKind(shape_kind::kStart, 200, 100), nullptr);
    EXPECT_EQ(CreateKind(shape_kind::kStart, 500, 100), nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, " There is already a Start state defined in this diagram ");
    EXPECT_EQ(presenter_->boxes()[0].caption, " Warning");
    int starts = 0;
    for (const auto& [id, node] : control->m_nodes) starts += node->m_kind == shape_kind::kStart;
    EXPECT_EQ(starts, 1);

    presenter_->clear();
    ASSERT_NE(CreateKind(shape_kind::kSwimlane, 300, 200), nullptr);
    ASSERT_NE(CreateKind(shape_kind::kSwimlane, 301, 200), nullptr) << "one pixel apart";
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(CreateKind(shape_kind::kSwimlane, 300, 600), nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, " You can not create overriding Swimlanes ");
    EXPECT_EQ(presenter_->boxes()[0].caption, " Warning");

    Call(flow_dispid::DiagramInit, VTS_I2, 5);
    Frame()->ShowZoom(50);
    CNode* object = CreateKind(shape_kind::kSequenceObject, 200, 300);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Centre().y, 40);
    EXPECT_EQ(object->Centre().x, 200);
}

TEST_F(DispatchTest, Rules_ALinkNeedsBothMasks_AndANodeAtItsEnd) {
    CNode* a = Place(kClassTool, 200, 200);
    CNode* b = Place(kClassTool, 500, 200);
    ASSERT_TRUE(a && b);
    a->m_connectRule.outKinds = ~shape_kind::kClass;  // a may not lead to a class, though b takes one
    EXPECT_EQ(View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0), nullptr);
    a->m_connectRule.outKinds = ~uint64_t{0};
    b->m_connectRule.inKinds = 0x1000;
    EXPECT_EQ(View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0), nullptr);
    b->m_connectRule.inKinds = ~uint64_t{0};
    EXPECT_NE(View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0), nullptr);

    CNode* group = View()->CreateNode(551, 400, 500, 0, 0);
    ASSERT_NE(group, nullptr);
    events.clear();
    EXPECT_EQ(View()->CreateLink(200, 200, 360, 480, kAssociationTool, FALSE, 0, 0), nullptr)
        << "the end lies on the group box only";
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(presenter_->boxes().empty()) << "refused silently";
}

// DeleteNode (24) as the host calls it: on a shape with its links, asked once, then told of each link
// and last of the shape, one undo step whether told or not; on a link, one step of its own.
TEST_F(DispatchTest, DeleteNode_OfAShape_TellsEachLinkThenTheShape_AsOneStep_AndOfALinkIsAStepOfItsOwn) {
    CNode* a = Place(kClassTool, 200, 200);
    CNode* b = Place(kClassTool, 500, 200);
    CNode* c = Place(kClassTool, 200, 500);
    ASSERT_TRUE(a && b && c);
    CNode* out = View()->CreateLink(200, 200, 500, 200, kAssociationTool, FALSE, 0, 0);
    CNode* in = View()->CreateLink(200, 500, 200, 200, kAssociationTool, FALSE, 0, 0);
    ASSERT_TRUE(out && in);
    const uint16_t shape = a->m_id, outId = out->m_id, inId = in->m_id;
    std::vector<uint16_t> told;
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event == flow_event::DeleteNode) told.push_back(args.Ref<CNode>(0)->m_id);
    };
    for (BOOL silent : {FALSE, TRUE}) {
        SCOPED_TRACE(silent ? "silent" : "told");
        Call(flow_dispid::ClearActionStack, VTS_NONE);
        events.clear();
        told.clear();
        Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, shape, silent, TRUE);
        EXPECT_EQ(control->m_nodes.GetCount(), 2);
        if (silent) {
            EXPECT_TRUE(events.empty());
        } else {
            EXPECT_EQ(events, (std::vector<LONG>{flow_event::AskToDeleteNode, flow_event::DeleteNode, flow_event::DeleteNode,
                                                 flow_event::DeleteNode}));
            ASSERT_EQ(told.size(), 3u);
            EXPECT_EQ(told[2], shape) << "the shape last";
            EXPECT_TRUE((told[0] == outId && told[1] == inId) || (told[0] == inId && told[1] == outId));
        }
        EXPECT_EQ(View()->m_history.Count(), 1) << "one undo step";
        EXPECT_TRUE(Bool(flow_dispid::Undo));
        EXPECT_FALSE(Bool(flow_dispid::CanUndo));
        EXPECT_EQ(control->m_nodes.GetCount(), 5) << "the shape and its links back";
    }
    // A link, recording asked: a step of its own after the ones before, the redo stack gone.
    View()->m_history.RecordMove(c->m_id, 200, 500, 200, 600, View());
    View()->m_history.RecordMove(c->m_id, 200, 600, 200, 700, View());
    EXPECT_TRUE(Bool(flow_dispid::Undo));
    ASSERT_TRUE(Bool(flow_dispid::CanUndo));
    ASSERT_TRUE(Bool(flow_dispid::CanRedo));
    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, outId, FALSE, TRUE);
    EXPECT_EQ(control->m_nodes.Find(outId), nullptr);
    EXPECT_TRUE(Bool(flow_dispid::CanUndo));
    EXPECT_FALSE(Bool(flow_dispid::CanRedo));
    EXPECT_EQ(View()->m_history.Count(), 2);
}

// All 65,535 ids in use (five objects of the diagram, the rest one object the test lends the map):
// nothing is made and the host hears nothing; a freed id is the next one given.
TEST_F(DispatchTest, WithEveryIdInUse_CreationIsRefusedUnannounced_AndTheFreedIdIsGivenNext) {
    ShapeKindFlags package = 0x1000;
    ShapeKindFlags association = 0x0080000000000000ull;
    for (int i = 0; i < 5; ++i) ASSERT_NE(CreateKind(package, 200 + 200 * i, 200), nullptr);
    ASSERT_NE(control->m_nodes.Find(5), nullptr);
    CNode lent;
    for (uint32_t id = 6; id <= 65535; ++id) control->m_nodes.SetAt(static_cast<uint16_t>(id), &lent);
    // The lent entries leave the map before the control deletes its objects, whatever fails.
    struct GiveBack {
        CNodeMap& map;
        ~GiveBack() {
            for (uint32_t id = 6; id <= 65535; ++id) map.RemoveKey(static_cast<uint16_t>(id));
        }
    } giveBack{control->m_nodes};
    ASSERT_EQ(control->m_nodes.GetCount(), 65535);
    events.clear();
    EXPECT_EQ(Call(flow_dispid::CreateNewNode, VTS_I4 VTS_I4 VTS_PI2, 300, 600, &package).iVal, 0);
    EXPECT_EQ(Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, 1, 2, &association).iVal, 0);
    EXPECT_TRUE(events.empty()) << "no CreateNode, no Connect";
    EXPECT_EQ(control->m_nodes.GetCount(), 65535);

    Call(flow_dispid::DeleteNode, VTS_I2 VTS_BOOL VTS_BOOL, 5, FALSE, TRUE);
    ASSERT_EQ(control->m_nodes.Find(5), nullptr);
    EXPECT_EQ(Call(flow_dispid::CreateNewNode, VTS_I4 VTS_I4 VTS_PI2, 300, 600, &package).iVal, 5);
}

// The host makes the control by its program id's class id, as a child window of its own.
class HostTest : public FlowTest {};

TEST_F(HostTest, TheControl_IsMadeByTheClassIdOfItsProgramId_AsAChildOfTheHost) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("Procyra.FlowDiagram.1", &clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_FlowDiagramControl);
    IDispatch* made = nullptr;
    const HWND window = CreateControlWindow(clsid, host.m_hWnd, CRect(0, 0, 400, 300), 412, WS_CHILD | WS_VISIBLE, &made);
    ASSERT_NE(window, 0u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetParent(window), host.m_hWnd);
    EXPECT_EQ(InvokeHelper(made, flow_dispid::DiagramInit, DISPATCH_METHOD, nullptr, VTS_I2, 1), S_OK);
    made->Release();
}

}  // namespace
