// CMCategory: construction and destruction of a package, its three passes of the model part, the
// search by kind and OID, and the routing of change notifications down the package tree.
#include "libs/umlmodel/category.h"

#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/scenario.h"

#include <unordered_set>

namespace {

// True when `ancestor` is `cls` or one of its ancestors, by the generalizations that hold now.
bool IsAncestorOrSelf(const CMClass* cls, const CMClass* ancestor) {
    std::vector<const CMClass*> pending{cls};
    std::unordered_set<const CMClass*> seen;
    while (!pending.empty()) {
        const CMClass* c = pending.back();
        pending.pop_back();
        if (c == ancestor) return true;
        if (!seen.insert(c).second) continue;
        for (int i = 0; i < c->getGeneralizationsCount(); ++i) {
            const CMGeneralization* g = c->getGeneralizationAt(i);
            if (g && g->getSuperClass()) pending.push_back(g->getSuperClass());
        }
    }
    return false;
}

// A generalization read from a file joins two classes that exist, differ and make no cycle; any
// other (a damaged file) is dropped.
bool Joinable(const CMGeneralization* g) {
    const CMClass* superClass = g->getSuperClass();
    const CMClass* derivedClass = g->getDrivedClass();
    return superClass && derivedClass && superClass != derivedClass && !IsAncestorOrSelf(superClass, derivedClass);
}

}  // namespace

IMPLEMENT_SERIAL(CMCategory, CMModelElement, 5)

CMCategory::CMCategory() { setClassType(uml_type::Category); }

CMCategory::CMCategory(CMModel* model, CMCategory* parent) : CMModelElement(" "), m_model(model), m_parent(parent) {
    setClassType(uml_type::Category);
}

CMCategory::~CMCategory() {
    umlmodel_detail::DestroyElements(m_associations);
    umlmodel_detail::DestroyElements(m_generalizations);
    umlmodel_detail::DestroyElements(m_classes);
    umlmodel_detail::DestroyElements(m_useCases);
    umlmodel_detail::DestroyElements(m_classDiagrams);
    umlmodel_detail::DestroyElements(m_useCaseDiagrams);
    umlmodel_detail::DestroyElements(m_scenarioDiagrams);
    umlmodel_detail::DestroyElements(m_categories);
    if (m_stateModel && m_model) m_model->DeleteStateModel(this);
}

// ---- The model part ----

void CMCategory::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    switch (m_model ? m_model->getPhase() : 0) {
    case 0: serializeElements(ar); break;
    case 1: serializeRelations(ar); break;
    default: serializeDiagrams(ar); break;
    }
}

void CMCategory::serializeElements(CArchive& ar) {
    using umlmodel_detail::ReadOwned;
    using umlmodel_detail::WriteOwned;
    if (ar.IsStoring()) {
        ar << m_stateModelOid;
        WriteOwned(ar, m_classes);
        WriteOwned(ar, m_useCases);
        WriteOwned(ar, m_categories);
        return;
    }
    ar >> m_stateModelOid;
    ReadOwned(ar, m_classes, [this] { return new CMClass(this, "", 0); });
    ReadOwned(ar, m_useCases, [this] { return new CMUseCase(this, ""); });
    ReadOwned(ar, m_categories, [this] { return new CMCategory(m_model, this); });
}

// The later passes read the sub-packages the first pass made; a count that differs from theirs
// is damaged data.
bool CMCategory::serializeSubPackageCount(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << getCategoriesCount();
        return true;
    }
    const int count = umlmodel_detail::ReadCount(ar);
    if (ar.HasFailed()) return false;
    if (count != static_cast<int>(m_categories.size())) {
        ar.Fail(CArchiveException::generic);
        return false;
    }
    return true;
}

void CMCategory::serializeRelations(CArchive& ar) {
    if (ar.IsStoring()) {
        umlmodel_detail::WriteOwned(ar, m_generalizations);
        umlmodel_detail::WriteOwned(ar, m_associations);
    } else {
        int count = umlmodel_detail::ReadCount(ar);
        for (int i = 0; i < count && !ar.HasFailed(); ++i) {
            CMGeneralization* g = new CMGeneralization(this);
            g->Serialize(ar);
            if (ar.HasFailed() || !Joinable(g)) {
                delete g;
                continue;
            }
            m_generalizations.push_back(g);
            g->getSuperClass()->insertSpecialization(g);
            g->getDrivedClass()->insertGernralization(g);
        }
        count = umlmodel_detail::ReadCount(ar);
        for (int i = 0; i < count && !ar.HasFailed(); ++i) {
            CMAssociation* a = new CMAssociation(this);
            a->Serialize(ar);
            // An association with an end that names no class is dropped (its roles leave the class).
            const bool whole = a->getRoleA() && a->getRoleB() && a->getRoleA()->getClass() && a->getRoleB()->getClass();
            if (ar.HasFailed() || !whole) {
                delete a;
                continue;
            }
            m_associations.push_back(a);
        }
    }
    if (!serializeSubPackageCount(ar)) return;
    for (size_t i = 0; i < m_categories.size() && !ar.HasFailed(); ++i) m_categories[i]->Serialize(ar);
}

