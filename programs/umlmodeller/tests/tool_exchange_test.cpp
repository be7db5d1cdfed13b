// The exchange with the external UML tools and the rules export: the positions handed to the
// bridges, imported diagrams drawn from the positions handed back, and the rule set of a sequence
// diagram written in both markups and read back.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/rule_generation.h"

#include "libs/rules/rules.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/testing/render_window.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Sends model elements through the list of item views in both directions, and sequence diagrams
// through the rules export. BuildItemViewList fills the list from the shapes in open diagrams; the
// import tests fill it by hand with rectangles and check where the drawn nodes land. The two
// position formulas are also checked alone, without an application. Calls that draw imported
// diagrams run with m_nUpdateMode at 1, set back to 0 straight after. The rule tests compare a
// generated set with what the readers load from the exported files.
constexpr ShapeKindFlags kExchangedClassBox = 0x0000000002000000ull;
constexpr ShapeKindFlags kLifeline = 0x0000000008000000ull;
// Bit 59, so a kind needs the full 64-bit type and its ull suffix.
constexpr ShapeKindFlags kCallMessage = 0x0800000000000000ull;
// Command numbers handed to OnRulesExport, which picks the markup by them.
constexpr UINT kRulesXml = 32817;
constexpr UINT kRulesTovex = 32818;

class ToolExchangeTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        root = app().m_pModel->getRootCategory();
    }
    // The list holds plain pointers to items made with new, so they are freed here, also when an
    // ASSERT has left a test early.
    ~ToolExchangeTest() override { DeleteItemViews(&list); }
    // The first class document is the one open since the start; a test that closed it could not
    // call this.
    CMClassDiagram* Main() { return static_cast<CMClassDiagram*>(Documents(kClassDocs).at(0)->GetDiagram()); }
    // A sequence diagram "Buy" with objects a and b and the messages "order" a -> b and "ship" b -> a.
    CDiagramDoc* TwoMessages() {
        CDiagramDoc* document = app().OpenDiagramDocument(kSequenceDocs, "Buy", TRUE);
        document->AttachDiagram(root->addScenarioDiagram("Buy", 2));
        CDiagramView* view = document->FirstView();
        // CreateNewNode answers with an id, which FindNodeById turns into the node that Connect
        // needs.
        CNode* a = view->FindNodeById(view->CreateNewNode(100, 100, kLifeline));
        CNode* b = view->FindNodeById(view->CreateNewNode(400, 100, kLifeline));
        CNode* first = Connect(document, a, b, kCallMessage);
        CNode* second = Connect(document, b, a, kCallMessage);
        auto* diagram = static_cast<CMScenarioDiagram*>(document->GetDiagram());
        // The name is set on the model's message, reached from the drawn link through its
        // m_modelOid.
        diagram->findMessage(first->m_modelOid)->setName("order");
        diagram->findMessage(second->m_modelOid)->setName("ship");
        return document;
    }
    // Gives the first entry of that element type, or null when there is none. The item still
    // belongs to the list.
    const CItemView* Entry(int elementType) const {
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            if (list.GetAt(i)->m_elementType == elementType) return list.GetAt(i);
        return nullptr;
    }
    CMCategory* root = nullptr;
    CItemViewList list;
};

// RECT is a plain struct without an equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

TEST_F(ToolExchangeTest, AClassObjectGivesItsRect_AClassWithoutObjectNothing) {
    CMClass* drawn = NamedClass(root, "Order");
    CMClass* undrawn = NamedClass(root, "Line");
    Main()->insertClass(drawn);
    // Both classes belong to the diagram but only one gets a shape below, so a list of one item
    // shows that entries come from shapes, not from membership.
    Main()->insertClass(undrawn);
    const CNode* box = Place(Documents(kClassDocs).at(0), kExchangedClassBox, 200, 150, drawn->getOID());
    ASSERT_NE(box, nullptr);
    app().BuildItemViewList(&list);
    ASSERT_EQ(list.GetSize(), 1);
    const CItemView* item = list.GetAt(0);
    EXPECT_EQ(item->m_elementOid, drawn->getOID());
    EXPECT_EQ(item->m_diagramOid, Main()->getOID());
    EXPECT_EQ(item->m_elementType, 1);
    EXPECT_EQ(item->m_diagramType, 6);
    EXPECT_TRUE(SameRect(item->m_rect, box->m_rect));
}

