// The view as the user works it: a tool from the Construction bar places its shape where the
// mouse is pressed, a link tool draws from one shape to another, the pointer drags a shape to
// another cell (the host told, and able to change where), Delete removes the selection after
// asking; painted, the grid lies under the shapes.
#include "flow_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/win32/commctrl.h"

#include <gtest/gtest.h>

namespace {

class ViewTest : public ClassDiagramTest {
protected:
    void SetUp() override {
        ClassDiagramTest::SetUp();
        Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
        events.clear();
    }
    void choose(UINT command) {
        CBtoolBar& bar = Frame()->m_constructionBar;
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), static_cast<LPARAM>(bar.m_hWnd));
    }
    void press(int x, int y) { View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void moveTo(int x, int y) { View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void release(int x, int y) { View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
};

TEST_F(ViewTest, TheUserPlacesTwoClasses_LinksThem_DragsOne_AndDeletesIt) {
    choose(kClassTool);
    EXPECT_EQ(View()->m_currentTool, kClassTool);
    EXPECT_TRUE(Frame()->m_constructionBar.SendMessage(TB_ISBUTTONCHECKED, kClassTool, 0));
    click(130, 170);
    click(460, 120);
    ASSERT_EQ(control->m_nodes.GetCount(), 2);
    CNode* first = control->m_nodes.Find(1);
    CNode* second = control->m_nodes.Find(2);
    EXPECT_EQ(first->Centre().x, 150);
    EXPECT_EQ(first->Centre().y, 150);
    EXPECT_EQ(second->Centre().x, 450);

    choose(kAssociationTool);
    EXPECT_FALSE(Frame()->m_constructionBar.SendMessage(TB_ISBUTTONCHECKED, kClassTool, 0));
    press(200, 150);
    EXPECT_EQ(View()->m_drawingMode, 1);
    moveTo(300, 150);
    EXPECT_EQ(View()->m_rubberEnd.x, 300);
    release(420, 150);
    EXPECT_EQ(View()->m_drawingMode, 0);
    ASSERT_EQ(control->m_nodes.GetCount(), 3);
    const CNode* link = control->m_nodes.Find(3);
    EXPECT_EQ(link->m_fromId, 1);
    EXPECT_EQ(link->m_toId, 2);
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::CreateNode, flow_event::CreateNode, flow_event::Connect,
                                          flow_event::CreateNode}));

    // The pointer drags the first class down two cells; the host moves it one cell further right.
    choose(600);
    events.clear();
    LONG told[4] = {};
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event != flow_event::MoveNode) return;
        for (int i = 0; i < 4; ++i) told[i] = *args.Ref<LONG>(static_cast<UINT>(i + 1));
        *args.Ref<LONG>(3) += 100;
    };
    press(150, 150);
    EXPECT_EQ(View()->GetSelectedId(), 1);
    moveTo(150, 250);
    release(150, 350);
    EXPECT_EQ(events, std::vector<LONG>{flow_event::MoveNode});
    EXPECT_EQ((std::vector<LONG>(told, told + 4)), (std::vector<LONG>{150, 150, 150, 350}));
    EXPECT_EQ(first->Centre().x, 250);
    EXPECT_EQ(first->Centre().y, 350);
    EXPECT_EQ(link->m_route[0].y, first->m_ports[link->m_fromPort].y) << "the link follows";
    // Onto the second class's cell: refused, nothing moves, the host is not told.
    onEvent = nullptr;
    events.clear();
    press(250, 350);
    moveTo(350, 250);
    release(450, 150);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(first->Centre().y, 350);

    // Delete asks first; a refusal keeps it.
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::AskToDeleteNode) *args.Ref<BOOL>(1) = FALSE;
    };
    View()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(control->m_nodes.GetCount(), 3);
    onEvent = nullptr;
    events.clear();
    View()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::AskToDeleteNode, flow_event::DeleteNode, flow_event::DeleteNode}));
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
}

TEST_F(ViewTest, Painting_ShowsTheGridUnderTheShapes) {
    ASSERT_NE(Place(kClassTool, 250, 250), nullptr);
    Frame()->MoveWindow(0, 0, 700, 500, FALSE);
    const RenderedImage image = RenderWindowToImage(View()->m_hWnd);
    ASSERT_FALSE(image.empty());
    // Grid lines every 100 pixels, light grey; white between them.
    EXPECT_EQ(image.pixel(100, 50), 0xC0C0C0u);
    EXPECT_EQ(image.pixel(50, 100), 0xC0C0C0u);
    EXPECT_EQ(image.pixel(50, 50), 0xFFFFFFu);
    // The class: its outline black where a grid line would run, its inside white.
    EXPECT_EQ(image.pixel(200, 210), 0x000000u);
    EXPECT_EQ(image.pixel(300, 280), 0xFFFFFFu) << "the class covers the grid line";
    Call(flow_dispid::EnableGrid, VTS_BOOL, FALSE);
    EXPECT_EQ(RenderWindowToImage(View()->m_hWnd).pixel(100, 50), 0xFFFFFFu);
}

