// The bird's-eye window's cells and clicks, the sequence row (its order by messages and its
// placement), the layout lists' nested graphs, the view as a drop target, and its wheel.
#include "flow_fixture.h"

#include "controls/flowdiagram/layout_graph.h"
#include "controls/flowdiagram/sequence_row.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"

#include <gtest/gtest.h>

namespace {

// ---- Bird's-eye view -------------------------------------------------------------------------------

class BirdsEyeTest : public ClassDiagramTest {
protected:
    // The view sized to a client area of width x height, and the bird's-eye window opened.
    void sizeView(int width, int height) {
        RECT outer, inner;
        View()->GetWindowRect(&outer);
        View()->GetClientRect(&inner);
        const int extraX = (outer.right - outer.left) - inner.right, extraY = (outer.bottom - outer.top) - inner.bottom;
        View()->MoveWindow(0, 0, width + extraX, height + extraY, FALSE);
    }
    CZoomWnd* open(int width, int height) {
        sizeView(width, height);
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32805, BN_CLICKED), 0);
        return Frame()->m_birdsEye;
    }
    void click(CZoomWnd* window, int x, int y) { window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
};

TEST_F(BirdsEyeTest, A400By300View_Gives40By30Cells_AClickScrollsTheViewToItsCell) {
    CZoomWnd* window = open(400, 300);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_cell.right, 40);
    EXPECT_EQ(window->m_cell.bottom, 30);
    click(window, 2 * 40 + 5, 1 * 30 + 5);  // third column, second row
    EXPECT_EQ(window->m_marker.left, 80);
    EXPECT_EQ(window->m_marker.top, 30);
    EXPECT_EQ(window->m_marker.right, 120);
    EXPECT_EQ(window->m_marker.bottom, 60);
    EXPECT_EQ(View()->m_scrollX, 800);
    EXPECT_EQ(View()->m_scrollY, 300);
}

// The view keeps the bird's-eye window in step when it is resized and when it gains the focus, and
// on the focus shows its zoom in the zoom list again.
TEST_F(BirdsEyeTest, AResizedView_OrOneGainingTheFocus_SynchronisesTheBirdsEye_AndShowsItsZoom) {
    CZoomWnd* window = open(400, 300);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->m_cell.right, 40);
    sizeView(600, 200);
    EXPECT_EQ(window->m_cell.right, 60) << "a resize";
    EXPECT_EQ(window->m_cell.bottom, 20);
    window->m_cell = RECT{0, 0, 0, 0};
    Frame()->ShowZoom(110);  // no entry
    ASSERT_FALSE(Frame()->GetChosenZoom(nullptr) || Frame()->m_diagramViewBar.m_zoomList.GetCurSel() >= 0);
    View()->SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(window->m_cell.right, 60) << "the focus";
    int zoom = 0;
    EXPECT_TRUE(Frame()->GetChosenZoom(&zoom));
    EXPECT_EQ(zoom, 100);
    EXPECT_EQ(Frame()->m_diagramViewBar.m_zoomList.GetCurSel(), 7);
}

TEST_F(BirdsEyeTest, AtZoom125_AMarkerLeftOf33_ScrollsTo250) {
    View()->SetZoom(125, FALSE);
    CZoomWnd* window = open(330, 300);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->m_cell.right, 33);
    click(window, 40, 5);
    EXPECT_EQ(window->m_marker.left, 33);
    EXPECT_EQ(View()->m_scrollX, 250) << "330 down to a multiple of 125";
    EXPECT_EQ(View()->m_scrollY, 0);
}

TEST_F(BirdsEyeTest, BeforeTheFirstSynchronisation_OrOverATinyView_AClickDoesNothing) {
    CZoomWnd* window = open(400, 300);
    ASSERT_NE(window, nullptr);
    window->m_cell = RECT{0, 0, 0, 0};  // as made, before any synchronisation
    click(window, 50, 50);
    EXPECT_EQ(window->m_marker.right, 0);
    EXPECT_EQ(View()->m_scrollX, 0);
    window->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(window->m_hWnd, SB_HORZ), 0) << "its scroll bars do nothing either";
    sizeView(9, 300);
    window->SyncWithView();
    click(window, 0, 0);
    EXPECT_EQ(View()->m_scrollX, 0);
    EXPECT_EQ(window->m_marker.right, 0);
}

