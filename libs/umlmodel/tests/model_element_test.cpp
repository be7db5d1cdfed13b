// Identities, names and class-type names of model elements, and the routing of change
// notifications through packages and diagrams to their observers.
#include "uml_test_support.h"

#include "libs/umlmodel/model_testing.h"

#include <ctime>

namespace {

using ElementOids = UmlModelTest;

TEST_F(ElementOids, FirstIsTheTimeInSeconds_ThenConsecutive) {
    // The test uses the real clock, so the first OID can only be bracketed between two readings;
    // the next two follow it exactly, whatever the element's class or constructor.
    const int64_t before = std::time(nullptr);
    CMModelElement first;
    CMClass second;
    CMModelElement third("third");
    const int64_t after = std::time(nullptr);
    EXPECT_GE(first.getOID(), before);
    EXPECT_LE(first.getOID(), after);
    EXPECT_EQ(second.getOID(), first.getOID() + 1);
    EXPECT_EQ(third.getOID(), first.getOID() + 2);
}

// Seconds up to 2147483647 are used as they are. Beyond that the seed is seconds % 2147483647 + 1:
// 2147483648 leaves 1 and gives 2, and 2147483747 leaves 100 and gives 101. Adding 1 keeps the
// result above zero.
TEST_F(ElementOids, SeedStaysAPositiveInt32AfterTheYear2038) {
    struct Case {
        int64_t seconds;
        LONG oid;
    } cases[] = {
        {2147483647, 2147483647},          // the last second that fits
        {2147483648, 2},                  // 2038-01-19 03:14:08 folds onto the small numbers
        {2147483747, 101},
        {4102444800, 4102444800 % 2147483647 + 1},  // 2100-01-01
    };
    for (const Case& c : cases) {
        // The counter takes the clock just for its first OID, so without a reset the later cases
        // would count on from the first one.
        UmlModelResetForTests();
        UseClock(c.seconds);
        CMModelElement element;
        EXPECT_EQ(element.getOID(), c.oid) << c.seconds;
        EXPECT_GT(element.getOID(), 0);
    }
}

// Starting one below the largest value, three elements cross the end: adding 1 to 2147483647 would
// overflow, so the counter goes back to 1.
TEST_F(ElementOids, CounterWrapsToOneNotToZeroOrBelow) {
    UseClock(2147483646);
    CMModelElement a;
    CMModelElement b;
    CMModelElement c;
    EXPECT_EQ(a.getOID(), 2147483646);
    EXPECT_EQ(b.getOID(), 2147483647);
    EXPECT_EQ(c.getOID(), 1);
}

TEST_F(ElementOids, IsEqualeComparesOidsOnly) {
    CMClass a;
    CMClass b;
    EXPECT_TRUE(a.IsEquale(&a));
    EXPECT_FALSE(a.IsEquale(&b));
    EXPECT_FALSE(a.IsEquale(nullptr));
}

using ElementNames = UmlModelTest;

TEST_F(ElementNames, SettersTrimNameAndStereotype_ConstructorAndDocumentationKeepBlanks) {
    CMModelElement e("  kept  ");
    EXPECT_EQ(e.getName(), "  kept  ");
    e.setName("  \t name \r\n ");
    EXPECT_EQ(e.getName(), "name");
    e.setStereoType("\v\f entity  ");
    EXPECT_EQ(e.getStereoType(), "entity");
    e.setDocumentation("  notes  ");
    EXPECT_EQ(e.getDocumentation(), "  notes  ");
}

TEST_F(ElementNames, ClassTypeNamesByNumber) {
    struct Probe : CMModelElement {
        explicit Probe(int type) { setClassType(type); }
    };
    // The cases run from 0 to 31 with one number beyond either side. 0, 24, 32 and -1 give
    // "Event", so that name also serves as the answer for numbers outside the range.
    struct Case {
        int type;
        const char* name;
    } cases[] = {
        {0, "Event"},          {1, "Class"},           {2, "Association"},     {3, "Generalization"},
        {4, "Category"},       {5, "ScenarioObject"},  {6, "ClassDiagram"},    {7, "ScenarioDiagram"},
        {8, "Attribute"},      {9, "Operation"},       {10, "Message"},        {11, "UseCase"},
        {12, "UseCaseDiagram"}, {13, "Role"},          {14, "Parameter"},      {15, "StateModel"},
        {16, "State"},         {17, "Activity"},       {18, "Decision"},       {19, "Synchronization"},
        {20, "SwimLane"},      {21, "StateActivityDiagram"}, {22, "AbstractState"}, {23, "Action"},
        {24, "Event"},         {25, "Transition"},     {26, "ObjectFlow"},     {27, "ObjectInstance"},
        {28, "ComCategory"},   {29, "ComElement"},     {30, "ComDiagram"},     {31, "ComDependency"},
        {32, "Event"},         {-1, "Event"},
    };
    for (const Case& c : cases) EXPECT_EQ(Probe(c.type).getClassTypeByName(), c.name) << c.type;
}

TEST_F(ElementNames, EachClassSetsItsTypeAndItsRecordNamesTheElementBase) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* cls = root->addNewClass(nullptr, 0);
    CMUseCase* useCase = root->addUseCase(nullptr);
    EXPECT_EQ(root->getClassType(), 4);
    EXPECT_EQ(cls->getClassType(), 1);
    EXPECT_EQ(useCase->getClassType(), 11);
    EXPECT_EQ(root->addClassDiagram("d")->getClassType(), 6);
    EXPECT_EQ(root->addUseCaseDiagram("u")->getClassType(), 12);
    EXPECT_EQ(root->addScenarioDiagram("s", 0)->getClassType(), 7);
    EXPECT_EQ(model->getRootComCat()->getClassType(), 28);
    // A use case is no CMClass to the framework's kind test: its record names the element base.
    EXPECT_FALSE(useCase->IsKindOf(RUNTIME_CLASS(CMClass)));
    EXPECT_TRUE(useCase->IsKindOf(RUNTIME_CLASS(CMModelElement)));
    EXPECT_EQ(RUNTIME_CLASS(CMUseCaseDiagram)->GetBaseClass(), RUNTIME_CLASS(CMModelElement));
    EXPECT_EQ(RUNTIME_CLASS(CMModel)->GetBaseClass(), RUNTIME_CLASS(CObject));
    // The schema number in the class record is separate from the version of the model file, which
    // is 6.
    EXPECT_EQ(RUNTIME_CLASS(CMClass)->m_wSchema, 5u);
    // Looks the class up by name and builds it with its default constructor. The caller owns the
    // object, hence the delete below, which goes through CObject's virtual destructor.
    CObject* made = CRuntimeClass::FromName("CMGeneralization")->CreateObject();
    EXPECT_EQ(static_cast<CMModelElement*>(made)->getClassType(), 3);
    delete made;
}

