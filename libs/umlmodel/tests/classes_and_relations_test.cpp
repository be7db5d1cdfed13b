// Classes, members and relations: ancestry by name, member bounds, the ends of associations,
// the deletion cascades (a class takes its relations with it, through their packages, once),
// and what class diagrams show and take out.
#include "uml_test_support.h"

namespace {

using ClassesAndRelations = UmlModelTest;

// The chain is C from B from A, so the pair C and A can only be related by walking two
// generalizations. Each pair is asked in both senses, which catches a walk that goes the wrong
// way.
TEST_F(ClassesAndRelations, AncestryWalksGeneralizationsComparingNames) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* a = NamedClass(root, "A");
    CMClass* b = NamedClass(root, "B");
    CMClass* c = NamedClass(root, "C");
    ASSERT_NE(root->addGeneralization(a, b), nullptr);  // B derives from A
    ASSERT_NE(root->addGeneralization(b, c), nullptr);  // C derives from B
    // IsSuperClass asks whether the argument is an ancestor of the receiver, not the reverse. In
    // row {c, a, 1, 0}, A is found above C through B, while A is not below C. Row {a, a, 1, 1}
    // fixes that a class counts as both its own super class and its own subclass.
    struct Case {
        CMClass* on;
        CMClass* other;
        char superClass;
        char subClass;
    } cases[] = {
        {a, a, 1, 1}, {c, a, 1, 0}, {a, c, 0, 1}, {b, c, 0, 1}, {c, b, 1, 0}, {a, b, 0, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.on->IsSuperClass(k.other), k.superClass) << NameOf(k.on) << " / " << NameOf(k.other);
        EXPECT_EQ(k.on->IsSubClass(k.other), k.subClass) << NameOf(k.on) << " / " << NameOf(k.other);
    }
    // This object belongs to no package and has no generalizations, so an ancestry walk that
    // compared pointers or OIDs would miss it.
    CMClass twinOfA(nullptr, "A", 0);
    EXPECT_EQ(c->IsSuperClass(&twinOfA), 1) << "the same name counts as the same class";
}

TEST_F(ClassesAndRelations, MembersAndKinds) {
    CMModel* model = CMModel::newModel();
    CMClass* cls = NamedClass(model->getRootCategory(), "K");
    // Names of attributes and operations keep their surrounding blanks, unlike those of component
    // packages and renamed components, which are trimmed.
    CMAttribute* attribute = cls->addAttribute("  spaced ");
    EXPECT_EQ(attribute->getName(), "  spaced ");
    EXPECT_EQ(attribute->getClass(), cls);
    EXPECT_EQ(cls->addOperation(" op ")->getName(), " op ");
    // With one attribute in the list, 1 is the first index past the end. Both it and a negative
    // index yield null, so a caller has to test the result before using it.
    EXPECT_EQ(cls->getAttributeAt(1), nullptr);
    EXPECT_EQ(cls->getAttributeAt(-1), nullptr);
    EXPECT_EQ(cls->getAttributeAt(0), attribute);
    cls->setType(5);
    EXPECT_EQ(cls->getType(), 5) << "only the constructor maps kinds to 0 and 1";
    EXPECT_EQ(CMClass(nullptr, "x", 5).getType(), 1);
    CMOperation* op = cls->getOperationAt(0);
    EXPECT_EQ(cls->findOperation(op->getOID()), op);
    CMParameter* p = op->addNewParameter("p");
    op->deleteParameter(p);
    EXPECT_EQ(op->getParametersCount(), 0);
    // A second parameter is needed because the list is already empty after the single deletion;
    // otherwise deleteAllParameters would have nothing to prove.
    op->addNewParameter("q");
    op->deleteAllParameters();
    EXPECT_EQ(op->getParameterAt(0), nullptr);
}

