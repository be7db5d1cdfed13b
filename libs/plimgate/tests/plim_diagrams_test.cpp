// The diagram phase read back from the saved model: class and use-case diagrams per package, their
// type, styles and package, and the views of what each shows.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_export.h"

namespace {

using toolserver::ElementId;

class PlimDiagramsTest : public PlimTest {
protected:
    void TearDown() override {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
        views_.RemoveAll();
        PlimTest::TearDown();
    }
    void Show(const CMModelElement* element, const CMModelElement* diagram, RECT rect = RECT{10, 10, 100, 80}) {
        views_.Add(new CItemView(element->getOID(), diagram->getOID(), element->getClassType(), diagram->getClassType(), rect));
    }
    // The subjects of the views a saved diagram holds, by kind code of the subject.
    static std::vector<std::string> Subjects(const Saved& saved, ElementId diagram) {
        std::vector<std::string> names;
        for (ElementId view : saved.reader->List(diagram, "78")) {
            const ElementId subject = saved.reader->Object(view, "subject");
            names.push_back(std::to_string(saved.reader->Short(subject, "kind")) + ":" + saved.reader->Text(subject, "name"));
        }
        return names;
    }
};

TEST_F(PlimDiagramsTest, ClassAndUseCaseDiagrams_HoldTheirShapesThenConnectors_PerPackage) {
    CMCategory* sales = Package(root_, "Sales");
    CMCategory* empty = Package(root_, "Empty");
    CMClass* order = Class(sales, "Order");
    CMClass* line = Class(sales, "Line");
    CMClass* clerk = Class(sales, "Clerk", "Actor");
    CString useCaseName("Order goods");
    CMUseCase* useCase = sales->addUseCase(&useCaseName);
    CMAssociation* holds = sales->addAssociation(order, line, 0);
    holds->setName("holds");
    CMGeneralization* kind = sales->addGeneralization(order, line);
    kind->setName("kind");
    CMAssociation* runs = sales->addAssociation(clerk, useCase, 0);
    runs->setName("runs");

    CMClassDiagram* classes = sales->addClassDiagram("Sales:Classes");
    classes->insertClass(order);
    classes->insertClass(line);
    classes->insertAssociation(holds);
    classes->insertGeneralization(kind);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{order, line, holds, kind}) Show(e, classes);
    CMUseCaseDiagram* useCases = sales->addUseCaseDiagram("Use cases");
    useCases->insertClass(clerk);
    useCases->insertUseCase(useCase);
    useCases->insertAssociation(runs);
    // Shown in two diagrams: one view in each.
    useCases->insertClass(order);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{clerk, useCase, runs, order}) Show(e, useCases);
    CMClassDiagram* top = root_->addClassDiagram("Overview");
    top->insertCategory(sales);
    top->insertCategory(empty);
    Show(sales, top);

    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.") << LogText();
    Saved saved = OpenSaved(SavedFile());
    const auto diagrams = plimserver::ElementsOfKind(*saved.reader, saved.model, 52);
    ASSERT_EQ(diagrams.size(), 3u);

    const ElementId salesPackage = Named(saved, 114, "Sales");
    const ElementId classDiagram = Named(saved, 52, "Sales_Classes");
    ASSERT_NE(classDiagram, 0);
    EXPECT_EQ(saved.reader->Long(classDiagram, "75"), 1);
    EXPECT_EQ(saved.reader->Object(classDiagram, "package"), salesPackage);
    EXPECT_EQ(saved.reader->List(salesPackage, "60"),
              (std::vector<ElementId>{classDiagram, Named(saved, 52, "Use cases")}));
    EXPECT_EQ(Subjects(saved, classDiagram), (std::vector<std::string>{"29:Order", "29:Line", "76:kind", "12:holds"}));
    // The diagram styles in their three places.
    std::vector<std::string> styles;
    for (ElementId style : saved.reader->List(classDiagram, "12")) styles.push_back(saved.reader->Text(style, "name"));
    EXPECT_EQ(styles, (std::vector<std::string>{"DiagramAppearance", "DiagramAppearanceStatechart", "DiagramPrint"}));

    const ElementId useCaseDiagram = Named(saved, 52, "Use cases");
    ASSERT_NE(useCaseDiagram, 0);
    EXPECT_EQ(saved.reader->Long(useCaseDiagram, "75"), 2);
    EXPECT_EQ(Subjects(saved, useCaseDiagram),
              (std::vector<std::string>{"7:Clerk", "29:Order", "175:Order goods", "12:runs"}));

    const ElementId overview = Named(saved, 52, "Overview");
    ASSERT_NE(overview, 0);
    // The empty package is not shown by an item view: no view, no message.
    EXPECT_EQ(Subjects(saved, overview), std::vector<std::string>{"114:Sales"});
}

