// The state and activity view: elements made for drawn objects, the lanes of swimlanes, moving a
// separator, transitions and renames refused by the model, and deleting a lane with its content as
// one undo step.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/activity_layout.h"
#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr ShapeKindFlags kStateShape = 0x0000000000000001ull;
constexpr ShapeKindFlags kActivityShape = 0x0000000000000002ull;
constexpr ShapeKindFlags kSwimlaneShape = 0x0000000040000000ull;
constexpr ShapeKindFlags kTransitionLink = 0x0020000000000000ull;

class ActivityViewTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        CString name = "Flow";
        document = app().NewStateActivityDiagram(NamedClass(app().m_pModel->getRootCategory(), "Order"), &name, 1);
        ASSERT_NE(document, nullptr);
        view = document->FirstView();
        diagram = static_cast<CMStateActivityDiagram*>(document->GetDiagram());
    }
    // An object drawn as the user draws one: the view makes its element.
    CNode* Draw(ShapeKindFlags kind, int x, int y) {
        const uint16_t id = view->CreateNewNode(x, y, kind);
        return id ? view->FindNodeById(id) : nullptr;
    }
    CMTransiantState* ElementOf(const CNode* node) {
        if (CMState* s = diagram->FindState(node->m_modelOid)) return s;
        return diagram->FindActivity(node->m_modelOid);
    }
    CMSwimLane* LaneOf(const CNode* separator) { return diagram->FindSwimLane(separator->m_modelOid); }
    // The separator dragged from x `from` to x `to`: the view's answer for the new x.
    LONG DragSeparator(CNode* separator, LONG from, LONG to) {
        LONG oldX = from, oldY = 100, newX = to, newY = 100;
        view->OnMoveNode(separator, &oldX, &oldY, &newX, &newY);
        return newX;
    }
    int CentreX(const CNode* node) { return (node->m_rect.left + node->m_rect.right) / 2; }
    int CentreY(const CNode* node) { return (node->m_rect.top + node->m_rect.bottom) / 2; }

    CDiagramDoc* document = nullptr;
    CDiagramView* view = nullptr;
    CMStateActivityDiagram* diagram = nullptr;
};

TEST_F(ActivityViewTest, TwoLanes_AStateBetweenTheSeparatorsIsInTheSecond_OneOnABorderInNone) {
    ASSERT_EQ(view->GridScale(), 100);
    CNode* first = Draw(kSwimlaneShape, 200, 100);
    CNode* second = Draw(kSwimlaneShape, 400, 100);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(view->SwimLanes().Count(), 2);
    EXPECT_EQ(view->SwimLanes().At(1)->start, 200);
    EXPECT_EQ(view->SwimLanes().At(1)->end, 400);
    CNode* inside = Draw(kStateShape, 300, 100);
    CNode* onBorder = Draw(kStateShape, 200, 300);
    ASSERT_TRUE(inside && onBorder);
    EXPECT_EQ(ElementOf(inside)->GetSwimLane(), LaneOf(second));
    EXPECT_EQ(ElementOf(onBorder)->GetSwimLane(), nullptr);
}

TEST_F(ActivityViewTest, ASeparatorDraggedLeftStopsAtTheRightEdgeOfItsActivity) {
    Draw(kSwimlaneShape, 200, 100);
    CNode* second = Draw(kSwimlaneShape, 500, 100);
    CNode* activity = Draw(kActivityShape, 300, 100);
    ASSERT_EQ(ElementOf(activity)->GetSwimLane(), LaneOf(second));
    const int rightEdge = activity->m_rect.right;
    EXPECT_EQ(DragSeparator(second, 500, 320), rightEdge);
    EXPECT_EQ(view->SwimLanes().At(1)->end, rightEdge);
    // The activity keeps its place: it lies left of the old border.
    EXPECT_EQ(CentreX(activity), 300);
}

TEST_F(ActivityViewTest, WideningALaneBy50_MovesWhatLiesRightOfItsOldBorder_AndTheLanesThere) {
    CNode* first = Draw(kSwimlaneShape, 200, 100);
    CNode* second = Draw(kSwimlaneShape, 400, 100);
    CNode* left = Draw(kStateShape, 100, 100);
    CNode* middle = Draw(kStateShape, 300, 100);
    CNode* right = Draw(kStateShape, 600, 100);
    EXPECT_EQ(DragSeparator(first, 200, 250), 250);
    EXPECT_EQ(CentreX(left), 100);
    EXPECT_EQ(CentreX(middle), 350);
    EXPECT_EQ(CentreX(second), 450);
    EXPECT_EQ(CentreX(right), 650);
    const SwimLaneList& lanes = view->SwimLanes();
    EXPECT_EQ(lanes.At(0)->start, 0);
    EXPECT_EQ(lanes.At(0)->end, 250);
    EXPECT_EQ(lanes.At(1)->start, 250);
    EXPECT_EQ(lanes.At(1)->end, 450);
}

