// The package operations by which the modeller and the tool bridges create, find, rename and
// delete the elements of the model, with their naming rules, their refusals (null or 0, never a
// message) and the notifications they send. Deleting an element also takes it out of every diagram
// of the model that shows it, so that nothing destroyed stays reachable.
#include "libs/umlmodel/category.h"

#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/scenario.h"
#include "libs/umlmodel/state_model.h"

using umlmodel_detail::CountOf;
using umlmodel_detail::ElementAt;
using umlmodel_detail::FindByName;
using umlmodel_detail::FindByOid;
using umlmodel_detail::FirstInPackageTree;
using umlmodel_detail::ForEachInPackageTree;
using umlmodel_detail::TakeOut;

namespace {

CString Trimmed(CString text) {
    text.Trim();
    return text;
}

}  // namespace

// ---- Own lists ----

int CMCategory::getClassesCount() const { return CountOf(m_classes); }
CMClass* CMCategory::getClassAt(int index) const { return ElementAt(m_classes, index); }
int CMCategory::getAssociationsCount() const { return CountOf(m_associations); }
CMAssociation* CMCategory::getAssociationAt(int index) const { return ElementAt(m_associations, index); }
int CMCategory::getGeneralizationsCount() const { return CountOf(m_generalizations); }
CMGeneralization* CMCategory::getGeneralizationAt(int index) const { return ElementAt(m_generalizations, index); }
int CMCategory::getClassDiagramsCount() const { return CountOf(m_classDiagrams); }
CMClassDiagram* CMCategory::getClassDiagramAt(int index) const { return ElementAt(m_classDiagrams, index); }
int CMCategory::getScenarioDiagramsCount() const { return CountOf(m_scenarioDiagrams); }
CMScenarioDiagram* CMCategory::getScenarioDiagramAt(int index) const { return ElementAt(m_scenarioDiagrams, index); }
int CMCategory::getUseCaseDiagramsCount() const { return CountOf(m_useCaseDiagrams); }
CMUseCaseDiagram* CMCategory::getUseCaseDiagramAt(int index) const { return ElementAt(m_useCaseDiagrams, index); }
int CMCategory::getCategoriesCount() const { return CountOf(m_categories); }
CMCategory* CMCategory::getCategoryAt(int index) const { return ElementAt(m_categories, index); }
int CMCategory::getUseCasesCount() const { return CountOf(m_useCases); }
CMUseCase* CMCategory::getUseCaseAt(int index) const { return ElementAt(m_useCases, index); }

// ---- The subtree ----

int CMCategory::getAllClassesCount() const {
    int count = 0;
    ForEachInPackageTree(this, [&count](const CMCategory* p) { count += p->getClassesCount(); });
    return count;
}

int CMCategory::getAllUseCasesCount() const {
    int count = 0;
    ForEachInPackageTree(this, [&count](const CMCategory* p) { count += p->getUseCasesCount(); });
    return count;
}

int CMCategory::getAllCategoriesCount() const {
    int count = 0;
    ForEachInPackageTree(this, [&count](const CMCategory* p) { count += p->getCategoriesCount(); });
    return count;
}

void CMCategory::getAllClassesList(CTypedPtrArray<CPtrArray, CMClass*>* list) const {
    if (!list) return;
    ForEachInPackageTree(this, [list](const CMCategory* p) {
        for (CMClass* cls : p->m_classes) list->Add(cls);
    });
}

void CMCategory::getAllUseCasesList(CTypedPtrArray<CPtrArray, CMUseCase*>* list) const {
    if (!list) return;
    ForEachInPackageTree(this, [list](const CMCategory* p) {
        for (CMUseCase* useCase : p->m_useCases) list->Add(useCase);
    });
}

void CMCategory::getAllAssociationsList(CTypedPtrArray<CPtrArray, CMAssociation*>* list) const {
    if (!list) return;
    ForEachInPackageTree(this, [list](const CMCategory* p) {
        for (CMAssociation* association : p->m_associations) list->Add(association);
    });
}

