// Geometry of diagram objects and the arrangement of connection points, on objects put straight
// into a control's node map: hit tests at the edges, routes between ports, where link ends attach,
// re-fitting, and how a shape's links spread over its sides.
#include "controls/flowdiagram/connection_points.h"
#include "flow_fixture.h"

#include <gtest/gtest.h>

namespace {

// The helpers bypass the control's own ways of making nodes, so a test decides the exact
// rectangle, sides and ports. A link refers to its shapes by id and to its ends by port index
// within each shape, which is why shapes are made before their links.
class Geometry : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MakeControl();
        Call(flow_dispid::DiagramInit, VTS_I2, 7);  // a state diagram: plain boxes
    }
    // A shape of kind 0x1 on the rectangle, with the sides it allows.
    CNode* shape(RECT r, uint16_t in = 15, uint16_t out = 15) {
        auto* node = new CNode;
        // The id counts as taken only once the node is in the map, so SetAt has to come before the
        // next id is asked for.
        node->m_id = control->m_nodes.LowestFreeId();
        node->m_kind = 0x1;
        node->m_rect = r;
        // The first two masks have every bit set, leaving the sides as the only limit; 15 holds
        // the bits of all four.
        node->m_connectRule = NodeConnectRule{~0ull, ~0ull, in, out};
        node->m_pView = View();
        control->m_nodes.SetAt(node->m_id, node);
        return node;
    }
    // A link between the two with a connection point at each end (the given points, else the
    // centres), routed.
    CNode* link(CNode* from, CNode* to, POINT start = {-1, -1}, POINT end = {-1, -1}) {
        auto* l = new CNode;
        l->m_id = control->m_nodes.LowestFreeId();
        l->m_kind = 0x0080000000000000ull;
        l->m_fromId = from->m_id;
        l->m_toId = to->m_id;
        // A negative x selects the centre, so a port cannot be placed at a negative x through this
        // helper. For a loop, where both shapes are the same, the two calls add two ports to it.
        l->m_fromPort = static_cast<uint16_t>(from->AddPort(start.x < 0 ? from->Centre() : start));
        l->m_toPort = static_cast<uint16_t>(to->AddPort(end.x < 0 ? to->Centre() : end));
        // Starts as a straight line between the two ports. Tests that want corners call RouteLink
        // or arrange the shapes afterwards.
        l->m_routeCount = 2;
        l->m_route[0] = from->m_ports[l->m_fromPort];
        l->m_route[1] = to->m_ports[l->m_toPort];
        l->m_pView = View();
        control->m_nodes.SetAt(l->m_id, l);
        return l;
    }
    // Flattens the points to x, y, x, y, so that whole routes can be compared and printed as plain
    // numbers.
    static std::vector<LONG> route(const CNode* l) {
        std::vector<LONG> points;
        for (int i = 0; i < l->m_routeCount; ++i) {
            points.push_back(l->m_route[i].x);
            points.push_back(l->m_route[i].y);
        }
        return points;
    }
    // A port index means something only within its own shape: pass the link's source here and its
    // target to toPoint, or another shape's point is read.
    static POINT fromPoint(const CNode* l, const CNode* s) { return s->m_ports[l->m_fromPort]; }
    static POINT toPoint(const CNode* l, const CNode* t) { return t->m_ports[l->m_toPort]; }
};

TEST_F(Geometry, HitTest_AShapeWithin3OfItsRectangle_ALevelLinkWithin3OfItsLine) {
    // The rectangle grown by 3 is 97..203 by 97..163, and as usual for a RECT its right and bottom
    // edges are outside. So 97 hits but 203 does not, and the lowest hit is at 162.
    CNode* box = shape(RECT{100, 100, 200, 160});
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c : {Case{97, 130, true}, Case{96, 130, false}, Case{202, 130, true}, Case{203, 130, false},
                         Case{150, 97, true}, Case{150, 96, false}, Case{150, 162, true}, Case{150, 163, false}})
        EXPECT_EQ(box->HitTest(c.x, c.y) != 0, c.hit) << c.x << "," << c.y;
    CNode* other = shape(RECT{400, 100, 500, 160});
    CNode* level = link(box, other, POINT{200, 130}, POINT{400, 130});
    level->m_textAlongLink = 1;
    level->RouteLink(box, other);
    // Makes sure that the hits below are measured against one level segment at y 130. Here both
    // limits are included: 127 and 133 hit, 126 and 134 miss.
    ASSERT_EQ(level->m_routeCount, 2);
    EXPECT_TRUE(level->HitTest(300, 127));
    EXPECT_FALSE(level->HitTest(300, 126));
    EXPECT_TRUE(level->HitTest(300, 133));
    EXPECT_FALSE(level->HitTest(300, 134));
}

