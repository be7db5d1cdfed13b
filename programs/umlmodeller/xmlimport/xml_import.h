// The modeller's import of a whole UML model from model XML (the file CMModel::toXML writes): the
// file is checked against "UmlaraSchema.xml" from the programs' folder and read into a new model in
// four passes (packages, component packages, state models, transitions). Every reference in the
// file is resolved through the OID map, which takes each file OID to the OID of the element made
// for it; a reference that resolves to nothing leaves that one item out.
//
// The import draws nothing and keeps nothing: the caller opens the diagram windows afterwards and
// owns the model and the map. A failure is shown in a message box and answered by GetResult; the
// model is then left as it was given.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

class CMModel;
class CMModelElement;
class CMCategory;
class CMClass;
class CMOperation;
class CMAssociation;
class CMUseCase;
class CMDiagram;
class CMClassDiagram;
class CMUseCaseDiagram;
class CMScenarioDiagram;
class CMComCat;
class CMStateModel;
class CMTransiantState;
class CMAbstractState;
class CMAction;
class CMEvent;
class IXMLDOMNode;
class IXMLDOMDocument;

// File OID text to model OID text ("%i"), filled by the import.
using OidMap = CMapStringToString;

// What an import came to (CXMLImport::GetResult).
namespace xml_import_result {
constexpr int Imported = 0;
constexpr int NoParser = 1;         // no DOM of the version asked for, or no model or map to fill
constexpr int SchemaNotLoaded = 2;  // "Error Loading Schema"
constexpr int FileNotLoaded = 3;    // "Error Loading XML File"
constexpr int DoesNotMatch = 4;     // the file fails the schema; the parser's reason is shown
}  // namespace xml_import_result

class CXMLImport {
public:
    // Imports `file` into `model` (new: nothing in it but its two roots) through the DOM of
    // `version` (3 or 4), filling `map` (empty); the schema comes from the programs' folder.
    CXMLImport(CString file, CMModel* model, CMapStringToString* map, int version);
    // As above with the schema from `dataFolder` (a folder name without the trailing separator).
    // `mismatchText`, when given, is shown alone for a file that fails the schema, in place of the
    // default text with the parser's reason.
    CXMLImport(CString file, CMModel* model, CMapStringToString* map, int version, CString dataFolder,
               const char* mismatchText = nullptr);
    ~CXMLImport();
    CXMLImport(const CXMLImport&) = delete;
    CXMLImport& operator=(const CXMLImport&) = delete;

    // The programs' folder, where the schema lies, without its trailing separator.
    static CString ProgramDataFolder();

    // A code of xml_import_result.
    int GetResult() const { return m_result; }
    bool Succeeded() const { return m_result == xml_import_result::Imported; }

    // The four passes over a loaded document, without any check of its shape beyond what each
    // reader needs: an element that lacks an attribute or a list its reader reads is left out.
    static void ReadDocument(const IXMLDOMDocument& document, CMModel* model, CMapStringToString* map);

private:
    CXMLImport(CMModel* model, CMapStringToString* map);
    int Import(CString file, CMModel* model, CMapStringToString* map, int version);
    void ReadPasses(const IXMLDOMDocument& document);

    // ---- Every reader ----
    void ReadElementBasics(const IXMLDOMNode& node, CMModelElement* element);
    // The file OID `text` as the model OID the map gives it (0 when it has none).
    LONG Translate(const CString& text) const;
    void Enter(const CString& fileOid, const CMModelElement* element);
    // A class of the model with the OID, else a use case with it.
    CMClass* FindClassOrUseCase(LONG oid) const;

    // ---- Packages and the class model ----
    void ReadPackage(const IXMLDOMNode& node, CMCategory* package);
    void ReadClassEntry(const IXMLDOMNode& node, CMCategory* package);
    void ReadClass(const IXMLDOMNode& node, CMClass* cls);
    void ReadAttribute(const IXMLDOMNode& node, CMClass* cls);
    void ReadOperation(const IXMLDOMNode& node, CMClass* cls);
    void ReadParameter(const IXMLDOMNode& node, CMOperation* operation);
    void ReadGeneralization(const IXMLDOMNode& node, CMCategory* package);
    void ReadAssociation(const IXMLDOMNode& node, CMCategory* package);
    void ReadRole(const IXMLDOMNode& node, CMAssociation* association, bool roleB);

    // ---- Use cases and diagrams ----
    void ReadUseCase(const IXMLDOMNode& node, CMCategory* package);
    void ReadPackageClassDiagram(const IXMLDOMNode& node, CMCategory* package);
    void ReadPackageUseCaseDiagram(const IXMLDOMNode& node, CMCategory* package);
    void ReadPackageScenarioDiagram(const IXMLDOMNode& node, CMCategory* package);
    void ReadUseCaseDiagram(const IXMLDOMNode& node, CMUseCaseDiagram* diagram);
    void ReadClassDiagramContents(const IXMLDOMNode& node, CMClassDiagram* diagram);
    void ReadDiagramProperties(const IXMLDOMNode& node, CMDiagram* diagram);
    void ReadScenarioDiagram(const IXMLDOMNode& node, CMScenarioDiagram* diagram);
    void ReadScenarioObject(const IXMLDOMNode& node, CMScenarioDiagram* diagram);
    void ReadMessage(const IXMLDOMNode& node, CMScenarioDiagram* diagram);

    // ---- State and activity models ----
    void ReadStateModel(const IXMLDOMNode& node);
    void ReadSwimLane(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadState(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadActivity(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadDecision(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadSynchronization(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadObjectInstance(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadObjectFlow(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadStateActivityDiagram(const IXMLDOMNode& node, CMStateModel* stateModel);
    void ReadNodeSwimLane(const IXMLDOMNode& node, CMTransiantState* state);
    void ReadStateDetails(const IXMLDOMNode& node, CMAbstractState* state);
    void ReadStateAction(const IXMLDOMNode& node, CMAbstractState* state);
    void ReadAction(const IXMLDOMNode& node, CMAction* action);
    void ReadEvent(const IXMLDOMNode& node, CMEvent* event);
    // Pass 4: the transitions that leave the nodes of one state model element.
    void ReadStateModelTransitions(const IXMLDOMNode& node);
    CMModelElement* ResolveTransitionTarget(const IXMLDOMNode& node, CMTransiantState* source);
    void ReadTransition(const IXMLDOMNode& node, CMTransiantState* source);
    // A class named by a reference (its file OID) or, in files that name it, by its name.
    CMClass* ResolveClass(const CString& text) const;

    // ---- The component model ----
    void ReadComponentPackage(const IXMLDOMNode& node, CMComCat* package);
    void ReadComponent(const IXMLDOMNode& node, CMComCat* package);
    void ReadComponentDependency(const IXMLDOMNode& node, CMComCat* package);
    void ReadComponentDiagram(const IXMLDOMNode& node, CMComCat* package);

    CMModel* m_model = nullptr;
    CMapStringToString* m_map = nullptr;
    CString m_dataFolder;
    const char* m_mismatchText = nullptr;
    int m_result = xml_import_result::NoParser;
};