TEST_F(ToolExchangeTest, ASequenceMessageGivesARowAtItsStartPoint) {
    CDiagramDoc* buy = TwoMessages();
    app().BuildItemViewList(&list);
    const CItemView* message = Entry(10);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_diagramType, 7);
    const CNode* link = buy->FirstView()->FindNodeByOid(message->m_elementOid);
    ASSERT_NE(link, nullptr);
    // The first route point is the message's start; its height is the only coordinate the row
    // carries.
    const int y = link->m_route[0].y;
    // The rectangle is collapsed to a point: left and right are 0, and top and bottom are both y.
    EXPECT_TRUE(SameRect(message->m_rect, RECT{0, y, 0, y}));
    // The same call also lists elements of type 5, next to the message's type 10.
    EXPECT_NE(Entry(5), nullptr);
}

// Each axis is handled alone. For {0, 200, 84, 300} the centre (42, 250) halves to (21, 125) and
// both values stay; for {0, 0, 80, 300} the centre (40, 150) halves to (20, 75), and the 20
// becomes 50. The change to 50 therefore applies at 20 and no longer at 21.
TEST(ImportedCentre, HalvesTheCentre_SmallCoordinatesBecome50) {
    struct Case {
        RECT rect;
        POINT centre;
    };
    const Case cases[] = {
        {{0, 0, 40, 40}, {50, 50}},
        {{400, 200, 600, 300}, {250, 125}},
        {{0, 200, 84, 300}, {21, 125}},
        {{0, 0, 80, 300}, {50, 75}},
    };
    for (const Case& c : cases) {
        const POINT at = ImportedCentre(c.rect);
        EXPECT_EQ(at.x, c.centre.x) << c.rect.right;
        EXPECT_EQ(at.y, c.centre.y) << c.rect.right;
    }
}

TEST_F(ToolExchangeTest, AnImportedDiagramDrawsTheElementsWithAnEntry_Only) {
    CMClass* listed = NamedClass(root, "Order");
    CMClass* unlisted = NamedClass(root, "Line");
    CMClassDiagram* diagram = root->addClassDiagram("Imported");
    diagram->insertClass(listed);
    diagram->insertClass(unlisted);
    // The centre of this rectangle is (500, 250), which halves to the (250, 125) expected below.
    list.Add(new CItemView(listed->getOID(), diagram->getOID(), 1, 6, RECT{400, 200, 600, 300}));
    CDiagramDoc* document = app().OpenDiagramDocument(kClassDocs, "Imported", FALSE);
    document->AttachDiagram(diagram);
    // Set around the drawing call only, so the checks that follow run with the mode back at 0.
    app().m_nUpdateMode = 1;
    app().DrawImportedDiagram(document, &list, 6);
    app().m_nUpdateMode = 0;
    const CNode* box = document->FirstView()->FindNodeByOid(listed->getOID());
    ASSERT_NE(box, nullptr);
    // Centred where the tool had it, (250, 125): the box is then sized to its name, which takes
    // half a pixel either way by the fonts' metrics (the toolkit's once an earlier test started it).
    EXPECT_NEAR(box->Centre().x, 250, 1);
    EXPECT_NEAR(box->Centre().y, 125, 1);
    EXPECT_EQ(std::string(box->m_texts[0].text), "Order");
    EXPECT_EQ(document->FirstView()->FindNodeByOid(unlisted->getOID()), nullptr);
    // Membership in the diagram is not enough here: the class without an entry adds no node.
    EXPECT_EQ(NodeCount(document), 1);
}