TEST_F(Geometry, SideOfPoint_EdgesWithin4_LaterChecksWinning) {
    CNode* box = shape(RECT{100, 100, 200, 160});
    // 104 is exactly 4 from the top edge, so the limit itself still counts.
    EXPECT_EQ(box->SideOfPoint(150, 104), node_side::kTop);
    EXPECT_EQ(box->SideOfPoint(150, 157), node_side::kBottom);
    // The point is 2 from the left edge and 2 from the top, so both checks match and the later one
    // decides.
    EXPECT_EQ(box->SideOfPoint(102, 102), node_side::kLeft) << "left overrides top";
    EXPECT_EQ(box->SideOfPoint(198, 158), node_side::kRight) << "right overrides all";
    // No edge is within 4, so the nearer of left and right is taken: 20 against 80.
    EXPECT_EQ(box->SideOfPoint(180, 130), node_side::kRight) << "inside, nearer the right";
    // Top and bottom are only 30 away here and left and right 50, yet the answer is left: away
    // from the edges just the horizontal distance counts.
    EXPECT_EQ(box->SideOfPoint(150, 130), node_side::kLeft) << "a tie goes left";
}

TEST_F(Geometry, RouteLink_FacingPortsLevelWithin3_GoDirect_AndStayDirect) {
    CNode* a = shape(RECT{100, 100, 200, 160});
    CNode* b = shape(RECT{400, 100, 500, 160});
    // The ports differ by 2 in height. That is level enough for a direct line, and the route keeps
    // both heights as they are.
    CNode* l = link(a, b, POINT{200, 130}, POINT{400, 132});
    l->RouteLink(a, b);
    EXPECT_EQ(route(l), (std::vector<LONG>{200, 130, 400, 132}));
    EXPECT_EQ(l->m_textAlongLink, 1);
    // Once direct, moved ends keep a direct route.
    b->m_ports[l->m_toPort] = POINT{400, 150};
    // The ends are now 20 apart in height, too far to count as level. The m_textAlongLink set by
    // the first call is what keeps the route direct.
    l->RouteLink(a, b);
    EXPECT_EQ(route(l), (std::vector<LONG>{200, 130, 400, 150}));
    EXPECT_EQ(l->m_textAlongLink, 1);
}

TEST_F(Geometry, RouteLink_TableRows) {
    struct Case {
        const char* what;
        RECT source, target;
        POINT s, e;
        std::vector<LONG> route;
    };
    // The stand-off is 30 throughout. In the first row 70 is 100 - 30, 190 is the source's bottom
    // 160 + 30 and 270 is 300 - 30. In the third the vertical run is at 270, 30 before the target,
    // and not halfway at 250. The bottom to top row with x 150 and 151 stays one slightly slanted
    // line. In the sixth 250 is the middle of 150 and 350, and 590 is 560 + 30.
    const Case cases[] = {
        {"left to left at nearly one height: 30 out, below the source and back",
         {100, 100, 200, 160}, {300, 100, 400, 160}, {100, 130}, {300, 135},
         {100, 130, 70, 130, 70, 190, 270, 190, 270, 135, 300, 135}},
        {"left to left otherwise: 30 left of the leftmost", {100, 100, 200, 160}, {300, 300, 400, 360}, {100, 130},
         {300, 330}, {100, 130, 70, 130, 70, 330, 300, 330}},
        {"right to left, target right of source, not level", {100, 100, 200, 160}, {300, 200, 400, 260}, {200, 130},
         {300, 230}, {200, 130, 270, 130, 270, 230, 300, 230}},
        {"bottom to top straight below", {100, 100, 200, 160}, {100, 300, 200, 360}, {150, 160}, {151, 300},
         {150, 160, 151, 300}},
        {"bottom to top beside: down, across, down", {100, 100, 200, 160}, {300, 300, 400, 360}, {150, 160},
         {350, 300}, {150, 160, 150, 190, 350, 190, 350, 300}},
        {"top to bottom with the target below: around by half the way", {100, 300, 200, 360}, {300, 500, 400, 560},
         {150, 300}, {350, 560}, {150, 300, 150, 270, 250, 270, 250, 590, 350, 590, 350, 560}},
        {"right to top", {100, 100, 200, 160}, {300, 300, 400, 360}, {200, 130}, {350, 300},
         {200, 130, 350, 130, 350, 300}},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty map; the pointers of the row before must not be used after
        // this.
        control->DeleteAllNodes();
        CNode* a = shape(c.source);
        CNode* b = shape(c.target);
        CNode* l = link(a, b, c.s, c.e);
        l->RouteLink(a, b);
        EXPECT_EQ(route(l), c.route) << c.what;
        EXPECT_LE(l->m_routeCount, 6) << c.what;
    }
}