// The host's MoveNode handler decides where a dragged shape goes: the values it leaves are the move
// and its undo step.
TEST_F(ViewTest, AMoveNodeHandlerWriting400IntoNewX_PutsTheCentreThere_WithSnapping) {
    choose(kClassTool);
    click(130, 170);
    CNode* node = control->m_nodes.Find(1);
    ASSERT_NE(node, nullptr);
    choose(600);
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::MoveNode) *args.Ref<LONG>(3) = 400;
    };
    press(150, 150);
    moveTo(150, 250);
    release(150, 350);
    EXPECT_EQ(node->Centre().x, 400);
    EXPECT_EQ(node->Centre().y, 350);
    onEvent = nullptr;
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_EQ(node->Centre().x, 150);
    EXPECT_EQ(node->Centre().y, 150);
}

}  // namespace

namespace {

// The window's scrolling and keys: 0 to 31000 on both bars, line steps of one zoom value, page
// steps of the client size in whole zoom values, and the editor closed by the first scroll.
class WindowScrolling : public ClassDiagramTest {
protected:
    void key(UINT vk) { View()->SendMessage(WM_KEYDOWN, vk, 0); }
    int position(int bar) { return GetScrollPos(View()->m_hWnd, bar); }
};

TEST_F(WindowScrolling, ArrowKeysAtTheEnds_ChangeNothing) {
    ASSERT_EQ(View()->m_scrollY, 0);
    key(VK_UP);
    key(VK_LEFT);
    EXPECT_EQ(View()->m_scrollY, 0);
    EXPECT_EQ(View()->m_scrollX, 0);
    key(VK_DOWN);
    EXPECT_EQ(View()->m_scrollY, 100) << "one zoom value";
    View()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    SCROLLINFO info;
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(View()->m_hWnd, SB_VERT, &info);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 31000);
    SetScrollPos(View()->m_hWnd, SB_VERT, 31000, FALSE);
    View()->m_scrollY = 31000;
    key(VK_DOWN);
    EXPECT_EQ(View()->m_scrollY, 31000);
    EXPECT_EQ(position(SB_VERT), 31000);
}

TEST_F(WindowScrolling, APageStepWithHeight250AtZoom100_Moves200) {
    View()->MoveWindow(0, 0, 400, 250, FALSE);
    CRect client;
    View()->GetClientRect(&client);
    View()->MoveWindow(0, 0, 400, 250 + (250 - client.Height()), FALSE);  // room for the bar
    View()->GetClientRect(&client);
    ASSERT_EQ(client.Height(), 250);
    key(VK_NEXT);
    EXPECT_EQ(View()->m_scrollY, 200);
    EXPECT_EQ(position(SB_VERT), 200);
    key(VK_PRIOR);
    EXPECT_EQ(View()->m_scrollY, 0);
}

TEST_F(WindowScrolling, TheFirstScrollWhileEditing_OnlyClosesTheEditor) {
    CNode* node = Place(kClassTool, 200, 200);
    ASSERT_NE(node, nullptr);
    View()->OpenTextEditor(node, 0);
    ASSERT_NE(View()->m_editor, nullptr);
    key(VK_NEXT);
    EXPECT_EQ(View()->m_scrollY, 0) << "Page Down goes to the editor";
    View()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(View()->m_editor, nullptr);
    EXPECT_EQ(View()->m_scrollY, 0);
    View()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(View()->m_scrollY, 100);
}

TEST_F(WindowScrolling, MadeWithThePointerTool_TheDefaultPrintersBlocks_AndTimer20) {
    EXPECT_EQ(View()->m_currentTool, 600);
    // Whether or not a default printer answers, the window exists; here "PDF" always does.
    EXPECT_NE(View()->m_printerDevMode, 0u);
    EXPECT_NE(View()->m_printerDevNames, 0u);
    EXPECT_TRUE(KillTimer(View()->m_hWnd, 20)) << "the blink timer runs";
    // Escape takes the pointer again; Delete with a shape tool does nothing.
    CNode* node = Place(kClassTool, 200, 200);
    ASSERT_NE(node, nullptr);
    View()->m_currentTool = kClassTool;
    key(VK_DELETE);
    EXPECT_NE(control->m_nodes.Find(node->m_id), nullptr);
    key(VK_ESCAPE);
    EXPECT_EQ(View()->m_currentTool, 600);
}

}  // namespace
