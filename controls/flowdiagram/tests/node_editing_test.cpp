// The view's node operations: ids, names, snapping, the row pushed down by a new node, the host's
// refusal of a new node, deleting with links, moving, re-shaping, hit priority.
#include "flow_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class NodeEditing : public ClassDiagramTest {
protected:
    CNode* link(CNode* from, CNode* to) {
        const POINT a = from->Centre(), b = to->Centre();
        return View()->CreateLink(a.x, a.y, b.x, b.y, kAssociationTool, FALSE, 0, 0);
    }
};

TEST_F(NodeEditing, Ids_StartAtOne_AndANewObjectTakesOneMoreThanTheLargest) {
    EXPECT_EQ(View()->NewNodeId(), 1);
    CNode* a = Place(kPackageTool, 100, 100);
    CNode* b = Place(kPackageTool, 300, 100);
    CNode* c = Place(kPackageTool, 500, 100);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->m_id, 1);
    EXPECT_EQ(c->m_id, 3);
    EXPECT_EQ(c->m_name, "Package:3");
    View()->DeleteNode(3, FALSE);
    EXPECT_EQ(View()->NewNodeId(), 3);
    View()->DeleteNode(1, FALSE);
    EXPECT_EQ(View()->NewNodeId(), 3) << "a deleted id below the largest is not taken again";
    EXPECT_EQ(Place(kPackageTool, 500, 300)->m_id, 3);
    EXPECT_EQ(Place(kPackageTool, 700, 300)->m_id, 4);
}

TEST_F(NodeEditing, NewNodeId_PastTheLastId_TakesTheLowestFree_AndRefusesWhenNoneIsLeft) {
    CNode* last = View()->CreateNode(kPackageTool, 100, 100, 65535, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(View()->NewNodeId(), 1);
    CNode* lowest = Place(kPackageTool, 300, 100);
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->m_id, 1);
    EXPECT_EQ(View()->NewNodeId(), 2);
    // Every id taken (the map borrowing one object for the ids it lacks): no new object, never id 0.
    CNode borrowed;
    for (uint32_t id = 2; id < 65535; ++id) control->m_nodes.SetAt(static_cast<uint16_t>(id), &borrowed);
    EXPECT_EQ(View()->NewNodeId(), 0);
    events.clear();
    EXPECT_EQ(Place(kPackageTool, 500, 500), nullptr);
    EXPECT_TRUE(events.empty());
    for (uint32_t id = 2; id < 65535; ++id) control->m_nodes.RemoveKey(static_cast<uint16_t>(id));
    EXPECT_EQ(control->m_nodes.GetCount(), 2);
}

TEST_F(NodeEditing, ClassNode_IsNamedClassAndItsId_WithBlankAttributesAndOperations) {
    Place(kPackageTool, 100, 100);
    Place(kPackageTool, 300, 100);
    events.clear();
    CNode* classBox = Place(kClassTool, 500, 300);
    ASSERT_NE(classBox, nullptr);
    EXPECT_EQ(classBox->m_id, 3);
    EXPECT_EQ(classBox->m_name, "Class :3");
    ASSERT_EQ(classBox->m_textCount, 3);
    EXPECT_EQ(classBox->m_texts[0].text, "Class :3");
    EXPECT_EQ(classBox->m_texts[1].text, " ");
    EXPECT_EQ(classBox->m_texts[2].text, " ");
    EXPECT_EQ(classBox->m_kind, 0x02000000u);
    EXPECT_EQ(classBox->m_shapeIndex, 26);
    EXPECT_EQ(classBox->m_rect.right - classBox->m_rect.left, 160);
    EXPECT_EQ(classBox->Centre().x, 500);
    EXPECT_EQ(events, std::vector<LONG>{flow_event::CreateNode});
    EXPECT_EQ(View()->GetSelectedId(), 3) << "a new object is the selection";
    EXPECT_EQ(Frame()->m_formattingBar.m_sizeList.GetCurSel(), 4) << "its font's size, 12";
    EXPECT_EQ(Frame()->m_shapeStyleBar.m_shapeColour.GetCurSel(), 15) << "white";
    EXPECT_EQ(Frame()->m_shapeStyleBar.m_lineStyle.GetCurSel(), 0);
    EXPECT_EQ(Get(flow_dispid::SelectedNode).iVal, 3);
}