// ---- Sequence row ----------------------------------------------------------------------------------

class SequenceRowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MakeControl();
        Call(flow_dispid::DiagramInit, VTS_I2, 5);
    }
    CNode* object(int x) {
        CNode* node = CreateKind(shape_kind::kSequenceObject, x, 150);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // A message from one object to another, put into the map as the host's diagram holds it.
    void message(CNode* from, CNode* to) {
        auto* link = new CNode;
        link->m_kind = shape_kind::kSynchronousMessage;
        link->m_id = control->m_nodes.LargestId() + 1;
        link->m_fromId = from->m_id;
        link->m_toId = to->m_id;
        link->m_routeCount = 2;
        control->m_nodes.SetAt(link->m_id, link);
    }
};

TEST_F(SequenceRowTest, ArrangeRow_Step100WithoutSnapping_AndWholeCellsOf30WithIt) {
    std::vector<CNode*> row{object(700), object(900), object(1100)};
    CLayout layout(control);
    View()->m_snap = FALSE;
    layout.ArrangeRow(row, 100, 0);
    EXPECT_EQ(row[0]->Centre().x, 75);
    EXPECT_EQ(row[1]->Centre().x, 200);
    EXPECT_EQ(row[2]->Centre().x, 325);
    EXPECT_TRUE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal) << "one layout step";

    View()->SetZoom(30, FALSE);
    View()->m_snap = TRUE;
    layout.ArrangeRow(row, 100, 0);
    EXPECT_EQ(row[0]->Centre().x, 60);
    EXPECT_EQ(row[1]->Centre().x, 180);
    EXPECT_EQ(row[2]->Centre().x, 300);
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_EQ(row[1]->Centre().x, 200 * 30 / 100) << "the row undone as one step";
}

TEST_F(SequenceRowTest, OrderByMessages_FromTheFirstWithoutIncomingLinks_GroupByGroup) {
    CNode* a = object(100);
    CNode* b = object(300);
    CNode* c = object(500);
    CNode* d = object(700);
    message(a, b);
    message(c, b);
    CLayout layout(control);
    std::vector<CNode*> list{a, b, c};
    layout.OrderByMessages(list, 0);
    EXPECT_EQ(list, (std::vector<CNode*>{a, b, c}));
    list = {b, c, a};
    layout.OrderByMessages(list, 0);
    EXPECT_EQ(list, (std::vector<CNode*>{c, b, a})) << "C comes first in the list among those without incoming links";
    list = {d, a, b, c};
    layout.OrderByMessages(list, 0);
    EXPECT_EQ(list, (std::vector<CNode*>{d, a, b, c})) << "D alone is a group of its own";
    std::vector<CNode*> neighbours{d};
    EXPECT_EQ(layout.GetNeighbours(b, neighbours, 0), 0);
    EXPECT_TRUE(neighbours.empty()) << "cleared first; a kind below 1 finds nothing";
    EXPECT_EQ(layout.FindNode(0x10000 + a->m_id), nullptr) << "ids are 16-bit";
}

TEST(LayoutLists, ClearFreesNestedGraphs) {
    CNodeList list;
    CTNode outer;
    outer.id = 1;
    outer.nested = new CGraph;
    CTNode inner;
    inner.id = 2;
    inner.nested = new CGraph;
    outer.nested->AddNode(inner);
    list.Add(outer);
    list.Clear();  // the sanitizer's leak check finds what is left
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_bendCounter, 2000);
}

// ---- Drop target ---------------------------------------------------------------------------------