// Component diagrams opened from the model are drawn: their components by kind, their sub-packages
// and their dependencies; with a position list a listed component stands at a third of the tool's
// centre. The sub-package's own diagram gets a document too.
TEST_F(ToolExchangeTest, ComponentDiagramsFromTheModel_AreDrawnWithTheirElementsAndDependencies) {
    CMComCat* components = app().m_pModel->getRootComCat();
    CString engineName("Engine"), wheelName("Wheel"), partsName("Parts");
    // The second argument sets the component's type, and with it the kind of the drawn shape: 0
    // and 2 give the two different kinds checked below.
    CMComElement* engine = components->addComElement(&engineName, 0);
    CMComElement* wheel = components->addComElement(&wheelName, 2);
    CMComCat* parts = components->addNewComCat(&partsName);
    CMComDiagram* plant = components->addComDiagram("Plant");
    plant->insertComElement(engine);
    plant->insertComElement(wheel);
    plant->insertComCat(parts);
    CMComDependency* dependency = plant->addComDependency(engine->getOID(), wheel->getOID());
    // A diagram in the sub-package gives the opening call something to descend to; it is the third
    // title expected.
    parts->addComDiagram("Inner");

    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "with a list" : "without a list");
        // Both passes must start without component documents, or those of the first pass would
        // still be counted in the second. This also closes the start's "CMain", which the call
        // opens again.
        for (CDiagramDoc* document : Documents(kComponentDocs)) app().CloseDocument(document, kComponentDocs);
        DeleteItemViews(&list);
        // The centre is (600, 900), a third of which is (200, 300). Only the engine is listed, yet
        // the wheel, the package and the dependency are still expected, so here the list places
        // elements and does not select them.
        if (listed) list.Add(new CItemView(engine->getOID(), plant->getOID(), 29, 30, RECT{300, 600, 900, 1200}));
        app().m_nUpdateMode = 1;
        // A null list means that no positions were handed back.
        app().OpenComponentDiagramDocuments(components, listed ? &list : nullptr, TRUE, "");
        app().m_nUpdateMode = 0;
        // The package's own diagrams come first, then those of its sub-package.
        EXPECT_EQ(Titles(kComponentDocs), (std::vector<std::string>{"CMain", "Plant", "Inner"}));
        EXPECT_EQ(Counts(kComponentDocs), 3);
        CDiagramDoc* document = Documents(kComponentDocs).at(1);
        CDiagramView* view = document->FirstView();
        // Two components, one sub-package and one dependency.
        EXPECT_EQ(NodeCount(document), 4);
        const CNode* engineBox = view->FindNodeByOid(engine->getOID());
        const CNode* wheelBox = view->FindNodeByOid(wheel->getOID());
        const CNode* partsBox = view->FindNodeByOid(parts->getOID());
        ASSERT_NE(engineBox, nullptr);
        ASSERT_NE(wheelBox, nullptr);
        ASSERT_NE(partsBox, nullptr);
        EXPECT_EQ(engineBox->m_kind, 0x0000020000000000ull);
        EXPECT_EQ(wheelBox->m_kind, 0x0000080000000000ull);
        EXPECT_EQ(partsBox->m_kind, 0x0000000000001000ull);
        // This kind of shape is checked by its m_name, the other two by their first text.
        EXPECT_EQ(std::string(engineBox->m_name), "Engine");
        EXPECT_EQ(std::string(wheelBox->m_texts[0].text), "Wheel");
        EXPECT_EQ(std::string(partsBox->m_texts[0].text), "Parts");
        const CNode* link = view->FindNodeByOid(dependency->getOID());
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->m_kind, 0x0200000000000000ull);
        // Without a list the place is left to the drawing code, so it is checked only in the
        // second pass.
        if (listed) {
            EXPECT_NEAR(engineBox->Centre().x, 200, 1);
            EXPECT_NEAR(engineBox->Centre().y, 300, 1);
        }
    }
}