TEST_F(NodeEditing, Snapping_CentresTheNodeInItsCell_AndPushesAnOccupiedCellsRowsDown) {
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    CNode* first = Place(kPackageTool, 130, 260);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Centre().x, 150);
    EXPECT_EQ(first->Centre().y, 250);
    CNode* lower = Place(kPackageTool, 140, 430);
    CNode* higher = Place(kPackageTool, 420, 40);
    ASSERT_EQ(lower->Centre().y, 450);
    // Onto the first node's cell: it and everything below it go down one cell first.
    CNode* made = Place(kPackageTool, 170, 230);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Centre().y, 250);
    EXPECT_EQ(first->Centre().y, 350);
    EXPECT_EQ(lower->Centre().y, 550);
    EXPECT_EQ(higher->Centre().y, 50) << "above the row";
    // Without snapping nothing is pushed.
    Call(flow_dispid::EnableGrid, VTS_BOOL, FALSE);
    Place(kPackageTool, first->Centre().x, first->Centre().y);
    EXPECT_EQ(first->Centre().y, 350);
}

TEST_F(NodeEditing, HostWritingOidMinusOne_RefusesTheNode_WithOneDeleteNode) {
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::CreateNode) args.Ref<CNode>(0)->m_modelOid = -1;
    };
    EXPECT_EQ(Place(kClassTool, 200, 200), nullptr);
    EXPECT_TRUE(control->m_nodes.IsEmpty());
    EXPECT_EQ(events, (std::vector<LONG>{flow_event::CreateNode, flow_event::DeleteNode}));
    EXPECT_EQ(View()->GetSelectedId(), 0);
    // An OID the host gives is kept and read back by id.
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::CreateNode) args.Ref<CNode>(0)->m_modelOid = 4711;
    };
    CNode* kept = Place(kClassTool, 200, 200);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Call(flow_dispid::GetNodeLong, VTS_I2, kept->m_id).lVal, 4711);
    EXPECT_EQ(Call(flow_dispid::GetNodeLong, VTS_I2, 99).lVal, 0);
}

TEST_F(NodeEditing, DeletingANode_DeletesItsLinksFirst_AndALinkToItselfOnce) {
    CNode* a = Place(kClassTool, 150, 150);
    CNode* b = Place(kClassTool, 550, 150);
    ASSERT_NE(link(a, b), nullptr);
    const POINT top{a->Centre().x, a->m_rect.top + 5};
    ASSERT_NE(View()->CreateLink(top.x, top.y, top.x, top.y, kAssociationTool, FALSE, 0, 0), nullptr) << "a link to itself";
    ASSERT_EQ(control->m_nodes.GetCount(), 4);
    std::vector<uint16_t> deleted;
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event == flow_event::DeleteNode) {
            CNode* node = args.Ref<CNode>(0);
            deleted.push_back(node->m_id);
            EXPECT_EQ(control->m_nodes.Find(node->m_id), nullptr) << "already out of the map";
        }
    };
    events.clear();
    View()->DeleteNode(a->m_id, TRUE);
    EXPECT_EQ(CountEvents(flow_event::DeleteNode), 3);
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted.back(), 1) << "the node last";
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    EXPECT_NE(control->m_nodes.Find(2), nullptr);
    EXPECT_EQ(View()->GetSelectedId(), 0);
    View()->DeleteNode(77, TRUE);
    EXPECT_EQ(CountEvents(flow_event::DeleteNode), 3) << "no such object";
}

TEST_F(NodeEditing, SequenceObjects_MoveOnlySideways) {
    Call(flow_dispid::DiagramInit, VTS_I2, 3);
    CNode* object = Place(508, 200, 300);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->m_kind, 0x08000000u);
    const RECT before = object->m_rect;
    Call(flow_dispid::MoveNode, VTS_I2 VTS_I4 VTS_I4, object->m_id, 10, 30);
    EXPECT_EQ(object->m_rect.left, before.left + 10);
    EXPECT_EQ(object->m_rect.top, before.top);
    EXPECT_EQ(object->m_parts[1].rect.left, before.left + 38 + 10) << "the lifeline moves along";
    CNode* plain = Place(kClassTool, 600, 300);
    const RECT plainBefore = plain->m_rect;
    View()->MoveNode(plain, 10, 30, TRUE);
    EXPECT_EQ(plain->m_rect.top, plainBefore.top + 30);
}

