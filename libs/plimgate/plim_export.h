// CPlimExport: one export of a UML model into a new model of the Plim model server. Its
// constructor runs the whole export, its destructor ends the work with the server.
//
// States: not started (no model, list or file: nothing happens) -> set-up (InitializeServer) ->
// stopped (set-up failed: its box was shown; nothing is saved, no folder is left) or exporting
// (ExportModel: packages, then diagrams, then state models, each phase under its own handler) ->
// committing and saving (checked: a refused or failed save is an error) -> reported (one box) ->
// footer (only with errors or warnings) -> teardown (CloseServer, progress closed).
// Invariants: every problem is counted once and has one log line starting "Error : " or
// "Warning : "; the log file exists only when a count is not zero; no exception leaves the
// constructor or the destructor.
#pragma once

#include "libs/plimgate/export_log.h"
#include "libs/plimgate/view_styles.h"
#include "platform/mfc/collections.h"
#include "shared/bridgekit/item_view.h"
#include "shared/bridgekit/tool_calls.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CMModel;
class CMModelElement;
class CMCategory;
class CMClass;
class CMUseCase;
class CMComCat;
class CMComElement;
class CMDiagram;
class CMStateActivityDiagram;
class CMSwimLane;
class CMAttribute;
class CMOperation;
class CMParameter;
class CMComDiagram;
class CMClassDiagram;
class CMUseCaseDiagram;
class CMScenarioDiagram;
class CMScenarioObject;
class CMMessage;
class CMStateModel;
class CMAbstractState;
class CMTransition;
class CMEvent;

// The texts of the export that the user reads in boxes (caption "Plim Export").
namespace plim_text {
inline constexpr const char* Caption = "Plim Export";
inline constexpr const char* LoadFailed = "Failed to load \"Plim ModelServer\".";
inline constexpr const char* InitFailed = "Failed to initialize \"Plim ModelServer\".";
inline constexpr const char* Reason = "\n\nReason: ";
inline constexpr const char* FolderFailed = "Failed to create folder: \"";
inline constexpr const char* Succeeded = "Export completed successfully.";
inline constexpr const char* CompletedWithErrors = "Export completed with %d error(s).";
// After the closing text, the elements the server keeps without a name, one a line.
inline constexpr const char* LeftUnnamed =
    "\n\nThese elements stay in the model without a name (the model server could not take them back):";
inline constexpr int LeftUnnamedShown = 10;  // more are counted on one last line
inline constexpr const char* SaveFailed = "Failed to save the model.";
inline constexpr const char* IncompatibleVersion = "Incompatible version of Plim.";
inline constexpr const char* ValidationFailure = "Validation failure";
inline constexpr const char* NoStyles = "Unable to load default Plim styles.";
}  // namespace plim_text

// What the export throws itself to stop a step ("Incompatible version of Plim." ...).
struct PlimAbort {
    CString text;
};

// Builds a run without running it, for tests that drive its steps one by one.
struct PlimStepsOnly {};

class CPlimExport {
public:
    CPlimExport(CMModel* model, CString fileName, CItemViewList* itemViews);
    CPlimExport(CMModel* model, CString fileName, CItemViewList* itemViews, PlimStepsOnly);
    virtual ~CPlimExport();
    CPlimExport(const CPlimExport&) = delete;
    CPlimExport& operator=(const CPlimExport&) = delete;

    // ---- Frame ----
    int InitializeServer();
    int CheckServerVersion();
    int LoadDefaultProfiles();
    void ExportModel(CMModel* model);
    // Commits and saves the model and tells the user the outcome.
    void SaveAndReport();
    int CloseServer();
    int ReportException(const COleDispatchException& e);
    static CString MakeValidName(CString name);

    // ---- Element kinds and stereotypes ----
    static bool IsReservedKindName(CString name);
    int GetStereotype(CString name, CString baseClass, bool flag, ToolObject& result);

    // ---- Items and look-ups ----
    ToolObject FindByName(ToolObject collection, CString name, bool caseSensitive);
    ToolObject FindElementByOid(CMModelElement* element);
    ToolObject FindElementView(ToolObject element);
    CItemView* LookupItemView(LONG elementOid, int elementClassType, LONG diagramOid, int diagramClassType);
    void ComputeSwimlaneBand();
    RECT GetSwimlaneRect(CMStateActivityDiagram* diagram, CMSwimLane* lane);
    // The model diagram is a class, use-case, sequence or component diagram, or a state or activity diagram.
    int ExportShapeItem(ToolObject* diagram, ToolObject* element, CMModelElement* modelDiagram, CMModelElement* modelElement,
                        ToolObject parentView);
    int ExportConnectorItem(ToolObject* diagram, ToolObject* relationship, CMModelElement* modelDiagram,
                            CMModelElement* modelRelationship);