// The centre is taken first, then divided by 3 in whole numbers: {10, 20, 40, 50} has its centre
// at (25, 35) and gives (8, 11). Small results stay as they are, so {0, 0, 5, 5} gives (0, 0),
// unlike ImportedCentre with its 50. For a swim lane only x is divided: {0, 0, 600, 3000} gives
// (100, 1500) instead of (100, 500).
TEST(ImportedStateNodePosition, IsAThirdOfTheCentre_ASwimLaneKeepsTheCentresHeight) {
    struct Case {
        RECT rect;
        bool swimLane;
        POINT at;
    };
    const Case cases[] = {
        {{300, 600, 900, 1200}, false, {200, 300}},
        {{0, 0, 600, 3000}, true, {100, 1500}},
        {{0, 0, 600, 3000}, false, {100, 500}},
        {{0, 0, 5, 5}, false, {0, 0}},
        {{10, 20, 40, 50}, false, {8, 11}},
    };
    for (const Case& c : cases) {
        const POINT at = ImportedStateNodePosition(c.rect, c.swimLane);
        EXPECT_EQ(at.x, c.at.x) << c.rect.right << "," << c.rect.bottom;
        EXPECT_EQ(at.y, c.at.y) << c.rect.right << "," << c.rect.bottom;
    }
}

TEST_F(ToolExchangeTest, ImportedActivityDiagram_DrawsListedElementsWhereTheToolHadThem_AndOnlyTheirLinks) {
    CMClass* order = NamedClass(root, "Order");
    CString name = "Flow";
    CMStateActivityDiagram* diagram = order->GetStateModel()->CreateStateActivityDiagram(&name, 1);
    CMActivity* pick = diagram->CreateInsertActivity();
    CMActivity* pack = diagram->CreateInsertActivity();
    CMActivity* unlisted = diagram->CreateInsertActivity();
    ASSERT_NE(pick->AddTransition(pack), nullptr);
    // This transition leads to the activity that gets no entry for this diagram, so it will have
    // only one drawn end.
    ASSERT_NE(pick->AddTransition(unlisted), nullptr);
    // The centres are (600, 900) here and (600, 1800) for the next entry, so their thirds are
    // (200, 300) and (200, 600).
    list.Add(new CItemView(pick->getOID(), diagram->getOID(), 17, 21, RECT{300, 600, 900, 1200}));
    list.Add(new CItemView(pack->getOID(), diagram->getOID(), 17, 21, RECT{300, 1500, 900, 2100}));
    // Recorded for another diagram only: not this diagram's entry.
    list.Add(new CItemView(unlisted->getOID(), diagram->getOID() + 1000, 17, 21, RECT{0, 0, 600, 600}));

    app().m_nUpdateMode = 1;
    // No document is passed: the call opens the window itself, and the test looks it up afterwards
    // by kind.
    app().OpenImportedStateDiagrams(&list);
    app().m_nUpdateMode = 0;
    const std::vector<CDiagramDoc*> documents = Documents(kStateActivityDocs);
    ASSERT_EQ(documents.size(), 1u);
    // The imported diagram's window is shown, not opened hidden.
    ASSERT_NE(documents[0]->Frame(), nullptr);
    EXPECT_TRUE(documents[0]->Frame()->IsWindowVisible());
    const CDiagramView* view = documents[0]->FirstView();
    const CNode* first = view->FindNodeByOid(pick->getOID());
    const CNode* second = view->FindNodeByOid(pack->getOID());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Exact, where the class box above is allowed a pixel either way.
    EXPECT_EQ(first->Centre().x, 200);
    EXPECT_EQ(first->Centre().y, 300);
    EXPECT_EQ(second->Centre().x, 200);
    EXPECT_EQ(second->Centre().y, 600);
    EXPECT_EQ(view->FindNodeByOid(unlisted->getOID()), nullptr);
    // Transition 0 joins two drawn activities and is drawn; transition 1 ends at the activity left
    // out and is left out with it.
    EXPECT_NE(view->FindNodeByOid(pick->GetTransitionAt(0)->getOID()), nullptr);
    EXPECT_EQ(view->FindNodeByOid(pick->GetTransitionAt(1)->getOID()), nullptr);
    EXPECT_EQ(NodeCount(documents[0]), 3);  // two activities and one transition
}