void CMCategory::getAllGeneralizationsList(CTypedPtrArray<CPtrArray, CMGeneralization*>* list) const {
    if (!list) return;
    ForEachInPackageTree(this, [list](const CMCategory* p) {
        for (CMGeneralization* g : p->m_generalizations) list->Add(g);
    });
}

void CMCategory::getAllCategoriesList(CTypedPtrArray<CPtrArray, CMCategory*>* list) {
    if (!list) return;
    ForEachInPackageTree(this, [list](CMCategory* p) { list->Add(p); });
}

void CMCategory::getDiagramsList(CTypedPtrArray<CPtrArray, CMDiagram*>* list) const {
    if (!list) return;
    for (CMClassDiagram* d : m_classDiagrams) list->Add(d);
    for (CMUseCaseDiagram* d : m_useCaseDiagrams) list->Add(d);
    for (CMScenarioDiagram* d : m_scenarioDiagrams) list->Add(d);
}

// ---- Finding ----

CMClass* CMCategory::findClass(LONG oid) const { return FindByOid(m_classes, oid); }
CMClass* CMCategory::findClass(CString name) const { return FindByName(m_classes, name); }

CMClass* CMCategory::findClassAll(LONG oid) const {
    return FirstInPackageTree(this, [&oid](const CMCategory* p) { return p->findClass(oid); });
}

CMClass* CMCategory::findClassAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMCategory* p) { return p->findClass(name); });
}

CMUseCase* CMCategory::findUseCase(LONG oid) const { return FindByOid(m_useCases, oid); }
CMUseCase* CMCategory::findUseCase(CString name) const { return FindByName(m_useCases, name); }

CMUseCase* CMCategory::findUseCaseAll(LONG oid) const {
    return FirstInPackageTree(this, [&oid](const CMCategory* p) { return p->findUseCase(oid); });
}

CMUseCase* CMCategory::findUseCaseAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMCategory* p) { return p->findUseCase(name); });
}

CMClassDiagram* CMCategory::findClassDiagram(CString name) const { return FindByName(m_classDiagrams, name); }
CMScenarioDiagram* CMCategory::findScenarioDiagram(CString name) const { return FindByName(m_scenarioDiagrams, name); }
CMUseCaseDiagram* CMCategory::findUseCaseDiagram(CString name) const { return FindByName(m_useCaseDiagrams, name); }

CMClassDiagram* CMCategory::findClassDiagramAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMCategory* p) { return p->findClassDiagram(name); });
}

CMScenarioDiagram* CMCategory::findScenarioDiagramAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMCategory* p) { return p->findScenarioDiagram(name); });
}

CMUseCaseDiagram* CMCategory::findUseCaseDiagramAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMCategory* p) { return p->findUseCaseDiagram(name); });
}

CMCategory* CMCategory::findCategory(LONG oid) {
    return FirstInPackageTree(this, [oid](CMCategory* p) { return p->getOID() == oid ? p : nullptr; });
}

CMCategory* CMCategory::findCategory(CString name) {
    return FirstInPackageTree(this,
                                               [&name](CMCategory* p) { return p->getName() == name ? p : nullptr; });
}

CMGeneralization* CMCategory::findGeneralization(CMClass* superClass, CMClass* derivedClass) const {
    for (CMGeneralization* g : m_generalizations) {
        if (g->getSuperClass() == superClass && g->getDrivedClass() == derivedClass) return g;
    }
    return nullptr;
}

// ---- Adding ----

CMClass* CMCategory::addNewClass(CString* name, int kind) {
    CMCategory* root = umlmodel_detail::LookupRoot(this);
    CString className;
    if (name) {
        if (CMClass* existing = root->findClassAll(*name)) return existing;
        className = *name;
    } else {
        const char* prefix = kind ? "Actor " : "Class ";
        int n = root->getAllClassesCount();
        do {
            ++n;
            className.Format("%s%d", prefix, n);
        } while (root->findClassAll(className));
    }
    CMClass* cls = new CMClass(this, className, kind);
    m_classes.push_back(cls);
    notify(uml_type::Class, uml_change::Added, cls);
    return cls;
}

