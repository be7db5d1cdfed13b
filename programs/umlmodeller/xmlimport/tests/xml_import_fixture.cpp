#include "xml_import_fixture.h"

#include <filesystem>

namespace {

CString Text(const char* text) { return CString(text); }

CMClass* AddClass(CMCategory* package, const char* name, int kind = 0) {
    CString text(name);
    return package->addNewClass(&text, kind);
}

CMCategory* AddPackage(CMCategory* parent, const char* name) {
    CString text(name);
    return parent->addNewCategory(&text);
}

void BuildStaticModel(ImportSample& s) {
    CMCategory* root = s.model->getRootCategory();
    root->setDocumentation("Orders and the parties\r\nthat place them.");
    s.sales = AddPackage(root, "Sales");
    s.sales->setStereoType("domain");
    s.billing = AddPackage(s.sales, "Billing");
    s.archive = AddPackage(s.billing, "Archive");
    s.archive->setDocumentation("Kept for ten years.");

    s.party = AddClass(root, "Party");
    s.party->setAbstract(true);
    s.customer = AddClass(s.sales, "Customer");
    s.customer->setPersistance(true);
    s.customer->setVisibility(2);
    s.customer->setStereoType("entity");
    s.invoice = AddClass(s.billing, "Invoice");
    s.invoice->setSinglton(true);
    s.clerk = AddClass(s.sales, "Clerk", 1);
    AddClass(s.archive, "Record");

    CMAttribute* name = s.customer->addAttribute("name");
    name->setType("CString");
    name->setInitValue("\"unknown\"");
    name->setScope(1);
    name->setDocumentation("As the customer\r\nwrites it.");
    CMAttribute* count = s.customer->addAttribute("count");
    count->setType("int");
    count->setStatic(true);
    count->setScope(3);
    s.order = s.customer->addOperation("order");
    s.order->setReturnType("bool");
    s.order->setVirtual(true);
    s.order->setScope(2);
    s.order->setCondition(7);
    s.order->setPrecondition("stock > 0");
    s.order->setPostcondition("stock' = stock - quantity");
    s.order->setSemantics("Reserves the goods.");
    s.order->addNewParameter("item")->setType("CString");
    CMParameter* quantity = s.order->addNewParameter("quantity");
    quantity->setInitial("1");
    quantity->setConst(true);
    s.order->addNewParameter("when")->setType("CTime");
    s.invoice->addOperation("total")->setReturnType("double");
    s.clerk->addOperation("confirm");

    CMGeneralization* isParty = s.sales->addGeneralization(s.party, s.customer);
    isParty->setVisibilty(1);
    isParty->setName("is a party");
    s.billed = s.sales->addAssociation(s.customer, s.invoice, 2);
    s.billed->setName("billed");
    s.billed->getRoleA()->setCardinality("1");
    s.billed->getRoleA()->setContainment(1);
    s.billed->getRoleB()->setCardinality("0..*");
    s.billed->getRoleB()->setNavigable(false);
    s.referral = s.sales->addAssociation(s.customer, s.customer, 0);
    s.referral->getRoleA()->setCardinality("0..1");
    s.referral->getRoleA()->setName("referrer");
    s.referral->getRoleB()->setCardinality("*");
    s.referral->getRoleB()->setAggregate(true);
    s.referral->getRoleB()->setName("referred");

    // The use case's diagrams come before the package's own, as the import makes them, and show
    // only what is read before the use case: the classes of its package and of the packages above.
    CString placeOrderName("Place Order");
    s.placeOrder = s.sales->addUseCase(&placeOrderName);
    s.placeOrder->setStereoType("Task");
    s.placeOrder->addAttribute("deadline")->setType("CTime");
    CMClassDiagram* orderClasses = s.placeOrder->addClassDiagram("Order Classes");
    orderClasses->insertClass(s.customer);
    orderClasses->insertClass(s.party);
    CMUseCaseDiagram* useCases = s.placeOrder->addUseCaseDiagram("Use Cases");
    useCases->insertUseCase(s.placeOrder);
    useCases->insertClass(s.clerk);
    useCases->setVisible(false);
    s.ordering = s.placeOrder->addScenarioDiagram("Ordering", 3);
    CString buyer("buyer");
    CString shop("shop");
    CMScenarioObject* buyerObject = s.ordering->addScenarioObject(s.customer, &buyer);
    buyerObject->setPersistance(1);
    CMScenarioObject* shopObject = s.ordering->addScenarioObject(s.clerk, &shop);
    CMMessage* request = s.ordering->addMessage(shopObject, buyerObject);
    request->setReceiverOperation(s.order);
    request->setGrade("first");
    request->setFrequency(3);
    request->setSynchronization(1);
    request->setOptionName("express");
    request->setOptionNo(2);
    CMMessage* answer = s.ordering->addMessage(buyerObject, shopObject);
    answer->setSenderOperation(s.order);
    answer->setReceiverOperation(s.clerk->getOperationAt(0));
    s.ordering->addMessage(buyerObject, buyerObject)->setName("note");

    s.overview = s.sales->addClassDiagram("Overview");
    s.overview->insertClass(s.party);
    s.overview->insertClass(s.customer);
    s.overview->insertGeneralization(isParty);
    s.overview->insertAssociation(s.referral);
    s.overview->insertCategory(s.billing);
    s.overview->insertUseCase(s.placeOrder);
}

void BuildBehaviour(ImportSample& s) {
    s.lifecycle = s.customer->GetStateModel();
    s.lifecycle->SetLocalStereotype("lifecycle");
    CString frontName = Text("Front");
    CMSwimLane* front = s.lifecycle->CreateSwimLane(&frontName);
    front->SetClass(s.customer);
    s.start = s.lifecycle->CreateState(nullptr, 1);
    CString activeName = Text("Active");
    s.active = s.lifecycle->CreateState(&activeName, 0);
    s.active->SetSwimLane(front);
    s.active->AddEntryAction("greet")->SetArgument("name");
    s.active->AddDoAction("serve");
    CMAction* remind = s.active->AddEventAction("remind", "timeout");
    remind->SetTarget("customer");
    remind->GetOnEvent()->setCondition("idle > 5");
    remind->CreateSendEvent("reminded")->SetArgument("minutes");
    s.active->AddExitAction("leave");
    CString closedName = Text("Closed");
    CMState* closed = s.lifecycle->CreateState(&closedName, 2);
    CString workingName = Text("Working");
    CMActivity* working = s.lifecycle->CreateActivity(&workingName);
    s.check = s.lifecycle->CreateDecision(nullptr);
    s.check->SetSwimLane(front);
    s.join = s.lifecycle->CreateSynchronization(nullptr, 1);

    CMTransition* opening = s.start->AddTransition(s.active);
    opening->CreateTriggerEvent("open")->setCondition("registered");
    CMTransition* checking = s.active->AddTransition(s.check);
    checking->CreateTriggerAction("notify")->CreateSendEvent("checked");
    s.active->AddTransition(working);
    working->AddTransition(s.check);
    s.check->AddTransition(s.join);
    s.join->AddTransition(closed)->setName("done");
    s.active->AddTransition(s.active);

    CMStateActivityDiagram* states = s.lifecycle->CreateStateActivityDiagram(nullptr, 0);
    states->InsertState(s.start);
    states->InsertState(s.active);
    states->InsertState(closed);
    states->InsertActivity(working);
    states->InsertDecision(s.check);
    states->InsertSynchronization(s.join);
    states->InsertSwimLane(front);

    s.orderFlow = s.placeOrder->GetStateModel();
    s.takeOrder = s.orderFlow->CreateActivity(nullptr);
    CString shipName = Text("Ship");
    s.ship = s.orderFlow->CreateActivity(&shipName);
    s.ship->AddSubStateMachine(s.lifecycle);
    s.ship->AddDoAction("pack");
    s.takeOrder->AddTransition(s.ship);
    CString openName = Text("Open");
    CMState* open = s.orderFlow->CreateState(&openName, 0);
    CString orderName = Text("Order");
    s.orderInstance = s.orderFlow->CreateObjectInst(&orderName);
    s.orderInstance->SetClass(s.invoice);
    s.orderInstance->SetState(open);
    s.orderInstance->SetMultipleInstances(1);
    s.orderInstance->SetPersistence(1);
    CString deskName = Text("Sales Desk");
    CMSwimLane* desk = s.orderFlow->CreateSwimLane(&deskName);
    desk->SetClass(s.clerk);
    s.takeOrder->SetSwimLane(desk);
    s.orderFlow->CreateObjectFlow(s.takeOrder, s.orderInstance)->setName("produces");
    s.orderFlow->CreateObjectFlow(s.orderInstance, s.ship);
    CMStateActivityDiagram* activities = s.orderFlow->CreateStateActivityDiagram(nullptr, 1);
    activities->InsertActivity(s.takeOrder);
    activities->InsertActivity(s.ship);
    activities->InsertObjectInst(s.orderInstance);
    activities->InsertSwimLane(desk);
    activities->InsertState(open);
    activities->SetVisible(0);
}

void BuildComponents(ImportSample& s) {
    CMComCat* components = s.model->getRootComCat();
    components->setDocumentation("How the shop is deployed.");
    CMComElement* client = components->addComElement(nullptr, 0);
    CString serverName = Text("Server");
    s.server = components->addNewComCat(&serverName);
    CMComDiagram* deployment = s.server->addComDiagram("Deployment");
    CString serviceName = Text("Order Service");
    CMComElement* service = deployment->addComElement(&serviceName, 3);
    service->AddClass(s.customer);
    service->AddClass(s.invoice);
    CString databaseName = Text("Database");
    CMComElement* database = deployment->addComElement(&databaseName, 4);
    deployment->addComDependency(service->getOID(), database->getOID())->setName("reads");
    deployment->insertComCat(s.server);
    components->addComDependency(client->getOID(), s.server->getOID());
}

}  // namespace