// The list is empty as well. The count is compared with the one taken before, so the result
// doesn't depend on what the start opened.
TEST_F(ToolExchangeTest, ImportedModelWithoutStateModels_OpensNoStateWindow) {
    const size_t before = Documents(kStateActivityDocs).size();
    app().OpenImportedStateDiagrams(&list);
    EXPECT_EQ(Documents(kStateActivityDocs).size(), before);
}

TEST_F(ToolExchangeTest, RulesOfTwoMessages_WrittenInBothMarkups_ReadBackByTheirReaders) {
    CDiagramDoc* buy = TwoMessages();
    // The generated set belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CRuleSet> expected(GenerateRuleSet(static_cast<CMScenarioDiagram*>(buy->GetDiagram())));
    ASSERT_EQ(expected->getRulesCount(), 2);
    // The label joins sender, message and receiver. TwoMessages gives the objects no names, so the
    // ones they got when created appear here.
    EXPECT_EQ(std::string(expected->getRule(0)->getRuleLabel()->getName()), ":Object_1:order:Object_2");
    EXPECT_EQ(std::string(expected->getRule(1)->getActionPart()->getAction(0)->getFunction()->getName()), "ship");

    // The file name has to be waiting before the export starts, because the export asks the
    // presenter for it.
    presenter_->answerFile(file("rules.xml"));
    buy->FirstView()->OnRulesExport(kRulesXml);
    CRuleSet own;
    // Read into a fresh set, so whatever Equals finds must have come from the file.
    ASSERT_TRUE(own.importXML(CString(file("rules.xml").c_str())));
    EXPECT_TRUE(own.Equals(expected.get()));

    presenter_->answerFile(file("tovex.xml"));
    buy->FirstView()->OnRulesExport(kRulesTovex);
    std::unique_ptr<CRuleSet> tovex(CTovexLanguage::GetInstance()->Load(CString(file("tovex.xml").c_str())));
    // The language object goes before the set is examined: the loaded rules are used on without
    // it.
    CTovexLanguage::DeleteInstance();
    ASSERT_NE(tovex, nullptr);
    // The count is asserted first, since the loop below reads two rules by index.
    ASSERT_EQ(tovex->getRulesCount(), 2);
    // For this markup the labels and action parts are compared rule by rule, not the whole sets
    // through Equals.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::string(tovex->getRule(i)->getRuleLabel()->getName()),
                  std::string(expected->getRule(i)->getRuleLabel()->getName()));
        EXPECT_TRUE(tovex->getRule(i)->getActionPart()->Equals(expected->getRule(i)->getActionPart()));
    }
}

TEST_F(ToolExchangeTest, AnOperationSentByTwoMessageNames_GivesOneRuleWithItsCall) {
    CMClass* shop = NamedClass(root, "Shop");
    CMOperation* submit = shop->addOperation("Submit");
    CMScenarioDiagram* diagram = root->addScenarioDiagram("Sell", 2);
    CString a = "a", b = "b";
    CMScenarioObject* from = diagram->addScenarioObject(shop, &a);
    // The receiver has no class, so only the sender's side offers an operation.
    CMScenarioObject* to = diagram->addScenarioObject(nullptr, &b);
    // Three messages with two different names, all sent from one operation: they give a single
    // rule with two actions, so the second "place" adds nothing.
    for (const char* name : {"place", "check", "place"}) {
        CMMessage* message = diagram->addMessage(from, to);
        message->setName(name);
        message->setSenderOperation(submit);
    }
    std::unique_ptr<CRuleSet> set(GenerateRuleSet(diagram));
    ASSERT_EQ(set->getRulesCount(), 1);
    const CRule* rule = set->getRule(0);
    EXPECT_EQ(rule->getActionPart()->getActionsCount(), 2);
    // The cast gives null if the condition is of another type, which the next line catches before
    // it is used.
    const auto* condition = dynamic_cast<const CCondition*>(rule->getConditionPart()->getAndOrCondition());
    ASSERT_NE(condition, nullptr);
    // The rule's condition is the sending operation, while its actions come from the messages.
    EXPECT_EQ(std::string(condition->getExpression(0)->getName()), "Submit");
    std::unique_ptr<CRuleSet> empty(GenerateRuleSet(root->addScenarioDiagram("Empty", 2)));
    // A diagram without messages still gives a set, one with no rules in it.
    EXPECT_EQ(empty->getRulesCount(), 0);
}

}  // namespace