TEST_F(Geometry, PlaceLinkEnds_MiddlesOfFacingSides_AndFallbacksOnTheTargetsOwnSides) {
    CNode* a = shape(RECT{100, 100, 200, 160});
    CNode* b = shape(RECT{400, 110, 500, 170}, node_side::kTop | node_side::kBottom);
    CNode* l = link(a, b);
    // The centres are (150, 130) and (450, 140), 300 apart across and 10 down, so the link leaves
    // sideways.
    l->PlaceLinkEnds(a, b);
    // Mostly horizontal: a's right middle; b refuses its left, dy >= 0: its top middle.
    EXPECT_EQ(fromPoint(l, a).x, 200);
    EXPECT_EQ(fromPoint(l, a).y, 130);
    EXPECT_EQ(toPoint(l, b).x, 450);
    EXPECT_EQ(toPoint(l, b).y, 110);
    // The target's own in-sides decide its end, not the source's: b, below and left of a, takes
    // ends only on its bottom; a's in-sides hold only the right.
    a->m_connectRule.inSides = node_side::kRight;
    b->m_connectRule.inSides = node_side::kBottom;
    b->m_rect = RECT{0, 400, 100, 460};
    // The centres are now (150, 130) and (50, 430), so the link runs mostly downwards. The source
    // end goes by outSides, still 15, and may use the bottom although inSides holds only the
    // right. The target would be met at its top, but its mask leaves only the bottom.
    l->PlaceLinkEnds(a, b);
    EXPECT_EQ(fromPoint(l, a).x, 150) << "a's bottom middle";
    EXPECT_EQ(fromPoint(l, a).y, 160);
    EXPECT_EQ(toPoint(l, b).x, 50) << "b's bottom middle, its only allowed side";
    EXPECT_EQ(toPoint(l, b).y, 460);
    b->m_rect = RECT{100, 400, 200, 460};
    // No side allowed at either end: the middles of the facing sides, never an undefined point.
    a->m_connectRule.outSides = 0;
    b->m_connectRule.inSides = 0;
    // The target now lies straight below, its centre at (150, 430), so the facing sides are the
    // source's bottom at 160 and the target's top at 400.
    l->PlaceLinkEnds(a, b);
    EXPECT_EQ(fromPoint(l, a).x, 150);
    EXPECT_EQ(fromPoint(l, a).y, 160);
    EXPECT_EQ(toPoint(l, b).x, 150);
    EXPECT_EQ(toPoint(l, b).y, 400);
}

TEST_F(Geometry, FitParts_PointsOnAnEdgeFollowIt_PointsLeftOutsideGoToTheMiddle) {
    CNode* box = shape(RECT{100, 100, 200, 160});
    box->m_resizable = 1;
    box->m_shapeIndex = 0xFFFF;  // no definition: its own parts are re-fitted
    box->m_partCount = 1;
    box->m_parts[0] = NodePart{RECT{100, 100, 200, 160}, 0, 1};
    // One unit beyond the edge at 200, yet it still counts as on it and moves along to 300.
    box->AddPort(POINT{201, 120});  // on the right edge
    box->AddPort(POINT{150, 100});  // on the top edge
    box->AddPort(POINT{130, 140});  // inside, left outside below
    RECT wanted{100, 100, 300, 130};
    // The box becomes 100 wider and shrinks from 60 to 30 in height, so one call tests both
    // growing and shrinking.
    box->FitParts(wanted);
    EXPECT_EQ(box->m_rect.right, 300);
    EXPECT_EQ(box->m_rect.bottom, 130);
    EXPECT_EQ(box->m_ports[0].x, 300);
    EXPECT_EQ(box->m_ports[0].y, 120);
    EXPECT_EQ(box->m_ports[1].y, 100);
    // 140 lies below the new bottom 130, so y becomes (100 + 130) / 2 = 115. The x of 130 is still
    // inside and stays.
    EXPECT_EQ(box->m_ports[2].y, 115) << "below the new bottom: the middle height";
    EXPECT_EQ(box->m_ports[2].x, 130);
}