TEST_F(ActivityViewTest, MovingAStateIntoALane_GivesItThatLane) {
    CNode* first = Draw(kSwimlaneShape, 200, 100);
    CNode* state = Draw(kStateShape, 300, 100);
    EXPECT_EQ(ElementOf(state)->GetSwimLane(), nullptr);
    LONG oldX = 300, oldY = 100, newX = 100, newY = 100;
    view->OnMoveNode(state, &oldX, &oldY, &newX, &newY);
    EXPECT_EQ(ElementOf(state)->GetSwimLane(), LaneOf(first));
}

TEST_F(ActivityViewTest, ASecondSelfTransitionIsRefused) {
    CNode* state = Draw(kStateShape, 100, 100);
    ShapeKindFlags kind = kTransitionLink;
    BOOL reply = TRUE;
    view->OnConnect(state, state, &kind, &reply);
    EXPECT_TRUE(reply);
    reply = TRUE;
    view->OnConnect(state, state, &kind, &reply);
    EXPECT_FALSE(reply);
    EXPECT_EQ(ElementOf(state)->GetTransitionsCount(), 1);
}

TEST_F(ActivityViewTest, RenamingAnActivityToItsSiblingsNameIsRefused) {
    CNode* a = Draw(kActivityShape, 100, 100);
    CNode* b = Draw(kActivityShape, 100, 300);
    const CString taken = ElementOf(a)->getName();
    const CString own = ElementOf(b)->getName();
    CString typed = taken;
    BOOL reply = TRUE;
    view->OnNodeTextBeingChange(b, 0, &typed, &reply);
    EXPECT_FALSE(reply);
    EXPECT_EQ(std::string(ElementOf(b)->getName()), std::string(own));
    typed = "Ship";
    reply = FALSE;
    view->OnNodeTextBeingChange(b, 0, &typed, &reply);
    EXPECT_TRUE(reply);
    EXPECT_EQ(std::string(ElementOf(b)->getName()), "Ship");
}

TEST_F(ActivityViewTest, DeletingALane_DeletesWhatLiesInIt_AndOneUndoBringsAllBack) {
    Draw(kSwimlaneShape, 200, 100);
    CNode* second = Draw(kSwimlaneShape, 400, 100);
    CNode* outside = Draw(kActivityShape, 100, 100);
    CNode* a = Draw(kActivityShape, 300, 100);
    CNode* b = Draw(kActivityShape, 300, 250);
    ASSERT_TRUE(second && outside && a && b);
    ASSERT_NE(Connect(document, a, b, kTransitionLink), nullptr);
    // Named as the user names them: the names come back with the objects.
    const std::pair<CNode*, const char*> named[] = {{second, "Desk"}, {a, "Take order"}, {b, "Check order"}};
    for (auto [node, name] : named) {
        CString typed = name;
        BOOL reply = FALSE;
        view->OnNodeTextBeingChange(node, 0, &typed, &reply);
        ASSERT_TRUE(reply) << name;
        node->m_texts[0].text = typed;
    }
    const LONG kept = outside->m_modelOid;
    const int nodes = NodeCount(document);
    IDispatch* control = view->Control();
    InvokeHelper(control, flow_dispid::ClearActionStack, DISPATCH_METHOD, nullptr, VTS_NONE);
    view->DeleteNode(second->m_id, FALSE, TRUE);
    EXPECT_EQ(diagram->GetActivitiesCount(), 1);
    EXPECT_NE(diagram->FindActivity(kept), nullptr);
    EXPECT_EQ(diagram->GetSwimLanesCount(), 1);
    EXPECT_EQ(view->SwimLanes().Count(), 1);
    EXPECT_EQ(NodeCount(document), nodes - 4);

    auto call = [control](DISPID id) {
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(control, id, DISPATCH_METHOD, &result, VTS_NONE);
        return result.boolVal != 0;
    };
    ASSERT_TRUE(call(flow_dispid::CanUndo));
    EXPECT_TRUE(call(flow_dispid::Undo));
    EXPECT_FALSE(call(flow_dispid::CanUndo)) << "the lane and what it held were one step";
    EXPECT_EQ(NodeCount(document), nodes);
    EXPECT_EQ(diagram->GetSwimLanesCount(), 2);
    EXPECT_EQ(view->SwimLanes().Count(), 2);
    ASSERT_EQ(diagram->GetActivitiesCount(), 3);
    // The activities are the lane's again, and the transition between them is the model's.
    ASSERT_NE(view->FindNodeByOid(diagram->GetSwimLaneAt(1)->getOID()), nullptr);
    int inLane = 0;
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i) {
        CMActivity* activity = diagram->GetActivityAt(i);
        if (activity->GetSwimLane() == diagram->GetSwimLaneAt(1)) ++inLane;
    }
    EXPECT_EQ(inLane, 2);
    EXPECT_STREQ(diagram->GetSwimLaneAt(1)->getName(), "Desk");
    std::vector<std::string> names;
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i) {
        const CMActivity* activity = diagram->GetActivityAt(i);
        names.emplace_back(static_cast<const char*>(activity->getName()));
        const CNode* shown = view->FindNodeByOid(activity->getOID());
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->m_texts[0].text, activity->getName()) << "the object shows its element's name";
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Activity 1", "Check order", "Take order"}));
    int transitions = 0;
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i) transitions += diagram->GetActivityAt(i)->GetTransitionsCount();
    EXPECT_EQ(transitions, 1);

    EXPECT_TRUE(call(flow_dispid::Redo));
    EXPECT_EQ(diagram->GetSwimLanesCount(), 1);
    EXPECT_EQ(diagram->GetActivitiesCount(), 1);
    EXPECT_EQ(NodeCount(document), nodes - 4);
}

