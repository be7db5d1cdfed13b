// CMirrowImport: one import of a model file of the modelling tool into a UML model. Its constructor
// runs the whole import; its destructor ends the run.
//
// States: not started (no model, no tool, no file, or no new model: a box said why) -> running (the
// tool has the file open, the progress window is open) -> completed (every phase ran) or stopped
// (the tool raised an error: its message was shown and what was imported so far is taken out of
// the model again, so the caller's model stays empty). Ending: every started tool is ended, the
// progress window closes, the relation pairs are freed; an import into its own new model saves it
// only when completed, and closes it.
#pragma once

#include "libs/mirrowgate/ref_ids.h"
#include "shared/bridgekit/item_view.h"
#include "shared/bridgekit/tool_calls.h"

class CMModel;
class CMCategory;
class CMClass;
class CMUseCase;
class CMOperation;
class CMRole;
class CMAssociation;
class CMGeneralization;
class CMClassDiagram;
class CMScenarioDiagram;
class CMScenarioObject;
class CMComCat;
class CMComElement;
class CMComDiagram;

class CMirrowImport : public CObject {
public:
    CMirrowImport(CString toolFile, CMModel* model, CItemViewList* itemViews);
    CMirrowImport(CString toolFile, CString modelFile, CItemViewList* itemViews);
    ~CMirrowImport() override;

    int Run();
    bool Completed() const { return m_completed; }

    // The run's parts.
    void ImportLogicalView();

    // Packages and elements.
    int ImportPackage(ToolObject& category, CMCategory* package);
    int ImportClasses(ToolObject& category, CMCategory* package);
    int ImportClass(ToolObject& toolClass, CMCategory* package);
    int ImportAttribute(ToolObject& attribute, CMClass* cls);
    int ImportOperation(ToolObject& operation, CMClass* cls);
    int ImportParameter(CMOperation* operation, ToolObject& parameter);
    int ImportUseCases(ToolObject& category, CMCategory* package);
    int ImportUseCase(ToolObject& useCase, CMCategory* package);
    int ImportPackageRelations(ToolObject& category, CMCategory* package);
    int ImportClassAssociations(ToolObject& toolClass, CMCategory* package);
    int ImportClassGeneralizations(ToolObject& toolClass, CMCategory* package);
    int ImportUseCaseAssociations(ToolObject& useCase, CMCategory* package);
    int ImportUseCaseGeneralizations(ToolObject& useCase, CMCategory* package);
    // 0 when both were given, 1 when either is missing.
    int ImportRole(ToolObject& role, CMRole* modelRole);

    // Relation pairs: 1 and the new pair's index when the relation is new here.
    int RegisterAssociation(ToolObject& association, int* index);
    int RegisterGeneralization(ToolObject& relation, int* index);
    CMAssociation* FindImportedAssociation(CString toolId);
    CMGeneralization* FindImportedGeneralization(CString toolId);

    // Lookups.
    CMCategory* FindModelPackage(CMCategory* start, CString* name);
    // The component diagrams of one subsystem, with their views and dependencies.
    void ImportComponentDiagrams(ToolObject& subsystem, CMComCat* package);
    CMClass* FindModelClass(CMCategory* start, ToolObject& toolClass);
    CMUseCase* FindModelUseCase(CMCategory* start, ToolObject& toolUseCase);

    // Class, use-case and sequence diagrams.
    void ImportPackageDiagrams(ToolObject& category);
    void ImportClassDiagrams(ToolObject& category);
    void ImportClassDiagram(ToolObject& diagram, CMCategory* package);
    void ImportScenarioDiagrams(ToolObject& category);
    void ImportScenarioDiagram(CMCategory* package, ToolObject& diagram);
    void ImportScenarioObjectView(CString* name, ToolObject& diagram, CMScenarioDiagram* modelDiagram, CMScenarioObject* object);
    void ImportDiagramClasses(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType);
    void ImportDiagramUseCases(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType);
    void ImportDiagramPackages(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType);
    void ImportDiagramAssociations(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType);
    void ImportClassGeneralizationViews(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType, ToolObject& toolClass);
    void ImportUseCaseGeneralizationViews(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType, ToolObject& useCase);

    // The component model.
    void ImportComponentPackage(ToolObject& subsystem, CMComCat* package);
    void ImportComponentElement(ToolObject& module, CMComElement* element);
    void ImportComponentDiagramViews(ToolObject& diagram, CMComDiagram* modelDiagram);
    void ImportComponentDependencies(ToolObject& diagram, CMComDiagram* modelDiagram);
    void ImportModuleDependency(ToolObject& dependency, LONG sourceOid, CMComDiagram* modelDiagram);

private:
    void Start(const CString& toolFile, CItemViewList* itemViews);
    void Walk();
    int RegisterRelation(CPtrArray& pairs, ToolObject& relation, int* index);
    static void DropPair(CPtrArray& pairs, int index);
    static void SetPairOid(CPtrArray& pairs, int index, LONG oid);
    LONG PairOid(const CPtrArray& pairs, const CString& toolId) const;
    int ImportGeneralizations(ToolObject& element, CMCategory* package, bool useCase);
    int ImportAssociations(ToolObject& element, CMCategory* package, bool useCase);
    void ImportGeneralizationViews(ToolObject& diagram, CMClassDiagram* modelDiagram, int diagramType, ToolObject& element,
                                   bool useCase);
    void AddRecord(LONG elementOid, LONG diagramOid, int elementType, int diagramType, const RECT& rect);
    void EndTool();

    CString m_strFile;
    CMModel* m_pModel = nullptr;
    int m_bOwnsModel = 0;
    ToolObject m_app;
    ToolObject m_toolModel;
    ToolObject m_rootCategory;
    CItemViewList* m_pItemViews = nullptr;
    CPtrArray m_associationIds;
    CPtrArray m_generalizationIds;
    bool m_progressOpen = false;
    bool m_completed = false;
};

// The messages of the import (title "Import Error").
namespace import_text {
inline constexpr const char* Title = "Import Error";
inline constexpr const char* NoModel = "No valid model";
inline constexpr const char* NoTool = "Cannot Initialize Sorbeck Mirrow";
inline constexpr const char* NoFile = "Cannot Find Sorbeck Mirrow File";
inline constexpr const char* NoNewModel = "Cannot create new model";
inline constexpr const char* ToolStopped = "Sorbeck Mirrow stopped the import.";
}  // namespace import_text

// A box of the import: owned by the window with the focus, no icon.
void ShowImportMessage(const char* text);
// The model's type of a tool sequence diagram of the kind: 1 (collaboration) for kind 2, else 2.
char ScenarioDiagramTypeOfKind(int kind);
// The view's rectangle from its x, y, width and height (all 0 for none).
RECT ToolViewRect(ToolObject& view);
// x, y, width and height of the first view of the diagram that shows the element with the unique
// identifier, in the out rectangle's left, top, right and bottom (set to 0 first); 1 when found.
int FindViewGeometry(ToolObject& diagram, CString toolId, RECT* out);
// Takes everything out of the model: state models, packages, elements, relations, diagrams and
// the component model; the two roots stay.
void EmptyModel(CMModel* model);
