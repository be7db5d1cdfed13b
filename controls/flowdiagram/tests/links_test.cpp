// Links: the host asked before a link is made and told after; a refusal leaves no trace; where the
// ends meet their nodes once both are arranged (straight across the common stretch, on an allowed
// side, a loop on a free side); nodes that cannot take an end; labels placed beside a link.
#include "flow_fixture.h"

#include "platform/testing/render_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class Links : public ClassDiagramTest {
protected:
    void SetUp() override {
        ClassDiagramTest::SetUp();
        a = Place(kClassTool, 200, 200);  // 120..280 x 160..240
        b = Place(kClassTool, 600, 200);  // 520..680 x 160..240
        events.clear();
    }
    CNode* draw(int x1, int y1, int x2, int y2, int tool = kAssociationTool) {
        return View()->CreateLink(x1, y1, x2, y2, tool, FALSE, 0, 0);
    }
    CNode* a = nullptr;
    CNode* b = nullptr;
};

TEST_F(Links, ConnectComesFirst_ThenCreateNode_WithEndsOnTheNearestSides) {
    ShapeKindFlags offered = 0;
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event != flow_event::Connect) return;
        EXPECT_EQ(args.Ref<CNode>(0), a);
        EXPECT_EQ(args.Ref<CNode>(1), b);
        offered = *args.Ref<ShapeKindFlags>(2);
        *args.Ref<ShapeKindFlags>(2) = 0x0040000000000000;  // the host chooses another kind
    };
    CNode* link = draw(275, 200, 525, 210);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::Connect, flow_event::CreateNode}));
    EXPECT_EQ(offered, 0x0080000000000000u);
    EXPECT_EQ(link->m_kind, 0x0040000000000000u);
    EXPECT_EQ(link->m_id, 3);
    EXPECT_EQ(link->m_name, "Association 2:3");
    EXPECT_EQ(link->m_fromId, 1);
    EXPECT_EQ(link->m_toId, 2);
    EXPECT_EQ(link->m_routeCount, 2);
    EXPECT_EQ(link->m_route[0].x, 280);  // a's right side
    EXPECT_EQ(link->m_route[0].y, 200);
    EXPECT_EQ(link->m_route[1].x, 520);  // b's left side
    EXPECT_EQ(link->m_route[1].y, 200) << "across the middle of the common height 160..240";
    EXPECT_EQ(a->m_lastPort, 0);
    EXPECT_EQ(b->m_lastPort, 0);
    EXPECT_EQ(link->m_fromPort, 0);
    EXPECT_EQ(View()->GetSelectedId(), 2) << "a link is not selected by its making";
    // Moving a node: both ends go to the middle of the new common height 200..240.
    View()->MoveNode(b, 0, 40, FALSE);
    EXPECT_EQ(link->m_routeCount, 2);
    EXPECT_EQ(link->m_route[1].y, 220);
    EXPECT_EQ(link->m_route[0].y, 220);
}

TEST_F(Links, ARefusal_LeavesNothing_NotEvenConnectionPoints) {
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::Connect) *args.Ref<BOOL>(3) = FALSE;
    };
    EXPECT_EQ(draw(275, 200, 525, 200), nullptr);
    EXPECT_EQ(events, std::vector<LONG>{flow_event::Connect});
    EXPECT_EQ(control->m_nodes.GetCount(), 2);
    EXPECT_EQ(a->m_lastPort, -1);
    EXPECT_EQ(b->m_lastPort, -1);
    // Again and again: the 201 points of a node are never used up by refused links.
    for (int i = 0; i < 250; ++i) draw(275, 200, 525, 200);
    EXPECT_EQ(a->m_lastPort, -1);
    onEvent = nullptr;
    EXPECT_NE(draw(275, 200, 525, 200), nullptr);
}