// A deleted transition is gone from the model; the one an undo makes again for its link takes the
// name the link shows, not the model's next default name.
// Left with the names the model gave them, the activities of a deleted lane come back under those
// names: an element the undo makes is named by the model first, which may take the name another
// restored object still shows.
TEST_F(ActivityViewTest, DeletingALaneOfDefaultNamedActivities_OneUndoBringsThemBackUnderTheirNames) {
    IDispatch* control = view->Control();
    LONG frame = 0;
    InvokeHelper(control, flow_dispid::GetMainWindow, DISPATCH_METHOD, nullptr, VTS_PI4, &frame);
    HWND window = GetDlgItem(static_cast<HWND>(frame), 400);
    ASSERT_TRUE(window);
    auto deliver = [this](MSG msg) {
        if (!app().PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    };
    // Drawn, deleted and undone through the view's calls, or as the user does: the tools clicked
    // on the diagram, the Delete key after a click on the separator, the Undo command.
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "calls");
        auto draw = [&](ShapeKindFlags kind, UINT tool, int x, int y) -> CNode* {
            if (!mouse) return Draw(kind, x, y);
            const int nodes = NodeCount(document);
            SendMessageA(window, WM_COMMAND, tool, 0);
            deliver(MSG{window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), 0, {0, 0}});
            deliver(MSG{window, WM_LBUTTONUP, 0, MAKELPARAM(x, y), 0, {0, 0}});
            SendMessageA(window, WM_COMMAND, 600, 0);
            if (NodeCount(document) != nodes + 1) return nullptr;
            CNode* made = nullptr;
            view->ForEachNode([&](CNode* node) {
                if (node->m_kind == kind && (!made || node->m_id > made->m_id)) made = node;
            });
            return made;
        };
        CNode* lane = draw(kSwimlaneShape, 530, 400, 100);
        CNode* a = draw(kActivityShape, 514, 200, 100);
        CNode* b = draw(kActivityShape, 514, 200, 300);
        ASSERT_TRUE(lane && a && b);
        ASSERT_NE(Connect(document, a, b, kTransitionLink), nullptr);
        std::vector<std::string> before;
        for (int i = 0; i < diagram->GetActivitiesCount(); ++i)
            before.emplace_back(static_cast<const char*>(diagram->GetActivityAt(i)->getName()));
        InvokeHelper(control, flow_dispid::ClearActionStack, DISPATCH_METHOD, nullptr, VTS_NONE);
        if (mouse) {
            const LPARAM at = MAKELPARAM(CentreX(lane), CentreY(lane));
            deliver(MSG{window, WM_LBUTTONDOWN, MK_LBUTTON, at, 0, {0, 0}});
            deliver(MSG{window, WM_LBUTTONUP, 0, at, 0, {0, 0}});
            ASSERT_EQ(view->SelectedNode(), lane->m_id);
            deliver(MSG{window, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}});
        } else {
            view->DeleteNode(lane->m_id, FALSE, TRUE);
        }
        ASSERT_EQ(diagram->GetActivitiesCount(), 0) << diagram->GetSwimLanesCount() << " lanes, " << NodeCount(document) << " objects";
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(control, flow_dispid::Undo, DISPATCH_METHOD, &result, VTS_NONE);
        ASSERT_TRUE(result.boolVal);
        ASSERT_EQ(diagram->GetActivitiesCount(), 2);
        std::vector<std::string> after;
        for (int i = 0; i < diagram->GetActivitiesCount(); ++i) {
            const CMActivity* activity = diagram->GetActivityAt(i);
            after.emplace_back(static_cast<const char*>(activity->getName()));
            const CNode* shown = view->FindNodeByOid(activity->getOID());
            ASSERT_NE(shown, nullptr);
            EXPECT_STREQ(activity->getName(), shown->m_texts[0].text) << "the element takes the name its object shows";
        }
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        // The model tree shows the names the elements took back.
        CTreeCtrl* tree = app().MainFrame()->m_wndWorkspace.Tree();
        std::vector<std::string> listed;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
            for (; item; item = tree->GetNextSiblingItem(item)) {
                const LONG oid = static_cast<LONG>(tree->GetItemData(item));
                if (oid && diagram->FindActivity(oid)) listed.emplace_back(static_cast<const char*>(tree->GetItemText(item)));
                walk(tree->GetChildItem(item));
            }
        };
        walk(tree->GetRootItem());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, before) << "the tree's items";
        // A clean diagram for the next way.
        std::vector<uint16_t> all;
        view->ForEachNode([&](CNode* node) { all.push_back(node->m_id); });
        for (uint16_t id : all)
            if (view->FindNodeById(id)) view->DeleteNode(id, FALSE, FALSE);
        ASSERT_EQ(diagram->GetActivitiesCount(), 0);
    }
}