ImportSample BuildImportSample() {
    ImportSample s;
    s.model = CMModel::newModel();
    if (!s.model) return s;
    BuildStaticModel(s);
    BuildBehaviour(s);
    BuildComponents(s);
    return s;
}

void XmlImportTest::TearDown() {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    map_.reset();
    UmlModelTest::TearDown();
}

std::string XmlImportTest::written(CMModel* model, const std::string& name) {
    const std::string path = file(name);
    model->toXML(path.c_str(), 4);
    return path;
}

IXMLDOMDocument XmlImportTest::Loaded(const std::string& path) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    document.put_validateOnParse(false);
    EXPECT_TRUE(document.load(path.c_str())) << document.parseError().reason();
    return document;
}

std::string XmlImportTest::saved(const IXMLDOMDocument& document, const std::string& name) {
    const std::string path = file(name);
    EXPECT_EQ(document.save(path.c_str()), S_OK);
    return path;
}

int XmlImportTest::import(const std::string& path, int version) {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    model_ = CMModel::newModel();
    map_ = std::make_unique<OidMap>(10);
    CXMLImport importer(path.c_str(), model_, map_.get(), version);
    return importer.GetResult();
}

int XmlImportTest::importWithSchemaIn(const std::string& path, const std::string& dataFolder) {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    model_ = CMModel::newModel();
    map_ = std::make_unique<OidMap>(10);
    CXMLImport importer(path.c_str(), model_, map_.get(), 4, dataFolder.c_str());
    return importer.GetResult();
}

