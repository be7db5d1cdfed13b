// The sample model, built through the library's own operations as the modeller builds a model.
#include "libs/umlmodel/sample_model.h"

namespace {

// The library takes names by pointer to a CString, so the literal needs a named local to point to.
// A null name cannot be passed this way; the actor therefore calls addNewClass directly.
CMClass* AddClass(CMCategory* package, const char* name, int kind = 0) {
    CString text(name);
    return package->addNewClass(&text, kind);
}

CString Text(const char* text) { return CString(text); }

// Reads customer, placeOrder and invoice from the struct, so those must be filled before the call.
// The class's state model is built first because an activity of the use case later refers to it.
void BuildBehaviour(SampleModel& s) {
    s.lifecycle = s.customer->GetStateModel();
    s.lifecycle->SetLocalStereotype("lifecycle");
    CString frontName = Text("Front");
    s.front = s.lifecycle->CreateSwimLane(&frontName);
    s.front->SetClass(s.customer);
    s.front->setDocumentation("Where customers are served.");
    // The second argument is the kind of state: 1 for this start state, 0 for an ordinary one and
    // 2 for the end state below.
    s.start = s.lifecycle->CreateState(nullptr, 1);
    CString activeName = Text("Active");
    s.active = s.lifecycle->CreateState(&activeName, 0);
    s.active->SetHistory(1);
    s.active->SetSwimLane(s.front);
    s.active->AddEntryAction("greet")->SetArgument("name");
    s.active->AddDoAction("serve");
    // The call returns the action, so the target is set on it directly, while the condition and
    // argument belong to the event reached through GetOnEvent.
    CMAction* timeout = s.active->AddEventAction("remind", "timeout");
    timeout->SetTarget("customer");
    timeout->GetOnEvent()->setCondition("idle > 5");
    timeout->GetOnEvent()->SetArgument("minutes");
    timeout->CreateSendEvent("reminded");
    s.active->AddExitAction("leave");
    CString closedName = Text("Closed");
    s.closed = s.lifecycle->CreateState(&closedName, 2);
    s.check = s.lifecycle->CreateDecision(nullptr);
    s.check->SetSwimLane(s.front);
    s.join = s.lifecycle->CreateSynchronization(nullptr, 1);

    // All nodes exist before the first transition, since each one needs its target. Together they
    // form the path start, active, check, join, closed, with an event trigger on the first and an
    // action on the second.
    s.opening = s.start->AddTransition(s.active);
    s.opening->CreateTriggerEvent("open")->setCondition("registered");
    s.checking = s.active->AddTransition(s.check);
    CMAction* notify = s.checking->CreateTriggerAction("notify");
    notify->CreateSendEvent("checked");
    s.check->AddTransition(s.join);
    s.join->AddTransition(s.closed)->setName("done");
    s.active->AddTransition(s.active);  // to itself, without trigger

    // Creating a node in the state model and showing it in a diagram are separate steps, so each
    // node is inserted here by hand.
    s.stateDiagram = s.lifecycle->CreateStateActivityDiagram(nullptr, 0);
    s.stateDiagram->InsertState(s.start);
    s.stateDiagram->InsertState(s.active);
    s.stateDiagram->InsertState(s.closed);
    s.stateDiagram->InsertDecision(s.check);
    s.stateDiagram->InsertSynchronization(s.join);
    s.stateDiagram->InsertSwimLane(s.front);

    s.orderFlow = s.placeOrder->GetStateModel();
    s.takeOrder = s.orderFlow->CreateActivity(nullptr);
    CString shipName = Text("Ship");
    s.ship = s.orderFlow->CreateActivity(&shipName);
    // The nested machine is the customer's own lifecycle, so one state model is reached both from
    // its class and from this activity.
    s.ship->AddSubStateMachine(s.lifecycle);
    s.ship->AddDoAction("pack");
    s.takeOrder->AddTransition(s.ship);
    CString openName = Text("Open");
    // Kept in a local because SampleModel has no field for it; it is reachable through
    // orderInstance and the diagram.
    CMState* open = s.orderFlow->CreateState(&openName, 0);
    CString orderName = Text("Order");
    s.orderInstance = s.orderFlow->CreateObjectInst(&orderName);
    s.orderInstance->SetClass(s.invoice);
    s.orderInstance->SetState(open);
    s.orderInstance->SetMultipleInstances(3);
    s.orderInstance->SetPersistence(1);
    CString salesLane = Text("Sales Desk");
    CMSwimLane* desk = s.orderFlow->CreateSwimLane(&salesLane);
    s.takeOrder->SetSwimLane(desk);
    s.activityDiagram = s.orderFlow->CreateStateActivityDiagram(nullptr, 1);
    s.activityDiagram->InsertActivity(s.takeOrder);
    s.activityDiagram->InsertActivity(s.ship);
    s.activityDiagram->InsertObjectInst(s.orderInstance);
    s.activityDiagram->InsertSwimLane(desk);
    s.activityDiagram->InsertState(open);
    // Flows are made by the diagram, not by the state model, and both ends of each were inserted
    // above. The object instance is the target of the first flow and the source of the second.
    s.produces = s.activityDiagram->CreateObjectFlow(s.takeOrder, s.orderInstance);
    s.consumes = s.activityDiagram->CreateObjectFlow(s.orderInstance, s.ship);
}

// Needs customer and invoice, which the service component realises.
void BuildComponents(SampleModel& s) {
    CMComCat* components = s.model->getRootComCat();
    components->setDocumentation("How the shop is deployed.");
    CString serverName = Text("Server");
    s.server = components->addNewComCat(&serverName);
    s.deployment = s.server->addComDiagram("Deployment");
    CString serviceName = Text("Order Service");
    // Added through the diagram, yet the component belongs to the diagram's package, server.
    s.service = s.deployment->addComElement(&serviceName, 3);
    s.service->AddClass(s.customer);
    s.service->AddClass(s.invoice);
    CString databaseName = Text("Database");
    s.database = s.deployment->addComElement(&databaseName, 4);
    // Dependencies name their ends by OID rather than by pointer, so an end can be a component, as
    // here, or a package, as server is for the client's dependency below.
    s.uses = s.deployment->addComDependency(s.service->getOID(), s.database->getOID());
    s.client = components->addComElement(nullptr, 0);
    s.deployed = components->addComDependency(s.client->getOID(), s.server->getOID());
    s.deployment->insertComCat(s.server);
}

}  // namespace