    // ---- Packages and classifiers ----
    int ExportPackage(ToolObject& package, CMCategory* category);
    int ExportComponentPackage(ToolObject& package, CMComCat* category);
    int ExportClasses(ToolObject& package, CMCategory* category);
    int ExportClass(ToolObject& package, CMClass* cls);
    int ExportActor(ToolObject& package, CMClass* cls);
    int ExportUseCases(ToolObject& package, CMCategory* category);
    int ExportUseCase(ToolObject& package, CMUseCase* useCase);
    int ExportComponents(ToolObject& package, CMComCat* category);
    int ExportComponent(ToolObject& package, CMComElement* component);
    int ExportResidences(ToolObject& component, CMComElement* element);

    // ---- Features of a classifier (holders: its "UMLClassifier" view, an operation's view) ----
    int ExportAttributes(ToolObject& classifier, CMClass* cls);
    int ExportAttribute(ToolObject& classifier, CMAttribute* attribute);
    int ExportOperations(ToolObject& classifier, CMClass* cls);
    int ExportOperation(ToolObject& classifier, CMOperation* operation);
    int ExportReturnType(ToolObject& operation, CMOperation* modelOperation);
    int ExportParameters(ToolObject& operation, CMOperation* modelOperation);
    int ExportParameter(ToolObject& operation, CMParameter* parameter);
    // Visibility code for a scope of the modeller's pages (1, 2, 3 -> 0, 1, 2; others 0).
    static int VisibilityOfScope(int scope);

    // ---- Relationships ----
    int ExportGeneralizations(ToolObject& classifier, CMClass* cls);
    int ExportAssociations(ToolObject& classifier, CMClass* cls);
    int ExportDependencies(ToolObject& package, CMComDiagram* diagram);

    // ---- Diagrams of logical packages ----
    void ExportDiagrams(ToolObject& package, CMCategory* category);
    int ExportClassDiagrams(ToolObject& package, CMCategory* category);
    int ExportUseCaseDiagrams(ToolObject& package, CMCategory* category);
    int ExportSequenceDiagrams(ToolObject& package, CMCategory* category);
    int ExportClassDiagram(ToolObject& package, CMClassDiagram* diagram);
    int ExportUseCaseDiagram(ToolObject& package, CMUseCaseDiagram* diagram);
    int ExportClassDiagramViews(ToolObject& view, CMClassDiagram* diagram);
    int ExportUseCaseDiagramViews(ToolObject& view, CMUseCaseDiagram* diagram);

    // ---- Sequence diagrams (holders: the collaboration and interaction instances) ----
    int ExportSequenceDiagram(ToolObject& collaboration, CMScenarioDiagram* diagram);
    int ExportSequenceObjects(ToolObject& collaboration, ToolObject& interaction, CMScenarioDiagram* diagram);
    int ExportSequenceObject(ToolObject& collaboration, ToolObject& interaction, CMScenarioObject* object);
    int ExportSequenceMessages(ToolObject& collaboration, ToolObject& interaction, CMScenarioDiagram* diagram);
    int ExportSequenceMessage(ToolObject& collaboration, ToolObject& interaction, CMMessage* message);
    int ExportSequenceDiagramViews(ToolObject& view, CMScenarioDiagram* diagram);

    // ---- Component diagrams ----
    int ExportComponentDiagrams(ToolObject& package, CMComCat* category);
    int ExportComponentDiagram(ToolObject& package, CMComDiagram* diagram);
    int ExportComponentDiagramViews(ToolObject& view, CMComDiagram* diagram);

