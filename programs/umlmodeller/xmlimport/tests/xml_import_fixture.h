// What the tests of the model XML import share: a model with an element of every kind the import
// reads; its model XML written to a temporary folder,
// loaded as a document and changed where a test needs another shape; and the import of a file or a
// document into a fresh model with its map.
#pragma once

#include "libs/umlmodel/tests/uml_test_support.h"

#include "libs/umlmodel/sample_model.h"
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "platform/xmldom/xmldom.h"

#include <memory>
#include <string>
#include <vector>

// The library's sample model (an element of every kind), with what the import does not read taken
// out and a few names and fields the tests look for, as the process's model (CMModel::newModel must
// give one).
SampleModel BuildImportSample();

// Its members are public for the tables of cases, whose checks are functions of the fixture.
class XmlImportTest : public UmlModelTest {
public:
    void TearDown() override;

    std::string file(const std::string& name) const { return folder_.file(name); }
    // The model written as model XML to `name` in the temporary folder; its path.
    std::string written(CMModel* model, const std::string& name);
    // The import sample written as "sample.xml" and closed; its path.
    std::string writtenSample();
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
    // The sample's two state models in the imported model.
    CMStateModel* lifecycle() const { return stateModelNamed("Customer State Machine Model"); }
    CMStateModel* orderFlow() const { return stateModelNamed("Place Order State Machine Model"); }

    TempFolder folder_;
    CMModel* model_ = nullptr;
    std::unique_ptr<OidMap> map_;
};
