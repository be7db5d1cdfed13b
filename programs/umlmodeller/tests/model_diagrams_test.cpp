// Documents drawn from a model that has no drawings: which diagrams open for each filter, where each
// kind of element is placed, what its object carries, the links between them, and an arranged
// diagram leaving no undo history.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"

#include <string>
#include <vector>

namespace {

constexpr ShapeKindFlags Bit(int n) { return ShapeKindFlags{1} << n; }

class ModelDiagramsTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        // A model as a model XML import leaves it: diagrams, no documents.
        app().CloseModel(FALSE);
        app().m_pModel = CMModel::newModel();
        ASSERT_NE(app().m_pModel, nullptr);
        root = app().m_pModel->getRootCategory();
        app().m_pCurrentPackage = root;
    }
    CDiagramDoc* Only(int kind) {
        const auto documents = Documents(kind);
        return documents.size() == 1 ? documents[0] : nullptr;
    }
    std::vector<CNode*> NodesOfKind(CDiagramDoc* document, ShapeKindFlags kind) {
        std::vector<CNode*> nodes;
        document->FirstView()->ForEachNode([&](CNode* node) {
            if (node->m_kind == kind) nodes.push_back(node);
        });
        return nodes;
    }
    static POINT Centre(const CNode* node) {
        return {(node->m_rect.left + node->m_rect.right) / 2, (node->m_rect.top + node->m_rect.bottom) / 2};
    }
    CMStateActivityDiagram* ActivityDiagramOf(CMClass* cls, const char* name) {
        CString text = name;
        return cls->GetStateModel()->CreateStateActivityDiagram(&text, 1);
    }
    CMCategory* root = nullptr;
};

TEST_F(ModelDiagramsTest, ThreeSwimLanes_StandAlongOneRowFrom450) {
    CMStateActivityDiagram* diagram = ActivityDiagramOf(NamedClass(root, "Order"), "Flow");
    for (int i = 0; i < 3; ++i) diagram->CreateInsertSwimLane();
    app().OpenModelDiagrams(0, 0, "");
    CDiagramDoc* document = Only(kStateActivityDocs);
    ASSERT_NE(document, nullptr);
    const auto lanes = NodesOfKind(document, Bit(30));
    ASSERT_EQ(lanes.size(), 3u);
    const int xs[] = {450, 900, 1350};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Centre(lanes[i]).x, xs[i]) << i;
        // Asked for at y 800; the control stretches a lane over the diagram's height itself.
        EXPECT_EQ(lanes[i]->m_modelOid, diagram->GetSwimLaneAt(i)->getOID());
    }
}

TEST_F(ModelDiagramsTest, ElementKinds_TakeTheirBitsAndColumns) {
    CMClass* order = NamedClass(root, "Order");
    CMStateActivityDiagram* flow = ActivityDiagramOf(order, "Flow");
    CMState* final = flow->CreateInsertState(2);
    CMState* normal = flow->CreateInsertState(0);
    CMActivity* first = flow->CreateInsertActivity();
    CMActivity* second = flow->CreateInsertActivity();
    CMScenarioDiagram* buy = root->addScenarioDiagram("Buy", 2);
    CString o1 = "o1", o2 = "o2";
    CMScenarioObject* a = buy->addScenarioObject(order, &o1);
    CMScenarioObject* b = buy->addScenarioObject(nullptr, &o2);
    CMMessage* sync = buy->addMessage(a, b);
    sync->setName("pay");
    sync->setSynchronization(1);
    CMMessage* other = buy->addMessage(b, a);
    other->setName("ship");
    other->setSynchronization(0);
    app().OpenModelDiagrams(0, 0, "");

    CDiagramDoc* sequence = Only(kSequenceDocs);
    ASSERT_NE(sequence, nullptr);
    const auto objects = NodesOfKind(sequence, Bit(27));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(std::string(objects[0]->m_name), "Ordero1");
    EXPECT_EQ(std::string(objects[0]->m_texts[0].text), "o1");
    EXPECT_EQ(objects[0]->m_textCount, 1);
    EXPECT_EQ(std::string(objects[1]->m_name), "o2");
    EXPECT_EQ(Centre(objects[0]).x, 50);
    EXPECT_EQ(Centre(objects[1]).x, 100);
    const auto syncLinks = NodesOfKind(sequence, Bit(57));
    const auto otherLinks = NodesOfKind(sequence, Bit(59));
    ASSERT_EQ(syncLinks.size(), 1u);
    ASSERT_EQ(otherLinks.size(), 1u);
    EXPECT_EQ(syncLinks[0]->m_modelOid, sync->getOID());
    EXPECT_EQ(syncLinks[0]->m_textCount, 3);
    EXPECT_EQ(std::string(syncLinks[0]->m_name), "pay");
    EXPECT_EQ(syncLinks[0]->m_fromId, objects[0]->m_id);
    EXPECT_EQ(otherLinks[0]->m_fromId, objects[1]->m_id);

    CDiagramDoc* activity = Only(kStateActivityDocs);
    ASSERT_NE(activity, nullptr);
    const auto finals = NodesOfKind(activity, Bit(29));
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0]->m_modelOid, final->getOID());
    EXPECT_EQ(Centre(finals[0]).x, 250);
    EXPECT_EQ(Centre(finals[0]).y, 800);
    const auto normals = NodesOfKind(activity, Bit(0));
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_EQ(normals[0]->m_modelOid, normal->getOID());
    EXPECT_EQ(Centre(normals[0]).y, 1600) << "the second state of the column";
    const auto activities = NodesOfKind(activity, Bit(1));
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(Centre(activities[0]).x, 50);
    EXPECT_EQ(Centre(activities[1]).y, 1600);
    EXPECT_EQ(std::string(activities[1]->m_texts[0].text), std::string(second->getName()));
    (void)first;
}