TEST_F(ClassesAndRelations, EndsOfAnAssociation) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* a = NamedClass(root, "A");
    CMClass* b = NamedClass(root, "B");
    CMClass* c = NamedClass(root, "C");
    // Both ends lie at A, so the class alone cannot tell the roles apart. Asking for the role of A
    // gives role A, asking for the other gives role B, and A counts two roles for this one
    // association.
    CMAssociation* self = root->addAssociation(a, a, 0);
    EXPECT_EQ(self->getClassRole(a), self->getRoleA());
    EXPECT_EQ(self->getOtherRole(a), self->getRoleB());
    EXPECT_EQ(self->getOtherClass(a), a);
    EXPECT_EQ(a->getRolesCount(), 2);
    CMAssociation* ab = root->addAssociation(a, b, 3);
    EXPECT_EQ(ab->getAssocType(), 3);
    EXPECT_EQ(ab->getOtherClass(b), a);
    // C is at neither end, so there is no other class to give.
    EXPECT_EQ(ab->getOtherClass(c), nullptr);
    // The role passed in belongs to the self association. It is refused although its class A is
    // also an end of this one, so roles are matched themselves and not by their class.
    EXPECT_EQ(ab->getOtherRole(self->getRoleA()), nullptr);
    EXPECT_EQ(ab->getOtherRole(ab->getRoleB()), ab->getRoleA());
    CMRole* fresh = ab->getRoleA();
    EXPECT_TRUE(fresh->getNavigable());
    EXPECT_FALSE(fresh->getAggregate());
    EXPECT_EQ(fresh->getCardinality(), "");
    // A new role is named one blank rather than left empty, so a test for an empty name does not
    // recognise an unnamed role.
    EXPECT_EQ(fresh->getName(), " ");
}

TEST_F(ClassesAndRelations, DestroyingOneRoleDeletesItsAssociationThroughThePackage) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* a = NamedClass(root, "A");
    CMClass* b = NamedClass(root, "B");
    CMAssociation* ab = root->addAssociation(a, b, 0);
    // The observer is attached after the association exists, so it records only what the deletion
    // sends.
    RecordingObserver atRoot;
    root->addObserver(&atRoot);
    ab->getRoleB()->deleteThis();
    // In the notes of these tests the first number is 1 with a class, 2 with an association and 3
    // with a generalization, and the second is 3 for each removal. One note is expected although
    // two roles go. The pointer is only compared here, not followed.
    EXPECT_EQ(atRoot.notes, (std::vector<Note>{{2, 3, ab}}));
    EXPECT_EQ(root->getAssociationsCount(), 0);
    EXPECT_EQ(a->getRolesCount(), 0);
    EXPECT_EQ(b->getRolesCount(), 0);
}

TEST_F(ClassesAndRelations, AClassWithASelfAssociationTakesItAlongOnce) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* a = NamedClass(root, "A");
    CMClass* b = NamedClass(root, "B");
    CMAssociation* self = root->addAssociation(a, a, 0);
    CMAssociation* ab = root->addAssociation(a, b, 0);
    CMClassDiagram* d = root->addClassDiagram("D");
    d->insertClass(a);
    d->insertAssociation(self);
    RecordingObserver atRoot, atD;
    root->addObserver(&atRoot);
    d->addObserver(&atD);
    root->deleteClass(a);
    // A holds three roles, two of the self association and one of the other, yet each association
    // is reported once. The class comes first, then its associations in the order they were made.
    EXPECT_EQ(atRoot.notes, (std::vector<Note>{{1, 3, a}, {2, 3, self}, {2, 3, ab}}));
    // The diagram shows A and the self association but not the one to B, so it reports just those
    // two.
    EXPECT_EQ(atD.notes, (std::vector<Note>{{1, 3, a}, {2, 3, self}}));
    EXPECT_EQ(root->getAssociationsCount(), 0);
    EXPECT_EQ(b->getRolesCount(), 0);
}

TEST_F(ClassesAndRelations, DeletingAGeneralizationsClassDeletesItThroughItsPackage) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CString sName("S");
    CMCategory* s = root->addNewCategory(&sName);
    CMClass* base = NamedClass(root, "Base");
    CMClass* derived = NamedClass(root, "Derived");
    // The generalization is owned by S while both classes live in the root, so deleting the class
    // has to reach into another package.
    CMGeneralization* g = s->addGeneralization(base, derived);
    RecordingObserver atS;
    s->addObserver(&atS);
    root->deleteClass(base);
    // An observer of S hears of the deleted class too, although the class was in the root, and
    // hears of it before the generalization.
    EXPECT_EQ(atS.notes, (std::vector<Note>{{1, 3, base}, {3, 3, g}}));
    EXPECT_EQ(derived->getGeneralizationsCount(), 0);
    EXPECT_EQ(s->getGeneralizationsCount(), 0);
}

