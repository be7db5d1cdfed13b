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

CMCategory::CMCategory(CMModel* model, CMCategory* parent, CString name)
    : CMModelElement(name), m_model(model), m_parent(parent) {
    setClassType(uml_type::Category);
}

void CMCategory::nameChanged(const CString& before) {
    if (m_model) m_model->notePackageRenamed(before, getName());
}

CMCategory::~CMCategory() {
    destroyOwnElements();
    // The packages below go in the order a recursive destruction would take, each one's elements
    // as it is reached and its state model as it is left, but on a stack of our own: a file may
    // nest packages many thousands deep. A package is deleted once it holds no packages any more.
    struct Step {
        CMCategory* package;
        std::vector<CMCategory*> subs;
        size_t next;
    };
    std::vector<Step> path;
    path.push_back(Step{this, {}, 0});
    path.back().subs.swap(m_categories);
    while (!path.empty()) {
        Step& top = path.back();
        if (top.next < top.subs.size()) {
            CMCategory* sub = top.subs[top.next++];
            sub->destroyOwnElements();
            Step step{sub, {}, 0};
            step.subs.swap(sub->m_categories);
            path.push_back(std::move(step));
            continue;
        }
        CMCategory* done = top.package;
        path.pop_back();
        if (done != this) delete done;
    }
    if (m_stateModel && m_model) m_model->DeleteStateModel(this);
}

void CMCategory::destroyOwnElements() {
    umlmodel_detail::DestroyElements(m_associations);
    umlmodel_detail::DestroyElements(m_generalizations);
    umlmodel_detail::DestroyElements(m_classes);
    umlmodel_detail::DestroyElements(m_useCases);
    umlmodel_detail::DestroyElements(m_classDiagrams);
    umlmodel_detail::DestroyElements(m_useCaseDiagrams);
    umlmodel_detail::DestroyElements(m_scenarioDiagrams);
}

const std::vector<CMCategory*>& UmlModelAccess::subPackages(const CMCategory* package) { return package->m_categories; }

// ---- The model part ----

// The record of the package is its own part, then those of the packages below it, depth first. The
// walk keeps its own stack, so a chain of packages as deep as a file can make is read and written
// without recursion.
void CMCategory::Serialize(CArchive& ar) {
    // Reading sets names without setName and makes packages: the model's name index goes.
    if (!ar.IsStoring() && m_model) m_model->forgetPackageNames();
    struct Step {
        CMCategory* package;
        size_t count;
        size_t next;
    };
    std::vector<Step> path;
    path.push_back(Step{this, serializeOwn(ar), 0});
    while (!path.empty()) {
        Step& top = path.back();
        if (top.next >= top.count || ar.HasFailed()) {
            path.pop_back();
            continue;
        }
        CMCategory* package = top.package;
        const size_t index = top.next++;
        CMCategory* sub = nullptr;
        if (!ar.IsStoring() && package->phase() == 0) {
            // The first pass makes the packages; it appends each before reading it, so that a
            // damaged record leaves it in the list to be destroyed with the tree.
            sub = new CMCategory(package->m_model, package);
            package->m_categories.push_back(sub);
        } else {
            sub = package->m_categories[index];
        }
        path.push_back(Step{sub, sub->serializeOwn(ar), 0});
    }
}

int CMCategory::phase() const { return m_model ? m_model->getPhase() : 0; }

size_t CMCategory::serializeOwn(CArchive& ar) {
    CMModelElement::Serialize(ar);
    switch (phase()) {
    case 0: return serializeElements(ar);
    case 1: serializeRelations(ar); break;
    default: serializeDiagrams(ar); break;
    }
    return serializeSubPackageCount(ar) ? m_categories.size() : 0;
}

size_t CMCategory::serializeElements(CArchive& ar) {
    using umlmodel_detail::ReadOwned;
    using umlmodel_detail::WriteOwned;
    if (ar.IsStoring()) {
        ar << m_stateModelOid;
        WriteOwned(ar, m_classes);
        WriteOwned(ar, m_useCases);
        ar << getCategoriesCount();
        return m_categories.size();
    }
    ar >> m_stateModelOid;
    ReadOwned(ar, m_classes, [this] { return new CMClass(this, "", 0); });
    ReadOwned(ar, m_useCases, [this] { return new CMUseCase(this, ""); });
    return static_cast<size_t>(umlmodel_detail::ReadCount(ar));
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
}

