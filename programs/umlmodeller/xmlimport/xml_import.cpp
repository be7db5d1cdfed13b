// The frame of the model XML import: the DOM and the schema check, the order of the four passes,
// and what every reader shares (the common attributes and the OID map). The readers of the element
// kinds are in xml_import_classes.cpp, xml_import_diagrams.cpp, xml_import_states.cpp and
// xml_import_components.cpp.
//
// Loading reads nothing but the file: no network, no external entity, no DTD. The schema comes from
// the programs' folder, never from the working folder.
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "programs/umlmodeller/xmlimport/xml_import_nodes.h"
#include "programs/umlmodeller/xmlimport/xml_import_texts.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/presenter.h"
#include "platform/win32/files.h"
#include "platform/xmldom/xmldom.h"

#include <cstdio>

using namespace xml_import_detail;
namespace import_result = xml_import_result;
namespace import_text = xml_import_text;

namespace {

// The first element of that name in document order.
IXMLDOMNode FirstNamed(const IXMLDOMDocument& document, const char* name) {
    IXMLDOMNodeList list = document.getElementsByTagName(name);
    return list ? list.item(0) : IXMLDOMNode();
}

void Tell(const CString& message) { AfxMessageBox(message, MB_OK); }

}  // namespace

CString CXMLImport::ProgramDataFolder() {
    std::string folder = ProgramFolder();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return CString(std::string_view(folder));
}

CXMLImport::CXMLImport(CMModel* model, CMapStringToString* map) : m_model(model), m_map(map) {}

CXMLImport::CXMLImport(CString file, CMModel* model, CMapStringToString* map, int version)
    : CXMLImport(file, model, map, version, ProgramDataFolder()) {}

CXMLImport::CXMLImport(CString file, CMModel* model, CMapStringToString* map, int version, CString dataFolder,
                       const char* mismatchText)
    : m_model(model), m_map(map), m_dataFolder(dataFolder), m_mismatchText(mismatchText) {
    m_result = Import(file, model, map, version);
}

CXMLImport::~CXMLImport() = default;

int CXMLImport::Import(CString file, CMModel* model, CMapStringToString* map, int version) {
    if (!model || !map || !model->getRootCategory() || !model->getRootComCat()) return import_result::NoParser;
    // Versions 3 and 4 are the one DOM of the platform; any other has no objects to make.
    IXMLDOMSchemaCollection schemas;
    IXMLDOMDocument document;
    if (version == 3 || version == 4) {
        schemas = IXMLDOMSchemaCollection::Create();
        document = IXMLDOMDocument::Create();
    }
    if (!schemas || !document) {
        CString message;
        message.Format("%s%d.", import_text::NoParser, version);
        Tell(message);
        return import_result::NoParser;
    }
    if (FAILED(schemas.add("", m_dataFolder + "\\" + import_text::SchemaFile))) {
        Tell(import_text::SchemaNotLoaded);
        return import_result::SchemaNotLoaded;
    }
    // The schema is the check: no DTD is read, whatever the document names.
    document.put_validateOnParse(false);
    if (!document.load(file)) {
        Tell(import_text::FileNotLoaded);
        return import_result::FileNotLoaded;
    }
    document.putref_schemas(schemas);
    const IXMLDOMParseError error = document.validate();
    if (error.errorCode() != 0) {
        Tell(m_mismatchText ? CString(m_mismatchText) : CString(import_text::DoesNotMatch) + error.reason().c_str());
        return import_result::DoesNotMatch;
    }
    ReadPasses(document);
    return import_result::Imported;
}

void CXMLImport::ReadDocument(const IXMLDOMDocument& document, CMModel* model, CMapStringToString* map) {
    if (!model || !map || !model->getRootCategory() || !model->getRootComCat()) return;
    CXMLImport reader(model, map);
    reader.ReadPasses(document);
}

void CXMLImport::ReadPasses(const IXMLDOMDocument& document) {
    const IXMLDOMElement root = document.documentElement();
    if (!root) return;
    m_model->setPhase(NumberOf(AttributeText(root, "phase")));

    if (IXMLDOMNode package = FirstNamed(document, "Category")) ReadPackage(package, m_model->getRootCategory());
    if (IXMLDOMNode components = FirstNamed(document, "ComCategory")) {
        ReadComponentPackage(components, m_model->getRootComCat());
    }
    // Every node of every state model exists before the first transition is read.
    const std::vector<IXMLDOMNode> stateModels = ChildElements(FirstNamed(document, "StateModels"));
    for (const IXMLDOMNode& stateModel : stateModels) ReadStateModel(stateModel);
    for (const IXMLDOMNode& stateModel : stateModels) ReadStateModelTransitions(stateModel);
}

// ---- What every reader shares ----

void CXMLImport::ReadElementBasics(const IXMLDOMNode& node, CMModelElement* element) {
    element->setDocumentation(WithCarriageReturns(AttributeText(node, "Documentation")));
    // As written: an unnamed relation's name of one blank stays one blank.
    element->setStoredName(AttributeText(node, "Name"));
    element->setStereoType(AttributeText(node, "StereoType"));
    if (HasAttribute(node, "OID")) Enter(AttributeText(node, "OID"), element);
}

void CXMLImport::Enter(const CString& fileOid, const CMModelElement* element) {
    char oid[16];
    std::snprintf(oid, sizeof oid, "%i", static_cast<int>(element->getOID()));
    m_map->SetAt(fileOid, oid);
}

LONG CXMLImport::Translate(const CString& fileOid) const {
    CString oid;
    return m_map->Lookup(fileOid, oid) ? NumberOf(oid) : 0;
}

CMClass* CXMLImport::FindClassOrUseCase(LONG oid) const {
    CMCategory* root = m_model->getRootCategory();
    if (CMClass* cls = root->findClassAll(oid)) return cls;
    return root->findUseCaseAll(oid);
}