TEST_F(ActivityViewTest, ATransitionAnUndoMakesAgain_TakesTheNameItsLinkShows) {
    CNode* a = Draw(kActivityShape, 100, 100);
    CNode* b = Draw(kActivityShape, 300, 100);
    ASSERT_TRUE(a && b);
    CNode* link = Connect(document, a, b, kTransitionLink);
    ASSERT_NE(link, nullptr);
    CMStateModel* stateModel = diagram->GetStateModel();
    ASSERT_NE(stateModel, nullptr);
    CMTransition* first = stateModel->FindTransition(link->m_modelOid);
    ASSERT_NE(first, nullptr);
    first->setName("paid");
    view->FillElementObject(first, link);
    const uint16_t id = link->m_id;
    IDispatch* control = view->Control();
    InvokeHelper(control, flow_dispid::ClearActionStack, DISPATCH_METHOD, nullptr, VTS_NONE);
    view->DeleteNode(id, FALSE, TRUE);
    ASSERT_EQ(view->FindNodeById(id), nullptr);
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(control, flow_dispid::Undo, DISPATCH_METHOD, &result, VTS_NONE);
    ASSERT_TRUE(result.boolVal);
    const CNode* back = view->FindNodeById(id);
    ASSERT_NE(back, nullptr);
    const CMTransition* again = stateModel->FindTransition(back->m_modelOid);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getName(), "paid");
    EXPECT_STREQ(back->m_texts[0].text, "paid");
}

// A transition that went with its activity comes back with the activity's undo carrying what it
// carried, not only the name its line shows.
TEST_F(ActivityViewTest, ATransitionDeletedWithItsActivity_ComesBackWithTheUndoCarryingAllItCarried) {
    CNode* a = Draw(kActivityShape, 100, 100);
    CNode* b = Draw(kActivityShape, 300, 100);
    ASSERT_TRUE(a && b);
    CNode* link = Connect(document, a, b, kTransitionLink);
    ASSERT_NE(link, nullptr);
    CMStateModel* stateModel = diagram->GetStateModel();
    ASSERT_NE(stateModel, nullptr);
    CMTransition* first = stateModel->FindTransition(link->m_modelOid);
    ASSERT_NE(first, nullptr);
    first->setName("paid");
    first->setStereoType("Payment");
    first->setDocumentation("When the money is in.");
    first->CreateTriggerEvent("money in")->SetArgument("amount");
    first->CreateTriggerAction("ship")->SetTarget("store");
    view->FillElementObject(first, link);
    const uint16_t linkId = link->m_id, activityId = b->m_id;
    IDispatch* control = view->Control();
    InvokeHelper(control, flow_dispid::ClearActionStack, DISPATCH_METHOD, nullptr, VTS_NONE);
    view->DeleteNode(activityId, FALSE, TRUE);
    ASSERT_EQ(view->FindNodeById(linkId), nullptr) << "the transition goes with its activity";
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(control, flow_dispid::Undo, DISPATCH_METHOD, &result, VTS_NONE);
    ASSERT_TRUE(result.boolVal);
    const CNode* back = view->FindNodeById(linkId);
    ASSERT_NE(back, nullptr);
    const CMTransition* again = stateModel->FindTransition(back->m_modelOid);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getName(), "paid");
    EXPECT_STREQ(again->getStereoType(), "Payment");
    EXPECT_STREQ(again->getDocumentation(), "When the money is in.");
    ASSERT_NE(again->GetTriggerEvent(), nullptr);
    EXPECT_STREQ(again->GetTriggerEvent()->GetArguments(), "amount");
    ASSERT_NE(again->GetTriggerAction(), nullptr);
    EXPECT_STREQ(again->GetTriggerAction()->GetTarget(), "store");
}