TEST_F(NodeEditing, ClassMadeActorByTheHost_IsReshapedAroundTheSameCentre) {
    CNode* node = Place(kClassTool, 300, 300);
    CNode* other = Place(kClassTool, 700, 300);
    CNode* joined = link(node, other);
    ASSERT_NE(joined, nullptr);
    node->m_kind = 0x10000000;
    Call(flow_dispid::UpdateNode, VTS_I2, node->m_id);
    EXPECT_EQ(node->m_shapeIndex, 27);
    EXPECT_EQ(node->m_rect.right - node->m_rect.left, 60);
    EXPECT_EQ(node->m_rect.bottom - node->m_rect.top, 70);
    EXPECT_EQ(node->Centre().x, 300);
    EXPECT_EQ(node->Centre().y, 300);
    EXPECT_EQ(node->m_partCount, 5);
    EXPECT_EQ(node->m_parts[0].kind, 11) << "the head";
    EXPECT_EQ(node->m_textCount, 1);
    EXPECT_EQ(node->m_texts[0].text, "Class :1") << "its own text stays";
    // The link end on the class's right edge, across from the other class, is on the actor's now.
    EXPECT_EQ(joined->m_route[0].x, node->m_rect.right);
    EXPECT_EQ(joined->m_route[0].y, 300);
    node->m_kind = 0x02000000;
    View()->UpdateNode(node->m_id, TRUE);
    EXPECT_EQ(node->m_shapeIndex, 26);
    EXPECT_EQ(node->m_rect.right - node->m_rect.left, 160);
    EXPECT_EQ(node->m_texts[2].text, " ");
}

TEST_F(NodeEditing, HitTest_PrefersNodes_ThenOtherObjects_ThenGroupBoxes) {
    CNode* group = Place(551, 400, 400);
    ASSERT_NE(group, nullptr);
    CNode* inside = Place(kPackageTool, 360, 360);
    ASSERT_NE(inside, nullptr);
    uint16_t id = 0;
    CNode* hit = nullptr;
    EXPECT_TRUE(View()->HitTest(360, 360, &id, &hit));
    EXPECT_EQ(hit, inside);
    EXPECT_TRUE(View()->HitTest(480, 480, &id, &hit));
    EXPECT_EQ(hit, group);
    EXPECT_EQ(id, group->m_id);
    EXPECT_FALSE(View()->HitTest(800, 50, &id, &hit));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(hit, nullptr);
    EXPECT_FALSE(View()->IsRectFree(RECT{350, 350, 370, 370}, 0));
    EXPECT_TRUE(View()->IsRectFree(RECT{350, 350, 370, 370}, inside->m_id));
    EXPECT_TRUE(View()->IsRectFree(RECT{480, 480, 490, 490}, 0)) << "a group is no plain node";
}

TEST_F(NodeEditing, TextField_IsOnePerSpot_AndGroupsGoAlone) {
    CNode* field = Place(552, 100, 400);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_kind, 0x0008000000000000u);
    const RECT& r = field->m_rect;
    // Made 40 x 20 centred on the point, not snapped (80, 390, 120, 410), then fitted to its text
    // from that corner: four letters, 52 x 24, grown by 1.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{79, 389, 133, 415}));
    EXPECT_EQ(field->m_texts[0].font.lfFaceName[0], '\0');
    EXPECT_EQ(field->m_name, "Text Field:1");
    ASSERT_NE(View()->m_editor, nullptr) << "its editor opens at once";
    EXPECT_EQ(Place(552, 300, 400), nullptr) << "while an editor is open";
    View()->m_editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(View()->m_editor, nullptr);
    EXPECT_EQ(Place(552, 105, 405), nullptr) << "a text field lies there";
    EXPECT_EQ(control->m_nodes.GetCount(), 1);
    events.clear();
    View()->DeleteNode(field->m_id, FALSE);
    EXPECT_EQ(events, std::vector<LONG>{flow_event::DeleteNode});
}

TEST_F(NodeEditing, CopyFrom_TakesEveryField_AndTheOidOnlyWhenAsked) {
    CNode* source = Place(kClassTool, 300, 300);
    ASSERT_NE(source, nullptr);
    source->m_modelOid = 42;
    source->m_texts[1].text = "+ name : String";
    auto copy = std::make_unique<CNode>();
    copy->m_modelOid = 7;
    copy->CopyFrom(*source, TRUE);
    EXPECT_EQ(copy->m_id, source->m_id);
    EXPECT_EQ(copy->m_modelOid, 7) << "kept";
    EXPECT_EQ(copy->m_texts[1].text, "+ name : String");
    EXPECT_EQ(copy->m_rect.left, source->m_rect.left);
    EXPECT_EQ(copy->m_pView, View());
    copy->CopyFrom(*source, FALSE);
    EXPECT_EQ(copy->m_modelOid, 42);
}

