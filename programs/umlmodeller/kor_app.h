// CKorApp: the modeller's application. It holds the one current UML model, the six diagram document
// templates with their document counts, the update mode the views follow, and the model's code
// page; it runs the model file, model XML and document commands.
//
// Invariant: each count equals the number of documents open in its template; documents are
// opened and closed only here, and hidden (never closed) by the user.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/winapp.h"

#include "shared/bridgekit/item_view.h"

#include <string>
#include <vector>

class CArchive;
class CMModel;
class CMCategory;
class CMClass;
class CMUseCase;
class CMAssociation;
class CMGeneralization;
class CMComCat;
class CMComElement;
class CMStateModel;
class CMModelElement;
class CMainFrame;
class CDiagramDoc;

// The six kinds of diagram documents, in the order the model file keeps them.
enum DocumentKind : int {
    kClassDocs = 0,
    kUseCaseDocs = 1,
    kCollaborationDocs = 2,
    kSequenceDocs = 3,
    kStateActivityDocs = 4,
    kComponentDocs = 5,
};
inline constexpr int kDocumentKindCount = 6;

// What the model file reader came to.
enum class ModelReadResult {
    Complete,      // the model with its diagram section
    NoDiagrams,    // the model part alone (the file ends after it)
    Converted,     // an old layout or model version: documents rebuilt from the model
    Damaged,       // the file cannot be read whole
};

class CKorApp : public CWinApp {
    DECLARE_DYNAMIC(CKorApp)
public:
    CKorApp();
    ~CKorApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The splash window sees every message first.
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- Start-up and models ----
    // A model holding the class diagram "Main" and the component diagram "CMain", each open.
    void NewDefaultModel();
    // The model tree bar, then the tab bar, rebuilt from the model.
    void RefreshModelViews();
    // pass 1: a ".kmd" file is opened (TRUE: the text named one); pass 2: a ".xml" file is imported.
    BOOL OpenCommandLineFile(CString text, int pass);
    void OnNewModel();
    void OnToggleWorkspace();
    void OnHelp();

    // ---- The model file ----
    // Writes the model file to m_strModelFile (asking for a path when it has none): 1 written, 0 not.
    int SaveModelFile();
    void OnSaveModelAs();
    void OnOpenModel();
    // Open Model on a path already chosen: a ".kmd" file is opened, any other is refused.
    void OpenModelNamed(const CString& path);
    // A file dropped on the frame: opened as Open Model opens it; the active document after it.
    CDocument* OpenDocumentFile(const char* path) override;
    // 1 when the file was read with its diagram section, 0 otherwise.
    int OpenModelFile(CString path);
    // 2 when the user cancelled, else 7: the model and every document closed. "Save changes" is
    // asked only when the model or its documents changed since it was made, opened or saved;
    // `current`, when given, is the model file as just taken, so that it is not written again.
    int CloseModel(BOOL ask, const std::vector<BYTE>* current = nullptr);
    // Whether the model file written now would differ from the one last made, opened or saved.
    bool IsModelModified();
    // The model file's bytes for the current model and documents; false when the archive failed.
    bool WriteModelFile(CArchive& ar);
    // Reads a model file into a new model with its documents (no model may be open). With
    // `checkCodePage` the code page is checked against the system's, and a file without one asks.
    ModelReadResult ReadModelFile(CArchive& ar, ULONGLONG fileLength, bool checkCodePage = true);

    // ---- Code page ----
    void EnableModelSave();
    void DisableModelSave();