SampleModel BuildSampleModel() {
    SampleModel s;
    s.model = CMModel::newModel();
    // Every field is still null here, so a caller must test the model before using the rest.
    if (!s.model) return s;
    s.root = s.model->getRootCategory();
    // The text ends in a line break, unlike the other documentation strings of the sample.
    s.root->setDocumentation("Orders and the parties that place them.\r\n");
    CString salesName("Sales");
    s.sales = s.root->addNewCategory(&salesName);
    s.sales->setStereoType("domain");
    CString billingName("Billing");
    s.billing = s.sales->addNewCategory(&billingName);

    // Classes come before the relations, diagrams and scenario objects that point to them. Party
    // lies in the root while its derived class lies in sales, so that generalization crosses
    // packages.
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
    // The quotation marks are part of the stored value, which is the nine characters of a quoted
    // literal.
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
    // This name is passed with a blank on either side, the next one without.
    s.order->addNewParameter(" item ")->setType("CString");
    CMParameter* quantity = s.order->addNewParameter("quantity");
    quantity->setInitial("1");
    quantity->setConst(true);
    s.vip->addOperation("discount")->setReturnType("double");
    s.invoice->addAttribute("total")->setType("double");

    // The super class comes first and the derived class second; customer is therefore derived in
    // this call and super in the next.
    s.customerIsParty = s.sales->addGeneralization(s.party, s.customer);
    s.vipIsCustomer = s.sales->addGeneralization(s.customer, s.vip);
    // Both ends are the same class, so looking a role up by class would give only role A. The ends
    // are told apart through getRoleA and getRoleB instead.
    s.referral = s.sales->addAssociation(s.customer, s.customer, 1);
    s.referral->getRoleA()->setCardinality("0..1");
    s.referral->getRoleB()->setCardinality("*");
    s.referral->getRoleB()->setAggregate(true);
    s.billed = s.billing->addAssociation(s.customer, s.invoice, 2);
    s.billed->getRoleA()->setContainment(1);
    // A role made for a class starts out navigable, so only the end that differs has to be set.
    s.billed->getRoleB()->setNavigable(false);

    s.overview = s.sales->addClassDiagram("Overview");
    s.overview->insertClass(s.party);
    s.overview->insertClass(s.customer);
    s.overview->insertClass(s.vip);
    s.overview->insertGeneralization(s.customerIsParty);
    s.overview->insertGeneralization(s.vipIsCustomer);
    s.overview->insertAssociation(s.referral);
    s.overview->insertCategory(s.billing);

    // BuildBehaviour takes its second state model from this use case, so it must exist before that
    // call.
    CString placeOrderName("Place Order");
    s.placeOrder = s.sales->addUseCase(&placeOrderName);
    s.placeOrder->setStereoType("Task");
    s.useCases = s.placeOrder->addUseCaseDiagram("Use Cases");
    s.useCases->insertUseCase(s.placeOrder);
    s.useCases->insertClass(s.actor);
    s.ordering = s.placeOrder->addScenarioDiagram("Ordering", 1);
    CString buyer("buyer");
    CString shop("shop");
    // The buyer stands for a class and so has type 2; the shop below gets no class and has type 1.
    CMScenarioObject* buyerObject = s.ordering->addScenarioObject(s.customer, &buyer);
    buyerObject->setPersistance(1);
    CMScenarioObject* shopObject = s.ordering->addScenarioObject(nullptr, &shop);
    CMMessage* request = s.ordering->addMessage(shopObject, buyerObject);
    // The operation must belong to the class the object on that side stands for, or it is ignored.
    // Only the buyer has a class, so order is set as receiver operation here and as sender
    // operation on the answer, where the buyer sends.
    request->setReceiverOperation(s.order);
    request->setGrade("first");
    request->setFrequency(3);
    request->setSynchronization(1);
    CMMessage* answer = s.ordering->addMessage(buyerObject, shopObject);
    answer->setSenderOperation(s.order);
    // A message to itself enters both of the buyer's lists. The buyer ends with two sent and two
    // received messages, the shop with one of each.
    s.ordering->addMessage(buyerObject, buyerObject);

    BuildBehaviour(s);
    BuildComponents(s);
    return s;
}
