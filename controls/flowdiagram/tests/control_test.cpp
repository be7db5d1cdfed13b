// The control made by its class id in a host window: its fresh state, its frame with the view and
// the bars, DiagramInit through the dispatch interface, the members that drive grid, colour and
// bars, and the events with their suppression.
#include "flow_fixture.h"

#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/commctrl.h"

#include <gtest/gtest.h>

namespace {

using ControlTest = FlowTest;

TEST_F(ControlTest, FreshControl_HasTheGenericTemplate_AndFindsOnlyClassAndActorWhileInactive) {
    MakeControl(false);
    EXPECT_EQ(control->m_template.name, "Generic");
    EXPECT_EQ(control->m_template.gridWidth, 100);
    EXPECT_EQ(control->m_template.snapToGrid, FALSE);
    EXPECT_EQ(control->m_template.backgroundColour, 0xFFFFFFFFu);
    EXPECT_EQ(control->m_diagramKind, 0);
    EXPECT_EQ(control->m_backColour, 0xFFFFFFu);
    EXPECT_EQ(control->m_frame, nullptr);
    int active = 0;
    for (const ShapeDefinition& d : control->m_template.shapes) active += d.active;
    EXPECT_EQ(active, 0);
    EXPECT_EQ(control->FindShapeCommand(0x02000000), 526);
    EXPECT_EQ(control->FindShapeCommand(0x10000000), 527);
    EXPECT_EQ(control->FindShapeCommand(0x100), 0) << "the Rectangle is inactive";
    EXPECT_EQ(control->FindShapeCommand(0x0020000000000000), 0);
    // Members that need the window answer 0 before it exists.
    EXPECT_EQ(Call(flow_dispid::GetGridWidth, VTS_NONE).lVal, 0);
    LONG frameWindow = 7;
    Call(flow_dispid::GetMainWindow, VTS_PI4, &frameWindow);
    EXPECT_EQ(frameWindow, 0);
    EXPECT_EQ(FlowModule().ColourTable().size(), 252u) << "the display has more than 256 colours";
    EXPECT_NE(FlowModule().NodeObjectFormat(), 0u);
}

TEST_F(ControlTest, InPlace_TheFrameFillsTheControl_WithTheViewAndThreeBars) {
    MakeControl();
    CFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(GetDlgCtrlID(View()->m_hWnd), 400);
    EXPECT_EQ(GetParent(frame->m_hWnd), controlWindow);
    RECT controlClient, frameRect;
    GetClientRect(controlWindow, &controlClient);
    frame->GetWindowRect(&frameRect);
    EXPECT_EQ(frameRect.right - frameRect.left, controlClient.right);
    EXPECT_EQ(frameRect.bottom - frameRect.top, controlClient.bottom);
    // Resizing the control resizes the frame to its client area.
    MoveWindow(controlWindow, 0, 0, 640, 480, TRUE);
    frame->GetWindowRect(&frameRect);
    EXPECT_EQ(frameRect.right - frameRect.left, 640);
    EXPECT_EQ(frameRect.bottom - frameRect.top, 480);

    for (int bar : {2, 3, 4}) EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, bar).boolVal, VARIANT_TRUE) << bar;
    EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, 1).boolVal, VARIANT_FALSE) << "before DiagramInit";
    EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, 9).boolVal, VARIANT_FALSE);
    LONG frameWindow = 0;
    Call(flow_dispid::GetMainWindow, VTS_PI4, &frameWindow);
    EXPECT_EQ(static_cast<HWND>(frameWindow), frame->m_hWnd);
    char caption[32] = {};
    GetWindowTextA(frame->m_shapeStyleBar.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Shape Style");

    // The window goes with its host's: the frame and the view with it, the objects stay.
    ASSERT_NE(Place(kClassTool, 200, 200), nullptr);
    DestroyWindow(controlWindow);
    EXPECT_EQ(control->m_frame, nullptr);
    EXPECT_EQ(control->View(), nullptr);
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    EXPECT_EQ(Call(flow_dispid::GetGridWidth, VTS_NONE).lVal, 0);
}