TEST_F(PlimDiagramsTest, RefusedDiagram_IsOneError_AndTheOtherDiagramsFollow) {
    CMClass* order = Class(root_, "Order");
    CMClassDiagram* first = root_->addClassDiagram("First");
    CMClassDiagram* second = root_->addClassDiagram("Second");
    first->insertClass(order);
    second->insertClass(order);
    Show(order, first);
    Show(order, second);
    prepare_ = [](toolserver::ToolServer& s) { s.FailOn(75, "No diagrams", "UMLDiagram"); };
    Export();
    EXPECT_TRUE(LogHas("Error : No diagrams - Export diagram 'First' aborted.\n")) << LogText();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed with 1 error(s).");
    Saved saved = OpenSaved(SavedFile());
    const ElementId kept = Named(saved, 52, "Second");
    ASSERT_NE(kept, 0);
    EXPECT_EQ(saved.reader->List(kept, "78").size(), 1u);
}

TEST_F(PlimDiagramsTest, ViewFailure_EndsThePackagesDiagrams_ButNotItsSubPackages) {
    CMCategory* sub = Package(root_, "Sub");
    CMClass* order = Class(root_, "Order");
    CMClass* item = Class(sub, "Item");
    CMClassDiagram* first = root_->addClassDiagram("First");
    CMClassDiagram* second = root_->addClassDiagram("Second");
    CMClassDiagram* inner = sub->addClassDiagram("Inner");
    first->insertClass(order);
    second->insertClass(order);
    inner->insertClass(item);
    Show(order, first);
    Show(order, second);
    Show(item, inner);
    prepare_ = [](toolserver::ToolServer& s) { s.FailOn(68, "View refused", "UMLPositionalGeneralView"); };
    Export();
    EXPECT_TRUE(LogHas("Error : View refused\n")) << LogText();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed with 1 error(s).");
    Saved saved = OpenSaved(SavedFile());
    EXPECT_EQ(Named(saved, 52, "Second"), 0);
    const ElementId innerDiagram = Named(saved, 52, "Inner");
    ASSERT_NE(innerDiagram, 0);
    EXPECT_EQ(saved.reader->List(innerDiagram, "78").size(), 1u);
}

TEST_F(PlimDiagramsTest, ComponentDiagrams_MakeADependencyOnce_AndItsViewInEachDiagram) {
    CMComCat* root = model_->getRootComCat();
    CString billingName("Billing"), ledgerName("Ledger"), subName("Shared");
    CMComElement* billing = root->addComElement(&billingName, 0);
    CMComElement* ledger = root->addComElement(&ledgerName, 0);
    CMComCat* shared = root->addNewComCat(&subName);
    CMComDiagram* first = root->addComDiagram("First");
    CMComDiagram* second = root->addComDiagram("Second");
    shared->addComDiagram("Inner");
    for (CMComDiagram* d : {first, second}) {
        d->insertComElement(billing);
        d->insertComElement(ledger);
        Show(billing, d);
        Show(ledger, d, RECT{200, 10, 300, 80});
    }
    first->insertComCat(shared);
    Show(shared, first, RECT{10, 200, 100, 300});
    CMComDependency* uses = first->addComDependency(billing->getOID(), ledger->getOID());
    ASSERT_NE(uses, nullptr);
    uses->setName("uses");
    second->insertComDependency(uses);
    Show(uses, first);
    Show(uses, second);
    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.") << LogText();
    Saved saved = OpenSaved(SavedFile());
    ASSERT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 49).size(), 1u);
    for (const char* name : {"First", "Second"}) {
        SCOPED_TRACE(name);
        const ElementId diagram = Named(saved, 52, name);
        ASSERT_NE(diagram, 0);
        EXPECT_EQ(saved.reader->Long(diagram, "75"), 6);
        EXPECT_EQ(Subjects(saved, diagram).back(), "49:uses");
    }
    EXPECT_EQ(Subjects(saved, Named(saved, 52, "First")),
              (std::vector<std::string>{"114:Shared", "35:Billing", "35:Ledger", "49:uses"}));
    const ElementId innerDiagram = Named(saved, 52, "Inner");
    ASSERT_NE(innerDiagram, 0);
    EXPECT_EQ(saved.reader->Object(innerDiagram, "package"), Named(saved, 114, "Shared"));
}

}  // namespace