TEST_F(Links, ALinkToItsOwnNode_LoopsOnTheFreeLeftSide_EndingAtAThirdAndStartingAtTwoThirds) {
    CNode* self = draw(200, 165, 200, 165);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->m_fromId, a->m_id);
    EXPECT_EQ(self->m_toId, a->m_id);
    // a is 120..280 x 160..240: start (120, 160 + 2 x 26), end (120, 160 + 26), 30 out to the left.
    ASSERT_EQ(self->m_routeCount, 4);
    EXPECT_EQ((std::vector<LONG>{self->m_route[0].x, self->m_route[0].y, self->m_route[1].x, self->m_route[1].y,
                                 self->m_route[2].x, self->m_route[2].y, self->m_route[3].x, self->m_route[3].y}),
              (std::vector<LONG>{120, 212, 90, 212, 90, 186, 120, 186}));
    EXPECT_EQ(a->m_lastPort, 1) << "one point for each end";
}

TEST_F(Links, AnEndWhoseSideTowardTheOtherIsNotAllowed_TakesTheLeft_AndTwoLinksShareTheCommonHeight) {
    // Only left and bottom ends: b lies to the right, level with a, so the left side.
    a->m_connectRule.outSides = node_side::kLeft | node_side::kBottom;
    CNode* link = draw(278, 190, 600, 200);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_route[0].x, 120);
    EXPECT_EQ(link->m_route[0].y, 200);
    // A second link between the two: 160 + 2 x 26 and 160 + 26 (step (240 - 160) / 3).
    CNode* lower = draw(250, 238, 600, 200);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(link->m_route[0].y, 212);
    EXPECT_EQ(lower->m_route[0].x, 120);
    EXPECT_EQ(lower->m_route[0].y, 186);
}

TEST_F(Links, NodesThatCannotTakeAnEnd_GetNoLink) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int x1, y1, x2, y2;
    };
    CNode* existing = nullptr;
    const Case cases[] = {
        {"a source without out-sides", [&] { a->m_connectRule.outSides = 0; }, 275, 200, 525, 200},
        {"a target without in-sides", [&] { b->m_connectRule.inSides = 0; }, 275, 200, 525, 200},
        {"no object at the end", [] {}, 275, 200, 400, 400},
        {"no object at the start", [] {}, 400, 400, 525, 200},
        {"a source whose points are all used", [&] { a->m_lastPort = 200; }, 275, 200, 525, 200},
        {"a target whose points are all used", [&] { b->m_lastPort = 200; }, 275, 200, 525, 200},
        {"a link at the end", [&] { existing = draw(275, 200, 525, 200); }, 275, 200, 400, 200},
    };
    for (const Case& c : cases) {
        a->m_connectRule.outSides = b->m_connectRule.inSides = 15;
        a->m_lastPort = b->m_lastPort = -1;
        c.prepare();
        const int before = control->m_nodes.GetCount();
        const int aPoints = a->m_lastPort, bPoints = b->m_lastPort;
        events.clear();
        EXPECT_EQ(draw(c.x1, c.y1, c.x2, c.y2), nullptr) << c.what;
        EXPECT_EQ(control->m_nodes.GetCount(), before) << c.what;
        EXPECT_EQ(a->m_lastPort, aPoints) << c.what;
        EXPECT_EQ(b->m_lastPort, bPoints) << c.what;
        EXPECT_TRUE(events.empty()) << c.what;
    }
    ASSERT_NE(existing, nullptr);
}

TEST_F(Links, ConnectTwoNode_JoinsTwoNodesById) {
    ShapeKindFlags kind = 0x0080000000000000;
    const SHORT id = Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, 1, 2, &kind).iVal;
    ASSERT_EQ(id, 3);
    const CNode* link = control->m_nodes.Find(3);
    EXPECT_EQ(link->m_fromId, 1);
    EXPECT_EQ(link->m_toId, 2);
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::Connect, flow_event::CreateNode}));
    ShapeKindFlags unknown = 0x0000000000000040;
    EXPECT_EQ(Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, 1, 2, &unknown).iVal, 0);
    EXPECT_EQ(Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, 1, 9, &kind).iVal, 0);
    EXPECT_EQ(control->m_nodes.Find(9), nullptr) << "no entry added by the lookup";
}