TEST_F(ClassesAndRelations, RemovingTheDerivedClassFromADiagramRemovesItsGeneralization) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClassDiagram* d = root->addClassDiagram("D");
    CString superName("Super");
    CString subName("Sub");
    // Adding a class by name through the diagram also creates it in the diagram's package, which
    // is why the root still counts two at the end.
    CMClass* super = d->addClass(&superName, 0);
    CMClass* sub = d->addClass(&subName, 0);
    CMGeneralization* g = d->addGeneralization(super, sub);
    ASSERT_NE(g, nullptr);
    RecordingObserver atD;
    d->addObserver(&atD);

    EXPECT_EQ(d->removeClass(super), super);
    EXPECT_EQ(atD.notes, (std::vector<Note>{{1, 3, super}}));
    // The result is an index, so 0 means found as the first entry and must not be read as false.
    EXPECT_EQ(d->findGeneralization(g), 0) << "the super class leaves it shown";
    atD.notes.clear();
    EXPECT_EQ(d->removeClass(sub), sub);
    EXPECT_EQ(atD.notes, (std::vector<Note>{{1, 3, sub}, {3, 3, g}}));
    EXPECT_EQ(d->getGeneralizationsCount(), 0);
    atD.notes.clear();
    // Removing a class that is no longer shown gives null and sends no note.
    EXPECT_EQ(d->removeClass(sub), nullptr);
    EXPECT_TRUE(atD.notes.empty());
    EXPECT_EQ(root->getClassesCount(), 2) << "the classes stay in the model";
}

TEST_F(ClassesAndRelations, ClassDiagramReferences) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClassDiagram* d = root->addClassDiagram("D");
    EXPECT_TRUE(d->getVisible());
    EXPECT_FALSE(d->getViewType());
    EXPECT_EQ(d->getObjectType(), 1);
    CString name("Twice");
    CMClass* first = d->addClass(&name, 0);
    // The name is already borne by a class, so that class is returned instead of a new one, and
    // the diagram gains a second reference to it.
    EXPECT_EQ(d->addClass(&name, 0), first);
    EXPECT_EQ(d->getClassesCount(), 2) << "shown twice";
    EXPECT_EQ(d->findClass(first), 0);
    EXPECT_EQ(d->getClass(first->getOID()), first);
    CString rootName("Root");
    EXPECT_EQ(d->addNewCategory(&rootName), nullptr);
    EXPECT_EQ(d->getCategoriesCount(), 0);
    CMClass* other = NamedClass(root, "Other");
    // The valid indexes are 0 and 1. An index past the end and a null replacement are both
    // ignored, so entry 1 is unchanged until the valid call further down.
    d->ReplaceClass(2, other);
    d->ReplaceClass(1, nullptr);
    EXPECT_EQ(d->getClassAt(1), first);
    d->ReplaceClass(1, other);
    EXPECT_EQ(d->getClassAt(1), other);
    d->setUseCaseName("");
    EXPECT_TRUE(d->getViewType());
    EXPECT_EQ(root->addUseCaseDiagram("U")->getObjectType(), 2);
}

TEST_F(ClassesAndRelations, UseCaseDiagramsAttachByName) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CString name("Serve");
    CMUseCase* useCase = root->addUseCase(&name);
    CMClassDiagram* existing = root->addClassDiagram("Shared");
    // The name belongs to a class diagram of the root, so the use case takes that diagram over: it
    // gets the use case's name and its view type turns on.
    EXPECT_EQ(useCase->addClassDiagram("Shared"), existing);
    EXPECT_TRUE(existing->getViewType());
    EXPECT_EQ(existing->getUseCaseName(), "Serve");
    EXPECT_EQ(useCase->addScenarioDiagram("Flow", 0)->getUseCaseName(), "Serve");
    // A scenario diagram name that is taken gives null, whereas a class diagram name that is taken
    // gives the existing diagram.
    EXPECT_EQ(useCase->addScenarioDiagram("Flow", 0), nullptr);
    root->addClassDiagram("Loose");
    CTypedPtrArray<CPtrArray, CMDiagram*> attached;
    useCase->getDiagramsList(&attached);
    // The diagram called Loose carries no use case name and is left out. The class diagram is
    // listed before the scenario diagram.
    ASSERT_EQ(attached.GetSize(), 2);
    EXPECT_EQ(attached.GetAt(0), existing);
    EXPECT_EQ(attached.GetAt(1)->getName(), "Flow");
}

}  // namespace