TEST_F(Geometry, OverlapAndCount) {
    CNode* a = shape(RECT{100, 100, 200, 160});
    CNode* b = shape(RECT{150, 300, 260, 360});
    int from = 0, to = 0;
    // The ranges 100..200 and 150..260 share 150..200, which is 50 long; asking from the other
    // shape gives the same.
    EXPECT_EQ(a->OverlapX(*b, &from, &to), 50);
    EXPECT_EQ(from, 150);
    EXPECT_EQ(to, 200);
    EXPECT_EQ(b->OverlapX(*a, &from, &to), 50);
    // The heights 100..160 and 300..360 share nothing, which gives -1 and not 0. A shape compared
    // with itself gives -1 too, and the two out pointers may be null.
    EXPECT_EQ(a->OverlapY(*b, nullptr, nullptr), -1);
    EXPECT_EQ(a->OverlapX(*a, nullptr, nullptr), -1);
    link(a, b);
    link(b, a);
    // Links are counted whichever way they run, so one each way makes 2.
    EXPECT_EQ(a->CountLinksWith(*b), 2);
}

// ---- Arrangement of connection points ----------------------------------------------------------------

TEST_F(Geometry, Arrange_LinksOnASideWithoutAlignedOnes_SpreadOverQuartersOrFifths) {
    // With three links the side is cut into quarters: 120 / 4 = 30 gives 130, 160 and 190. With
    // six it is cut into fifths, 120 / 5 = 24, and the four slots 124, 148, 172 and 196 are shared
    // by groups of 2, 2, 1 and 1 links.
    struct Case {
        int links;
        std::vector<LONG> ys;  // of the points on S's right side, in link order
    };
    // S is 100..200 x 100..220 (height 120); the others lie far to the right, one below the other.
    for (const Case& c : {Case{3, {130, 160, 190}}, Case{6, {124, 124, 148, 148, 172, 196}}}) {
        control->DeleteAllNodes();
        CNode* s = shape(RECT{100, 100, 200, 220});
        std::vector<CNode*> links;
        for (int i = 0; i < c.links; ++i) {
            // From 300 down and from 600 across, these share neither a height nor a width with S,
            // so no link counts as aligned.
            CNode* other = shape(RECT{600, 300 + 100 * i, 650, 340 + 100 * i});
            links.push_back(link(s, other));
        }
        // Keep them to the right side: the others are lower, so by angle they would go below.
        s->m_connectRule.outSides = node_side::kRight;
        s->ArrangeConnectionPoints(FALSE, nullptr, nullptr);
        std::vector<LONG> ys;
        for (CNode* l : links) {
            EXPECT_EQ(fromPoint(l, s).x, 200);
            ys.push_back(fromPoint(l, s).y);
        }
        EXPECT_EQ(ys, c.ys) << c.links << " links";
    }
}

TEST_F(Geometry, Arrange_SideByAngle_45_135_225_315) {
    // Each boundary belongs to the side that begins there: top is 45 up to 135, and right runs
    // from 315 through 0 to just below 45.
    EXPECT_EQ(SideByAngle(45, 15), node_side::kTop);
    EXPECT_EQ(SideByAngle(135, 15), node_side::kLeft);
    EXPECT_EQ(SideByAngle(225, 15), node_side::kBottom);
    EXPECT_EQ(SideByAngle(315, 15), node_side::kRight);
    EXPECT_EQ(SideByAngle(44.9, 15), node_side::kRight);
    // 90 degrees means the top, and as the mask lacks it the answer is 0; no other side is picked
    // instead.
    EXPECT_EQ(SideByAngle(90, node_side::kLeft), 0) << "not allowed";
    EXPECT_DOUBLE_EQ(LinkDirectionAngle(0, 0), 270);
    EXPECT_DOUBLE_EQ(LinkDirectionAngle(-5, 0), 180);
    // The conversion to degrees uses 3.1416 for pi, so a diagonal comes to about 44.9999 and falls
    // just short of the 45 where the top begins.
    EXPECT_NEAR(LinkDirectionAngle(10, 10), 45 * 3.14159265358979 / 3.1416, 1e-9);
    // The groups differ by at most one, and the larger ones come first.
    EXPECT_EQ(SplitIntoGroups(6, 4), (std::vector<int>{2, 2, 1, 1}));
}

