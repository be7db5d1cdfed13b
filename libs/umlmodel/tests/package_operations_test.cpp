// Package operations: generated names, names taken elsewhere in the model, refusals, renames,
// the searches by kind, OID and name, the subtree lists, and deletions.
#include "uml_test_support.h"

#include "libs/umlmodel/sample_model.h"

#include "platform/testing/temp_folder.h"

#include <functional>

namespace {

using PackageOperations = UmlModelTest;

// A model of a root with two classes and a package S holding class "Elsewhere"; the root's and
// S's observers.
struct Fixture {
    // Members are initialised in the order they are declared, and later ones use earlier ones, so
    // the order must stay. The numbers in the cases below start from here: two classes in the
    // whole model, one of them in the root, and one package below the root.
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* first = NamedClass(root, "First");
    CMCategory* s = NamedPackage(root, "S");
    CMClass* elsewhere = NamedClass(s, "Elsewhere");
    RecordingObserver atRoot, atS;
    Fixture() {
        root->addObserver(&atRoot);
        s->addObserver(&atS);
    }
};

TEST_F(PackageOperations, NamesAndRefusals) {
    // Each run gives its outcome as text, so that pointers, counts and names fit one table. A
    // refused operation returns a null pointer, which NameOf turns into "null".
    struct Case {
        const char* what;
        std::function<std::string(Fixture&)> run;
        const char* expected;
    } cases[] = {
        {"a generated class name skips names in use",
         [](Fixture& f) {
             // Four classes stand after these two lines and three after the deletion, so the first
             // number tried is 4. Class 4 is taken in S and Class 5 in the root, and since names
             // are compared across packages the result is Class 6.
             NamedClass(f.s, "Class 4");
             NamedClass(f.root, "Class 5");  // three classes before these two: First, Elsewhere
             f.root->deleteClass(f.first);
             return NameOf(f.root->addNewClass(nullptr, 0));  // three classes: n starts at 4
         },
         "Class 6"},
        {"a generated actor name",
         [](Fixture& f) {
             // The number comes from the count of classes, not of actors: the fixture has two
             // classes, so the first actor is number 3. The 7 passed in comes back from getType()
             // as 1.
             CMClass* actor = f.s->addNewClass(nullptr, 7);
             return NameOf(actor) + " kind " + std::to_string(actor->getType());
         },
         "Actor 3 kind 1"},
        {"the name of another package's class gives that class and no notice",
         [](Fixture& f) {
             f.atRoot.notes.clear();
             f.atS.notes.clear();
             CMClass* found = NamedClass(f.root, "Elsewhere");
             return std::string(found == f.elsewhere ? "same" : "other") + " " +
                    std::to_string(f.atRoot.notes.size() + f.atS.notes.size()) + " " +
                    std::to_string(f.root->getClassesCount());
         },
         "same 0 1"},
        {"a new class keeps the blanks of its name",
         [](Fixture& f) { return "[" + NameOf(NamedClass(f.root, " padded ")) + "]"; }, "[ padded ]"},
        {"a package named \"Root\"", [](Fixture& f) { return NameOf(NamedPackage(f.s, "Root")); }, "null"},
        {"a package whose trimmed name is in use", [](Fixture& f) { return NameOf(NamedPackage(f.root, " S ")); },
         "null"},
        {"a generated package name counts the packages below the package",
         [](Fixture& f) {
             NamedPackage(f.s, "A");
             NamedPackage(f.s, "B");
             // S has two packages below it, so the first number tried is 3. That name is taken in
             // the root, outside S, and still counts as in use, which leaves Package 4.
             NamedPackage(f.root, "Package 3");
             return NameOf(f.s->addNewCategory(nullptr));
         },
         "Package 4"},
        {"a generated use case name",
         [](Fixture& f) {
             // The root has no use case of its own, yet its numbering does not begin at 1: the one
             // in S is counted too. The first number tried is 2, which is taken, so the result is
             // 3.
             CString taken("UseCase 2");
             f.s->addUseCase(&taken);
             return NameOf(f.root->addUseCase(nullptr));
         },
         "UseCase 3"},
        {"a generalization of a class with itself",
         [](Fixture& f) { return NameOf(f.root->addGeneralization(f.first, f.first)); }, "null"},
        {"a duplicate generalization",
         [](Fixture& f) {
             f.root->addGeneralization(f.first, f.elsewhere);
             return NameOf(f.root->addGeneralization(f.first, f.elsewhere));
         },
         "null"},
        {"a generalization that closes a cycle",
         [](Fixture& f) {
             // The chain runs from first over elsewhere to third, and the last call would lead
             // from third back to first. Its links are kept in two packages, so the search for a
             // cycle has to follow the classes and not one package's list.
             CMClass* third = NamedClass(f.root, "Third");
             f.root->addGeneralization(f.first, f.elsewhere);
             f.s->addGeneralization(f.elsewhere, third);
             return NameOf(f.root->addGeneralization(third, f.first));
         },
         "null"},
        {"a generalization between classes of one name",
         [](Fixture& f) {
             // The twin is a different object with the same name, so the refusal goes by name and
             // not by pointer. The test made it and deletes it itself.
             CMClass* twin = new CMClass(f.s, "First", 0);  // only the archive makes such twins
             CMGeneralization* g = f.root->addGeneralization(f.first, twin);
             delete twin;
             return NameOf(g);
         },
         "null"},
        {"a sequence diagram of a name in use",
         [](Fixture& f) {
             f.s->addScenarioDiagram("Flow", 0);
             return NameOf(f.s->addScenarioDiagram("Flow", 1));
         },
         "null"},
        {"a class diagram of a name in use gives the existing one",
         [](Fixture& f) {
             CMClassDiagram* d = f.s->addClassDiagram("View");
             return std::string(f.s->addClassDiagram("View") == d ? "existing" : "new") + " " +
                    std::to_string(f.s->getClassDiagramsCount());
         },
         "existing 1"},
        {"ChangeClassName on the root checks only the root's own classes",
         [](Fixture& f) {
             // The name is in use in S, but the root accepts it, so two classes may end up with
             // one name. The second call asks for the name the class already has and gets 0.
             const int atRoot = f.root->ChangeClassName(f.first, "Elsewhere");
             const int atS = f.s->ChangeClassName(f.elsewhere, "Elsewhere");
             return std::to_string(atRoot) + " " + NameOf(f.first) + " " + std::to_string(atS);
         },
         "1 Elsewhere 0"},
        {"ChangeClassName trims the name and checks the trimmed one",
         [](Fixture& f) {
             NamedClass(f.root, "Second");
             const int taken = f.root->ChangeClassName(f.first, " Second ");
             const int free = f.root->ChangeClassName(f.first, "  Fourth ");
             return std::to_string(taken) + " " + std::to_string(free) + " [" + NameOf(f.first) + "]";
         },
         "0 1 [Fourth]"},
        {"ChangeCatName checks the package and those below it",
         [](Fixture& f) {
             NamedPackage(f.s, "Deep");
             const int below = f.root->ChangeCatName(f.s, "Deep");
             // A rename checks less than adding a package does: a new package may not be called
             // Root anywhere in the model, while S can be renamed to it.
             const int above = f.s->ChangeCatName(f.s, "Root");  // S's subtree holds no "Root"
             return std::to_string(below) + " " + std::to_string(above) + " " + NameOf(f.s);
         },
         "0 1 Root"},
        {"a parameter's name is trimmed and its type is int",
         [](Fixture& f) {
             CMParameter* p = f.first->addOperation("run")->addNewParameter(" p ");
             return "[" + NameOf(p) + "] " + p->getType().str();
         },
         "[p] int"},
        {"an association needs two classes",
         [](Fixture& f) { return NameOf(f.root->addAssociation(f.first, nullptr, 0)); }, "null"},
    };
    for (const Case& c : cases) {
        // The cases change the model and depend on its counts, so each gets a new one. The model
        // is closed while the observers in the fixture still exist.
        Fixture f;
        EXPECT_EQ(c.run(f), c.expected) << c.what;
        f.model->close();
    }
}

// The names a new package may not take follow every way a package's name comes and goes: a
// package of the fixture was added already, so the model has looked its package names up once.
TEST_F(PackageOperations, PackageNamesInUseFollowRenamesDeletionsAndReads) {
    // After the change, a new package must be able to take the name in free and must be refused
    // the one in taken.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        const char* free;
        const char* taken;
    } cases[] = {
        {"renamed through its parent", [](Fixture& f) { f.root->ChangeCatName(f.s, "T"); }, "S", "T"},
        {"renamed directly", [](Fixture& f) { f.s->setName(" U "); }, "S", "U"},
        // Two packages named alike (a rename does not refuse it): renaming one leaves the name taken.
        {"one of two alike renamed",
         [](Fixture& f) {
             // Two packages are called Twin for a moment, and renaming the first must not release
             // the name while the second still has it. Names in use therefore have to be counted,
             // not just marked. Other is free again, as its only holder was renamed.
             CMCategory* first = NamedPackage(f.s, "Twin");
             NamedPackage(f.root, "Other")->setName("Twin");
             first->setName("Single");
         },
         "Other", "Twin"},
        {"deleted with the packages below it",
         [](Fixture& f) {
             NamedPackage(f.s, "Deep");
             f.root->deleteCategory(f.s);
         },
         "Deep", "Root"},
        {"read from a file",
         [](Fixture& f) {
             TempFolder folder;
             const std::string file = folder.file("names.kmd");
             NamedPackage(f.s, "Kept");
             f.model->saveAs(file.c_str());
             f.model->close();
             f.model = CMModel::openModel(file.c_str(), 1);
             // The loop goes on with f.root and f.model, so both must point into the opened model.
             // The other pointers of the fixture still refer to the closed one and may not be used
             // after this.
             f.root = f.model->getRootCategory();
         },
         "Other", "Kept"},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.change(f);
        EXPECT_EQ(NameOf(NamedPackage(f.root, c.free)), c.free) << c.what;
        EXPECT_EQ(NameOf(NamedPackage(f.root, c.taken)), "null") << c.what;
        f.model->close();
    }
}