TEST_F(NodeEditing, FollowEnds_PutsTheRouteEndsOnTheLinksPoints_TheNextPointsFollowing) {
    CNode* a = Place(kClassTool, 200, 200);
    CNode* b = Place(kClassTool, 600, 400);
    CNode* joined = link(a, b);
    ASSERT_NE(joined, nullptr);
    // An orthogonal route of four points; then both ends' points move.
    joined->m_routeCount = 4;
    joined->m_route[0] = POINT{280, 200};
    joined->m_route[1] = POINT{400, 200};
    joined->m_route[2] = POINT{400, 400};
    joined->m_route[3] = POINT{520, 400};
    a->m_ports[joined->m_fromPort] = POINT{280, 220};
    b->m_ports[joined->m_toPort] = POINT{520, 380};
    joined->FollowEnds(a, b);
    EXPECT_EQ(joined->m_route[0].y, 220);
    EXPECT_EQ(joined->m_route[1].y, 220) << "the second point shared the first's y";
    EXPECT_EQ(joined->m_route[2].y, 380);
    EXPECT_EQ(joined->m_route[3].y, 380);
    joined->FollowEnds(a, nullptr);
    EXPECT_EQ(joined->m_route[0].y, 220) << "nothing without both nodes";
}

// A neighbour's links move when it spreads its ends again after its other neighbour moved, went or
// was changed by the host: the window shows afterwards what a whole repaint shows, with nothing left
// where a link was.
TEST_F(NodeEditing, MovingDeletingOrUpdatingANode_RepaintsWhereTheNeighboursOtherLinksWere) {
    enum Change { kMove, kDelete, kUpdate };
    for (Change change : {kMove, kDelete, kUpdate}) {
        SCOPED_TRACE(change);
        control->DeleteAllNodes();
        Frame()->MoveWindow(0, 0, 1000, 900, FALSE);
        CNode* b = Place(kClassTool, 400, 300);
        CNode* c = Place(kClassTool, 800, 100);
        CNode* d = Place(kClassTool, 800, 500);
        ASSERT_TRUE(b && c && d);
        CNode* toC = link(b, c);
        ASSERT_NE(toC, nullptr);
        ASSERT_NE(link(b, d), nullptr);
        View()->m_selectedId = 0;
        View()->m_selectedNode = nullptr;
        const POINT before = toC->m_route[0];
        ASSERT_EQ(before.x, b->m_rect.right) << "both links leave on b's right side";
        View()->Invalidate(TRUE);
        ASSERT_FALSE(RenderWindowToImage(View()->m_hWnd).empty());  // the scene painted whole
        switch (change) {
        case kMove: View()->MoveNode(d, -400, 200, TRUE); break;
        case kDelete: View()->DeleteNode(d->m_id, FALSE); break;
        case kUpdate: {
            // The host moves the object in place and repaints where it was.
            RECT was = d->m_rect;
            InflateRect(&was, 3, 3);
            InvalidateRect(View()->m_hWnd, &was, TRUE);
            OffsetRect(&d->m_rect, -400, 200);
            View()->UpdateNode(d->m_id, TRUE);
            break;
        }
        }
        ASSERT_NE(toC->m_route[0].y, before.y) << "b's link to c moved along b's side";
        const RenderedImage shown = RenderWindowToImage(View()->m_hWnd);
        View()->Invalidate(TRUE);
        const RenderedImage whole = RenderWindowToImage(View()->m_hWnd);
        ASSERT_EQ(shown.width(), whole.width());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels left of the link's former route";
    }
}

// Moving a linked object spreads the link ends of it and of each neighbour again, collecting what
// they covered into the regions to repaint: the pieces are given back, so a move there and back
// leaves no GDI object behind, however often the user drags.
TEST_F(NodeEditing, MovingALinkedNodeThereAndBack_LeavesNoGdiObjectBehind) {
    Frame()->MoveWindow(0, 0, 1000, 900, FALSE);
    CNode* b = Place(kClassTool, 400, 300);
    CNode* c = Place(kClassTool, 800, 100);
    CNode* d = Place(kClassTool, 800, 500);
    ASSERT_TRUE(b && c && d);
    ASSERT_NE(link(b, c), nullptr);
    ASSERT_NE(link(b, d), nullptr);
    View()->Invalidate(TRUE);
    ASSERT_FALSE(RenderWindowToImage(View()->m_hWnd).empty());  // what painting keeps is made now
    const long before = CountLiveHandles().gdiObjects;
    View()->MoveNode(d, -400, 200, TRUE);
    View()->MoveNode(d, 400, -200, TRUE);
    EXPECT_EQ(CountLiveHandles().gdiObjects, before);
}

TEST(ScaleCoordinates, TruncateThenRoundUpAboveOneHalf) {
    struct Case {
        int32_t value;
        float factor;
        int32_t scaled;
    };
    const Case cases[] = {{7, 0.5f, 3}, {7, 0.55f, 4}, {300, 0.5f, 150}, {100, 1.25f, 125}, {-7, 0.5f, -3}, {0, 3.0f, 0}};
    for (const Case& c : cases) {
        int32_t v = c.value;
        ScaleCoordinate(v, c.factor);
        EXPECT_EQ(v, c.scaled) << c.value << " x " << c.factor;
    }
}

}  // namespace