// ---- Routing ----

struct RoutingModel {
    // Members are initialized in the order they are declared, and later ones use earlier ones: the
    // package needs the root, the class and the diagram need the package. Moving a line up could
    // use a pointer that is not yet set.
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CString sName{"S"};
    CMCategory* s = root->addNewCategory(&sName);
    CString cName{"C"};
    CMClass* c = s->addNewClass(&cName, 0);
    CMClassDiagram* d = s->addClassDiagram("D");
    RecordingObserver atRoot, atS, atD;
    RoutingModel() {
        // Comes before the observers are attached, so building the model leaves no notes in them.
        d->insertClass(c);
        root->addObserver(&atRoot);
        s->addObserver(&atS);
        d->addObserver(&atD);
    }
};

using Routing = UmlModelTest;

TEST_F(Routing, AddAttributeReachesTheDiagramShowingTheClassAndItsPackage_NotTheRoot) {
    RoutingModel m;
    m.c->addAttribute("size");
    // A note holds the class type of the element, the kind of event and the element. In these
    // tests 1 is sent for an addition, 2 for a change and 3 for a deletion, so {1, 2, m.c} says
    // that class C changed: a new attribute is told as a change of its class.
    const std::vector<Note> expected{{1, 2, m.c}};
    EXPECT_EQ(m.atD.notes, expected);
    EXPECT_EQ(m.atS.notes, expected);
    EXPECT_TRUE(m.atRoot.notes.empty());
}

TEST_F(Routing, ObserverAddedTwiceHearsOnce) {
    RoutingModel m;
    RecordingObserver twice;
    m.s->addObserver(&twice);
    m.s->addObserver(&twice);
    CMOperation* op = m.c->addOperation("run");
    m.c->deleteOperation(op);
    // Adding the operation is told as a change of the class, deleting it as the deletion of the
    // operation itself, type 9. Here op is just compared as an address.
    const std::vector<Note> expected{{1, 2, m.c}, {9, 3, op}};
    EXPECT_EQ(twice.notes, expected);
}

TEST_F(Routing, DeletingAClassDiagramTellsOnlyItsPackage) {
    RoutingModel m;
    CString innerName("Inner");
    CMCategory* inner = m.s->addNewCategory(&innerName);
    RecordingObserver atInner;
    inner->addObserver(&atInner);
    // Drops whatever adding Inner left, so the checks below see the diagram's deletion alone.
    m.atS.notes.clear();
    m.atRoot.notes.clear();
    CMClassDiagram* d = m.d;
    m.s->deleteClassDiagram(d);
    EXPECT_EQ(m.atS.notes, (std::vector<Note>{{6, 3, d}}));
    EXPECT_TRUE(m.atRoot.notes.empty());
    EXPECT_TRUE(atInner.notes.empty());
    EXPECT_TRUE(m.atD.notes.empty());
}

TEST_F(Routing, NewClassIsToldToThePackageButIgnoredByTheDiagram) {
    RoutingModel m;
    CMClass* added = m.s->addNewClass(nullptr, 0);
    EXPECT_EQ(m.atS.notes, (std::vector<Note>{{1, 1, added}}));
    EXPECT_TRUE(m.atD.notes.empty());
    EXPECT_TRUE(m.atRoot.notes.empty());
}

TEST_F(Routing, RenamesReachDiagramsShowingTheElement) {
    RoutingModel m;
    EXPECT_EQ(m.s->ChangeClassName(m.c, "Renamed"), 1);
    EXPECT_EQ(m.atD.notes, (std::vector<Note>{{1, 2, m.c}}));
    m.atD.notes.clear();
    CMClass* hidden = m.s->addNewClass(nullptr, 0);
    m.s->ChangeClassName(hidden, "Hidden");
    EXPECT_TRUE(m.atD.notes.empty()) << "a class the diagram does not show";
}

TEST_F(Routing, DeletingAnAttributeReachesTheDiagramThroughItsClass) {
    RoutingModel m;
    CMAttribute* a = m.c->addAttribute("a");
    m.atD.notes.clear();
    CMClass other;
    // Lives on the stack under another class, so deleteAttribute must find that the attribute is
    // not its own before it frees anything.
    CMAttribute foreign(&other, "x");
    m.c->deleteAttribute(&foreign);  // not the class's own: nothing happens
    EXPECT_TRUE(m.atD.notes.empty());
    m.c->deleteAttribute(a);
    EXPECT_EQ(m.atD.notes, (std::vector<Note>{{8, 3, a}}));
    EXPECT_EQ(m.c->getAttributesCount(), 0);
}

}  // namespace