TEST_F(PackageOperations, FindElementByKindAndOid) {
    SampleModel s = BuildSampleModel();
    struct Case {
        // The numbers select what is searched. A use case is found both as 1 and as 11, but a
        // plain class is not found as 11.
        char kind;
        const CMModelElement* element;
        const CMModelElement* expected;
    } cases[] = {
        {1, s.invoice, s.invoice},
        {1, s.placeOrder, s.placeOrder},  // a use case is found as a class
        {11, s.placeOrder, s.placeOrder},
        {11, s.customer, nullptr},
        {2, s.billed, s.billed},
        {3, s.vipIsCustomer, s.vipIsCustomer},
        {4, s.root, s.root},
        {4, s.billing, s.billing},
        {6, s.overview, s.overview},
        {7, s.ordering, s.ordering},
        {12, s.useCases, s.useCases},
        {9, s.order, nullptr},  // no search for operations
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.root->findElement(c.kind, c.element->getOID()), c.expected) << int(c.kind);
    }
    EXPECT_EQ(s.billing->findElement(1, s.customer->getOID()), nullptr) << "the subtree only";
}

TEST_F(PackageOperations, SubtreeListsAndCounts) {
    SampleModel s = BuildSampleModel();
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    s.root->getAllCategoriesList(&packages);
    ASSERT_EQ(packages.GetSize(), 3);
    EXPECT_EQ(packages.GetAt(0), s.root);
    EXPECT_EQ(packages.GetAt(1), s.sales);
    EXPECT_EQ(packages.GetAt(2), s.billing);
    // The list starts with the package itself, while the count leaves it out: three entries
    // against 2.
    EXPECT_EQ(s.root->getAllCategoriesCount(), 2);
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    classes.Add(nullptr);  // the list is appended to, not emptied
    s.root->getAllClassesList(&classes);
    ASSERT_EQ(classes.GetSize(), 6);
    EXPECT_EQ(classes.GetAt(1), s.party);
    EXPECT_EQ(classes.GetAt(2), s.customer);
    EXPECT_EQ(classes.GetAt(5), s.invoice);
    EXPECT_EQ(s.root->getAllClassesCount(), 5);
    EXPECT_EQ(s.root->getAllUseCasesCount(), 1);
    CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
    // The package's list is ordered by kind: class diagrams, use case diagrams, then scenario
    // diagrams. It includes the two attached to the use case, as the package holds those as well.
    s.sales->getDiagramsList(&diagrams);
    ASSERT_EQ(diagrams.GetSize(), 3);
    EXPECT_EQ(diagrams.GetAt(0), s.overview);
    EXPECT_EQ(diagrams.GetAt(1), s.useCases);
    EXPECT_EQ(diagrams.GetAt(2), s.ordering);
    EXPECT_EQ(s.root->getClassAt(1), nullptr);
    EXPECT_EQ(s.root->getClassAt(-1), nullptr);
    EXPECT_EQ(s.root->getClassAt(0), s.party);
}