TEST_F(BirdsEyeTest, ADropAtClient10_20_WithScroll300_0_ReportsDiagramPoint310_20) {
    View()->ScrollTo(300, 0);
    DropData data;
    const UINT classObject = RegisterClipboardFormatA("Class Object");
    data.SetData(classObject, "\x07\x00\x00\x00", 4);
    LONG dropped[2] = {-1, -1};
    void* told = nullptr;
    onEvent = [&](LONG event, const DispatchArgs& args) {
        if (event == flow_event::EnterDrag) *args.Ref<BOOL>(1) = TRUE;
        if (event == flow_event::ObjectDroped) {
            told = args.Ref<void>(0);
            dropped[0] = args.I4(1);
            dropped[1] = args.I4(2);
        }
    };
    HWND view = View()->m_hWnd;
    EXPECT_EQ(DragEnterWindow(view, &data, MK_LBUTTON, POINT{5, 5}), DROPEFFECT_COPY);
    EXPECT_EQ(DragOverWindow(view, &data, MK_LBUTTON, POINT{8, 9}), DROPEFFECT_COPY);
    EXPECT_EQ(DropOnWindow(view, &data, 0, POINT{10, 20}), DROPEFFECT_COPY);
    EXPECT_EQ(dropped[0], 310);
    EXPECT_EQ(dropped[1], 20);
    EXPECT_EQ(told, &data) << "the host gets the data object itself";
    EXPECT_EQ(control->m_nodes.GetCount(), 0) << "the view makes nothing of it";

    // The host says no at the entry: no drop, and nothing reported.
    onEvent = nullptr;
    events.clear();
    EXPECT_EQ(DragEnterWindow(view, &data, MK_LBUTTON, POINT{5, 5}), DROPEFFECT_NONE);
    EXPECT_EQ(DropOnWindow(view, &data, 0, POINT{10, 20}), DROPEFFECT_NONE);
    EXPECT_EQ(events, std::vector<LONG>{flow_event::EnterDrag});
}

// ---- Link refresh ----------------------------------------------------------------------------------

TEST_F(BirdsEyeTest, UpdateViewOfAKind_RoutesEveryLinkAgain_ALinkToAMissingObjectIsLeftAlone) {
    Place(kClassTool, 150, 150);
    Place(kClassTool, 450, 350);
    CNode* link = View()->CreateLink(150, 150, 450, 350, kAssociationTool, FALSE, 0, 0);
    ASSERT_NE(link, nullptr);
    const int count = link->m_routeCount;
    const POINT last = link->m_route[count - 1];
    link->m_routeCount = 2;
    link->m_route[1] = POINT{900, 900};
    // Without a kind the view is only laid out and repainted: the route stays as it was.
    for (int16_t type : {0, -1}) {
        Call(flow_dispid::UpdateView, VTS_I2, type);
        EXPECT_EQ(link->m_routeCount, 2) << type;
        EXPECT_EQ(link->m_route[1].x, 900) << type;
    }
    Call(flow_dispid::UpdateView, VTS_I2, 1);
    EXPECT_EQ(link->m_routeCount, count);
    EXPECT_EQ(link->m_route[count - 1].x, last.x);
    EXPECT_EQ(link->m_route[count - 1].y, last.y);

    auto* stray = new CNode;
    stray->m_kind = link->m_kind;
    stray->m_id = 20;
    stray->m_fromId = 1;
    stray->m_toId = 19;  // no such object
    stray->m_routeCount = 2;
    stray->m_route[1] = POINT{777, 777};
    control->m_nodes.SetAt(20, stray);
    Call(flow_dispid::UpdateView, VTS_I2, 1);
    EXPECT_EQ(stray->m_route[1].x, 777);
    EXPECT_EQ(control->m_nodes.Find(19), nullptr) << "looking it up adds nothing";
}

// ---- Wheel -----------------------------------------------------------------------------------------

TEST_F(BirdsEyeTest, TheWheel_ScrollsALineDownTowardsTheUser_AndStaysInRange) {
    View()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(View()->m_scrollY, 100);
    View()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(View()->m_scrollY, 0);
    View()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(View()->m_scrollY, 0);
    View()->ScrollTo(0, 31000);
    View()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(View()->m_scrollY, 31000);
}

}  // namespace