    // ---- Diagram documents ----
    CDocTemplate* TemplateOf(int kind) const;
    int& CountOf(int kind);
    // A new document of the kind titled `title`, visible or hidden; its count goes up by one.
    CDiagramDoc* OpenDiagramDocument(int kind, const CString& title, BOOL visible);
    // Closes a document and takes one from its kind's count.
    void CloseDocument(CDiagramDoc* document, int kind);
    int CountDocumentsNamed(const CString& name) const;
    void NewDiagram(CMModelElement* owner, BOOL ownerIsUseCase);
    void OnNewDiagram();
    // kind 0 state, 1 activity; `name` null for a name of the model's choice made unique.
    CDiagramDoc* NewStateActivityDiagram(CMModelElement* owner, const CString* name, int kind);
    CDiagramDoc* CreatePackageDiagram(const CString& name, CMCategory* package, CDocument* bringBack);
    void RetitleDiagramDocument(const CString& oldName, const CString& newName);
    void ShowClassDiagramByName(const CString& name);
    void CloseDiagramDocument(const CString& name);
    void HideDiagramFrame(CFrameWnd* frame);
    // The views refreshed, then the document's frame maximised and active with its tab chosen
    // (selectTab: also as a click on the tab chooses it, making its package the current one).
    void ShowDocument(CDocument* document, BOOL selectTab);
    void BringToFront(CDocument* document, BOOL selectTab);
    // The first open document, class diagrams first, in front with its tab chosen.
    void ShowFirstDocument();
    // Class, use-case, collaboration and sequence diagrams make their package the current one.
    void SetCurrentPackageFromDocument(CDocument* document);
    // Documents drawn from the model for its diagrams: every diagram but the component diagrams
    // (kind 0), or those of one kind (1 class, 2 use case, 3 scenario, 4 state and activity) with
    // the name; `arrange` runs each diagram's layout.
    void OpenModelDiagrams(int arrange, int kind, CString name);
    // Asks the name of a new component diagram of the package, then makes, opens and shows it.
    CDiagramDoc* NewComponentDiagram(CMComCat* package);
    // The Diagram Property dialog of a state or activity diagram or of a component diagram.
    void ShowDiagramDialog(CMModelElement* diagram);
    // Hidden documents, drawn, for the package's component diagrams (all, or those of the name) and
    // those of its sub-packages; the elements stand where the list puts them, or in columns arranged.
    void OpenComponentDiagramDocuments(CMComCat* package, const CItemViewList* list, BOOL all, const CString& name);
    // Close the documents of the state model's diagrams; of the component package's diagrams and
    // its sub-packages'; of every diagram that leaves the model with the package (its own, its
    // sub-packages', and the state models of it and of its classes and use cases).
    void CloseStateModelDiagrams(CMStateModel* stateModel);
    // In every open state or activity view, the objects bound to the OID are deleted.
    void RemoveElementFromActivityViews(LONG oid);
    void CloseComponentDiagrams(CMComCat* package);
    void ClosePackageDiagrams(CMCategory* package);
    // The open documents of a kind.
    std::vector<CDiagramDoc*> DocumentsOfKind(int kind) const;

    // ---- Property sheets (property_sheets.cpp) ----
    // Each runs its sheet modally; when the sheet ends on another element than the one passed (it
    // was deleted or another was picked), the caller's pointer is set to null.
    void ShowClassProperties(CMClass** cls);
    void ShowPackageProperties(CMCategory** package);
    void ShowUseCaseProperties(CMUseCase** useCase);
    void ShowComPackageProperties(CMComCat** package);
    void ShowComElementProperties(CMComElement** element);
    void ShowAssociationProperties(CMAssociation* association);
    // The Diagram Property dialog of a class, use-case or sequence diagram.
    void ShowDiagramProperties(CMModelElement* diagram);
    // TRUE when the dialog ended with OK.
    BOOL ShowGeneralizationProperties(CMGeneralization* generalization);
    // The sheet or dialog of a state or activity diagram element, chosen by its class type: state,
    // activity, decision, synchronization, swimlane, state diagram, action, transition, object
    // flow, object instance; nothing for other types.
    void ShowStateElementProperties(CMModelElement* element);
    // The class chooser at the mouse: a chosen class, or null with *answer IDOK ("Create New
    // Class ") or IDCANCEL (Escape).
    CMClass* ChooseClass(int* answer);

    // ---- Stereotype lists (stereotypes.cpp) ----
    // Each appends the stereotypes of its kind of element not yet in the list (letter case
    // ignored), as first written, in model order.
    void CollectAssociationStereotypes(std::vector<CString>& list) const;
    void CollectGeneralizationStereotypes(std::vector<CString>& list) const;
    void CollectClassStereotypes(std::vector<CString>& list) const;
    // "Task" and "External Process" first, always.
    void CollectUseCaseStereotypes(std::vector<CString>& list) const;
    void CollectPackageStereotypes(std::vector<CString>& list) const;
    void CollectAttributeStereotypes(std::vector<CString>& list) const;
    void CollectOperationStereotypes(std::vector<CString>& list) const;
    // Those of the state model's elements of one class type: states (16), activities (17),
    // decisions (18), synchronizations (19), object flows (26) or object instances (27).
    static void CollectStateModelStereotypes(const CMStateModel* stateModel, int classType, std::vector<CString>& list);