// A link joined by the host after the view was painted (an imported diagram) is painted along its
// whole route, its bends included, not only where other objects' repaints happen to cross it.
TEST_F(Links, ConnectTwoNode_OnAPaintedView_PaintsTheWholeRoute) {
    CNode* c = Place(kClassTool, 450, 520);  // 370..530 x 480..560: below and right of a
    Frame()->MoveWindow(0, 0, 900, 700, FALSE);
    View()->m_selectedId = 0;
    View()->m_selectedNode = nullptr;
    ASSERT_FALSE(RenderWindowToImage(View()->m_hWnd).empty());  // everything pending painted
    ShapeKindFlags kind = 0x0080000000000000;
    const SHORT id = Call(flow_dispid::ConnectTwoNode, VTS_I2 VTS_I2 VTS_PI2, a->m_id, c->m_id, &kind).iVal;
    const CNode* link = control->m_nodes.Find(static_cast<uint16_t>(id));
    ASSERT_NE(link, nullptr);
    ASSERT_GE(link->m_routeCount, 3) << "a route with a bend";
    const RenderedImage image = RenderWindowToImage(View()->m_hWnd);
    ASSERT_FALSE(image.empty());
    // Every straight piece, 10 pixels clear of its ends (where corners round off and heads sit).
    for (int i = 0; i + 1 < link->m_routeCount; ++i) {
        const POINT p = link->m_route[i], n = link->m_route[i + 1];
        const int length = std::abs(n.x - p.x) + std::abs(n.y - p.y);
        for (int at = 10; at <= length - 10; ++at) {
            const int x = p.x + (n.x - p.x) * at / length, y = p.y + (n.y - p.y) * at / length;
            EXPECT_EQ(image.countDark(RECT{x - 1, y - 1, x + 2, y + 2}) > 0, true)
                << "piece " << i << " at " << x << "," << y;
            if (image.countDark(RECT{x - 1, y - 1, x + 2, y + 2}) == 0) break;
        }
    }
}

TEST_F(Links, Labels_SnapBesideTheLink) {
    CNode* link = draw(275, 200, 525, 200);
    ASSERT_NE(link, nullptr);
    // A horizontal straight link: its slope counts as 0.001, the label goes to the foot of the
    // perpendicular moved by the distance along it.
    link->m_texts[0].height = 10;
    POINT p{400, 230};
    ASSERT_TRUE(View()->SnapLinkLabel(link, 0, &p));
    EXPECT_NEAR(p.x, 400, 1);
    EXPECT_NEAR(p.y, 210, 1);
    // A routed link: beside a vertical segment the text turns, unless it has a line break.
    link->m_textAlongLink = 0;
    link->m_routeCount = 4;
    link->m_route[0] = POINT{280, 200};
    link->m_route[1] = POINT{400, 200};
    link->m_route[2] = POINT{400, 300};
    link->m_route[3] = POINT{520, 300};
    link->m_texts[0].text = "one";
    p = POINT{390, 250};
    ASSERT_TRUE(View()->SnapLinkLabel(link, 0, &p));
    EXPECT_EQ(p.x, 390);
    EXPECT_EQ(link->m_texts[0].font.lfEscapement, 900);
    link->m_texts[0].text = "one\r\ntwo";
    link->m_texts[0].rect = RECT{0, 0, 40, 30};
    p = POINT{390, 250};
    ASSERT_TRUE(View()->SnapLinkLabel(link, 0, &p));
    EXPECT_EQ(p.x, 380);
    EXPECT_EQ(link->m_texts[0].font.lfEscapement, 0);
    p = POINT{700, 700};
    EXPECT_FALSE(View()->SnapLinkLabel(link, 0, &p)) << "beside no segment";
    EXPECT_EQ(p.x, 700);

    View()->PlaceTextEntry(link, 0, 300, 220);
    EXPECT_EQ(link->m_texts[0].rect.left, 300);
    EXPECT_EQ(link->m_texts[0].rect.top, 220);
    EXPECT_GT(link->m_texts[0].rect.right, 300);
    link->m_texts[0].font.lfEscapement = link->m_texts[0].font.lfOrientation = 900;
    View()->PlaceTextEntry(link, 0, 300, 220);
    const RECT turned = link->m_texts[0].rect;
    EXPECT_EQ(turned.left, 300);
    EXPECT_EQ(turned.bottom, 220);
    EXPECT_LT(turned.top, 220);
}

}  // namespace