TEST_F(Geometry, Arrange_TwoLinksBetweenShapesOneAboveTheOther_TakeTheSlotsOfTheCommonStretch) {
    CNode* upper = shape(RECT{100, 100, 220, 160});
    CNode* lower = shape(RECT{130, 300, 250, 360});
    CNode* first = link(upper, lower);
    CNode* second = link(upper, lower);
    // Both shapes are arranged, one after the other, and must arrive at the same x for each link.
    upper->ArrangeConnectionPoints(FALSE, nullptr, nullptr);
    lower->ArrangeConnectionPoints(FALSE, nullptr, nullptr);
    // Common x range 130..220: step (220 - 130) / 3 = 30; the first in order takes lo + 2 step.
    EXPECT_EQ(fromPoint(first, upper).x, 190);
    EXPECT_EQ(fromPoint(second, upper).x, 160);
    EXPECT_EQ(fromPoint(first, upper).y, 160);
    EXPECT_EQ(toPoint(first, lower).x, 190);
    EXPECT_EQ(toPoint(second, lower).x, 160);
    EXPECT_EQ(toPoint(first, lower).y, 300);
    // The lines are vertical because both ends use the common stretch. Thirds of each shape's own
    // width would give 140 and 180 above but 170 and 210 below, and the lines would slant.
    EXPECT_EQ(route(first), (std::vector<LONG>{190, 160, 190, 300})) << "two parallel vertical lines";
    EXPECT_EQ(route(second), (std::vector<LONG>{160, 160, 160, 300}));
}

TEST_F(Geometry, Arrange_Loops_FirstOnTheFreeLeftSide_TheNextOnTheNextFreeSide) {
    // The sides are 90 long, so the thirds fall on whole numbers: 130 and 160.
    CNode* s = shape(RECT{100, 100, 190, 190});
    CNode* loop = link(s, s);
    CNode* again = link(s, s);
    s->ArrangeConnectionPoints(FALSE, nullptr, nullptr);
    EXPECT_EQ(toPoint(loop, s).x, 100);
    EXPECT_EQ(toPoint(loop, s).y, 130) << "end at a third";
    EXPECT_EQ(fromPoint(loop, s).y, 160) << "start at two thirds";
    EXPECT_EQ(toPoint(again, s).x, 190) << "the right side, the left being taken";
    EXPECT_EQ(toPoint(again, s).y, 130);
}

TEST_F(Geometry, Arrange_AnIncomingLinkWithNoSideAllowed_EndsOnTheLeft_AndRegionsAreMade) {
    CNode* s = shape(RECT{100, 100, 200, 160}, 0, 15);
    CNode* other = shape(RECT{400, 400, 450, 450});
    CNode* l = link(other, s);
    HRGN before = 0, after = 0;
    // TRUE with two handles asks for the regions as well; the other tests pass FALSE and null.
    s->ArrangeConnectionPoints(TRUE, &before, &after);
    EXPECT_EQ(toPoint(l, s).x, 100);
    EXPECT_EQ(toPoint(l, s).y, 130) << "the only link of the side, at its half";
    ASSERT_NE(before, 0u);
    ASSERT_NE(after, 0u);
    RECT box;
    GetRgnBox(after, &box);
    // The region must reach at least from the link's end on the left side, x 100, to the other
    // shape's left edge at 400.
    EXPECT_LE(box.left, 100);
    EXPECT_GE(box.right, 400);
    // The regions belong to the caller, who deletes them once the box has been read.
    DeleteObject(before);
    DeleteObject(after);
}

}  // namespace