    // ---- The external UML tools (tool_exchange.cpp) ----
    // One entry per element of every open diagram that draws it: the element's and the diagram's
    // OIDs and class types and the object's rectangle (a sequence message: (0, y, 0, y) at its start).
    void BuildItemViewList(CItemViewList* list);
    // Draws an imported class (6) or use case (12) diagram from the positions of the list.
    void DrawImportedDiagram(CDiagramDoc* document, const CItemViewList* list, int diagramType);
    // A window for every state and activity diagram of the model, each element drawn where the
    // list places it (ImportedStateNodePosition), an element without an entry left out with its links.
    void OpenImportedStateDiagrams(const CItemViewList* list);
    void OnExportToMirrow();
    void OnExportToPlim();
    void OnImportFromMirrow();

    // ---- Model XML and the transformer ----
    void OnExportModelXml();
    void OnImportModelXml();
    void OnExportProcess(int kind);
    void OnImportProcess(int kind);
    void ImportModelXmlAtStartUp(const CString& path);
    // Runs the transformer (kind, direction, input, output) with the frame disabled until it ends:
    // its exit code, or -1 when it could not be started.
    int RunTransformer(int kind, int direction, const CString& input, const CString& output);
    // The transformer's path: "transformer" in the program's folder unless set (tests).
    std::string m_transformerPath;
    // The folder of "UmlaraSchema.xml": the program's folder unless set (tests).
    std::string m_schemaFolder;

    CMainFrame* MainFrame() const;
    // The current model's root package and root component package; null without a model.
    CMCategory* RootPackage() const;
    CMComCat* RootComPackage() const;

    CMultiDocTemplate* m_pClassTemplate = nullptr;
    CMultiDocTemplate* m_pUseCaseTemplate = nullptr;
    CMultiDocTemplate* m_pSequenceTemplate = nullptr;
    CMultiDocTemplate* m_pCollaborationTemplate = nullptr;
    CMultiDocTemplate* m_pStateActivityTemplate = nullptr;
    CMultiDocTemplate* m_pComponentTemplate = nullptr;
    CString m_strModelFile;
    BOOL m_bShowWorkspace = FALSE;
    int m_cfClass = 0;
    int m_cfUseCase = 0;
    int m_cfPackage = 0;
    int m_cfComPackage = 0;
    int m_cfComponent = 0;
    CMModel* m_pModel = nullptr;
    CMCategory* m_pCurrentPackage = nullptr;
    int m_nUpdateMode = 0;
    LONG m_nPendingOID = 0;
    int m_nClassDocs = 0;
    int m_nUseCaseDocs = 0;
    int m_nCollaborationDocs = 0;
    int m_nSequenceDocs = 0;
    int m_nStateActivityDocs = 0;
    int m_nComponentDocs = 0;
    int m_nCodePage = 0;
    bool m_bWritable = true;
    int m_nMsxmlVersion = 0;
    // The raw command line (the program's arguments joined by blanks).
    CString m_commandLine;

private:
    void CreateTemplates();
    void OpenDefaultDocuments(bool setCounts);
    void RegisterBarObservers();
    bool ReadDocuments(CArchive& ar, int layoutVersion, ULONGLONG fileLength);
    ModelReadResult ConvertModel();
    // The current model and documents as model file bytes (empty when there is no model).
    std::vector<BYTE> Snapshot();
    void RestoreSnapshot(const std::vector<BYTE>& snapshot, const CString& path, int codePage, bool writable);
    // The current model is as its file holds it (made, opened or saved just now).
    void MarkModelUnchanged() { m_unchangedModel = Snapshot(); }
    // The model file's bytes as last made, opened or saved.
    std::vector<BYTE> m_unchangedModel;
    void MapCommands();
};

// The program's application object.
CKorApp* KorApp();

// Deletes every entry of an exchange list and empties it.
void DeleteItemViews(CItemViewList* list);
// Where an imported element is drawn: the centre of its rectangle halved, a coordinate of 20 or
// less becoming 50.
POINT ImportedCentre(const RECT& rect);
// Where an imported state-diagram element is drawn: a third of its rectangle's centre, a swim lane
// at the centre's full height.
POINT ImportedStateNodePosition(const RECT& rect, bool swimLane);