void CMCategory::serializeDiagrams(CArchive& ar) {
    using umlmodel_detail::ReadOwned;
    using umlmodel_detail::WriteOwned;
    if (ar.IsStoring()) {
        WriteOwned(ar, m_classDiagrams);
        WriteOwned(ar, m_useCaseDiagrams);
        WriteOwned(ar, m_scenarioDiagrams);
    } else {
        ReadOwned(ar, m_classDiagrams, [this] { return new CMClassDiagram(this, ""); });
        ReadOwned(ar, m_useCaseDiagrams, [this] { return new CMUseCaseDiagram(this, ""); });
        ReadOwned(ar, m_scenarioDiagrams, [this] { return new CMScenarioDiagram(this); });
    }
    if (!serializeSubPackageCount(ar)) return;
    for (size_t i = 0; i < m_categories.size() && !ar.HasFailed(); ++i) m_categories[i]->Serialize(ar);
}

// ---- Search by kind and OID ----

CMModelElement* CMCategory::findElement(char kind, LONG oid) {
    switch (kind) {
    case uml_type::Class: {
        if (CMClass* cls = umlmodel_detail::FindByOid(m_classes, oid)) return cls;
        for (CMCategory* package : m_categories) {
            if (CMModelElement* found = package->findElement(uml_type::Class, oid)) return found;
        }
        if (CMUseCase* useCase = umlmodel_detail::FindByOid(m_useCases, oid)) return useCase;
        for (CMCategory* package : m_categories) {
            if (CMModelElement* found = package->findElement(uml_type::UseCase, oid)) return found;
        }
        return nullptr;
    }
    case uml_type::Category: {
        if (getOID() == oid) return this;
        if (CMCategory* package = umlmodel_detail::FindByOid(m_categories, oid)) return package;
        for (CMCategory* package : m_categories) {
            if (CMModelElement* found = package->findElement(uml_type::Category, oid)) return found;
        }
        return nullptr;
    }
    case uml_type::UseCase:
    case uml_type::Association:
    case uml_type::Generalization:
    case uml_type::ClassDiagram:
    case uml_type::ScenarioDiagram:
    case uml_type::UseCaseDiagram: {
        CMModelElement* own = nullptr;
        switch (kind) {
        case uml_type::UseCase: own = umlmodel_detail::FindByOid(m_useCases, oid); break;
        case uml_type::Association: own = umlmodel_detail::FindByOid(m_associations, oid); break;
        case uml_type::Generalization: own = umlmodel_detail::FindByOid(m_generalizations, oid); break;
        case uml_type::ClassDiagram: own = umlmodel_detail::FindByOid(m_classDiagrams, oid); break;
        case uml_type::ScenarioDiagram: own = umlmodel_detail::FindByOid(m_scenarioDiagrams, oid); break;
        default: own = umlmodel_detail::FindByOid(m_useCaseDiagrams, oid); break;
        }
        if (own) return own;
        for (CMCategory* package : m_categories) {
            if (CMModelElement* found = package->findElement(kind, oid)) return found;
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// ---- Notifications ----

void CMCategory::addObserver(CModelObserver* observer) { umlmodel_detail::AddObserverOnce(m_observers, observer); }

void CMCategory::notifyObservers(char kind, char operation, void* element) {
    umlmodel_detail::TellObservers(m_observers, kind, operation, element);
}

void CMCategory::notify(char kind, char operation, void* element) {
    if (kind == uml_type::ClassDiagram || kind == uml_type::ScenarioDiagram || kind == uml_type::UseCaseDiagram) {
        notifyObservers(kind, operation, element);
        return;
    }
    // Reactions may take diagrams or packages out of these lists: each step reads the list anew.
    for (size_t i = 0; i < m_classDiagrams.size(); ++i) m_classDiagrams[i]->notify(kind, operation, element);
    for (size_t i = 0; i < m_useCaseDiagrams.size(); ++i) m_useCaseDiagrams[i]->notify(kind, operation, element);
    for (size_t i = 0; i < m_scenarioDiagrams.size(); ++i) m_scenarioDiagrams[i]->notify(kind, operation, element);
    for (size_t i = 0; i < m_categories.size(); ++i) m_categories[i]->notify(kind, operation, element);
    notifyObservers(kind, operation, element);
}

void UmlModelAccess::clearObservers(CMCategory* package) {
    package->m_observers.clear();
    for (CMClassDiagram* d : package->m_classDiagrams) d->clearObservers();
    for (CMUseCaseDiagram* d : package->m_useCaseDiagrams) d->clearObservers();
    for (CMScenarioDiagram* d : package->m_scenarioDiagrams) d->clearObservers();
    for (CMCategory* sub : package->m_categories) clearObservers(sub);
}