// ---- Search by kind and OID ----

CMModelElement* CMCategory::findElement(char kind, LONG oid) {
    using umlmodel_detail::FindByOid;
    using umlmodel_detail::FirstInPackageTree;
    switch (kind) {
    case uml_type::Class: {
        // A package's classes, then everything below it, then its use cases: the order in which a
        // class or use case with a repeated OID (a damaged file) has always been found.
        struct Step {
            CMCategory* package;
            size_t next;
        };
        std::vector<Step> path;
        if (CMClass* cls = FindByOid(m_classes, oid)) return cls;
        path.push_back(Step{this, 0});
        while (!path.empty()) {
            Step& top = path.back();
            if (top.next < top.package->m_categories.size()) {
                CMCategory* sub = top.package->m_categories[top.next++];
                if (CMClass* cls = FindByOid(sub->m_classes, oid)) return cls;
                path.push_back(Step{sub, 0});
                continue;
            }
            if (CMUseCase* useCase = FindByOid(top.package->m_useCases, oid)) return useCase;
            path.pop_back();
        }
        return nullptr;
    }
    case uml_type::Category: {
        if (getOID() == oid) return this;
        // Each package's own list is searched before the packages below its entries.
        return FirstInPackageTree(this, [oid](CMCategory* p) { return FindByOid(p->m_categories, oid); });
    }
    case uml_type::UseCase:
    case uml_type::Association:
    case uml_type::Generalization:
    case uml_type::ClassDiagram:
    case uml_type::ScenarioDiagram:
    case uml_type::UseCaseDiagram:
        return FirstInPackageTree(this, [kind, oid](CMCategory* p) -> CMModelElement* {
            switch (kind) {
            case uml_type::UseCase: return FindByOid(p->m_useCases, oid);
            case uml_type::Association: return FindByOid(p->m_associations, oid);
            case uml_type::Generalization: return FindByOid(p->m_generalizations, oid);
            case uml_type::ClassDiagram: return FindByOid(p->m_classDiagrams, oid);
            case uml_type::ScenarioDiagram: return FindByOid(p->m_scenarioDiagrams, oid);
            default: return FindByOid(p->m_useCaseDiagrams, oid);
            }
        });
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
    // Each package's diagrams as the walk reaches it, its observers as it leaves it, on a stack of
    // our own (the tree may be thousands deep). Reactions may take diagrams or packages out of
    // these lists: each step reads the list anew.
    struct Step {
        CMCategory* package;
        size_t next;
    };
    std::vector<Step> path;
    notifyDiagrams(kind, operation, element);
    path.push_back(Step{this, 0});
    while (!path.empty()) {
        Step& top = path.back();
        if (top.next < top.package->m_categories.size()) {
            CMCategory* sub = top.package->m_categories[top.next++];
            sub->notifyDiagrams(kind, operation, element);
            path.push_back(Step{sub, 0});
            continue;
        }
        CMCategory* left = top.package;
        path.pop_back();
        left->notifyObservers(kind, operation, element);
    }
}

void CMCategory::notifyDiagrams(char kind, char operation, void* element) {
    for (size_t i = 0; i < m_classDiagrams.size(); ++i) m_classDiagrams[i]->notify(kind, operation, element);
    for (size_t i = 0; i < m_useCaseDiagrams.size(); ++i) m_useCaseDiagrams[i]->notify(kind, operation, element);
    for (size_t i = 0; i < m_scenarioDiagrams.size(); ++i) m_scenarioDiagrams[i]->notify(kind, operation, element);
}

void UmlModelAccess::clearObservers(CMCategory* package) {
    umlmodel_detail::ForEachInPackageTree(package, [](CMCategory* p) {
        p->m_observers.clear();
        for (CMClassDiagram* d : p->m_classDiagrams) d->clearObservers();
        for (CMUseCaseDiagram* d : p->m_useCaseDiagrams) d->clearObservers();
        for (CMScenarioDiagram* d : p->m_scenarioDiagrams) d->clearObservers();
    });
}
