// One export of a model with every element kind, read back by the stand-in's reader and walked
// against the source model: names after MakeValidName, kinds, ends and the views of each diagram.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_export.h"

#include <map>

namespace {

using toolserver::ElementId;

class PlimWholeModelTest : public PlimTest {
protected:
    void TearDown() override {
        for (INT_PTR i = 0; i < views_.GetSize(); ++i) delete views_.GetAt(i);
        views_.RemoveAll();
        PlimTest::TearDown();
    }
    void Show(const CMModelElement* element, const CMModelElement* diagram) {
        const LONG n = static_cast<LONG>(views_.GetSize());
        views_.Add(new CItemView(element->getOID(), diagram->getOID(), element->getClassType(), diagram->getClassType(),
                                 RECT{10 + 120 * n, 10, 100 + 120 * n, 80}));
    }
    // name -> kind code of every named element of the saved model with one of the codes.
    static std::multimap<std::string, int> Walk(const Saved& saved, std::initializer_list<int> codes) {
        std::multimap<std::string, int> found;
        for (int code : codes) {
            for (ElementId id : plimserver::ElementsOfKind(*saved.reader, saved.model, code)) {
                const std::string name = saved.reader->Text(id, "name");
                if (!name.empty()) found.emplace(name, code);
            }
        }
        return found;
    }
};

TEST_F(PlimWholeModelTest, SavedModel_EqualsTheSource) {
    CMCategory* sales = Package(root_, "Sales::Core");
    CMCategory* people = Package(root_, "People");
    CMClass* order = Class(sales, "Order");
    CMClass* line = Class(sales, "Line");
    CMClass* special = Class(sales, "Special:Order");
    CMClass* clerk = Class(people, "Clerk", "Actor");
    CString useCaseName("Take order");
    CMUseCase* take = people->addUseCase(&useCaseName);
    order->addAttribute("total")->setType("Money");
    CMOperation* add = order->addOperation("add");
    add->setReturnType("bool");
    add->addNewParameter("item");
    CMGeneralization* isA = sales->addGeneralization(order, special);
    isA->setName("isA");
    CMAssociation* holds = sales->addAssociation(order, line, 0);
    holds->setName("holds");
    CMAssociation* runs = people->addAssociation(clerk, take, 0);
    runs->setName("runs");
    CMComCat* components = model_->getRootComCat();
    CString billingName("Billing"), ledgerName("Ledger");
    CMComElement* billing = components->addComElement(&billingName, 0);
    CMComElement* ledger = components->addComElement(&ledgerName, 0);

    CMClassDiagram* classes = sales->addClassDiagram("Classes");
    for (CMClass* c : {order, line, special}) classes->insertClass(c);
    classes->insertGeneralization(isA);
    classes->insertAssociation(holds);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{order, line, special, isA, holds}) {
        Show(e, classes);
    }
    CMUseCaseDiagram* useCases = people->addUseCaseDiagram("Use cases");
    useCases->insertClass(clerk);
    useCases->insertUseCase(take);
    useCases->insertAssociation(runs);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{clerk, take, runs}) Show(e, useCases);
    CMScenarioDiagram* sequence = sales->addScenarioDiagram("Ordering", 2);
    CString aName("a"), bName("b");
    CMScenarioObject* a = sequence->addScenarioObject(order, &aName);
    CMScenarioObject* b = sequence->addScenarioObject(order, &bName);
    CMMessage* call = sequence->addMessage(a, b);
    call->setName("call");
    call->setReceiverOperation(add);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{a, b, call}) Show(e, sequence);
    CMComDiagram* wiring = components->addComDiagram("Wiring");
    wiring->insertComElement(billing);
    wiring->insertComElement(ledger);
    CMComDependency* uses = wiring->addComDependency(billing->getOID(), ledger->getOID());
    uses->setName("uses");
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{billing, ledger, uses}) Show(e, wiring);
    // The order's state model: two state diagrams share the state "Paid", which the first shows a
    // transition to; an activity diagram fills a box by an object flow.
    CMStateModel* life = order->GetStateModel();
    life->setName("Order life");
    CString placingName("Placing"), shippingName("Shipping"), packingName("Packing");
    CString newName("New"), paidName("Paid"), sentName("Sent"), packName("Pack"), boxName("Box");
    CMStateActivityDiagram* placing = life->CreateStateActivityDiagram(&placingName, 0);
    CMStateActivityDiagram* shipping = life->CreateStateActivityDiagram(&shippingName, 0);
    CMStateActivityDiagram* packing = life->CreateStateActivityDiagram(&packingName, 1);
    CMState* fresh = life->CreateState(&newName, 0);
    CMState* paid = life->CreateState(&paidName, 0);
    CMState* sent = life->CreateState(&sentName, 0);
    placing->InsertState(fresh);
    placing->InsertState(paid);
    shipping->InsertState(paid);
    shipping->InsertState(sent);
    CMTransition* pay = fresh->AddTransition(paid);
    pay->setName("pay");
    CMTransition* ship = paid->AddTransition(sent);
    ship->setName("ship");
    CMActivity* pack = life->CreateActivity(&packName);
    CMObjectInst* box = life->CreateObjectInst(&boxName);
    box->SetClass(line);
    packing->InsertActivity(pack);
    packing->InsertObjectInst(box);
    CMObjectFlow* fill = packing->CreateObjectFlow(pack, box);
    fill->setName("fill");
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{fresh, paid, pay}) Show(e, placing);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{paid, sent, ship}) Show(e, shipping);
    for (const CMModelElement* e : std::initializer_list<const CMModelElement*>{pack, box, fill}) Show(e, packing);

    Export();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.") << LogText();
    Saved saved = OpenSaved(SavedFile());
    const std::multimap<std::string, int> expected = {
        // The model's root (named after the file) and its logical and component packages.
        {"order", 114},      {"Root", 114},    {"Root Component", 114},
        {"Sales_Core", 114}, {"People", 114},  {"Order", 29},     {"Line", 29},     {"Special_Order", 29},
        {"Clerk", 7},        {"Take order", 175}, {"total", 16},  {"add", 113},     {"ReturnParam", 115},
        {"item", 115},       {"isA", 76},      {"holds", 12},     {"runs", 12},     {"Billing", 35},
        {"Ledger", 35},      {"uses", 49},     {"Classes", 52},   {"Use cases", 52}, {"Ordering", 52},
        {"Wiring", 52},      {"a", 110},       {"b", 110},        {"a", 92},        {"b", 92},
        // The state model: a state machine and an activity graph, each with its top state; the
        // shared state once.
        {"Order life", 141}, {"Order life", 6}, {"TOP", 37},       {"TOP", 37},      {"New", 37},
        {"Paid", 37},        {"Sent", 37},     {"pay", 169},      {"ship", 169},    {"fill", 169},
        {"Pack", 5},         {"Box", 111},     {"Placing", 52},   {"Shipping", 52}, {"Packing", 52}};
    EXPECT_EQ(Walk(saved, {114, 29, 7, 175, 16, 113, 115, 76, 12, 35, 49, 52, 110, 92, 141, 6, 37, 169, 5, 111}),
              expected);
    // The ends: the transition to the shared state and the one from it join the same element.
    const ElementId paidId = Named(saved, 37, "Paid");
    EXPECT_EQ(saved.reader->Object(Named(saved, 169, "pay"), "target"), paidId);
    EXPECT_EQ(saved.reader->Object(Named(saved, 169, "ship"), "source"), paidId);
    EXPECT_EQ(saved.reader->Object(Named(saved, 169, "fill"), "source"), Named(saved, 5, "Pack"));
    EXPECT_EQ(saved.reader->Object(Named(saved, 169, "fill"), "target"), Named(saved, 111, "Box"));
    EXPECT_EQ(saved.reader->Object(Named(saved, 111, "Box"), "type"), Named(saved, 29, "Line"));
    // The views per diagram: one per element shown.
    const std::map<std::string, size_t> views = {{"Classes", 5}, {"Use cases", 3}, {"Ordering", 3}, {"Wiring", 3},
                                                 {"Placing", 3}, {"Shipping", 3}, {"Packing", 3}};
    for (const auto& [name, count] : views) {
        SCOPED_TRACE(name);
        const ElementId diagram = Named(saved, 52, name);
        ASSERT_NE(diagram, 0);
        EXPECT_EQ(saved.reader->List(diagram, "78").size(), count);
    }
    EXPECT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 144).size(), 1u);
    EXPECT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 33).size(), 1u);
}

}  // namespace