TEST_F(PackageOperations, RenamingAUseCaseKeepsItsDiagramsAttached) {
    SampleModel s = BuildSampleModel();
    RecordingObserver atSales;
    s.sales->addObserver(&atSales);
    // The diagrams find their use case by name, so this call must pass the new, trimmed name on to
    // them; a plain setName on the use case does not.
    EXPECT_EQ(s.sales->ChangeUseCaseName(s.placeOrder, "  Take Order "), 1);
    EXPECT_EQ(s.placeOrder->getName(), "Take Order");
    CTypedPtrArray<CPtrArray, CMDiagram*> attached;
    s.placeOrder->getDiagramsList(&attached);
    EXPECT_EQ(attached.GetSize(), 2);
    EXPECT_EQ(s.ordering->getUseCaseName(), "Take Order");
    // One notice is sent, for the use case alone: 11 is its kind, as in findElement, and 2 goes
    // with a change, where the deletions below send 3. The diagrams that were adjusted send none.
    EXPECT_EQ(atSales.notes, (std::vector<Note>{{11, 2, s.placeOrder}}));
    EXPECT_EQ(s.sales->ChangeUseCaseName(s.placeOrder, "Take Order"), 0) << "a name the package's use cases hold";
}

TEST_F(PackageOperations, DeletingAPackageDeletesAnotherPackagesAssociationToItsClass) {
    SampleModel s = BuildSampleModel();
    // An association of the root that joins a class of billing.
    CMAssociation* outside = s.root->addAssociation(s.party, s.invoice, 0);
    RecordingObserver atBilling, atSales, atRoot;
    s.billing->addObserver(&atBilling);
    s.sales->addObserver(&atSales);
    s.root->addObserver(&atRoot);
    // The deletion reaches beyond the package: invoice goes with billing, and an association
    // cannot stay without one of its classes, so the root loses outside. The root's observer hears
    // of it because the association was the root's own.
    s.sales->deleteCategory(s.billing);
    EXPECT_EQ(s.sales->getCategoriesCount(), 0);
    EXPECT_EQ(s.root->getAssociationsCount(), 0);
    EXPECT_EQ(atRoot.notes, (std::vector<Note>{{2, 3, outside}}));
    EXPECT_EQ(atSales.notes.front(), (Note{4, 3, s.billing}));
    EXPECT_TRUE(atBilling.notes.empty()) << "a package's own elements go without notice";
    EXPECT_EQ(s.customer->getRolesCount(), 2) << "billed went with billing";
}

