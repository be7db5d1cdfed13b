// Whatever a model file or a deletion leaves, no list of the model keeps an element that is gone:
// references a damaged file does not resolve are skipped (a relation with a missing end is
// dropped), and deleting a class, an operation or a package takes it out of diagrams anywhere in
// the model, not only below the package that tells of the deletion.
#include "uml_test_support.h"

#include <functional>

namespace {

class ModelReferences : public UmlModelTest {
protected:
    std::string path(const char* name) const { return folder_.file(name); }
    // Saves, closes and opens the model again; the reopened model has what the saved one had.
    CMModel* reopen(CMModel* model, const char* name) {
        model->saveAs(path(name).c_str());
        const std::string dump = DumpModel(model);
        model->close();
        CMModel* again = CMModel::openModel(path(name).c_str(), 1);
        EXPECT_NE(again, nullptr);
        if (again) {
            EXPECT_EQ(DumpModel(again), dump);
        }
        return again;
    }
    TempFolder folder_;
};

// The root shows, in a class diagram and a sequence diagram of its own, elements of package S.
struct Spread {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClassDiagram* rootView = root->addClassDiagram("Root View");
    CMScenarioDiagram* rootFlow = root->addScenarioDiagram("Root Flow", 0);
    CMCategory* s = NamedPackage(root, "S");
    CMClass* c = NamedClass(s, "C");
    CMClass* e = NamedClass(s, "E");
    CMOperation* o = c->addOperation("o");
    CMAssociation* ce = s->addAssociation(c, e, 0);
    CMGeneralization* eIsC = s->addGeneralization(c, e);
    CString ocName{"oc"}, pName{"p"}, qName{"q"};
    CMScenarioObject* oc = rootFlow->addScenarioObject(c, &ocName);
    CMScenarioObject* p = rootFlow->addScenarioObject(nullptr, &pName);
    CMScenarioObject* q = rootFlow->addScenarioObject(nullptr, &qName);
    CMMessage* usesO = rootFlow->addMessage(p, q);
    CMMessage* fromOc = rootFlow->addMessage(oc, q);
    RecordingObserver atView, atFlow;
    Spread() {
        rootView->insertClass(c);
        rootView->insertClass(e);
        rootView->insertAssociation(ce);
        rootView->insertGeneralization(eIsC);
        rootView->insertCategory(s);
        usesO->setSenderOperation(o);  // an object of no class takes any operation
        rootView->addObserver(&atView);
        rootFlow->addObserver(&atFlow);
    }
    bool heard(const RecordingObserver& observer, Note note) const {
        return std::find(observer.notes.begin(), observer.notes.end(), note) != observer.notes.end();
    }
};

TEST_F(ModelReferences, DeletingAClassClearsItFromDiagramsOutsideItsPackage) {
    Spread m;
    CMClass* c = m.c;
    CMScenarioObject* oc = m.oc;
    m.s->deleteClass(c);
    EXPECT_EQ(m.rootView->getClassesCount(), 1);
    EXPECT_EQ(m.rootView->getClassAt(0), m.e);
    EXPECT_EQ(m.rootView->getAssociationsCount(), 0);
    EXPECT_EQ(m.rootView->getGeneralizationsCount(), 0);
    EXPECT_TRUE(m.heard(m.atView, {1, 3, c}));
    ASSERT_EQ(m.rootFlow->getScenarioObjectsCount(), 2);
    EXPECT_TRUE(m.heard(m.atFlow, {5, 3, oc}));
    EXPECT_EQ(m.usesO->getSenderOperation(), nullptr) << "the operation went with its class";
    EXPECT_TRUE(m.heard(m.atFlow, {10, 2, m.usesO}));
    CMModel* again = reopen(m.model, "class.kmd");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getRootCategory()->findClassDiagram("Root View")->getClassesCount(), 1);
}

TEST_F(ModelReferences, DeletingAnOperationClearsItFromMessagesAnywhere) {
    Spread m;
    m.c->deleteOperation(m.o);
    EXPECT_EQ(m.usesO->getSenderOperation(), nullptr);
    EXPECT_EQ(m.atFlow.notes, (std::vector<Note>{{10, 2, m.usesO}}));
    reopen(m.model, "operation.kmd");
}

