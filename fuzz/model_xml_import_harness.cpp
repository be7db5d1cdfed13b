// The model XML import harnesses. Properties: a refused input leaves the model as newModel made it
// and the map empty; whatever was read makes a model that is written as model XML which imports
// again without refusal, and written as a model file that opens and passes the model file harness's
// own checks (read back to the same bytes, its model XML matching the schema, emptied whole).
#include "fuzz/model_xml_import_harness.h"

#include "fuzz/fuzz_base.h"
#include "fuzz/uml_model_harness.h"
#include "libs/umlmodel/umlmodel.h"
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "platform/com/com_error.h"
#include "platform/xmldom/xmldom.h"

#include <fstream>
#include <iterator>

namespace {

void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A new model for an import; the one before it is gone.
CMModel* FreshModel() {
    if (CMModel* current = CMModel::getCurrentModel()) current->close();
    CMModel* model = CMModel::newModel();
    FuzzRequire(model != nullptr, "a new model can be made");
    return model;
}

bool HoldsNothing(CMModel* model) {
    CMCategory* root = model->getRootCategory();
    CMComCat* components = model->getRootComCat();
    return root->getCategoriesCount() == 0 && root->getClassesCount() == 0 && root->getUseCasesCount() == 0 &&
           root->getClassDiagramsCount() == 0 && root->getScenarioDiagramsCount() == 0 &&
           root->getUseCaseDiagramsCount() == 0 && model->GetStateModelsCount() == 0 &&
           components->getComCatsCount() == 0 && components->getComElementsCount() == 0 &&
           components->getComDiagramsCount() == 0;
}

// What was read is a model the program can write and read again (the process's model is closed).
void CheckReadModel(CMModel* model, const std::string& folder) {
    const std::string xml = folder + "exported.xml";
    const std::string file = folder + "exported.kmd";
    try {
        model->toXML(xml.c_str(), 4);
    } catch (const _com_error&) {
        FuzzRequire(false, "an imported model is written as model XML");
    }
    model->saveAs(file.c_str());
    model->close();

    IXMLDOMDocument written = IXMLDOMDocument::Create();
    if (written.load(xml.c_str())) {  // unless a name holds characters XML cannot carry
        OidMap map(10);
        CXMLImport again(xml.c_str(), FreshModel(), &map, 4);
        FuzzRequire(again.Succeeded(), "the model XML of an imported model imports again");
        CMModel::getCurrentModel()->close();
    }
    const std::string bytes = FuzzFileBytes(file);
    FuzzRequire(RunUmlModelFile(folder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 0,
                "an imported model is written as a model file that opens");
}

}  // namespace

int RunModelXmlImport(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input = folder + "input.xml";
    WriteInput(input, data, size);
    CMModel* model = FreshModel();
    OidMap map(10);
    CXMLImport import(input.c_str(), model, &map, 4);
    if (!import.Succeeded()) {
        FuzzRequire(HoldsNothing(model) && map.IsEmpty(), "a refused file leaves the model and the map empty");
        model->close();
        return 1;
    }
    CheckReadModel(model, folder);
    return 0;
}

int RunModelXmlReaders(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input = folder + "input.xml";
    WriteInput(input, data, size);
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    document.put_validateOnParse(false);
    if (!document.load(input.c_str())) return 1;
    CMModel* model = FreshModel();
    OidMap map(10);
    CXMLImport::ReadDocument(document, model, &map);
    CheckReadModel(model, folder);
    return 0;
}

int RunModelXmlImportFuzzInput(const uint8_t* data, size_t size) {
    return RunModelXmlImport(FuzzCleanPlatformFolder("modelxmlimport"), data, size);
}

int RunModelXmlReadersFuzzInput(const uint8_t* data, size_t size) {
    return RunModelXmlReaders(FuzzCleanPlatformFolder("modelxmlreaders"), data, size);
}