TEST_F(ControlTest, DiagramInit_BuildsTheConstructionBar_AndKeepsEveryKindsShapesActive) {
    MakeControl();
    EXPECT_EQ(Call(flow_dispid::DiagramInit, VTS_I2, 0).boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(flow_dispid::DiagramInit, VTS_I2, 10).boolVal, VARIANT_FALSE);
    EXPECT_EQ(control->m_diagramKind, 10) << "stored even when refused";
    EXPECT_FALSE(Frame()->m_constructionBar.m_hWnd);

    EXPECT_EQ(Call(flow_dispid::DiagramInit, VTS_I2, 1).boolVal, VARIANT_TRUE);
    CBtoolBar& bar = Frame()->m_constructionBar;
    ASSERT_TRUE(bar.m_hWnd);
    const UINT expected[12] = {600, 0, 552, 524, 551, 557, 0, 526, 511, 554, 555, 556};
    ASSERT_EQ(bar.GetCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bar.GetItemID(i), expected[i]) << i;
    // Each button shows its shape's image: the Class's is 13, the Package's 40.
    TBBUTTON button;
    bar.SendMessage(TB_GETBUTTON, 7, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(button.iBitmap, 13);
    bar.SendMessage(TB_GETBUTTON, 8, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(button.iBitmap, 40);
    EXPECT_EQ(Frame()->GetButtonImage(600), 0);
    EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, 1).boolVal, VARIANT_TRUE);
    EXPECT_TRUE(bar.GetStyle() & CCS_VERT) << "docked on the left";
    // The rulers read the grid width from the template; the ruler block keeps what it held.
    ASSERT_NE(Frame()->m_rulers, nullptr);
    EXPECT_EQ(Frame()->m_rulers->GridWidth(), 100);
    control->m_template.gridWidth = 150;
    EXPECT_EQ(Frame()->m_rulers->GridWidth(), 150);
    control->m_template.gridWidth = 100;
    for (int offset = 0; offset < 4; ++offset) EXPECT_EQ(control->m_template.ruler[offset], 0) << offset;
    EXPECT_EQ(control->m_backColour, 0xFFFFFFFFu) << "the template's background colour";

    EXPECT_EQ(Call(flow_dispid::DiagramInit, VTS_I2, 7).boolVal, VARIANT_TRUE);
    EXPECT_EQ(control->m_diagramKind, 7);
    EXPECT_EQ(bar.GetCount(), 13);
    EXPECT_TRUE(control->m_template.shapes[26].active) << "the class diagram's Class stays";
    EXPECT_TRUE(control->m_template.shapes[13].active);
    EXPECT_EQ(control->FindShapeCommand(0x1), 513);
}

TEST_F(ControlTest, GridSnapColourAndBars_FollowTheirMembers) {
    MakeControl();
    EXPECT_EQ(Call(flow_dispid::GetGridWidth, VTS_NONE).lVal, -100);
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    EXPECT_TRUE(control->m_gridShown);
    EXPECT_TRUE(View()->m_snap);
    EXPECT_EQ(Call(flow_dispid::GetGridWidth, VTS_NONE).lVal, 100);
    Call(flow_dispid::SnapToGrid, VTS_BOOL, FALSE);
    EXPECT_TRUE(control->m_gridShown) << "snapping leaves the grid drawn";
    EXPECT_EQ(Call(flow_dispid::GetGridWidth, VTS_NONE).lVal, -100);
    Call(flow_dispid::EnableGrid, VTS_BOOL, FALSE);
    EXPECT_FALSE(control->m_gridShown);
    EXPECT_FALSE(control->m_template.snapToGrid);
    // The Diagram View bar's grid button does the same as EnableGrid with the opposite.
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(frame_command::kGrid, BN_CLICKED),
                         static_cast<LPARAM>(Frame()->m_diagramViewBar.m_hWnd));
    EXPECT_TRUE(control->m_gridShown);
    EXPECT_TRUE(View()->m_snap);

    ASSERT_EQ(Put(flow_dispid::BackColor, VTS_I4, 0x00FF00), S_OK);
    EXPECT_EQ(Get(flow_dispid::BackColor).lVal, 0x00FF00);
    EXPECT_TRUE(control->IsModified());

    ASSERT_EQ(Put(flow_dispid::ToolBarStatus, VTS_I2 VTS_BOOL, 3, FALSE), S_OK);
    EXPECT_EQ(Get(flow_dispid::ToolBarStatus, VTS_I2, 3).boolVal, VARIANT_FALSE);
    EXPECT_FALSE(Frame()->m_formattingBar.GetStyle() & WS_VISIBLE);
    ASSERT_EQ(Put(flow_dispid::ToolBarStatus, VTS_I2 VTS_BOOL, 3, TRUE), S_OK);
    EXPECT_TRUE(Frame()->m_formattingBar.GetStyle() & WS_VISIBLE);
}