TEST_F(ModelDiagramsTest, Filters_OpenOnlyTheKindAndName) {
    CMCategory* sales = NamedPackage(root, "Sales");
    CMCategory* stock = NamedPackage(root, "Stock");
    sales->addClassDiagram("Main");
    stock->addClassDiagram("Main");
    root->addClassDiagram("Other");
    root->addScenarioDiagram("Main", 2);
    struct Case {
        int kind;
        const char* name;
        int classDocs;
        int sequenceDocs;
    } cases[] = {
        {3, "Other", 0, 0},  // the name of a class diagram, asked as a scenario diagram
        {1, "Main", 2, 0},   // the name two packages share: both
        {3, "Main", 0, 1},
        {0, "", 3, 1},
    };
    for (const Case& k : cases) {
        for (int kind = 0; kind < kDocumentKindCount; ++kind)
            for (CDiagramDoc* document : Documents(kind)) app().CloseDocument(document, kind);
        app().OpenModelDiagrams(1, k.kind, k.name);
        EXPECT_EQ(Counts(kClassDocs), k.classDocs) << k.kind << " " << k.name;
        EXPECT_EQ(static_cast<int>(Documents(kClassDocs).size()), k.classDocs) << k.kind << " " << k.name;
        EXPECT_EQ(Counts(kSequenceDocs), k.sequenceDocs) << k.kind << " " << k.name;
    }
}

TEST_F(ModelDiagramsTest, ClassDiagram_LinksByOid_ArrangedWithoutUndo) {
    CMClassDiagram* main = root->addClassDiagram("Main");
    CMClass* base = NamedClass(root, "Base");
    CMClass* derived = NamedClass(root, "Derived");
    main->insertClass(base);
    main->insertClass(derived);
    main->insertCategory(NamedPackage(root, "Parts"));
    CMGeneralization* generalization = root->addGeneralization(base, derived);
    ASSERT_NE(generalization, nullptr);
    main->insertGeneralization(generalization);
    app().OpenModelDiagrams(1, 0, "");
    CDiagramDoc* document = Only(kClassDocs);
    ASSERT_NE(document, nullptr);
    const auto classes = NodesOfKind(document, Bit(25));
    ASSERT_EQ(classes.size(), 2u);
    const auto packages = NodesOfKind(document, Bit(12));
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(std::string(packages[0]->m_texts[0].text), "Parts");
    const auto links = NodesOfKind(document, Bit(53));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->m_modelOid, generalization->getOID());
    const CNode* from = document->FirstView()->FindNodeById(links[0]->m_fromId);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->m_modelOid, derived->getOID());
    VARIANT canUndo;
    VariantInit(&canUndo);
    InvokeHelper(document->FirstView()->Control(), flow_dispid::CanUndo, DISPATCH_METHOD, &canUndo, VTS_NONE);
    EXPECT_FALSE(canUndo.boolVal);
}

}  // namespace
