// The sample model, built through the library's own operations as the modeller builds a model.
#include "libs/umlmodel/sample_model.h"

namespace {

CMClass* AddClass(CMCategory* package, const char* name, int kind = 0) {
    CString text(name);
    return package->addNewClass(&text, kind);
}

}  // namespace

SampleModel BuildSampleModel() {
    SampleModel s;
    s.model = CMModel::newModel();
    if (!s.model) return s;
    s.root = s.model->getRootCategory();
    s.root->setDocumentation("Orders and the parties that place them.\r\n");
    CString salesName("Sales");
    s.sales = s.root->addNewCategory(&salesName);
    s.sales->setStereoType("domain");
    CString billingName("Billing");
    s.billing = s.sales->addNewCategory(&billingName);

    s.party = AddClass(s.root, "Party");
    s.party->setAbstract(true);
    s.customer = AddClass(s.sales, "Customer");
    s.customer->setPersistance(true);
    s.customer->setVisibility(2);
    s.vip = AddClass(s.sales, "Vip Customer");
    s.vip->setSinglton(true);
    s.invoice = AddClass(s.billing, "Invoice");
    s.actor = s.sales->addNewClass(nullptr, 1);

    CMAttribute* name = s.customer->addAttribute("name");
    name->setType("CString");
    name->setInitValue("\"unknown\"");
    name->setScope(1);
    CMAttribute* count = s.customer->addAttribute("count");
    count->setType("int");
    count->setStatic(true);
    s.order = s.customer->addOperation("order");
    s.order->setReturnType("bool");
    s.order->setVirtual(true);
    s.order->setPrecondition("stock > 0");
    s.order->setPostcondition("stock' = stock - quantity");
    s.order->setSemantics("Reserves the goods.");
    s.order->addNewParameter(" item ")->setType("CString");
    CMParameter* quantity = s.order->addNewParameter("quantity");
    quantity->setInitial("1");
    quantity->setConst(true);
    s.vip->addOperation("discount")->setReturnType("double");
    s.invoice->addAttribute("total")->setType("double");

    s.customerIsParty = s.sales->addGeneralization(s.party, s.customer);
    s.vipIsCustomer = s.sales->addGeneralization(s.customer, s.vip);
    s.referral = s.sales->addAssociation(s.customer, s.customer, 1);
    s.referral->getRoleA()->setCardinality("0..1");
    s.referral->getRoleB()->setCardinality("*");
    s.referral->getRoleB()->setAggregate(true);
    s.billed = s.billing->addAssociation(s.customer, s.invoice, 2);
    s.billed->getRoleA()->setContainment(1);
    s.billed->getRoleB()->setNavigable(false);

    s.overview = s.sales->addClassDiagram("Overview");
    s.overview->insertClass(s.party);
    s.overview->insertClass(s.customer);
    s.overview->insertClass(s.vip);
    s.overview->insertGeneralization(s.customerIsParty);
    s.overview->insertGeneralization(s.vipIsCustomer);
    s.overview->insertAssociation(s.referral);
    s.overview->insertCategory(s.billing);

    CString placeOrderName("Place Order");
    s.placeOrder = s.sales->addUseCase(&placeOrderName);
    s.placeOrder->setStereoType("Task");
    s.useCases = s.placeOrder->addUseCaseDiagram("Use Cases");
    s.useCases->insertUseCase(s.placeOrder);
    s.useCases->insertClass(s.actor);
    s.ordering = s.placeOrder->addScenarioDiagram("Ordering", 1);
    CString buyer("buyer");
    CString shop("shop");
    CMScenarioObject* buyerObject = s.ordering->addScenarioObject(s.customer, &buyer);
    buyerObject->setPersistance(1);
    CMScenarioObject* shopObject = s.ordering->addScenarioObject(nullptr, &shop);
    CMMessage* request = s.ordering->addMessage(shopObject, buyerObject);
    request->setReceiverOperation(s.order);
    request->setGrade("first");
    request->setFrequency(3);
    request->setSynchronization(1);
    CMMessage* answer = s.ordering->addMessage(buyerObject, shopObject);
    answer->setSenderOperation(s.order);
    s.ordering->addMessage(buyerObject, buyerObject);

    s.customer->GetStateModel()->SetLocalStereotype("lifecycle");
    return s;
}