// Everything a transition carries comes back with an undo of its deletion, a self-transition's
// as well as one between two activities: name, stereotype, documentation, trigger event and action
// with the action's on-event and send-event.
TEST_F(ActivityViewTest, ATransitionAnUndoMakesAgain_KeepsItsNameStereotypeDocumentationAndTrigger) {
    CNode* a = Draw(kActivityShape, 100, 100);
    CNode* b = Draw(kActivityShape, 300, 100);
    ASSERT_TRUE(a && b);
    CMStateModel* stateModel = diagram->GetStateModel();
    ASSERT_NE(stateModel, nullptr);
    IDispatch* control = view->Control();
    struct Case {
        const char* what;
        CNode* from;
        CNode* to;
    } cases[] = {{"to itself", a, a}, {"between two activities", a, b}};
    for (const Case& c : cases) {
        CNode* link = Connect(document, c.from, c.to, kTransitionLink);
        ASSERT_NE(link, nullptr) << c.what;
        CMTransition* first = stateModel->FindTransition(link->m_modelOid);
        ASSERT_NE(first, nullptr) << c.what;
        first->setName("paid");
        first->setStereoType("Payment");
        first->setDocumentation("When the money is in.");
        CMEvent* event = first->CreateTriggerEvent("money in");
        event->SetArgument("amount");
        event->setCondition("amount > 0");
        CMAction* action = first->CreateTriggerAction("ship");
        action->SetActionType(4);
        action->CreateOnEvent("parcel ready")->SetArgument("size");
        action->CreateSendEvent("tell customer")->setCondition("customer known");
        view->FillElementObject(first, link);
        const uint16_t id = link->m_id;
        InvokeHelper(control, flow_dispid::ClearActionStack, DISPATCH_METHOD, nullptr, VTS_NONE);
        view->DeleteNode(id, FALSE, TRUE);
        ASSERT_EQ(view->FindNodeById(id), nullptr) << c.what;
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(control, flow_dispid::Undo, DISPATCH_METHOD, &result, VTS_NONE);
        ASSERT_TRUE(result.boolVal) << c.what;
        const CNode* back = view->FindNodeById(id);
        ASSERT_NE(back, nullptr) << c.what;
        const CMTransition* again = stateModel->FindTransition(back->m_modelOid);
        ASSERT_NE(again, nullptr) << c.what;
        EXPECT_STREQ(again->getName(), "paid") << c.what;
        EXPECT_STREQ(back->m_texts[0].text, "paid") << c.what;
        EXPECT_STREQ(again->getStereoType(), "Payment") << c.what;
        EXPECT_STREQ(again->getDocumentation(), "When the money is in.") << c.what;
        ASSERT_NE(again->GetTriggerEvent(), nullptr) << c.what;
        EXPECT_STREQ(again->GetTriggerEvent()->getName(), "money in") << c.what;
        EXPECT_STREQ(again->GetTriggerEvent()->GetArguments(), "amount") << c.what;
        EXPECT_STREQ(again->GetTriggerEvent()->GetCondition(), "amount > 0") << c.what;
        ASSERT_NE(again->GetTriggerAction(), nullptr) << c.what;
        EXPECT_STREQ(again->GetTriggerAction()->getName(), "ship") << c.what;
        EXPECT_EQ(again->GetTriggerAction()->GetActionType(), 4) << c.what;
        const CMEvent* onEvent = again->GetTriggerAction()->GetOnEvent();
        ASSERT_NE(onEvent, nullptr) << c.what << ": the action's on-event";
        EXPECT_STREQ(onEvent->getName(), "parcel ready") << c.what;
        EXPECT_STREQ(onEvent->GetArguments(), "size") << c.what;
        const CMEvent* sendEvent = again->GetTriggerAction()->GetSendEvent();
        ASSERT_NE(sendEvent, nullptr) << c.what << ": the action's send-event";
        EXPECT_STREQ(sendEvent->getName(), "tell customer") << c.what;
        EXPECT_STREQ(sendEvent->GetCondition(), "customer known") << c.what;
    }
}

