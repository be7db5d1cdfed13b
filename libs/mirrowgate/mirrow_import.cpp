// The run of a model import: the tool started with the file open, the logical view's packages,
// elements and relations, then their diagrams, the state models when the tool is of version 7 or
// later, and the component model; the relation pairs and the lookups that tie tool elements to
// model elements; and the end. An error the tool raises ends the run where it happens: its message
// is shown and what was imported is taken out again.
#include "libs/mirrowgate/mirrow_import.h"

#include "libs/mirrowgate/element_id_maps.h"
#include "libs/mirrowgate/state_model_import.h"
#include "libs/mirrowgate/tool_version.h"
#include "libs/umlmodel/umlmodel.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <cstdlib>
#include <exception>
#include <vector>

namespace {

void ShowImportToolError(const COleDispatchException& error) {
    const CString text = ToolErrorText(error);
    ShowImportMessage(text.IsEmpty() ? import_text::ToolStopped : static_cast<const char*>(text));
}

CMirrowRefIDs* PairAt(const CPtrArray& pairs, INT_PTR index) { return static_cast<CMirrowRefIDs*>(pairs.GetAt(index)); }

}  // namespace

void ShowImportMessage(const char* text) { MessageBoxA(GetFocus(), text, import_text::Title, MB_OK); }

RECT ToolViewRect(ToolObject& view) {
    RECT rect{};
    if (IsNone(view)) return rect;
    rect.left = GetToolShort(view, view_dispid::X);
    rect.top = GetToolShort(view, view_dispid::Y);
    rect.right = rect.left + GetToolShort(view, view_dispid::Width);
    rect.bottom = rect.top + GetToolShort(view, view_dispid::Height);
    return rect;
}

int FindViewGeometry(ToolObject& diagram, CString toolId, RECT* out) {
    *out = RECT{};
    ToolObject views = GetToolObject(diagram, any_diagram_dispid::Views);
    if (IsNone(views)) return 0;
    for (int i = 1; i <= ToolCount(views); ++i) {
        ToolObject view = ToolItem(views, i);
        ToolObject element = GetToolObject(view, view_dispid::Item);
        if (IsNone(element)) continue;
        const LONG x = GetToolShort(view, view_dispid::X);
        const LONG y = GetToolShort(view, view_dispid::Y);
        const LONG width = GetToolShort(view, view_dispid::Width);
        const LONG height = GetToolShort(view, view_dispid::Height);
        if (ToolUniqueId(element) == toolId) {
            *out = RECT{x, y, width, height};
            return 1;
        }
    }
    return 0;
}

void EmptyModel(CMModel* model) {
    if (!model) return;
    while (model->GetStateModelsCount() > 0) {
        CMStateModel* stateModel = model->GetStateModelAt(model->GetStateModelsCount() - 1);
        if (!stateModel || !model->DeleteStateModel(stateModel->GetOwner())) break;
    }
    if (CMCategory* root = model->getRootCategory()) {
        while (root->getClassDiagramsCount() > 0) root->deleteClassDiagram(root->getClassDiagramAt(0));
        while (root->getUseCaseDiagramsCount() > 0) root->deleteUseCaseDiagram(root->getUseCaseDiagramAt(0));
        while (root->getScenarioDiagramsCount() > 0) root->deleteScenarioDiagram(root->getScenarioDiagramAt(0));
        while (root->getCategoriesCount() > 0) root->deleteCategory(root->getCategoryAt(0));
        while (root->getAssociationsCount() > 0) root->deleteAssociation(root->getAssociationAt(0));
        while (root->getGeneralizationsCount() > 0) root->deleteGeneralization(root->getGeneralizationAt(0));
        while (root->getClassesCount() > 0) root->deleteClass(root->getClassAt(0));
        while (root->getUseCasesCount() > 0) root->deleteUseCase(root->getUseCaseAt(0));
        root->setStereoType("");
    }
    if (CMComCat* root = model->getRootComCat()) {
        while (root->getComDiagramsCount() > 0) root->deleteComDiagram(root->getComDiagramAt(0));
        while (root->getComDependenciesCount() > 0) root->deleteComDependency(root->getComDependencyAt(0));
        while (root->getComCatsCount() > 0) root->deleteComCat(root->getComCatAt(0));
        while (root->getComElementsCount() > 0) root->deleteComElement(root->getComElementAt(0));
        root->setDocumentation("");
        root->setStereoType("");
    }
}

