// CMirrowExport: one export of a UML model into a new model of the modelling tool. Its constructor
// runs the whole export; its destructor ends the run.
//
// States: not started (no model, or the tool could not be made: a box said why) -> running (the
// tool's application object exists, the progress window is open) -> completed (every phase ran) or
// stopped (the tool raised an error: its message was shown). Ending: a completed run has the tool
// save its model under the file name, every started run has the tool end, and the progress window
// closes. The target file is written only by a completed run.
#pragma once

#include "shared/bridgekit/item_view.h"
#include "libs/mirrowgate/ref_ids.h"
#include "shared/bridgekit/tool_calls.h"

class CMModel;
class CMModelElement;
class CMCategory;
class CMClass;
class CMUseCase;
class CMAttribute;
class CMOperation;
class CMParameter;
class CMClassDiagram;
class CMScenarioDiagram;
class CMComCat;
class CMComElement;
class CMComDiagram;

class CMirrowExport : public CObject {
public:
    CMirrowExport(CMModel* model, CString toolFile, CItemViewList* itemViews);
    CMirrowExport(CString modelFile, CString toolFile, CItemViewList* itemViews);
    ~CMirrowExport() override;

    int Run();
    bool Completed() const { return m_completed; }

    // Elements.
    void ExportModel();
    int ExportPackage(ToolObject& category, CMCategory* package);
    int ExportClasses(ToolObject& category, CMCategory* package);
    int ExportClass(ToolObject& category, CMClass* cls);
    int ExportAttribute(ToolObject& toolClass, CMAttribute* attribute);
    int ExportOperation(ToolObject& toolClass, CMOperation* operation);
    int ExportParameter(ToolObject& toolOperation, CMParameter* parameter, int position);
    int ExportUseCases(ToolObject& category, CMCategory* package);
    int ExportUseCase(ToolObject& category, CMUseCase* useCase);
    int ExportClassGeneralizations(ToolObject& toolClass, CMClass* cls);
    int ExportUseCaseGeneralizations(ToolObject& toolUseCase, CMUseCase* useCase);
    int ExportClassAssociations(ToolObject& toolClass, CMClass* cls);
    int ExportUseCaseAssociations(ToolObject& toolUseCase, CMUseCase* useCase);
    ToolObject FindToolClass(ToolObject& category, const CString& name);
    ToolObject FindToolUseCase(ToolObject& category, const CString& name);
    // 1 and the new pair's index when the relation is new here; 0 when it was exported before.
    int RegisterAssociation(LONG oid, int* index);
    int RegisterGeneralization(LONG oid, int* index);

    // Diagrams.
    void ExportDiagrams(CMCategory* package);
    void ExportClassDiagrams(CMCategory* package);
    void ExportUseCaseDiagrams(CMCategory* package);
    void ExportScenarioDiagrams(CMCategory* package);
    void ExportClassDiagram(ToolObject& category, CMClassDiagram* diagram);
    void ExportUseCaseDiagram(ToolObject& category, CMClassDiagram* diagram);
    void ExportScenarioDiagram(ToolObject& category, CMScenarioDiagram* diagram);
    void AddPackageViews(ToolObject& toolDiagram, CMClassDiagram* diagram);
    void AddClassViews(ToolObject& toolDiagram, CMClassDiagram* diagram);
    void AddUseCaseViews(ToolObject& toolDiagram, CMClassDiagram* diagram);
    void RemoveHiddenAssociations(ToolObject& toolDiagram, CMClassDiagram* diagram);
    ToolObject FindToolCategory(const CString& name);
    ToolObject FindObjectInstance(ToolObject& toolDiagram, const CString& name);
    CString FindOidByToolId(const CString& toolId) const;
    static int DiagramShowsAssociation(const CMClassDiagram* diagram, const CString& oidText);

    // The component model.
    void ExportComponentPackage(ToolObject& subsystem, CMComCat* package);
    void ExportComponentElement(ToolObject& module, CMComElement* element);
    void ExportComponentDiagram(ToolObject& toolDiagram, CMComDiagram* diagram);
    void ExportComponentDependencies(ToolObject& toolDiagram, CMComDiagram* diagram);

private:
    void Start(const CString& toolFile, CItemViewList* itemViews);
    void FillClassDiagram(ToolObject& toolDiagram, CMClassDiagram* diagram);
    // The diagrams of one kind of a package, each into the tool category of the package's name.
    template <class At, class Export>
    void ExportDiagramsOfKind(CMCategory* package, const char* phase, int count, At at, Export exportOne) {
        // The tool's category is looked up only for a package with diagrams of the kind: the look-up
        // lists every category of the model.
        if (count <= 0) {
            SetPhase(phase, count);
            return;
        }
        ToolObject category = FindToolCategory(PackageName(package));
        SetPhase(phase, count);
        for (int i = 0; i < count; ++i) {
            auto* diagram = at(i);
            if (!diagram) continue;
            exportOne(category, diagram);
            StepItem(package, diagram);
        }
    }
    static CString PackageName(const CMCategory* package);
    static void SetPhase(const char* phase, int count);
    static void StepItem(const CMCategory* package, const CMModelElement* element);
    // The parts of a class's and a use case's export that are the same for both.
    int ExportGeneralizations(ToolObject& toolElement, CMClass* element, bool useCase);
    int ExportAssociations(ToolObject& toolElement, CMClass* element, bool useCase);
    int RegisterRelation(CPtrArray& pairs, LONG oid, int* index);
    void SetPairToolId(CPtrArray& pairs, int index, ToolObject& made);
    void EndTool();

    CString m_strFile;
    CMModel* m_pModel = nullptr;
    int m_bOwnsModel = 0;
    ToolObject m_app;
    ToolObject m_toolModel;
    ToolObject m_rootCategory;
    CPtrArray m_associationIds;
    CPtrArray m_generalizationIds;
    CItemViewList* m_pItemViews = nullptr;
    bool m_progressOpen = false;
    bool m_completed = false;
};

// The messages of the export (title "Export Error").
namespace export_text {
inline constexpr const char* Title = "Export Error";
inline constexpr const char* NoModel = "No valid model";
inline constexpr const char* CannotOpenModel = "Cannot open model";
inline constexpr const char* NoTool = "Cannot Initialize Sorbeck Mirrow";
inline constexpr const char* ToolStopped = "Sorbeck Mirrow stopped the export.";
}  // namespace export_text

// A box of the export: owned by the window with the focus, no icon.
void ShowExportMessage(const char* text);