// ---- Automatic layout ------------------------------------------------------------------------------

TEST(ActivityLayoutSpacing, FromTheLargestObjectAndTheGrid) {
    struct Case {
        int widest, tallest, grid, h, v, margin;
    };
    const Case cases[] = {
        {101, 41, 0, 141, 57, 70},
        {101, 41, 10, 130, 50, 60},
        {41, 101, 0, 57, 141, 70},
    };
    for (const Case& c : cases) {
        const ActivitySpacing s = ActivityLayoutSpacing(c.widest, c.tallest, c.grid);
        EXPECT_EQ(s.h, c.h) << c.widest << " " << c.grid;
        EXPECT_EQ(s.v, c.v) << c.widest << " " << c.grid;
        EXPECT_EQ(s.margin, c.margin) << c.widest << " " << c.grid;
    }
}

TEST_F(ActivityViewTest, Layout_WithoutLanes_AChainStandsInOneRow_OneSpacingApart) {
    CNode* a = Draw(kActivityShape, 500, 400);
    CNode* b = Draw(kActivityShape, 100, 100);
    CNode* c = Draw(kActivityShape, 300, 600);
    ASSERT_NE(Connect(document, a, b, kTransitionLink), nullptr);
    ASSERT_NE(Connect(document, b, c, kTransitionLink), nullptr);
    const int width = a->m_rect.right - a->m_rect.left;
    const int height = a->m_rect.bottom - a->m_rect.top;
    ASSERT_EQ(width, 100);
    ASSERT_EQ(height, 30);
    view->LayoutActivityDiagram(0);
    // The name "Activity 1" stands under the box, down to 34 below the centre: each object takes
    // 100 x 68. h = trunc(1.4 x 100) = 140, v = trunc(1.4 x 68) = 95; rows start 50 units down.
    ASSERT_EQ(a->m_texts[0].rect.bottom - CentreY(a), 34);
    EXPECT_EQ(CentreX(a), 140);
    EXPECT_EQ(CentreX(b), 280);
    EXPECT_EQ(CentreX(c), 420);
    for (const CNode* n : {a, b, c}) EXPECT_EQ(CentreY(n), 47 + 50);
    EXPECT_EQ(view->SwimLanes().Count(), 0);
}

TEST_F(ActivityViewTest, Layout_AnEmptyLaneBetweenTwoFullOnesIsTwoSpacingsWide) {
    Draw(kSwimlaneShape, 200, 100);
    Draw(kSwimlaneShape, 400, 100);
    Draw(kSwimlaneShape, 600, 100);
    CNode* first = Draw(kActivityShape, 100, 100);
    CNode* third = Draw(kActivityShape, 500, 100);
    ASSERT_NE(Connect(document, first, third, kTransitionLink), nullptr);
    view->LayoutActivityDiagram(0);
    const SwimLaneList& lanes = view->SwimLanes();
    ASSERT_EQ(lanes.Count(), 3);
    // Lane 1 ends one spacing (140) right of its activity at 140.
    EXPECT_EQ(lanes.At(0)->start, 0);
    EXPECT_EQ(lanes.At(0)->end, 280);
    EXPECT_EQ(lanes.At(1)->start, 280);
    EXPECT_EQ(lanes.At(1)->end, 280 + 2 * 140);
    EXPECT_EQ(lanes.At(2)->start, 560);
    // The third lane's activity stands in its own layers, right of the empty one.
    EXPECT_GT(CentreX(third), 560);
    EXPECT_LT(CentreX(third), lanes.At(2)->end);
}

TEST_F(ActivityViewTest, Layout_ANameAboveItsObject_StaysClearOfTheObjectInTheRowAbove) {
    CNode* a = Draw(kActivityShape, 100, 100);
    CNode* b = Draw(kActivityShape, 100, 300);
    CNode* c = Draw(kActivityShape, 400, 200);
    ASSERT_TRUE(a && b && c);
    ASSERT_NE(Connect(document, a, c, kTransitionLink), nullptr);
    ASSERT_NE(Connect(document, b, c, kTransitionLink), nullptr);
    // Both names stand 40 units above their boxes, as a name placed over its object does.
    for (CNode* n : {a, b}) {
        ASSERT_GE(n->m_textCount, 1);
        n->m_texts[0].rect = RECT{n->m_rect.left, n->m_rect.top - 40, n->m_rect.right, n->m_rect.top - 10};
    }
    view->LayoutActivityDiagram(0);
    ASSERT_EQ(CentreX(a), CentreX(b)) << "one layer";
    auto withName = [](const CNode* n) {
        RECT r;
        UnionRect(&r, &n->m_rect, &n->m_texts[0].rect);
        return r;
    };
    const RECT ra = withName(a), rb = withName(b);
    RECT common;
    EXPECT_FALSE(IntersectRect(&common, &ra, &rb)) << ra.top << ".." << ra.bottom << " and " << rb.top << ".." << rb.bottom;
}