    // ---- State models (holders: the package's "UMLPackage" view, the classifier's "UMLClassifier"
    // view, a behaviour's "UMLStateMachine" or "UMLActivityGraph" view, its top state's
    // "UMLCompositeState" view, a Plim diagram's "UMLDiagram" view) ----
    int ExportStateModels(ToolObject& package, CMCategory* category);
    int ExportPackageStateModel(ToolObject& package, CMCategory* category);
    int ExportClassifierStateModel(ToolObject& classifier, CMClass* cls);
    // The Plim diagram made for the state or activity diagram in the behaviour (none when refused),
    // registered, bound and documented; its elements and views come in later passes.
    ToolObject ExportStateDiagram(ToolObject& stateMachine, CMStateActivityDiagram* diagram);
    ToolObject ExportActivityDiagram(ToolObject& activityGraph, CMStateActivityDiagram* diagram);
    // The vertices (and partitions) the diagram shows, each made once per export.
    int ExportStateDiagramElements(ToolObject& behaviour, CMStateActivityDiagram* diagram);
    int ExportActivityDiagramElements(ToolObject& behaviour, CMStateActivityDiagram* diagram);
    // The transitions (and object flows) leaving what the diagram shows, each made once per export.
    int ExportDiagramConnections(ToolObject& behaviour, CMStateActivityDiagram* diagram);
    int ExportStateDiagramViews(ToolObject& view, CMStateActivityDiagram* diagram);
    int ExportActivityDiagramViews(ToolObject& view, CMStateActivityDiagram* diagram);
    // Vertices, partitions and actions.
    int ExportPartitions(ToolObject& activityGraph, CMStateActivityDiagram* diagram);
    int ExportStateVertices(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportActivityVertices(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportDecisionVertices(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportObjectFlowStates(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportSynchronizationVertices(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportStateActions(ToolObject& state, CMAbstractState* modelState);
    int AddToPartition(ToolObject partition, ToolObject element);
    // Transitions, object flows and call events.
    int ExportDiagramTransitions(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportStateTransitions(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportActivityTransitions(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportDecisionTransitions(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportSynchronizationTransitions(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportObjectFlows(ToolObject& top, CMStateActivityDiagram* diagram);
    int ExportTransition(CMTransition* transition, CMModelElement* source, CMModelElement* target);
    int ExportCallEvent(ToolObject& transition, CMEvent* event);

    // ---- State, read by tests ----
    int Errors() const { return m_nErrors; }
    int Warnings() const { return m_nWarnings; }
    const CString& File() const { return m_strFile; }
    const CString& LogFile() const { return m_strLogFile; }
    CExportLog& Log() { return m_log; }
    CPlimViewStyles* Styles() { return m_pStyles.get(); }
    std::map<CString, CString>& OidMap() { return m_oidMap; }
    std::map<CString, CString>& ViewMap() { return m_viewMap; }
    std::map<CString, CString>& LifelineMap() { return m_lifelineMap; }
    int BandTop() const { return m_nBandTop; }
    int BandBottom() const { return m_nBandBottom; }
    ToolObject& Server() { return m_server; }
    ToolObject& PlimModel() { return m_plimModel; }
    ToolObject& LogicalPackage() { return m_logicalPackage; }
    ToolObject& ComponentPackage() { return m_componentPackage; }
    ToolObject& DefaultProfile() { return m_defaultProfile; }
    // Counts one problem and logs its line.
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    friend class PlimCreation;
    void Run();
    // Runs a step under its handler: the server's error goes to ReportException, a thrown text
    // (and, with catchAll, anything else) is counted with "Error : <text> - <what>.\n". False when
    // the step failed; without catchAll other exceptions pass on.
    bool Guarded(const char* what, bool catchAll, const std::function<void()>& step);
    void Footer();
    // The creation protocol: the element of `kind` with the face `face` for `element`, created in
    // `collection` and named; none (with the kind's error line logged) when the server refused.
    // `more` runs inside the same guard after the naming (a diagram's type and styles).
    ToolObject CreateNamed(ToolObject& collection, int kind, const char* face, CMModelElement* element,
                           const char* errorWithMessage, const char* errorWithoutMessage,
                           const std::function<void(ToolObject&)>& more = {});
    // Takes an element given up after its creation out of its collection again; a server that
    // refuses that leaves a warning naming the element, which the closing box lists too.
    void GiveUp(ToolObject& collection, ToolObject& made, const CString& name);
    // An element the server keeps without a name: the closing box lists it.
    void LeftUnnamed(const CString& description);
    void Register(ToolObject& typed, CMModelElement* element);
    void ApplyStereotype(ToolObject& typed, CMModelElement* element, const char* baseClass, const char* warning);
    void SetDocumentation(ToolObject& typed, CMModelElement* element);
    int ExportClassifier(ToolObject& package, CMClass* cls, int kind, const char* face, const char* baseClass,
                         const char* warning, const char* error, const char* unknownError);
    // The behaviours of one state model in the owner's collection, then its diagrams: every
    // diagram first, then the vertices of all of them, then their transitions, then the views, so
    // that each element is made once and found by every diagram whatever their order.
    int ExportStateModel(ToolObject& owner, CMStateModel* stateModel, DISPID behaviours, const char* ownerWord,
                         const CString& ownerName);
    ToolObject CreateBehaviour(ToolObject& owner, DISPID behaviours, int kind, const char* face,
                               CMStateModel* stateModel, const char* errorWithMessage, const char* errorWithoutMessage,
                               const CString& ownerName);
    // The top state of a behaviour as its "UMLCompositeState" view.
    ToolObject TopStateOf(ToolObject& behaviour);
    // True the first time an exporter meets the element: what several diagrams show (a vertex, a
    // transition, an object flow, a dependency) is made, or given up, once.
    bool FirstMeeting(CMModelElement* element);
    // One vertex in the top state's collection 91: made, named, put in its swimlane's partition
    // (inside the guard), registered and stereotyped; none when refused.
    ToolObject CreateVertex(ToolObject& top, CMModelElement* element, int kind, const char* face, CMModelElement* swimLane,
                            const char* baseClass, const char* warning, const char* error, const char* unknownError,
                            const std::function<void(ToolObject&)>& more = {});
    // A transition for the model transition or object flow from the source's vertex (collection 62)
    // to the target element seen through `targetFace`, named, with `more` inside the same guard;
    // then registered, stereotyped and documented. 1 when refused (with the line naming the three
    // elements) or when an end has no element (with a warning naming the end that was not exported).
    // `kindName` names the connection in that warning ("Transition", "Object flow").
    int CreateTransition(CMModelElement* connection, CMModelElement* source, CMModelElement* target,
                         const char* kindName, const char* targetFace, const char* warning,
                         const std::function<void(ToolObject&)>& more = {});
    // The diagram styles at positions 1 to 3 when the style table is loaded.
    void AttachDiagramStyles(ToolObject& diagram);
    // A diagram of the type in the owner (a package or a behaviour), registered, bound to the owner
    // and documented; the error lines name the diagram (the package diagrams' lines by default).
    ToolObject CreateDiagram(ToolObject& owner, CMModelElement* diagram, int type, const char* errorWithMessage = nullptr,
                             const char* errorWithoutMessage = nullptr);
    void PlaceClassDiagramShapes(ToolObject& view, CMClassDiagram* diagram, bool useCases);
    void PlaceClassDiagramConnectors(ToolObject& view, CMClassDiagram* diagram);

    CString m_strFile;
    CString m_strLogFile;
    int m_nErrors = 0;
    int m_nWarnings = 0;
    CExportLog m_log;
    std::unique_ptr<CPlimViewStyles> m_pStyles;
    std::map<CString, CString> m_oidMap;
    std::map<CString, CString> m_viewMap;
    std::map<CString, CString> m_lifelineMap;
    CItemViewList* m_pItemViews = nullptr;
    int m_nBandBottom = 0;
    int m_nBandTop = 0;
    ToolObject m_server;
    ToolObject m_application;
    ToolObject m_umlDefinition;
    ToolObject m_transaction;
    ToolObject m_plimModel;
    ToolObject m_umlModel;
    ToolObject m_rootPackage;
    ToolObject m_logicalPackage;
    ToolObject m_componentPackage;
    ToolObject m_defaultProfile;
    ToolObject m_printProfile;
    ToolObject m_diagramPrintStyle;
    CMModel* m_pModel = nullptr;
    CString m_startTime;
    std::set<CString> m_elementsMet;
    std::vector<CString> m_leftUnnamed;
};

// Tests watch the run enter its diagram phase (1) and its state-model phase (2) and may act there as
// a phase's exporter would; null (the default) for none.
using PlimPhaseProbe = void (*)(CPlimExport& run, int phase);
void SetPlimPhaseProbeForTests(PlimPhaseProbe probe);

// The owner window of the last export: parent of its progress window and its boxes.
HWND PlimOwnerWindow();
void SetPlimOwnerWindow(HWND owner);