TEST_F(ModelReferences, DeletingAPackageClearsEverythingOfItFromOtherDiagrams) {
    Spread m;
    CMCategory* s = m.s;
    m.root->deleteCategory(s);
    EXPECT_EQ(m.rootView->getClassesCount(), 0);
    EXPECT_EQ(m.rootView->getAssociationsCount(), 0);
    EXPECT_EQ(m.rootView->getGeneralizationsCount(), 0);
    EXPECT_EQ(m.rootView->getCategoriesCount(), 0);
    EXPECT_TRUE(m.heard(m.atView, {4, 3, s}));
    EXPECT_EQ(m.rootFlow->getScenarioObjectsCount(), 2);
    EXPECT_EQ(m.rootFlow->getMessagesCount(), 1);
    EXPECT_EQ(m.usesO->getSenderOperation(), nullptr);
    reopen(m.model, "package.kmd");
}

TEST_F(ModelReferences, DeletingAUseCaseClearsObjectsStandingForIt) {
    Spread m;
    CString name("Serve");
    CMUseCase* serve = m.s->addUseCase(&name);
    CString servingName("serving");
    m.rootFlow->addScenarioObject(serve, &servingName);
    m.rootView->insertUseCase(serve);
    m.s->deleteUseCase(serve);
    EXPECT_EQ(m.rootFlow->getScenarioObjectsCount(), 3);
    EXPECT_EQ(m.rootView->getUseCasesCount(), 0);
    reopen(m.model, "usecase.kmd");
}

TEST_F(ModelReferences, StateModelOfADeletedOwnerForgetsIt) {
    Spread m;
    ASSERT_NE(m.c->GetStateModel(), nullptr);
    // After a load the class knows its state model only by OID: the state model stays when the
    // class goes, and no longer names it.
    CMModel* again = reopen(m.model, "machine.kmd");
    ASSERT_NE(again, nullptr);
    CMCategory* s = again->getRootCategory()->findCategory("S");
    s->deleteClass(s->findClass("C"));
    ASSERT_EQ(again->GetStateModelsCount(), 1);
    EXPECT_EQ(again->GetStateModelAt(0)->GetOwner(), nullptr);
    reopen(again, "machine2.kmd");
}

// ---- Damaged files ----

// Every occurrence of the OID after the first (the element's own record) replaced by one that
// names nothing: the references to the element no longer resolve.
std::string WithReferencesBroken(std::string bytes, LONG oid) {
    const std::string from = Int32Bytes(oid);
    const std::string to = Int32Bytes(0x7FFFFF00);
    size_t at = bytes.find(from);
    for (at = bytes.find(from, at + 4); at != std::string::npos; at = bytes.find(from, at + 4))
        bytes.replace(at, 4, to);
    return bytes;
}

// A root with classes A and B (B derives from A, and they are associated), a class diagram of all
// four, and a sequence diagram with objects for A, for B and for no class, with three messages.
struct Small {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* a = NamedClass(root, "A");
    CMClass* b = NamedClass(root, "B");
    CMOperation* b1 = b->addOperation("b1");
    CMClassDiagram* view = root->addClassDiagram("View");
    CMScenarioDiagram* flow = root->addScenarioDiagram("Flow", 0);
    CString oaName{"oa"}, obName{"ob"}, oxName{"ox"};
    CMScenarioObject* oa = flow->addScenarioObject(a, &oaName);
    CMScenarioObject* ob = flow->addScenarioObject(b, &obName);
    CMScenarioObject* ox = flow->addScenarioObject(nullptr, &oxName);
    Small() {
        CMGeneralization* g = root->addGeneralization(a, b);
        CMAssociation* ab = root->addAssociation(a, b, 0);
        view->insertClass(a);
        view->insertClass(b);
        view->insertGeneralization(g);
        view->insertAssociation(ab);
        flow->addMessage(oa, ob)->setReceiverOperation(b1);
        flow->addMessage(ox, oa);
        flow->addMessage(ob, ox);
    }
};