// Random state and activity diagrams of 2 to 60 objects, named with one to three words or left with
// their default names, with and without lanes, laid out by the view: no object lies over another and
// no name (below its object) over an object or another name. 48 diagrams in two runs of 24 seeds,
// each run in a model of its own: every object drawn rebuilds the model's tree, which grows with
// every diagram of the run.
class ActivityLayoutNamesTest : public ActivityViewTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ActivityLayoutNamesTest, RandomDiagrams_NoNameLiesOverAnObjectOrAnotherName) {
    const ShapeKindFlags stateShapes[] = {kStateShape, 0x0000000000000400ull, 0x0000000020000000ull};
    const ShapeKindFlags activityShapes[] = {kActivityShape, kActivityShape, 0x0000000000000004ull, 0x0000000000000010ull,
                                             0x0000000000000400ull};
    const char* words[] = {"Order", "Customer", "Pay", "Invoice", "Shipping", "Warehouse", "Account", "Check",
                           "Delivery", "Stock", "Claim", "Registration"};
    CMClass* owner = NamedClass(app().m_pModel->getRootCategory(), "Order");
    for (unsigned seed = GetParam(); seed < GetParam() + 24; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const bool activity = seed % 2 == 0;
        CString title;
        title.Format("Random %u", seed);
        document = app().NewStateActivityDiagram(owner, &title, activity ? 1 : 0);
        ASSERT_NE(document, nullptr) << seed;
        view = document->FirstView();
        diagram = static_cast<CMStateActivityDiagram*>(document->GetDiagram());
        const int lanes = activity ? pick(0, 3) : 0;
        for (int l = 1; l <= lanes; ++l) ASSERT_NE(Draw(kSwimlaneShape, 300 * l, 100), nullptr);
        const int n = seed % 8 == 0 ? pick(21, 60) : pick(2, 20);
        const bool defaultNames = seed % 3 == 0;
        std::vector<CNode*> objects;
        for (int i = 0; i < n; ++i) {
            const ShapeKindFlags kind = activity ? activityShapes[pick(0, 4)] : stateShapes[pick(0, 2)];
            CNode* node = Draw(kind, 60 + 150 * (i % 12), 60 + 150 * (i / 12));
            if (!node) continue;  // a second start state, say
            CMTransiantState* element = ElementOf(node);
            if (element && !defaultNames) {
                std::string name = words[pick(0, 11)];
                for (int w = pick(1, 3); w > 1; --w) name += std::string(" ") + words[pick(0, 11)];
                element->setName(name.c_str());
                view->FillElementObject(element, node);
            }
            objects.push_back(node);
        }
        const int links = pick(0, static_cast<int>(objects.size()) + 2);
        for (int l = 0; l < links && objects.size() > 1; ++l) {
            const CNode* from = objects[pick(0, static_cast<int>(objects.size()) - 1)];
            const CNode* to = objects[pick(0, static_cast<int>(objects.size()) - 1)];
            if (from != to) Connect(document, from, to, kTransitionLink);
        }
        view->LayoutActivityDiagram(0);
        auto over = [](const RECT& a, const RECT& b) {
            RECT common;
            return IntersectRect(&common, &a, &b) != FALSE;
        };
        auto names = [](const CNode* node) {
            std::vector<RECT> out;
            for (int t = 0; t < node->m_textCount && t < kNodeTextCount; ++t) {
                const std::string text = static_cast<const char*>(node->m_texts[t].text);
                if (text.find_first_not_of(" \t\r\n") != std::string::npos && !IsRectEmpty(&node->m_texts[t].rect))
                    out.push_back(node->m_texts[t].rect);
            }
            return out;
        };
        for (const CNode* a : objects)
            for (const CNode* b : objects) {
                if (a == b) continue;
                SCOPED_TRACE("seed " + std::to_string(seed) + ": " + static_cast<const char*>(a->m_texts[0].text) + " and " +
                             static_cast<const char*>(b->m_texts[0].text));
                ASSERT_FALSE(over(a->m_rect, b->m_rect));
                for (const RECT& name : names(a)) {
                    ASSERT_FALSE(over(name, b->m_rect));
                    for (const RECT& other : names(b)) ASSERT_FALSE(over(name, other));
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ActivityLayoutNamesTest, ::testing::Values(1u, 25u));

// The right lane's two activities start the diagram and send their transitions into the left lane.
class ActivityLanesTest : public ActivityViewTest {
protected:
    void LayOut(BYTE fromImport) {
        Draw(kSwimlaneShape, 200, 100);
        Draw(kSwimlaneShape, 400, 100);
        left = Draw(kActivityShape, 100, 100);
        right1 = Draw(kActivityShape, 300, 100);
        right2 = Draw(kActivityShape, 300, 300);
        ASSERT_TRUE(left && right1 && right2);
        ASSERT_NE(Connect(document, right1, left, kTransitionLink), nullptr);
        ASSERT_NE(Connect(document, right2, left, kTransitionLink), nullptr);
        view->LayoutActivityDiagram(fromImport);
        ASSERT_EQ(view->SwimLanes().Count(), 2);
        EXPECT_NE(CentreY(right1), CentreY(right2)) << "the two start objects stand apart";
    }
    CNode* left = nullptr;
    CNode* right1 = nullptr;
    CNode* right2 = nullptr;
};

TEST_F(ActivityLanesTest, LaidOutAsDrawn_TheLanesKeepTheirPlaces) {
    LayOut(0);
    EXPECT_LT(CentreX(left), CentreX(right1));
}

TEST_F(ActivityLanesTest, LaidOutAfterAnImport_TheLaneWithTheStartObjectsComesFirst_TheOneItSendsToFollows) {
    LayOut(1);
    EXPECT_LT(CentreX(right1), CentreX(left));
    EXPECT_LT(CentreX(right2), CentreX(left));
    EXPECT_LT(view->SwimLanes().At(0)->end, CentreX(left)) << "the left lane's activity stands in the second lane";
}

TEST_F(ActivityViewTest, Layout_TwoSeparatorsAtOneX_EachLaneIsTakenOnce) {
    Draw(kSwimlaneShape, 200, 100);
    CNode* second = Draw(kSwimlaneShape, 400, 100);
    Draw(kActivityShape, 100, 100);
    ASSERT_TRUE(second);
    OffsetRect(&second->m_rect, -200, 0);
    view->LayoutActivityDiagram(0);
    EXPECT_EQ(view->SwimLanes().Count(), 2);
}

// The Delete key pressed as the program's message loop hands it on, after a click on the object:
// the diagram window has it, the main frame's accelerator makes it the Delete command.
TEST_F(ActivityViewTest, DeleteKeyAfterAClickOnAnEndState_DeletesIt_AndUndoBringsItBack) {
    const ShapeKindFlags kEndState = 0x0000000020000000ull;
    struct Case {
        const char* tool;
        UINT command;
    } cases[] = {{"pointer", 600}, {"transition", 550}};
    IDispatch* control = view->Control();
    LONG frame = 0;
    InvokeHelper(control, flow_dispid::GetMainWindow, DISPATCH_METHOD, nullptr, VTS_PI4, &frame);
    HWND window = GetDlgItem(static_cast<HWND>(frame), 400);
    ASSERT_TRUE(window);
    auto deliver = [this](MSG msg) {
        if (!app().PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        CNode* end = Draw(kEndState, 300, 200);
        ASSERT_NE(end, nullptr);
        const uint16_t id = end->m_id;
        const int before = NodeCount(document);
        const int states = diagram->GetStatesCount();
        SendMessageA(window, WM_COMMAND, c.command, 0);
        const LPARAM at = MAKELPARAM(CentreX(end), CentreY(end));
        deliver(MSG{window, WM_LBUTTONDOWN, MK_LBUTTON, at, 0, {0, 0}});
        deliver(MSG{window, WM_LBUTTONUP, 0, at, 0, {0, 0}});
        deliver(MSG{window, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}});
        EXPECT_EQ(NodeCount(document), before - 1);
        EXPECT_EQ(view->FindNodeById(id), nullptr);
        EXPECT_EQ(diagram->GetStatesCount(), states - 1);
        InvokeHelper(control, flow_dispid::Undo, DISPATCH_METHOD, nullptr, VTS_NONE);
        EXPECT_EQ(NodeCount(document), before);
        if (CNode* back = view->FindNodeById(id)) view->DeleteNode(back->m_id, FALSE, FALSE);
    }
}

}  // namespace