TEST_F(ControlTest, Events_GoToTheHost_AndSuppressionAnswersTheQuestionsUnasked) {
    MakeControl();
    CNode node;
    BOOL askedAnswer = -1;
    onEvent = [&](LONG event, const DispatchArgs& args) {
        // Every object arrives by its address; questions carry the address of a 32-bit flag.
        if (event == flow_event::AskToDeleteNode) {
            EXPECT_EQ(args.Ref<CNode>(0), &node);
            askedAnswer = *args.Ref<BOOL>(1);
            *args.Ref<BOOL>(1) = FALSE;
        }
    };
    EXPECT_FALSE(control->FireAskToDeleteNode(&node)) << "the host refused";
    EXPECT_EQ(askedAnswer, TRUE) << "preset";
    EXPECT_FALSE(control->FireEnterDrag(&node)) << "preset FALSE and not changed";

    struct Case {
        LONG event;
        std::function<BOOL()> fire;  // the answer, TRUE for events that ask nothing
        BOOL suppressedAnswer;
        bool firedWhileSuppressed;
    };
    ShapeKindFlags kind = 0x0020000000000000;
    CString text("new");
    LONG x = 1, y = 2;
    const Case cases[] = {
        {flow_event::CreateNode, [&] { control->FireCreateNode(&node); return TRUE; }, TRUE, false},
        {flow_event::Connect, [&] { return control->FireConnect(&node, &node, &kind); }, TRUE, false},
        {flow_event::DeleteNode, [&] { control->FireDeleteNode(&node); return TRUE; }, TRUE, false},
        {flow_event::GetNodeProperty, [&] { control->FireGetNodeProperty(&node); return TRUE; }, TRUE, false},
        {flow_event::NodeTextBeingChange, [&] { return control->FireNodeTextBeingChange(&node, 1, &text); }, TRUE, false},
        {flow_event::AskToDeleteNode, [&] { return control->FireAskToDeleteNode(&node); }, TRUE, false},
        {flow_event::NodeDblClick, [&] { control->FireNodeDblClick(&node); return TRUE; }, TRUE, true},
        {flow_event::AskToPasteNode, [&] { return control->FireAskToPasteNode(&node); }, TRUE, false},
        {flow_event::EnterDrag, [&] { return control->FireEnterDrag(&node); }, FALSE, false},
        {flow_event::ObjectDroped, [&] { control->FireObjectDroped(&node, 3, 4); return TRUE; }, TRUE, false},
        {flow_event::UpdateNodeData, [&] { control->FireUpdateNodeData(&node); return TRUE; }, TRUE, true},
        {flow_event::MoveNode, [&] { control->FireMoveNode(&node, &x, &y, &x, &y); return TRUE; }, TRUE, false},
        {flow_event::LayOutActivity, [&] { control->FireLayOutActivity(); return TRUE; }, TRUE, true},
    };
    onEvent = nullptr;
    control->m_eventsSuppressed = TRUE;
    for (const Case& c : cases) {
        events.clear();
        EXPECT_EQ(c.fire(), c.suppressedAnswer) << c.event;
        EXPECT_EQ(events.size(), c.firedWhileSuppressed ? 1u : 0u) << c.event;
    }
    control->m_eventsSuppressed = FALSE;
    for (const Case& c : cases) {
        events.clear();
        c.fire();
        EXPECT_EQ(events, std::vector<LONG>{c.event}) << c.event;
    }
}

}  // namespace