CMUseCase* CMCategory::addUseCase(CString* name) {
    CMCategory* root = umlmodel_detail::LookupRoot(this);
    CString useCaseName;
    if (name) {
        if (CMUseCase* existing = root->findUseCaseAll(*name)) return existing;
        useCaseName = *name;
    } else {
        int n = root->getAllUseCasesCount() + 1;
        useCaseName.Format("UseCase %d", n);
        while (root->findUseCaseAll(useCaseName)) useCaseName.Format("UseCase %d", ++n);
    }
    CMUseCase* useCase = new CMUseCase(this, useCaseName);
    m_useCases.push_back(useCase);
    notify(uml_type::UseCase, uml_change::Added, useCase);
    return useCase;
}

CMCategory* CMCategory::addNewCategory(CString* name) {
    // The model's name index answers for a package of the model; a tree without one is searched.
    CMModel* model = m_model && m_model->getRootCategory() ? m_model : nullptr;
    CMCategory* root = model ? nullptr : umlmodel_detail::LookupRoot(this);
    auto taken = [model, root](const CString& packageName) {
        return model ? model->hasPackageNamed(packageName) : root->findCategory(packageName) != nullptr;
    };
    CString packageName;
    if (name) {
        // The name is stored trimmed, so the trimmed name is the one that must be free.
        packageName = Trimmed(*name);
        if (taken(packageName)) return nullptr;
    } else {
        int n = getAllCategoriesCount();
        do {
            ++n;
            packageName.Format("Package %d", n);
        } while (taken(packageName));
    }
    // Named as it is made, so that the index it joins stays whole.
    CMCategory* package = new CMCategory(m_model, this, packageName);
    m_categories.push_back(package);
    if (model) model->notePackageAdded(packageName);
    notify(uml_type::Category, uml_change::Added, package);
    return package;
}

CMClassDiagram* CMCategory::addClassDiagram(CString name) {
    if (CMClassDiagram* existing = findClassDiagram(name)) return existing;
    CMClassDiagram* diagram = new CMClassDiagram(this, name);
    m_classDiagrams.push_back(diagram);
    notify(uml_type::ClassDiagram, uml_change::Added, diagram);
    return diagram;
}

CMUseCaseDiagram* CMCategory::addUseCaseDiagram(CString name) {
    if (CMUseCaseDiagram* existing = findUseCaseDiagram(name)) return existing;
    CMUseCaseDiagram* diagram = new CMUseCaseDiagram(this, name);
    m_useCaseDiagrams.push_back(diagram);
    notify(uml_type::UseCaseDiagram, uml_change::Added, diagram);
    return diagram;
}

CMScenarioDiagram* CMCategory::addScenarioDiagram(CString name, char type) {
    if (findScenarioDiagram(name)) return nullptr;
    CMScenarioDiagram* diagram = new CMScenarioDiagram(this, name, type);
    m_scenarioDiagrams.push_back(diagram);
    notify(uml_type::ScenarioDiagram, uml_change::Added, diagram);
    return diagram;
}

CMAssociation* CMCategory::addAssociation(CMClass* classA, CMClass* classB, char kind) {
    if (!classA || !classB) return nullptr;
    CMAssociation* association = new CMAssociation(this, classA, classB, kind);
    m_associations.push_back(association);
    notify(uml_type::Association, uml_change::Added, association);
    return association;
}

CMGeneralization* CMCategory::addGeneralization(CMClass* superClass, CMClass* derivedClass) {
    if (!superClass || !derivedClass || findGeneralization(superClass, derivedClass)) return nullptr;
    if (superClass->IsSuperClass(derivedClass) || superClass->IsSubClass(derivedClass)) return nullptr;
    CMGeneralization* g = new CMGeneralization(this, superClass, derivedClass);
    m_generalizations.push_back(g);
    notify(uml_type::Generalization, uml_change::Added, g);
    return g;
}

// ---- Renaming ----
// Names are stored trimmed; the trimmed name is the one checked.

int CMCategory::ChangeClassName(CMClass* cls, CString name) {
    if (!cls || findClass(Trimmed(name))) return 0;
    cls->setName(name);
    notify(uml_type::Class, uml_change::Changed, cls);
    return 1;
}