CMirrowImport::CMirrowImport(CString toolFile, CMModel* model, CItemViewList* itemViews) : m_pModel(model) {
    if (!m_pModel) {
        ShowImportMessage(import_text::NoModel);
        return;
    }
    Start(toolFile, itemViews);
}

CMirrowImport::CMirrowImport(CString toolFile, CString modelFile, CItemViewList* itemViews) {
    m_bOwnsModel = 1;
    m_strFile = modelFile;
    Start(toolFile, itemViews);
}

void CMirrowImport::Start(const CString& toolFile, CItemViewList* itemViews) {
    if (!m_app.CreateDispatch(kMirrowProgId)) {
        ShowImportMessage(import_text::NoTool);
        return;
    }
    const INT_PTR recordsBefore = itemViews ? itemViews->GetSize() : 0;
    try {
        m_toolModel = CallTool(m_app, app_dispid::OpenModel, static_cast<const char*>(toolFile));
        if (IsNone(m_toolModel)) {
            ShowImportMessage(import_text::NoFile);
            return;
        }
        m_rootCategory = GetToolObject(m_toolModel, model_dispid::RootCategory);
        if (m_bOwnsModel) {
            // One model per process: none is made while the caller's model is open.
            m_pModel = CMModel::newModel();
            if (!m_pModel) {
                ShowImportMessage(import_text::NoNewModel);
                return;
            }
            m_pModel->createRootCategory();
        }
        m_pItemViews = itemViews;
        m_progressOpen = OpenProgress() != nullptr;
        Run();
        if (!m_bOwnsModel) {
            ToolObject rootSubsystem = GetToolObject(m_toolModel, model_dispid::RootSubsystem);
            ImportComponentPackage(rootSubsystem, m_pModel->getRootComCat());
        }
        m_completed = true;
    } catch (const COleDispatchException& error) {
        ShowImportToolError(error);
    } catch (const std::exception& error) {
        ShowImportMessage(error.what());
    }
    if (!m_completed && m_pModel) {
        // Nothing half-imported is left: the model and the caller's list are as they were.
        ClearElementIdMaps();
        EmptyModel(m_pModel);
        while (itemViews && itemViews->GetSize() > recordsBefore) {
            delete itemViews->GetAt(itemViews->GetSize() - 1);
            itemViews->RemoveAt(itemViews->GetSize() - 1);
        }
    }
}

CMirrowImport::~CMirrowImport() {
    EndTool();
    if (m_bOwnsModel && m_pModel) {
        if (m_completed) m_pModel->saveAs(m_strFile);
        m_pModel->close();
    }
    m_pModel = nullptr;
    DeleteRefIds(m_generalizationIds);
    DeleteRefIds(m_associationIds);
    if (m_progressOpen) CloseProgress();
    m_rootCategory.ReleaseDispatch();
    m_toolModel.ReleaseDispatch();
}

void CMirrowImport::EndTool() {
    if (IsNone(m_app)) return;
    try {
        CallToolVoid(m_app, app_dispid::Exit);
    } catch (const COleDispatchException& error) {
        ShowImportToolError(error);
    }
    m_app.ReleaseDispatch();
}

int CMirrowImport::Run() {
    ImportLogicalView();
    return 0;
}

void CMirrowImport::ImportLogicalView() {
    CMCategory* root = m_pModel->getRootCategory();
    ImportPackage(m_rootCategory, root);
    ImportPackageDiagrams(m_rootCategory);
    ToolObject application = GetToolObject(m_rootCategory, category_dispid::Application);
    if (MajorVersion(GetToolText(application, app_dispid::Version)) >= 7) {
        ImportPackageStateModels(m_rootCategory, root, m_pItemViews);
    }
}

void CMirrowImport::AddRecord(LONG elementOid, LONG diagramOid, int elementType, int diagramType, const RECT& rect) {
    if (m_pItemViews) m_pItemViews->Add(new CItemView(elementOid, diagramOid, elementType, diagramType, rect));
}

// ---- Relation pairs ----------------------------------------------------------------------------------

int CMirrowImport::RegisterRelation(CPtrArray& pairs, ToolObject& relation, int* index) {
    if (IsNone(relation)) return 0;
    *index = -1;
    const CString id = ToolUniqueId(relation);
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) {
        if (PairAt(pairs, i)->m_toolId == id) return 0;
    }
    *index = static_cast<int>(pairs.Add(new CMirrowRefIDs(id, CString())));
    return 1;
}

int CMirrowImport::RegisterAssociation(ToolObject& association, int* index) {
    return RegisterRelation(m_associationIds, association, index);
}