TEST_F(PackageOperations, ElementsOfOtherListsAreIgnoredByDelete) {
    SampleModel s = BuildSampleModel();
    RecordingObserver atRoot;
    s.root->addObserver(&atRoot);
    // Each delete acts only on the package's own direct elements and passes over others without a
    // notice. The counts below show that sales kept its classes and its sub-package.
    s.root->deleteClass(s.customer);  // sales's, not the root's
    s.root->deleteAssociation(s.referral);
    s.root->deleteCategory(s.billing);  // not a direct sub-package
    EXPECT_TRUE(atRoot.notes.empty());
    EXPECT_EQ(s.sales->getClassesCount(), 3);
    EXPECT_EQ(s.sales->getCategoriesCount(), 1);
}

TEST_F(PackageOperations, PackageAndClassStateModelsAreMadeOnceAndDeletedWithTheirOwner) {
    SampleModel s = BuildSampleModel();
    // HasStateModel only asks, while GetStateModel makes the state model when there is none and
    // afterwards returns the same one. The sample has two already, so this one makes three; all
    // belong to sales or to elements in it, and deleting sales removes them.
    EXPECT_FALSE(s.sales->HasStateModel());
    CMStateModel* machine = s.sales->GetStateModel();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->getName(), "Sales State Machine Model");
    EXPECT_EQ(s.sales->GetStateModel(), machine);
    EXPECT_EQ(s.model->FindStateModelOwner(s.sales->getOID()), s.sales);
    EXPECT_EQ(s.model->GetStateModelsCount(), 3);
    s.root->deleteCategory(s.sales);
    EXPECT_EQ(s.model->GetStateModelsCount(), 0) << "the package's, the customer's and the use case's";
    EXPECT_EQ(s.model->DeleteStateModel(s.party), 0);
}

}  // namespace
