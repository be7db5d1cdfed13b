// CMCategory: construction and destruction of a package, its three passes of the model part, the
// search by kind and OID, and the routing of change notifications down the package tree.
#include "libs/umlmodel/category.h"

#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/scenario.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// Destroys what a list held, after emptying it, so that nothing reached during a destruction
// finds the list's old entries.
template <class T>
void DestroyAll(std::vector<T*>& list) {
    std::vector<T*> doomed;
    doomed.swap(list);
    for (T* element : doomed) delete element;
}

template <class T>
void WriteCount(CArchive& ar, const std::vector<T*>& list) {
    ar << static_cast<int>(list.size());
}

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
    DestroyAll(m_associations);
    DestroyAll(m_generalizations);
    DestroyAll(m_classes);
    DestroyAll(m_useCases);
    DestroyAll(m_classDiagrams);
    DestroyAll(m_useCaseDiagrams);
    DestroyAll(m_scenarioDiagrams);
    DestroyAll(m_categories);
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
    if (ar.IsStoring()) {
        ar << m_stateModelOid;
        WriteCount(ar, m_classes);
        for (CMClass* cls : m_classes) cls->Serialize(ar);
        WriteCount(ar, m_useCases);
        for (CMUseCase* useCase : m_useCases) useCase->Serialize(ar);
        WriteCount(ar, m_categories);
        for (CMCategory* package : m_categories) package->Serialize(ar);
        return;
    }
    ar >> m_stateModelOid;
    int count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMClass* cls = new CMClass(this, "", 0);
        m_classes.push_back(cls);
        cls->Serialize(ar);
    }
    count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMUseCase* useCase = new CMUseCase(this, "");
        m_useCases.push_back(useCase);
        useCase->Serialize(ar);
    }
    count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMCategory* package = new CMCategory(m_model, this);
        m_categories.push_back(package);
        package->Serialize(ar);
    }
}

// The later passes read the sub-packages the first pass made; a count that differs from theirs
// is damaged data.
bool CMCategory::serializeSubPackageCount(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteCount(ar, m_categories);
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
        WriteCount(ar, m_generalizations);
        for (CMGeneralization* g : m_generalizations) g->Serialize(ar);
        WriteCount(ar, m_associations);
        for (CMAssociation* a : m_associations) a->Serialize(ar);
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
    if (ar.IsStoring()) {
        WriteCount(ar, m_classDiagrams);
        for (CMClassDiagram* d : m_classDiagrams) d->Serialize(ar);
        WriteCount(ar, m_useCaseDiagrams);
        for (CMUseCaseDiagram* d : m_useCaseDiagrams) d->Serialize(ar);
        WriteCount(ar, m_scenarioDiagrams);
        for (CMScenarioDiagram* d : m_scenarioDiagrams) d->Serialize(ar);
    } else {
        int count = umlmodel_detail::ReadCount(ar);
        for (int i = 0; i < count && !ar.HasFailed(); ++i) {
            CMClassDiagram* d = new CMClassDiagram(this, "");
            m_classDiagrams.push_back(d);
            d->Serialize(ar);
        }
        count = umlmodel_detail::ReadCount(ar);
        for (int i = 0; i < count && !ar.HasFailed(); ++i) {
            CMUseCaseDiagram* d = new CMUseCaseDiagram(this, "");
            m_useCaseDiagrams.push_back(d);
            d->Serialize(ar);
        }
        count = umlmodel_detail::ReadCount(ar);
        for (int i = 0; i < count && !ar.HasFailed(); ++i) {
            CMScenarioDiagram* d = new CMScenarioDiagram(this);
            m_scenarioDiagrams.push_back(d);
            d->Serialize(ar);
        }
    }
    if (!serializeSubPackageCount(ar)) return;
    for (size_t i = 0; i < m_categories.size() && !ar.HasFailed(); ++i) m_categories[i]->Serialize(ar);
}

// ---- Search by kind and OID ----

namespace {

template <class T>
T* ByOid(const std::vector<T*>& list, LONG oid) {
    for (T* element : list) {
        if (element->getOID() == oid) return element;
    }
    return nullptr;
}

}  // namespace

CMModelElement* CMCategory::findElement(char kind, LONG oid) {
    switch (kind) {
    case uml_type::Class: {
        if (CMClass* cls = ByOid(m_classes, oid)) return cls;
        for (CMCategory* package : m_categories) {
            if (CMModelElement* found = package->findElement(uml_type::Class, oid)) return found;
        }
        if (CMUseCase* useCase = ByOid(m_useCases, oid)) return useCase;
        for (CMCategory* package : m_categories) {
            if (CMModelElement* found = package->findElement(uml_type::UseCase, oid)) return found;
        }
        return nullptr;
    }
    case uml_type::Category: {
        if (getOID() == oid) return this;
        if (CMCategory* package = ByOid(m_categories, oid)) return package;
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
        case uml_type::UseCase: own = ByOid(m_useCases, oid); break;
        case uml_type::Association: own = ByOid(m_associations, oid); break;
        case uml_type::Generalization: own = ByOid(m_generalizations, oid); break;
        case uml_type::ClassDiagram: own = ByOid(m_classDiagrams, oid); break;
        case uml_type::ScenarioDiagram: own = ByOid(m_scenarioDiagrams, oid); break;
        default: own = ByOid(m_useCaseDiagrams, oid); break;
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

void CMCategory::addObserver(CModelObserver* observer) {
    if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
    m_observers.push_back(observer);
}

void CMCategory::notifyObservers(char kind, char operation, void* element) {
    // An observer may register another while it is told; that one hears the next change.
    const size_t count = m_observers.size();
    for (size_t i = 0; i < count && i < m_observers.size(); ++i) m_observers[i]->modelChanged(kind, operation, element);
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