namespace {

// The imported activity diagram as the window shows it: each transition painted along its whole
// route, bends included (Activity 1 above and left of the decision, Activity 2 above and right).
TEST_F(ToolExchangeTest, ImportedTransitions_ArePaintedAlongTheirWholeRoutes) {
    CMClass* order = NamedClass(root, "Order");
    CString name = "Flow";
    CMStateActivityDiagram* diagram = order->GetStateModel()->CreateStateActivityDiagram(&name, 1);
    CMActivity* first = diagram->CreateInsertActivity();
    CMActivity* second = diagram->CreateInsertActivity();
    CMDecision* decision = diagram->CreateInsertDecision();
    ASSERT_NE(first->AddTransition(decision), nullptr);
    ASSERT_NE(decision->AddTransition(second), nullptr);
    // In thirds of their centres the activities land at (122, 108) and (372, 108) and the decision
    // at (250, 283), below and between them.
    list.Add(new CItemView(first->getOID(), diagram->getOID(), 17, 21, RECT{293, 250, 443, 400}));
    list.Add(new CItemView(second->getOID(), diagram->getOID(), 17, 21, RECT{1043, 250, 1193, 400}));
    list.Add(new CItemView(decision->getOID(), diagram->getOID(), 18, 21, RECT{700, 800, 800, 900}));
    app().m_nUpdateMode = 1;
    app().OpenImportedStateDiagrams(&list);
    app().m_nUpdateMode = 0;
    const CDiagramView* view = Documents(kStateActivityDocs).at(0)->FirstView();
    HWND canvas = 0;  // the drawing area: the control's child without children of its own
    // The enumeration also reaches nested children and runs to its end, so the last match is kept.
    // The callback captures nothing, as a plain Windows callback requires, and gets the address of
    // canvas through its LPARAM.
    EnumChildWindows(view->m_hWnd, [](HWND child, LPARAM found) -> BOOL {
        char kind[64] = {};
        GetClassNameA(child, kind, sizeof kind);
        if (std::string(kind) == "ProcyraMfcWnd" && GetWindow(child, GW_CHILD) == 0) *reinterpret_cast<HWND*>(found) = child;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&canvas));
    ASSERT_NE(canvas, HWND(0));
    const RenderedImage image = RenderWindowToImage(canvas);
    ASSERT_FALSE(image.empty());
    // Counted inside the visit, because the painting checks would pass unnoticed if no link were
    // visited.
    int links = 0;
    view->ForEachNode([&](CNode* link) {
        if (!link->IsLink()) return;
        ++links;
        // A route of n points has n - 1 pieces, so the loop stops one short of the last point.
        for (int i = 0; i + 1 < link->m_routeCount; ++i) {
            const POINT p = link->m_route[i], n = link->m_route[i + 1];
            // The sum of both distances is the true length of a horizontal or vertical piece.
            // Since the checks run from 10 to length - 20, a piece shorter than 30 has no point
            // checked.
            const int length = std::abs(n.x - p.x) + std::abs(n.y - p.y);
            // Clear of the ends, where corners round off and the open arrowhead lies over the line.
            for (int at = 10; at <= length - 20; ++at) {
                // Multiplied before dividing, as whole numbers would otherwise round at / length
                // down to 0 along the whole piece.
                const int x = p.x + (n.x - p.x) * at / length, y = p.y + (n.y - p.y) * at / length;
                // RECT's right and bottom are exclusive, so this looks at 3 by 3 pixels around the
                // point and accepts a line that lies one pixel off.
                if (image.countDark(RECT{x - 1, y - 1, x + 2, y + 2}) > 0) continue;
                // Records the failure without ending the test; the break then leaves one message
                // per piece, and the other pieces are still checked.
                ADD_FAILURE() << "link " << link->m_id << " piece " << i << " unpainted at " << x << "," << y;
                break;
            }
        }
    });
    EXPECT_EQ(links, 2);
}

}  // namespace