TEST_F(ModelReferences, UnresolvedClassInADamagedFileIsSkippedAndItsRelationsDropped) {
    UseClock(0x2A2A0000);
    Small s;
    const std::string file = path("damaged.kmd");
    s.model->saveAs(file.c_str());
    const LONG bOid = s.b->getOID();
    s.model->close();
    WriteWholeFile(file, WithReferencesBroken(ReadWholeFile(file), bOid));

    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(presenter_->boxes().empty());
    CMCategory* root = model->getRootCategory();
    CMClass* a = root->findClass("A");
    EXPECT_EQ(root->getGeneralizationsCount(), 0);
    EXPECT_EQ(root->getAssociationsCount(), 0);
    EXPECT_EQ(a->getRolesCount(), 0);
    EXPECT_EQ(a->getSpecializationsCount(), 0);
    CMClassDiagram* view = root->findClassDiagram("View");
    ASSERT_EQ(view->getClassesCount(), 1);
    EXPECT_EQ(view->getClassAt(0), a);
    EXPECT_EQ(view->getGeneralizationsCount(), 0);
    EXPECT_EQ(view->getAssociationsCount(), 0);
    CMScenarioDiagram* flow = root->findScenarioDiagram("Flow");
    CString obName("ob");
    CMScenarioObject* ob = flow->findScenarioObject(&obName);
    EXPECT_EQ(ob->getType(), 1) << "an object whose class is missing stands for none";
    EXPECT_EQ(ob->getClass(), nullptr);
    EXPECT_EQ(flow->getMessagesCount(), 3);
    EXPECT_EQ(flow->getMessageAt(0)->getReceiverOperation(), root->findClass("B")->getOperationAt(0))
        << "an object of no class may name any operation of the model";
    reopen(model, "repaired.kmd");
}

TEST_F(ModelReferences, MessageWhoseObjectIsMissingIsDropped) {
    UseClock(0x2A2A0000);
    Small s;
    const std::string file = path("damaged.kmd");
    s.model->saveAs(file.c_str());
    const LONG oxOid = s.ox->getOID();
    s.model->close();
    WriteWholeFile(file, WithReferencesBroken(ReadWholeFile(file), oxOid));

    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    CMScenarioDiagram* flow = model->getRootCategory()->findScenarioDiagram("Flow");
    ASSERT_EQ(flow->getMessagesCount(), 1);
    for (int i = 0; i < flow->getScenarioObjectsCount(); ++i) {
        CMScenarioObject* object = flow->getScenarioObjectAt(i);
        for (int j = 0; j < object->getSndMsgsCount(); ++j) EXPECT_EQ(object->getSndMsgAt(j), flow->getMessageAt(0));
        for (int j = 0; j < object->getRcvMsgsCount(); ++j) EXPECT_EQ(object->getRcvMsgAt(j), flow->getMessageAt(0));
    }
    reopen(model, "repaired.kmd");
}

TEST_F(ModelReferences, RecordsThisVersionCannotHoldAreRefused) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"a component in the component package",
         [](const std::string& b) { return b.substr(0, b.size() - 16) + Int32Bytes(1) + b.substr(b.size() - 12); }},
        {"a negative count", [](const std::string& b) { return b.substr(0, b.size() - 4) + Int32Bytes(-1); }},
        {"a state in a state model",
         [](const std::string& b) {
             // The empty model's state-model count becomes 1, followed by a record with one state.
             const size_t at = b.size() - 37 - 4;
             const std::string record = Int32Bytes(99) + TextBytes(" ") + TextBytes("") + TextBytes("") +
                                        Int32Bytes(0) + TextBytes("") + Int32Bytes(0) + Int32Bytes(1);
             return b.substr(0, at) + Int32Bytes(1) + record + b.substr(at + 4);
         }},
    };
    for (const Case& c : cases) {
        CMModel* model = CMModel::newModel();
        const std::string file = path("refused.kmd");
        model->saveAs(file.c_str());
        model->close();
        WriteWholeFile(file, c.damage(ReadWholeFile(file)));
        presenter_->clear();
        EXPECT_EQ(CMModel::openModel(file.c_str(), 1), nullptr) << c.what;
        EXPECT_EQ(presenter_->boxes().size(), 1u) << c.what;
        EXPECT_EQ(CMModel::getCurrentModel(), nullptr) << c.what;
    }
}

TEST_F(ModelReferences, ALaterPassWithAnotherPackageCountIsRefused) {
    CMModel* model = CMModel::newModel();
    const std::string file = path("passes.kmd");
    model->saveAs(file.c_str());
    model->close();
    std::string bytes = ReadWholeFile(file);
    // The relations pass's package count: after the root's second name, its empty stereotype and
    // documentation, and the generalization and association counts.
    const size_t first = bytes.find(TextBytes("Root"));
    const size_t second = bytes.find(TextBytes("Root"), first + 1);
    const size_t count = second + 5 + 1 + 1 + 4 + 4;
    ASSERT_EQ(bytes.substr(count - 8, 12), Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0));
    bytes.replace(count, 4, Int32Bytes(1));
    WriteWholeFile(file, bytes);
    EXPECT_EQ(CMModel::openModel(file.c_str(), 1), nullptr);
    EXPECT_EQ(CMModel::getCurrentModel(), nullptr);
}

}  // namespace
