/*
 * Prepares models and files for the XML import tests and runs the import on them. The usual path
 * is to build a sample model, write it to XML and close it, perhaps alter the document, and then
 * import it into a new model. The import methods leave their results in model_ and map_, which the
 * lookups read afterwards, so one of them must run first. Failed preparations are recorded as test
 * failures without stopping the test.
 */
#include "xml_import_fixture.h"

#include <filesystem>

SampleModel BuildImportSample() {
    SampleModel s = BuildSampleModel();
    if (!s.model) return s;
    // Not in the model XML as the import reads it: a state's history, the object flows a diagram
    // shows (the windows draw them from the state model), and a count of multiple instances (the
    // file holds a flag).
    s.active->SetHistory(0);
    // Only the diagram's showing of the two flows is removed; the flows themselves stay, and
    // produces gets a name further down.
    s.activityDiagram->RemoveObjectFlow(s.produces, 0);
    s.activityDiagram->RemoveObjectFlow(s.consumes, 0);
    s.orderInstance->SetMultipleInstances(1);
    // Three ordered parameters, the fields only the import's own setters reach, names to find.
    s.order->addNewParameter("when")->setType("CTime");
    s.order->setCondition(7);
    CMMessage* request = s.ordering->getMessageAt(0);
    request->setOptionName("express");
    request->setOptionNo(2);
    s.ordering->getMessageAt(2)->setName("note");
    // The import makes a package's associations after those of the packages below it, and a class
    // lists its association ends in the order they are made: so does this model.
    s.sales->deleteAssociation(s.referral);
    // The deleted association leaves a dangling pointer in the sample, so the new one must replace
    // it. Both its ends are the customer, which makes the order of that class's ends visible. The
    // diagram needs the new one inserted again.
    s.referral = s.sales->addAssociation(s.customer, s.customer, 1);
    s.referral->getRoleA()->setCardinality("0..1");
    s.referral->getRoleA()->setName("referrer");
    s.referral->getRoleB()->setCardinality("*");
    s.referral->getRoleB()->setAggregate(true);
    s.referral->getRoleB()->setName("referred");
    s.overview->insertAssociation(s.referral);
    s.actor->setName("Clerk");
    s.produces->setName("produces");
    s.orderFlow->FindSwimLane(CString("Sales Desk"))->SetClass(s.actor);
    // Every node kind in one state model, with an object flow.
    CString workingName("Working");
    CMActivity* working = s.lifecycle->CreateActivity(&workingName);
    working->AddTransition(s.closed);
    working->SetSwimLane(s.front);
    CString recordName("Record");
    CMObjectInst* record = s.lifecycle->CreateObjectInst(&recordName);
    record->SetClass(s.customer);
    record->SetState(s.active);
    s.lifecycle->CreateObjectFlow(working, record);
    s.stateDiagram->InsertActivity(working);
    s.stateDiagram->InsertObjectInst(record);
    return s;
}

// A test may have made its own folder the working one, and Windows will not remove a folder while
// a process works in it, so the process moves out first.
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

// The model is closed once its file is written, so later checks can see only what an import read
// back. An empty path means that no sample could be built.
std::string XmlImportTest::writtenSample() {
    SampleModel sample = BuildImportSample();
    EXPECT_TRUE(sample.model);
    if (!sample.model) return std::string();
    const std::string path = written(sample.model, "sample.xml");
    sample.model->close();
    return path;
}

IXMLDOMDocument XmlImportTest::Loaded(const std::string& path) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    // Has to be set before load, so that the sample is read for editing without being checked
    // against a schema.
    document.put_validateOnParse(false);
    EXPECT_TRUE(document.load(path.c_str())) << document.parseError().reason();
    return document;
}

std::string XmlImportTest::saved(const IXMLDOMDocument& document, const std::string& name) {
    const std::string path = file(name);
    EXPECT_EQ(document.save(path.c_str()), S_OK);
    return path;
}

// Closes the current model first, then imports into a new one. The importer does its work while
// being constructed, so its result can be asked for at once: 0 for success, or for example 3 for
// an absent file.
int XmlImportTest::import(const std::string& path, int version) {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    model_ = CMModel::newModel();
    map_ = std::make_unique<OidMap>(10);
    CXMLImport importer(path.c_str(), model_, map_.get(), version);
    return importer.GetResult();
}

// Differs from import in naming the folder where the schema is looked for; with an empty folder
// the result is 2.
int XmlImportTest::importWithSchemaIn(const std::string& path, const std::string& dataFolder) {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    model_ = CMModel::newModel();
    map_ = std::make_unique<OidMap>(10);
    CXMLImport importer(path.c_str(), model_, map_.get(), 4, dataFolder.c_str());
    return importer.GetResult();
}

// Reads a document already in memory, so no file is loaded and no result code comes back; tests
// judge by the model alone.
void XmlImportTest::read(const IXMLDOMDocument& document) {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    model_ = CMModel::newModel();
    map_ = std::make_unique<OidMap>(10);
    CXMLImport::ReadDocument(document, model_, map_.get());
}

// When nothing matches, the failure is recorded but an empty element is still returned, so callers
// must test it before use, as Set does.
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

// An empty model still has its two root packages, so their names are checked along with the
// counts. Direct children are enough: a class in a nested package already shows as a category
// count of 1.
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

// Gives the first state model of that name, or null if there is none.
CMStateModel* XmlImportTest::stateModelNamed(const char* name) const {
    for (int i = 0; i < model_->GetStateModelsCount(); ++i) {
        if (model_->GetStateModelAt(i)->getName() == name) return model_->GetStateModelAt(i);
    }
    return nullptr;
}