void XmlImportTest::read(const IXMLDOMDocument& document) {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    model_ = CMModel::newModel();
    map_ = std::make_unique<OidMap>(10);
    CXMLImport::ReadDocument(document, model_, map_.get());
}

IXMLDOMElement XmlImportTest::At(const IXMLDOMDocument& document, const char* xpath) {
    IXMLDOMElement element(document.selectSingleNode(xpath));
    EXPECT_TRUE(element) << "nothing at " << xpath;
    return element;
}

void XmlImportTest::Set(const IXMLDOMDocument& document, const char* xpath, const char* attribute, const char* value) {
    IXMLDOMElement element = At(document, xpath);
    if (element) {
        EXPECT_EQ(element.setAttribute(attribute, _variant_t(value)), S_OK);
    }
}

std::vector<std::string> XmlImportTest::boxTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : presenter_->boxes()) texts.push_back(box.text);
    return texts;
}

bool XmlImportTest::IsEmpty(CMModel* model) {
    CMCategory* root = model->getRootCategory();
    CMComCat* components = model->getRootComCat();
    return root->getName() == "Root" && root->getCategoriesCount() == 0 && root->getClassesCount() == 0 &&
           root->getUseCasesCount() == 0 && root->getClassDiagramsCount() == 0 &&
           root->getUseCaseDiagramsCount() == 0 && root->getScenarioDiagramsCount() == 0 &&
           model->GetStateModelsCount() == 0 && components->getName() == "Root Component" &&
           components->getComCatsCount() == 0 && components->getComElementsCount() == 0 &&
           components->getComDiagramsCount() == 0;
}

CMClass* XmlImportTest::classNamed(const char* name) const { return model_->getRootCategory()->findClassAll(CString(name)); }

CMStateModel* XmlImportTest::stateModelNamed(const char* name) const {
    for (int i = 0; i < model_->GetStateModelsCount(); ++i) {
        if (model_->GetStateModelAt(i)->getName() == name) return model_->GetStateModelAt(i);
    }
    return nullptr;
}
