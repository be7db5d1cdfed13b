// What the tests of the model XML import share: a model with an element of every kind the import
// reads, built in code as the modeller builds one; its model XML written to a temporary folder,
// loaded as a document and changed where a test needs another shape; and the import of a file or a
// document into a fresh model with its map.
#pragma once

#include "libs/umlmodel/tests/uml_test_support.h"

#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "platform/xmldom/xmldom.h"

#include <memory>
#include <string>
#include <vector>

// The elements of the model that the tests look at again.
struct ImportSample {
    CMModel* model = nullptr;
    CMCategory* sales = nullptr;      // below the root
    CMCategory* billing = nullptr;    // below sales
    CMCategory* archive = nullptr;    // below billing
    CMClass* party = nullptr;         // in the root, abstract
    CMClass* customer = nullptr;      // in sales, derives from party
    CMClass* invoice = nullptr;       // in billing
    CMClass* clerk = nullptr;         // an actor in sales, with an operation
    CMOperation* order = nullptr;     // of customer, three parameters
    CMAssociation* billed = nullptr;  // customer with invoice, in sales
    CMAssociation* referral = nullptr;  // customer with itself, in sales
    CMUseCase* placeOrder = nullptr;  // in sales, with a class, a use-case and a sequence diagram
    CMScenarioDiagram* ordering = nullptr;
    CMClassDiagram* overview = nullptr;  // of sales

    CMStateModel* lifecycle = nullptr;  // of customer: every node kind
    CMState* start = nullptr;
    CMState* active = nullptr;
    CMDecision* check = nullptr;
    CMSynchronization* join = nullptr;
    CMStateModel* orderFlow = nullptr;  // of placeOrder: activities, an object instance, flows
    CMActivity* takeOrder = nullptr;
    CMActivity* ship = nullptr;
    CMObjectInst* orderInstance = nullptr;

    CMComCat* server = nullptr;  // below the root component package
};

// Builds the model as the process's model (CMModel::newModel must give one).
ImportSample BuildImportSample();

// Its members are public for the tables of cases, whose checks are functions of the fixture.
class XmlImportTest : public UmlModelTest {
public:
    void TearDown() override;

    std::string file(const std::string& name) const { return folder_.file(name); }
    // The model written as model XML to `name` in the temporary folder; its path.
    std::string written(CMModel* model, const std::string& name);
    // A document loaded from the file (not validated).
    static IXMLDOMDocument Loaded(const std::string& path);
    // Saves the document to `name` in the temporary folder; its path.
    std::string saved(const IXMLDOMDocument& document, const std::string& name);

    // Closes the process's model and imports the file into a new one through the schema beside the
    // programs (or in `dataFolder`); the result of the import. model_ and map_ hold what it filled.
    int import(const std::string& path, int version = 4);
    int importWithSchemaIn(const std::string& path, const std::string& dataFolder);
    // Closes the process's model and reads the document into a new one, without the schema.
    void read(const IXMLDOMDocument& document);

    // The element the XPath selects in the document (a failed expectation when none).
    static IXMLDOMElement At(const IXMLDOMDocument& document, const char* xpath);
    // The attribute's value set on the element the XPath selects.
    static void Set(const IXMLDOMDocument& document, const char* xpath, const char* attribute, const char* value);

    // The texts of the message boxes shown so far.
    std::vector<std::string> boxTexts() const;
    // True when the model holds nothing but its two empty roots as newModel makes them.
    static bool IsEmpty(CMModel* model);
    // The model's class of that name anywhere below the root, or null.
    CMClass* classNamed(const char* name) const;
    CMStateModel* stateModelNamed(const char* name) const;

    TempFolder folder_;
    CMModel* model_ = nullptr;
    std::unique_ptr<OidMap> map_;
};
