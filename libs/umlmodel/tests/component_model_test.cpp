// The component view: generated and given names of components and packages, dependencies refused
// twice, removal from a diagram and deletion with the dependencies at the element, the records in
// the model part byte for byte, and references that resolve once the whole tree is read (also
// forward in the archive) or are dropped when they find nothing.
#include "uml_test_support.h"

#include "libs/umlmodel/sample_model.h"

namespace {

// Every test starts with a new, empty model and its root component package. The helpers work on
// model_ and root_, so a test that reads the model again must point these members at the new one
// before it goes on using them.
class ComponentModel : public UmlModelTest {
protected:
    void SetUp() override {
        UmlModelTest::SetUp();
        model_ = CMModel::newModel();
        root_ = model_->getRootComCat();
    }
    std::string path(const char* name) const { return folder_.file(name); }
    // Saves the model, closes it, opens the file again and compares the text dumps of both. The
    // dump must be taken before the close, since the old model is not usable afterwards. The
    // caller gets the new model, or null when opening failed; model_ and root_ still point to the
    // closed one.
    CMModel* reopen(const char* name) {
        model_->saveAs(path(name).c_str());
        const std::string dump = DumpModel(model_);
        model_->close();
        CMModel* again = CMModel::openModel(path(name).c_str(), 1);
        EXPECT_NE(again, nullptr);
        if (again) {
            EXPECT_EQ(DumpModel(again), dump);
        }
        return again;
    }
    // Gives null when the name is refused, which some tests rely on as the answer they look for.
    CMComCat* package(CMComCat* parent, const char* name) {
        CString text(name);
        return parent->addNewComCat(&text);
    }
    // Does not necessarily make a component: when one of that name exists in another package, the
    // existing one is returned.
    CMComElement* component(CMComCat* package, const char* name, int kind = 0) {
        CString text(name);
        return package->addComElement(&text, kind);
    }
    CMModel* model_ = nullptr;
    CMComCat* root_ = nullptr;
    TempFolder folder_;
};

TEST_F(ComponentModel, Names_GeneratedAndGiven) {
    // A null name asks for a generated one, numbered from 1.
    CMComElement* first = root_->addComElement(nullptr, 0);
    CMComElement* second = root_->addComElement(nullptr, 0);
    EXPECT_EQ(first->getName(), "Component 1");
    EXPECT_EQ(second->getName(), "Component 2");
    EXPECT_EQ(first->getStereoType(), "Component");

    // Kinds 0 to 4 have a stereotype text, and a value on either side of that range gives an empty
    // one instead of failing. Each of the seven rows also adds a component to the root.
    struct Kind {
        int kind;
        const char* stereotype;
    } kinds[] = {{0, "Component"}, {1, "Subprogram"}, {2, "Package"}, {3, "Task"}, {4, "Data base"}, {5, ""}, {-1, ""}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(root_->GetComElementStereoTypeString(k.kind), k.stereotype) << k.kind;
        EXPECT_EQ(root_->addComElement(nullptr, k.kind)->getStereoType(), k.stereotype) << k.kind;
    }

    CMComCat* other = package(root_, "Other");
    CMComElement* x = component(other, "X", 1);
    EXPECT_EQ(x->getStereoType(), "") << "a named component keeps an empty stereotype";
    CMComDiagram* diagram = root_->addComDiagram("View");
    diagram->insertComElement(x);
    CString xName("X");
    EXPECT_EQ(root_->addComElement(&xName, 3), x) << "the component of that name elsewhere";
    // Asking for X with kind 3 does not change the kind 1 it was made with.
    EXPECT_EQ(x->getType(), 1);
    // Two components from the start of the test and seven from the table make 9. X is not among
    // them because it still lives in the other package.
    EXPECT_EQ(root_->getComElementsCount(), 9);
    EXPECT_EQ(diagram->addComElement(&xName, 3), x);
    EXPECT_EQ(diagram->getComElementsCount(), 2) << "shown again";
    // The search gives the index of the first of the two entries.
    EXPECT_EQ(diagram->findComElement(x), 0);
    EXPECT_EQ(root_->addComDiagram("View"), diagram);
}

TEST_F(ComponentModel, Packages_GeneratedNamesCountBelowThePackage) {
    CMComCat* a = package(root_, "A");
    package(a, "A1");
    package(a, "A2");
    package(root_, "Package 3");
    // Two packages lie below A, so counting from there leads to Package 3. The root already holds
    // a package of that name, and the next number is used.
    CMComCat* made = a->addNewComCat(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "Package 4");
    EXPECT_EQ(made->getParent(), a);
    EXPECT_FALSE(made->IsTopLevel());
    // These three names belong to the root itself, to a package beside this one and to one in
    // another branch, so a name must be unique in the whole component tree and not just among
    // siblings.
    for (const char* taken : {"Root Component", "A1", "Package 3"}) {
        CString name(taken);
        EXPECT_EQ(made->addNewComCat(&name), nullptr) << taken;
    }
    CMComDiagram* diagram = a->addComDiagram("D");
    CString taken("A2");
    // A refused name must not leave a null entry in the diagram, hence the count of 0 after it.
    EXPECT_EQ(diagram->addNewComCat(&taken), nullptr);
    EXPECT_EQ(diagram->getComCatsCount(), 0);
    CString fresh("Fresh");
    CMComCat* shown = diagram->addNewComCat(&fresh);
    EXPECT_EQ(diagram->findComCat(shown), 0);
    EXPECT_EQ(diagram->removeComCat(shown), shown);
    EXPECT_EQ(diagram->removeComCat(shown), nullptr);
    EXPECT_EQ(a->findComCat("Fresh"), shown) << "the package stays";
    // The six are A, A1, A2, Package 3, Package 4 and Fresh. The root does not count itself,
    // although the search by OID does find it.
    EXPECT_EQ(root_->getAllComCatsCount(), 6);
    EXPECT_EQ(root_->findComCat(root_->getOID()), root_);
}

// A name is taken while a package of the component model bears it: after a rename, a deletion and
// a read of the model the names free and taken are those of the packages there are.
TEST_F(ComponentModel, PackageNames_TakenAsThePackagesStandAfterRenameDeletionAndRead) {
    // Tries the name by making a package and deletes it again at once, so a probe leaves the taken
    // names as they were. It goes through root_ at the time of the call, which lets the same
    // lambda probe the model read later.
    auto free = [this](const char* name) {
        CMComCat* made = package(root_, name);
        if (made) root_->deleteComCat(made);
        return made != nullptr;
    };
    CMComCat* a = package(root_, "A");
    CMComCat* b = package(a, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(free("B"));
    EXPECT_FALSE(free(" B ")) << "stored trimmed";
    // The rename is done on the package itself and not through its parent, and still has to free
    // the old name and take the new one.
    b->setName("C");
    EXPECT_TRUE(free("B"));
    EXPECT_FALSE(free("C"));
    a->deleteComCat(b);
    EXPECT_TRUE(free("C"));
    package(a, "D");
    CMModel* again = reopen("names.kmd");
    ASSERT_NE(again, nullptr);
    // Both members must be replaced before the next probe, because the lambda reaches the model
    // through root_.
    model_ = again;
    root_ = again->getRootComCat();
    EXPECT_FALSE(free("D"));
    EXPECT_FALSE(free("A"));
    EXPECT_FALSE(free("Root Component"));
    // C was deleted before the save, so the read must not bring its name back as taken.
    EXPECT_TRUE(free("C"));
}

TEST_F(ComponentModel, IndexAccess_OutsideTheListGivesNull) {
    // With one component and one package, index 1 is just past the end of either list.
    component(root_, "C");
    package(root_, "P");
    EXPECT_EQ(root_->getComElementAt(-1), nullptr);
    EXPECT_EQ(root_->getComElementAt(1), nullptr);
    EXPECT_EQ(root_->getComCatAt(1), nullptr);
    EXPECT_NE(root_->getComCatAt(0), nullptr);
}

TEST_F(ComponentModel, Rename_RefusedOnlyByThisPackagesOwnComponents) {
    CMComElement* a = component(root_, "A");
    component(root_, "B");
    CMComCat* sub = package(root_, "Sub");
    component(sub, "C");
    // The result is 1 when the name was changed and 0 when it was refused, and a refusal leaves
    // the old name in place.
    EXPECT_EQ(root_->ChangeComElementName(a, "B"), 0);
    EXPECT_EQ(root_->ChangeComElementName(a, "A"), 0) << "its own name counts";
    // After this there are two components named C, one in the root and one in the package below,
    // so a component name is not unique across packages.
    EXPECT_EQ(root_->ChangeComElementName(a, "C"), 1) << "only this package is searched";
    EXPECT_EQ(a->getName(), "C");
    // The name is stored trimmed, so the trimmed name is the one that must be free.
    EXPECT_EQ(root_->ChangeComElementName(a, "  B "), 0);
    EXPECT_EQ(a->getName(), "C");
    EXPECT_EQ(root_->ChangeComElementName(a, " E  "), 1);
    EXPECT_EQ(a->getName(), "E");
}

TEST_F(ComponentModel, Dependencies_TwiceRefused_ReverseMade) {
    CMComElement* a = component(root_, "A");
    CMComElement* b = component(root_, "B");
    CMComDiagram* diagram = root_->addComDiagram("D");
    // Takes the OIDs of the source and the target. The call on the diagram makes the dependency in
    // the package and shows it in one step.
    CMComDependency* ab = diagram->addComDependency(a->getOID(), b->getOID());
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(diagram->addComDependency(a->getOID(), b->getOID()), nullptr);
    EXPECT_EQ(diagram->getComDependenciesCount(), 1) << "a refused creation shows nothing";
    // The same two components in the opposite direction form a different dependency, so the check
    // for duplicates depends on which end is the source.
    CMComDependency* ba = root_->addComDependency(b->getOID(), a->getOID());
    ASSERT_NE(ba, nullptr);
    EXPECT_NE(ba, ab);
    EXPECT_EQ(root_->findComDependency(a->getOID(), b->getOID()), ab);
    // Searching by element matches either end and gives the first hit. B is the target of the
    // first dependency and the source of the second, and the first is returned.
    EXPECT_EQ(root_->findComDependency(b), ab);
    EXPECT_EQ(root_->findComDependency(ba->getOID()), ba);
    EXPECT_EQ(diagram->findComDependency(ab->getOID()), ab);
    // For a dependency, removal from the diagram is deletion from the model as well: the root goes
    // from two to one. The pointer must not be followed after this.
    diagram->removeComDependency(ab);
    EXPECT_EQ(root_->getComDependenciesCount(), 1);
    EXPECT_EQ(diagram->getComDependenciesCount(), 0);
}

TEST_F(ComponentModel, RemoveFromDiagram_DeletesTheShownDependenciesAndKeepsTheComponent) {
    CMComElement* a = component(root_, "A");
    CMComElement* b = component(root_, "B");
    CMComElement* c = component(root_, "C");
    CMComDiagram* diagram = root_->addComDiagram("D");
    CMComDiagram* other = root_->addComDiagram("Other");
    for (CMComElement* e : {a, b, c}) diagram->insertComElement(e);
    // C is the source of one dependency and the target of the next, so both directions are
    // covered. The third, from A to B, does not touch C and has to survive.
    CMComDependency* ca = diagram->addComDependency(c->getOID(), a->getOID());
    CMComDependency* bc = diagram->addComDependency(b->getOID(), c->getOID());
    diagram->addComDependency(a->getOID(), b->getOID());
    other->insertComDependency(ca);
    // The OID is copied now because the dependency is gone after the removal and can no longer be
    // asked for it.
    const LONG bcOid = bc->getOID();
    diagram->removeComElement(c);
    EXPECT_EQ(root_->findComElement(c->getOID()), c);
    EXPECT_EQ(diagram->getComElement(c->getOID()), nullptr);
    // Of three dependencies, the two at C are deleted and the one from A to B is left.
    EXPECT_EQ(root_->getComDependenciesCount(), 1);
    EXPECT_EQ(root_->findComDependency(c), nullptr);
    EXPECT_EQ(diagram->getComDependenciesCount(), 1);
    EXPECT_EQ(other->getComDependenciesCount(), 0) << "no diagram keeps a deleted dependency";
    EXPECT_EQ(diagram->findComDependency(bcOid), nullptr);
    diagram->removeComElement(c);  // not shown: nothing
    EXPECT_EQ(diagram->getComElementsCount(), 2);
}

TEST_F(ComponentModel, Deletion_TakesTheDependenciesAtTheElementAndEveryDiagramEntry) {
    CMComCat* p = package(root_, "P");
    CMComElement* a = component(p, "A");
    CMComElement* b = component(p, "B");
    CMComElement* c = component(root_, "C");
    p->addComDependency(a->getOID(), b->getOID());  // a package without diagrams
    // This dependency is owned by the root although it ends at a component of P, so deleting that
    // component must search packages other than its own.
    root_->addComDependency(c->getOID(), a->getOID());
    root_->addComDependency(c->getOID(), p->getOID());
    CMComDiagram* view = root_->addComDiagram("View");
    view->insertComElement(a);
    view->insertComCat(p);

    // Deleting A takes the dependency to B in its own package and the one from C in the root. The
    // one from C to P ends at the package and not at A.
    p->deleteComElement(a);
    EXPECT_EQ(p->getComDependenciesCount(), 0);
    EXPECT_EQ(root_->getComDependenciesCount(), 1) << "the one to the package stays";
    EXPECT_EQ(view->getComElementsCount(), 0);

    root_->deleteComCat(p);
    // The dependency ended at the deleted package itself, so it goes with it, and the count falls
    // from one to zero.
    EXPECT_EQ(root_->getComDependenciesCount(), 0);
    EXPECT_EQ(view->getComCatsCount(), 0);
    EXPECT_EQ(root_->findComElementAll(CString("B")), nullptr);
    root_->deleteComCat(p);  // gone already: nothing
    root_->deleteComElement(c);
    EXPECT_EQ(root_->getAllComElementCount(), 0);
}

TEST_F(ComponentModel, DeletingAClassTakesItOutOfEveryComponent) {
    CMClass* cls = NamedClass(model_->getRootCategory(), "K");
    CMComCat* p = package(root_, "P");
    CMComElement* a = component(p, "A");
    a->AddClass(cls);
    // Adding a class that the component already holds changes nothing, so the count stays 1.
    a->AddClass(cls);
    EXPECT_EQ(a->getClassesCount(), 1);
    // The class is deleted on the class side, while the component holding it sits in a nested
    // package of the component tree.
    model_->getRootCategory()->deleteClass(cls);
    EXPECT_EQ(a->getClassesCount(), 0);
}

TEST_F(ComponentModel, Records_ByteForByte) {
    const std::string file = path("components.kmd");
    CMComCat* p = package(root_, "P");
    CMComElement* a = component(p, "A", 3);
    CMClass* cls = NamedClass(model_->getRootCategory(), "K");
    a->AddClass(cls);
    CMComDependency* dependency = p->addComDependency(a->getOID(), p->getOID());
    CMComDiagram* diagram = p->addComDiagram("D");
    diagram->insertComElement(a);
    diagram->insertComDependency(dependency);
    diagram->insertComCat(p);
    model_->saveAs(file.c_str());
    const std::string bytes = ReadWholeFile(file);
    // An element's record starts with its OID and three texts, the name being the first. The other
    // two are empty for everything saved here.
    auto header = [](const CMModelElement* e, const char* name) {
        return Int32Bytes(e->getOID()) + TextBytes(name) + TextBytes("") + TextBytes("");
    };
    const std::string zero = Int32Bytes(0);
    // A package writes its header, components, sub-packages, dependencies and diagrams, each list
    // led by its count. Sub-packages are written whole in the middle, so the root's own last two
    // counts come after everything of P. A component adds its kind and class OIDs, a dependency
    // its source and target, and a diagram the OIDs of its components, dependencies and packages,
    // in that order.
    const std::string expected =
        header(root_, "Root Component") + zero +        // no components
        Int32Bytes(1) + header(p, "P") +                  // one sub-package
        Int32Bytes(1) + header(a, "A") + Int32Bytes(3) + Int32Bytes(1) + Int32Bytes(cls->getOID()) +
        zero +                                            // no sub-packages of P
        Int32Bytes(1) + header(dependency, "") + Int32Bytes(a->getOID()) + Int32Bytes(p->getOID()) +
        Int32Bytes(1) + header(diagram, "D") + Int32Bytes(1) + Int32Bytes(a->getOID()) + Int32Bytes(1) +
        Int32Bytes(dependency->getOID()) + Int32Bytes(1) + Int32Bytes(p->getOID()) +
        zero + zero;                                      // the root's dependencies and diagrams
    // Without this check a shorter file would make the unsigned subtraction below wrap round, and
    // substr would throw instead of the test failing with a message.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected) << "the component tree ends the model part";
    ASSERT_NE(reopen("components.kmd"), nullptr);
}

TEST_F(ComponentModel, Loading_ResolvesForwardReferencesAndDropsWhatFindsNothing) {
    // Package A's diagram shows B's component and A's dependency ends at package B, both read after A.
    CMComCat* a = package(root_, "A");
    CMComCat* b = package(root_, "B");
    CMComElement* inA = component(a, "In A");
    CMComElement* inB = component(b, "In B");
    a->addComDependency(inA->getOID(), b->getOID());
    a->addComDependency(inA->getOID(), inB->getOID());  // to a component of another package
    a->addComDependency(inA->getOID(), 4242);          // to nothing
    CMComDiagram* view = a->addComDiagram("View");
    view->insertComElement(inB);
    view->insertComCat(b);
    CMClass loose(nullptr, "Loose", 0);  // a class the model does not hold
    // The component stores a reference to this class, but no package of the model holds it, so
    // after the load its OID leads to nothing.
    inA->AddClass(&loose);

    // The OIDs are kept as plain numbers because the packages and components end with the close,
    // and the read model must show the same ones.
    const LONG bOid = b->getOID();
    const LONG inBOid = inB->getOID();
    // Saving and opening are spelled out here because reopen expects equal dumps, while this model
    // loses references on the way.
    model_->saveAs(path("forward.kmd").c_str());
    model_->close();
    CMModel* again = CMModel::openModel(path("forward.kmd").c_str(), 1);
    ASSERT_NE(again, nullptr);
    CMComCat* readA = again->getRootComCat()->findComCat("A");
    ASSERT_NE(readA, nullptr);
    // Three were made and the two that resolve are kept in their order, one ending at a package
    // and one at a component of another package.
    EXPECT_EQ(readA->getComDependenciesCount(), 2) << "the dependency to nothing is dropped";
    EXPECT_EQ(readA->getComDependencyAt(0)->getTargetID(), bOid);
    EXPECT_EQ(readA->getComDependencyAt(1)->getTargetID(), inBOid);
    CMComDiagram* readView = readA->findComDiagram("View");
    ASSERT_EQ(readView->getComElementsCount(), 1);
    EXPECT_EQ(readView->getComElementAt(0)->getName(), "In B");
    ASSERT_EQ(readView->getComCatsCount(), 1);
    EXPECT_EQ(readView->getComCatAt(0)->getName(), "B");
    EXPECT_EQ(readA->findComElement("In A")->getClassesCount(), 0) << "no null entry for a class not found";
}

TEST_F(ComponentModel, SampleComponentsRoundTrip) {
    // The model made in SetUp is closed before the sample is built. Then model_ must point to the
    // sample, since reopen saves and closes whatever model_ holds; root_ is stale from here on and
    // is not used.
    model_->close();
    SampleModel s = BuildSampleModel();
    model_ = s.model;
    EXPECT_EQ(s.client->getName(), "Component 3");
    EXPECT_EQ(s.service->getClassesCount(), 2);
    CMModel* again = reopen("sample.kmd");
    ASSERT_NE(again, nullptr);
    CMComCat* server = again->getRootComCat()->findComCat("Server");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->findComDiagram("Deployment")->getComDependenciesCount(), 1);
}

}  // namespace
