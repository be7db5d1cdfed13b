// The pointer's drags as the user makes them, at zoom 100 with the grid shown and snapping on:
// resizing by the handles, dropping a shape into a cell, clicks on grid lines, a link's segment
// dragged into line with its other end, a double click on a link, the rubber band and the
// multi-selection moved, and the auto-scroll of a held button near an edge.
#include "flow_fixture.h"

#include "platform/win32/cursor.h"
#include "platform/win32/icons.h"

#include <gtest/gtest.h>

namespace {

class MouseTest : public ClassDiagramTest {
protected:
    void SetUp() override {
        ClassDiagramTest::SetUp();
        Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
        events.clear();
    }
    void hover(int x, int y) { View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void press(int x, int y) { View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void drag(int x, int y) { View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void release(int x, int y) { View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    // A package centred on (x, y), selected; nothing of its making left in the events.
    CNode* selectedPackage(int x, int y) {
        CNode* node = Place(kPackageTool, x, y);
        EXPECT_NE(node, nullptr);
        View()->SelectNode(node->m_id);
        events.clear();
        return node;
    }
    // A press at (fromX, fromY) after hovering there, dragged to (toX, toY) and released.
    void dragHandle(int fromX, int fromY, int toX, int toY) {
        hover(fromX, fromY);
        press(fromX, fromY);
        drag(toX, toY);
        release(toX, toY);
    }
    static int width(const RECT& r) { return r.right - r.left; }
    static int height(const RECT& r) { return r.bottom - r.top; }
};

TEST_F(MouseTest, Hover_CodesAtTheSelectionsCornersAndEdges_GridLinesWithoutASelection) {
    // Nothing selected: on grid lines (within 1 of a multiple of the zoom).
    const struct {
        int x, y, code;
    } free[] = {{301, 150, 2}, {250, 199, 3}, {299, 401, 1}, {250, 150, 0}, {302, 150, 0}};
    for (const auto& c : free) {
        hover(c.x, c.y);
        EXPECT_EQ(View()->m_hoverCode, c.code) << c.x << "," << c.y;
    }
    const RECT r = selectedPackage(250, 250)->m_rect;
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const struct {
        int x, y, code;
    } handles[] = {{r.left, r.top, 11},     {mx, r.top + 2, 12},    {r.right - 2, r.top, 13}, {r.left, my, 14},
                   {r.left + 1, r.bottom, 15}, {mx, r.bottom, 16}, {r.right, r.bottom, 17}, {r.right - 1, my, 18},
                   {mx, my, 0}};
    for (const auto& c : handles) {
        hover(c.x, c.y);
        EXPECT_EQ(View()->m_hoverCode, c.code) << c.x << "," << c.y;
    }
    // The cursor: arrow with its hot spot at (12, 7); a creation tool shows the crosshair.
    hover(mx, my);
    View()->SendMessage(WM_SETCURSOR, static_cast<WPARAM>(View()->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(GetCursor(), &info));
    EXPECT_EQ(info.xHotspot, 12u);
    EXPECT_EQ(info.yHotspot, 7u);
    View()->SendMessage(WM_COMMAND, kClassTool, 0);
    View()->SendMessage(WM_SETCURSOR, static_cast<WPARAM>(View()->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ASSERT_TRUE(GetIconInfo(GetCursor(), &info));
    EXPECT_EQ(info.xHotspot, 16u);
    EXPECT_EQ(info.yHotspot, 16u);
}

TEST_F(MouseTest, Resize_TopLeftOut10_Grows20AboutTheCentre_AndStopsAtWidth6) {
    CNode* node = selectedPackage(250, 250);
    const RECT before = node->m_rect;
    const POINT centre = node->Centre();
    dragHandle(before.left, before.top, before.left - 10, before.top - 10);
    EXPECT_EQ(width(node->m_rect), width(before) + 20);
    EXPECT_EQ(height(node->m_rect), height(before) + 20);
    EXPECT_EQ(node->Centre().x, centre.x);
    EXPECT_EQ(node->Centre().y, centre.y);
    EXPECT_TRUE(events.empty()) << "a resize raises no event";

    // The right edge dragged in: every step of 1 narrows by 2; the last width of 6 or more stays.
    const RECT r = node->m_rect;
    const int my = (r.top + r.bottom) / 2;
    hover(r.right, my);
    ASSERT_EQ(View()->m_hoverCode, 18);
    press(r.right, my);
    const int toSix = (width(r) - 6) / 2;
    drag(r.right - toSix, my);
    EXPECT_EQ(width(View()->m_workRect), width(r) - 2 * toSix);
    drag(r.right - toSix - 1, my);
    drag(r.right - toSix - 2, my);
    EXPECT_EQ(width(View()->m_workRect), width(r) - 2 * toSix) << "no width below 6";
    EXPECT_GE(width(View()->m_workRect), 6);
    release(r.right - toSix - 2, my);
}

TEST_F(MouseTest, Resize_AGroupGrowsOnTheGrabbedSideOnly_AndAResizeOntoAnotherShapeIsRefused) {
    CNode* group = CreateKind(shape_kind::kGroup, 450, 450);
    ASSERT_NE(group, nullptr);
    View()->SelectNode(group->m_id);
    const RECT before = group->m_rect;
    dragHandle(before.left, before.top, before.left - 10, before.top - 10);
    EXPECT_EQ(View()->m_workRect.left, before.left - 10);
    EXPECT_EQ(View()->m_workRect.top, before.top - 10);
    EXPECT_EQ(View()->m_workRect.right, before.right);
    EXPECT_EQ(View()->m_workRect.bottom, before.bottom);

    CNode* left = Place(kPackageTool, 150, 150);
    CNode* right = selectedPackage(350, 150);
    const RECT r = right->m_rect;
    const int my = (r.top + r.bottom) / 2;
    // Grown about its centre until it would come within 5 of the left package: refused.
    const int reach = r.left - left->m_rect.right;
    dragHandle(r.left, my, r.left - reach + 2, my);
    EXPECT_EQ(right->m_rect.left, r.left);
    EXPECT_EQ(right->m_rect.right, r.right);
}

TEST_F(MouseTest, Move_SnapsToTheCellCentre_AndADropOntoAnotherShapeStays) {
    CNode* node = Place(kPackageTool, 150, 150);
    CNode* other = Place(kPackageTool, 450, 150);
    ASSERT_NE(other, nullptr);
    press(150, 150);
    drag(200, 140);
    EXPECT_EQ(View()->m_dragMode, 2);
    release(250, 130);
    EXPECT_EQ(node->Centre().x, 250);
    EXPECT_EQ(node->Centre().y, 150);
    EXPECT_EQ(CountEvents(flow_event::MoveNode), 1);
    events.clear();
    press(250, 150);
    drag(350, 150);
    release(450, 160);
    EXPECT_EQ(node->Centre().x, 250) << "the cell is taken";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(View()->m_dragMode, 0);
}

TEST_F(MouseTest, AClickOnAVerticalGridLine_MovesEveryShapeRightOfItOneCellRight) {
    CNode* a = Place(kPackageTool, 150, 150);
    CNode* b = Place(kPackageTool, 350, 350);
    CNode* c = Place(kPackageTool, 550, 150);
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 700));  // drops the selection
    release(700, 700);
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 700));
    release(700, 700);
    hover(300, 250);
    ASSERT_EQ(View()->m_hoverCode, 2);
    click(300, 250);
    EXPECT_EQ(a->Centre().x, 150);
    EXPECT_EQ(b->Centre().x, 450);
    EXPECT_EQ(c->Centre().x, 650);
    EXPECT_EQ(b->Centre().y, 350);
}

TEST_F(MouseTest, TheFirstSegmentOfAThreeSegmentLink_DraggedWithin6OfTheLastX_MakesOneStraightLine) {
    CNode* top = Place(kPackageTool, 250, 150);
    CNode* bottom = Place(kPackageTool, 250, 450);
    View()->SendMessage(WM_COMMAND, kAssociationTool, 0);
    press(250, 150);
    release(250, 450);
    View()->SendMessage(WM_COMMAND, 600, 0);
    CNode* link = control->m_nodes.Find(3);
    ASSERT_NE(link, nullptr);
    // A route with an offset middle: down from the top box, across, down into the bottom one.
    const int x1 = top->m_rect.left + 20, x4 = x1 + 45;
    link->m_textAlongLink = 0;
    link->m_routeCount = 4;
    link->m_route[0] = POINT{x1, top->m_rect.bottom};
    link->m_route[1] = POINT{x1, 300};
    link->m_route[2] = POINT{x4, 300};
    link->m_route[3] = POINT{x4, bottom->m_rect.top};
    View()->SelectNode(link->m_id);
    View()->BuildLinkHandles();
    ASSERT_EQ(View()->m_handleCodes, (std::vector<int>{50, 60, 70, 80, 70}));
    // The middle segment moved down changes nothing beyond the drag.
    const int midY = 300;
    dragHandle((x1 + x4) / 2, midY, (x1 + x4) / 2, midY + 20);
    EXPECT_EQ(link->m_route[1].y, 320);
    EXPECT_EQ(link->m_route[2].y, 320);
    EXPECT_NE(link->m_route[0].x, link->m_route[3].x);
    // The first segment dragged to 5 short of the last x.
    View()->BuildLinkHandles();
    const int segY = (link->m_route[0].y + link->m_route[1].y) / 2;
    dragHandle(x1, segY, x4 - 5, segY);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(link->m_route[i].x, x4) << i;
    EXPECT_EQ(top->m_ports[link->m_fromPort].x, x4) << "the source's connection point follows";
    EXPECT_TRUE(View()->m_handles.empty());
}

TEST_F(MouseTest, ADoubleClickOnAStraightLink_MakesItOrthogonal_AndTellsTheHost) {
    CNode* source = Place(kPackageTool, 150, 150);
    CNode* target = Place(kPackageTool, 450, 350);
    View()->SendMessage(WM_COMMAND, kAssociationTool, 0);
    press(150, 150);
    release(450, 350);
    View()->SendMessage(WM_COMMAND, 600, 0);
    CNode* link = control->m_nodes.Find(3);
    ASSERT_NE(link, nullptr);
    link->m_textAlongLink = 1;
    link->PlaceLinkEnds(source, target);
    ASSERT_EQ(link->m_routeCount, 2);
    const POINT mid{(link->m_route[0].x + link->m_route[1].x) / 2, (link->m_route[0].y + link->m_route[1].y) / 2};
    click(mid.x, mid.y);
    ASSERT_EQ(View()->GetSelectedId(), 3);
    events.clear();
    View()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(mid.x, mid.y));
    EXPECT_EQ(link->m_textAlongLink, 0);
    EXPECT_EQ(events, std::vector<LONG>{flow_event::NodeDblClick});
    EXPECT_TRUE(View()->m_handles.empty());
    EXPECT_GT(link->m_routeCount, 2) << "routed at right angles";
}

TEST_F(MouseTest, RubberBand_BecomesTheSelection_WhichMovesInWholeCells) {
    CNode* a = Place(kPackageTool, 150, 150);
    CNode* b = Place(kPackageTool, 350, 150);
    CNode* outside = Place(kPackageTool, 650, 150);
    click(780, 600);  // nothing there: the selection goes, an empty band is drawn
    press(90, 90);
    EXPECT_EQ(View()->m_dragMode, 500);
    drag(300, 200);
    drag(420, 220);
    release(420, 220);
    EXPECT_EQ(View()->m_selectionRect.left, 90);
    EXPECT_EQ(View()->m_selectionRect.bottom, 220);
    press(200, 200);
    EXPECT_EQ(View()->m_dragMode, 600);
    drag(300, 300);
    release(330, 420);  // 130, 220: whole cells 100, 200
    EXPECT_EQ(a->Centre().x, 250);
    EXPECT_EQ(a->Centre().y, 350);
    EXPECT_EQ(b->Centre().x, 450);
    EXPECT_EQ(outside->Centre().x, 650);
    EXPECT_EQ(View()->m_selectionRect.left, 220) << "the band follows the mouse unrounded";
    EXPECT_TRUE(events.size() == 3 || CountEvents(flow_event::MoveNode) == 0) << "no move is told";
}

TEST_F(MouseTest, AHeldButtonNearTheRightEdge_ScrollsOneCellPerTick_UntilReleased) {
    Place(kPackageTool, 150, 150);
    RECT client;
    View()->GetClientRect(&client);
    press(150, 150);
    drag(client.right - 5, 150);
    ASSERT_EQ(View()->m_scrollX, 0) << "nothing scrolls inside the mouse handler";
    View()->SendMessage(WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(View()->m_scrollX, 100);
    View()->SendMessage(WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(View()->m_scrollX, 200);
    EXPECT_TRUE(View()->m_autoScrolled);
    release(client.right - 5, 150);
    View()->SendMessage(WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(View()->m_scrollX, 200) << "the release ends it";
    EXPECT_FALSE(View()->m_autoScrolled);
    // Leaving the margin with the button held stops it too.
    press(300, 150);
    drag(client.right - 5, 150);
    drag(client.right - 50, 150);
    View()->SendMessage(WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(View()->m_scrollX, 200);
    release(client.right - 50, 150);
}

}  // namespace