int CMCategory::ChangeCatName(CMCategory* package, CString name) {
    if (!package || findCategory(Trimmed(name))) return 0;
    package->setName(name);
    notify(uml_type::Category, uml_change::Changed, package);
    return 1;
}

int CMCategory::ChangeUseCaseName(CMUseCase* useCase, CString name) {
    const CString newName = Trimmed(name);
    if (!useCase || findUseCase(newName)) return 0;
    const CString oldName = useCase->getName();
    CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
    getDiagramsList(&diagrams);
    // The diagrams keep following the use case under the name it now has.
    for (INT_PTR i = 0; i < diagrams.GetSize(); ++i) {
        CMDiagram* diagram = diagrams.GetAt(i);
        if (diagram->getViewType() && diagram->getUseCaseName() == oldName) diagram->setUseCaseName(newName);
    }
    useCase->setName(name);
    notify(uml_type::UseCase, uml_change::Changed, useCase);
    return 1;
}

// ---- Deleting ----

void CMCategory::deleteClass(CMClass* cls) {
    if (!TakeOut(m_classes, cls)) return;
    notify(uml_type::Class, uml_change::Deleted, cls);
    umlmodel_detail::DoomedElements doomed;
    doomed.addClass(cls);
    umlmodel_detail::ForgetElements(m_model, doomed);
    delete cls;
}

void CMCategory::deleteUseCase(CMUseCase* useCase) {
    if (!TakeOut(m_useCases, useCase)) return;
    notify(uml_type::UseCase, uml_change::Deleted, useCase);
    umlmodel_detail::DoomedElements doomed;
    doomed.addClass(useCase);
    umlmodel_detail::ForgetElements(m_model, doomed);
    delete useCase;
}

void CMCategory::deleteAssociation(CMAssociation* association) {
    if (!TakeOut(m_associations, association)) return;
    notify(uml_type::Association, uml_change::Deleted, association);
    umlmodel_detail::DoomedElements doomed;
    doomed.associations.insert(association);
    umlmodel_detail::ForgetElements(m_model, doomed);
    delete association;
}

void CMCategory::deleteGeneralization(CMGeneralization* generalization) {
    if (!TakeOut(m_generalizations, generalization)) return;
    notify(uml_type::Generalization, uml_change::Deleted, generalization);
    umlmodel_detail::DoomedElements doomed;
    doomed.generalizations.insert(generalization);
    umlmodel_detail::ForgetElements(m_model, doomed);
    delete generalization;
}

void CMCategory::deleteClassDiagram(CMClassDiagram* diagram) {
    if (!TakeOut(m_classDiagrams, diagram)) return;
    notify(uml_type::ClassDiagram, uml_change::Deleted, diagram);
    delete diagram;
}

void CMCategory::deleteScenarioDiagram(CMScenarioDiagram* diagram) {
    if (!TakeOut(m_scenarioDiagrams, diagram)) return;
    notify(uml_type::ScenarioDiagram, uml_change::Deleted, diagram);
    delete diagram;
}

void CMCategory::deleteUseCaseDiagram(CMUseCaseDiagram* diagram) {
    if (!TakeOut(m_useCaseDiagrams, diagram)) return;
    notify(uml_type::UseCaseDiagram, uml_change::Deleted, diagram);
    delete diagram;
}

void CMCategory::deleteCategory(CMCategory* package) {
    if (!TakeOut(m_categories, package)) return;
    if (m_model) m_model->forgetPackageNames();
    notify(uml_type::Category, uml_change::Deleted, package);
    umlmodel_detail::DoomedElements doomed;
    doomed.addPackageTree(package);
    umlmodel_detail::ForgetElements(m_model, doomed);
    delete package;
}

// ---- State model ----

CMStateModel* CMCategory::GetStateModel() {
    if (m_stateModel) return m_stateModel;
    if (!m_model) return nullptr;
    if (m_stateModelOid != 0) {
        m_stateModel = m_model->FindStateModel(m_stateModelOid);
        return m_stateModel;
    }
    m_stateModel = m_model->CreateStateModel(this);
    if (m_stateModel) m_stateModelOid = m_stateModel->getOID();
    return m_stateModel;
}