int CMirrowImport::RegisterGeneralization(ToolObject& relation, int* index) {
    return RegisterRelation(m_generalizationIds, relation, index);
}

void CMirrowImport::DropPair(CPtrArray& pairs, int index) {
    if (index < 0 || index >= pairs.GetSize()) return;
    delete PairAt(pairs, index);
    pairs.RemoveAt(index);
}

void CMirrowImport::SetPairOid(CPtrArray& pairs, int index, LONG oid) {
    if (index >= 0 && index < pairs.GetSize()) PairAt(pairs, index)->m_modelOid = OidText(oid);
}

LONG CMirrowImport::PairOid(const CPtrArray& pairs, const CString& toolId) const {
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) {
        if (PairAt(pairs, i)->m_toolId == toolId) return std::strtol(PairAt(pairs, i)->m_modelOid, nullptr, 10);
    }
    return -1;
}

CMAssociation* FindAssociationByOID(CMCategory* start, LONG oid) {
    return start ? static_cast<CMAssociation*>(start->findElement(uml_type::Association, oid)) : nullptr;
}

CMGeneralization* FindGeneralizationByOID(CMCategory* start, LONG oid) {
    return start ? static_cast<CMGeneralization*>(start->findElement(uml_type::Generalization, oid)) : nullptr;
}

CMAssociation* CMirrowImport::FindImportedAssociation(CString toolId) {
    const LONG oid = PairOid(m_associationIds, toolId);
    return oid < 0 ? nullptr : FindAssociationByOID(m_pModel->getRootCategory(), oid);
}

CMGeneralization* CMirrowImport::FindImportedGeneralization(CString toolId) {
    const LONG oid = PairOid(m_generalizationIds, toolId);
    return oid < 0 ? nullptr : FindGeneralizationByOID(m_pModel->getRootCategory(), oid);
}

// ---- Lookups -----------------------------------------------------------------------------------------

CMCategory* CMirrowImport::FindModelPackage(CMCategory* start, CString* name) {
    if (!name || name->IsEmpty() || !start) return m_pModel->getRootCategory();
    // Each sub-package's tree, itself first: the model's own walk, which keeps no call stack.
    for (int i = 0; i < start->getCategoriesCount(); ++i) {
        CMCategory* sub = start->getCategoryAt(i);
        if (!sub) continue;
        if (CMCategory* found = sub->findCategory(*name)) return found;
    }
    return nullptr;
}

namespace {

// The first element of the package tree (depth first, the package's own first) of that name
// whose tool package is the root category or has the model package's name. The walk keeps a stack
// of its own, so that no depth of packages exhausts the call stack.
template <class Count, class At>
CMClass* FindInTree(CMCategory* start, const CString& name, ToolObject& toolPackage, ToolObject& rootCategory, Count count, At at) {
    std::vector<CMCategory*> pending{start};
    while (!pending.empty()) {
        CMCategory* package = pending.back();
        pending.pop_back();
        for (int i = 0; i < count(package); ++i) {
            CMClass* element = at(package, i);
            if (!element || element->getName() != name) continue;
            if (SameToolObject(toolPackage, rootCategory) || package->getName() == ToolName(toolPackage)) return element;
        }
        for (int i = package->getCategoriesCount(); i > 0; --i) {
            if (CMCategory* sub = package->getCategoryAt(i - 1)) pending.push_back(sub);
        }
    }
    return nullptr;
}

}  // namespace

CMClass* CMirrowImport::FindModelClass(CMCategory* start, ToolObject& toolClass) {
    if (IsNone(toolClass) || !start) return nullptr;
    ToolObject toolPackage = GetToolObject(toolClass, class_dispid::Category);
    return FindInTree(start, ToolName(toolClass), toolPackage, m_rootCategory,
                      [](CMCategory* p) { return p->getClassesCount(); }, [](CMCategory* p, int i) { return p->getClassAt(i); });
}

CMUseCase* CMirrowImport::FindModelUseCase(CMCategory* start, ToolObject& toolUseCase) {
    if (IsNone(toolUseCase) || !start) return nullptr;
    ToolObject toolPackage = GetToolObject(toolUseCase, use_case_dispid::Category);
    return static_cast<CMUseCase*>(FindInTree(start, ToolName(toolUseCase), toolPackage, m_rootCategory,
                                              [](CMCategory* p) { return p->getUseCasesCount(); },
                                              [](CMCategory* p, int i) -> CMClass* { return p->getUseCaseAt(i); }));
}
