// The component view: component packages, components, dependencies and component diagrams, their
// naming rules, deletion cascades and records in the model part.
//
// References: a diagram's lists point at elements of the model, and a dependency names its ends by
// OID. Whatever is deleted first leaves every diagram of the model and takes the dependencies that
// start or end at it along, so that no list keeps an element that is gone. Reading keeps the stored
// OIDs until the whole tree is read and then resolves them (a reference may point forward in the
// archive); a reference that finds nothing is dropped.
#include "libs/umlmodel/component_model.h"

#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"

#include <algorithm>

using umlmodel_detail::CountOf;
using umlmodel_detail::DestroyElements;
using umlmodel_detail::ElementAt;
using umlmodel_detail::FindByName;
using umlmodel_detail::FindByOid;
using umlmodel_detail::FirstInPackageTree;
using umlmodel_detail::ForEachInPackageTree;
using umlmodel_detail::IndexByOid;
using umlmodel_detail::TakeOut;

namespace {

// Elements are compared by address alone, so components, dependencies, diagrams and packages can
// share one set.
bool Holds(const std::unordered_set<const void*>& items, const void* item) { return items.count(item) != 0; }

// Reads a count and that many OIDs, kept for later resolution.
void ReadPendingOids(CArchive& ar, std::vector<LONG>& oids) {
    // The loop ends at the first failed read, so a damaged count larger than the data does not
    // keep it running, and the value from the failed read is not kept.
    const int count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        LONG oid = 0;
        ar >> oid;
        if (!ar.HasFailed()) oids.push_back(oid);
    }
}

template <class T, class Resolve>
void ResolvePending(std::vector<LONG>& pending, std::vector<T*>& list, const Resolve& resolve) {
    // Elements join the list in their stored order. Clearing the pending OIDs afterwards means
    // that a second call adds nothing.
    for (LONG oid : pending) {
        if (T* element = resolve(oid)) list.push_back(element);
    }
    pending.clear();
}

}  // namespace

// ---- CMComCat ----

IMPLEMENT_SERIAL(CMComCat, CMModelElement, 5)

CMComCat::CMComCat() { setClassType(uml_type::ComCategory); }

// A null parent makes this the top of a tree; top() stops there.
CMComCat::CMComCat(CMModel* model, CMComCat* parent, CString name)
    : CMModelElement(name), m_model(model), m_parent(parent) {
    setClassType(uml_type::ComCategory);
}

CMComCat::~CMComCat() {
    // The parent's dependencies that start or end here go first.
    if (m_parent) m_parent->dropDependenciesOf(this);
    // Then the packages below, in the order a recursive destruction would take, on a stack of our
    // own (a file may nest them many thousands deep); a package is deleted once it holds no
    // packages any more, and this package's own elements go last.
    struct Step {
        CMComCat* package;
        std::vector<CMComCat*> subs;
        size_t next;
    };
    // For a package holding A (which holds A1) and B, the packages are deleted in the order A1, A,
    // B, and then this package's own elements go.
    std::vector<Step> path;
    path.push_back(Step{this, {}, 0});
    // Swapping the list out leaves m_packages empty, so when a sub-package is finally deleted, its
    // own destructor finds nothing below it and does not recurse.
    path.back().subs.swap(m_packages);
    while (!path.empty()) {
        Step& top = path.back();
        if (top.next < top.subs.size()) {
            // The position moves on before the push below, because push_back may move the steps
            // and leave `top` invalid; the loop fetches it afresh each round.
            CMComCat* sub = top.subs[top.next++];
            // The parent is still on the stack and alive here. Its dependencies on this
            // sub-package go before the contents of the sub-package do.
            if (sub->m_parent) sub->m_parent->dropDependenciesOf(sub);
            Step step{sub, {}, 0};
            step.subs.swap(sub->m_packages);
            path.push_back(std::move(step));
            continue;
        }
        CMComCat* done = top.package;
        path.pop_back();
        done->destroyOwnElements();
        // This package is already inside its own destructor and must not be deleted again. The
        // others were detached with their lists swapped out, so this is the one place that frees
        // them.
        if (done != this) delete done;
    }
}

// Components go first because their destructor calls dropDependenciesOf on this package, which
// walks the dependencies and the diagrams and needs both still alive.
void CMComCat::destroyOwnElements() {
    DestroyElements(m_components);
    DestroyElements(m_dependencies);
    DestroyElements(m_diagrams);
}

const std::vector<CMComCat*>& UmlModelAccess::subPackages(const CMComCat* package) { return package->m_packages; }

// Each round deletes one dependency that starts or ends at the element, until none is left. Only
// this package's dependencies and diagrams are visited; forgetEverywhere does the same for the
// whole tree.
void CMComCat::dropDependenciesOf(const CMModelElement* element) {
    while (CMComDependency* dependency = findComDependency(element)) {
        // Diagrams hold plain pointers, so the dependency leaves them before it is freed.
        for (CMComDiagram* diagram : m_diagrams) TakeOut(diagram->m_dependencies, dependency);
        TakeOut(m_dependencies, dependency);
        delete dependency;
    }
}

// A package's record holds those of the packages below it between its components and its
// dependencies. The walk keeps its own stack, so a chain as deep as a file can make is read and
// written without recursion.
void CMComCat::Serialize(CArchive& ar) {
    // Reading sets names without setName and makes packages: the model's name index goes.
    if (!ar.IsStoring() && m_model) m_model->forgetComPackageNames();
    // `count` is the number of sub-packages in the record, taken from the list when storing and
    // from the archive when loading; `next` is the one to handle next.
    struct Step {
        CMComCat* package;
        size_t count;
        size_t next;
    };
    std::vector<Step> path;
    // The head is the package's own fields, its components and the number of sub-packages; the
    // tail is its dependencies and diagrams. For P holding A and B the order is head P, head A,
    // tail A, head B, tail B, tail P.
    path.push_back(Step{this, serializeHead(ar), 0});
    while (!path.empty()) {
        Step& top = path.back();
        // After a failed read no further sub-packages are made, however large the count was, and
        // the stack simply unwinds.
        if (top.next < top.count && !ar.HasFailed()) {
            // The package and index are copied out of the step because the push below may move the
            // steps in memory.
            CMComCat* package = top.package;
            const size_t index = top.next++;
            CMComCat* sub = nullptr;
            if (ar.IsStoring()) {
                sub = package->m_packages[index];
            } else {
                // Appended before it is read: a damaged record is destroyed with the tree.
                sub = new CMComCat(package->m_model, package);
                package->m_packages.push_back(sub);
            }
            path.push_back(Step{sub, sub->serializeHead(ar), 0});
            continue;
        }
        CMComCat* done = top.package;
        path.pop_back();
        done->serializeTail(ar);
    }
    // Resolving waits for the complete tree and runs from the top package alone, then visits each
    // package once. After a failed load the references stay pending.
    if (!ar.IsStoring() && IsTopLevel() && !ar.HasFailed()) {
        umlmodel_detail::ForEachInPackageTree(this, [this](CMComCat* package) { package->resolveAfterLoad(this); });
    }
}

// Gives the number of sub-packages whose records follow, which the walk in Serialize then handles.
size_t CMComCat::serializeHead(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        umlmodel_detail::WriteOwned(ar, m_components);
        ar << CountOf(m_packages);
        return m_packages.size();
    }
    // The empty name and kind 0 are overwritten when the component reads its record, but the
    // package must be right from the start: the component reaches the model through it to look up
    // its classes.
    umlmodel_detail::ReadOwned(ar, m_components, [this] { return new CMComElement(this, "", 0); });
    return static_cast<size_t>(umlmodel_detail::ReadCount(ar));
}

// Comes after the records of all sub-packages. When loading, the diagrams receive only OIDs here.
void CMComCat::serializeTail(CArchive& ar) {
    if (ar.IsStoring()) {
        umlmodel_detail::WriteOwned(ar, m_dependencies);
        umlmodel_detail::WriteOwned(ar, m_diagrams);
        return;
    }
    umlmodel_detail::ReadOwned(ar, m_dependencies, [this] { return new CMComDependency(this); });
    umlmodel_detail::ReadOwned(ar, m_diagrams, [this] { return new CMComDiagram(this, ""); });
}

void CMComCat::resolveAfterLoad(CMComCat* root) {
    // A dependency's end is a component of this package, a component package, or (drawn between
    // components that a diagram shows from elsewhere) a component of another package.
    auto resolvable = [&](LONG oid) {
        // The cheapest search comes first: this package's components, then the packages of the
        // whole tree, then its components. An OID of 0 never counts as an end.
        return oid != 0 && (findComElement(oid) || root->findComCat(oid) || root->findComElementAll(oid));
    };
    // Collected first, since taking entries out would disturb the walk over m_dependencies.
    std::vector<CMComDependency*> unresolved;
    for (CMComDependency* dependency : m_dependencies) {
        if (!resolvable(dependency->getSourceID()) || !resolvable(dependency->getTargetID()))
            unresolved.push_back(dependency);
    }
    // No diagram needs to be told, because they still hold OIDs instead of pointers. Dropping
    // these before the diagrams are resolved keeps a diagram from picking up a dependency that is
    // about to be freed.
    for (CMComDependency* dependency : unresolved) {
        TakeOut(m_dependencies, dependency);
        delete dependency;
    }
    for (CMComDiagram* diagram : m_diagrams) {
        // Components and packages may come from anywhere in the tree, but a diagram's dependencies
        // are looked up in its own package only.
        ResolvePending(diagram->m_pendingComponents, diagram->m_components,
                       [root](LONG oid) { return root->findComElementAll(oid); });
        ResolvePending(diagram->m_pendingDependencies, diagram->m_dependencies,
                       [this](LONG oid) { return findComDependency(oid); });
        ResolvePending(diagram->m_pendingPackages, diagram->m_packages,
                       [root](LONG oid) { return root->findComCat(oid); });
    }
}

// A kind not listed here gives an empty stereotype.
CString CMComCat::GetComElementStereoTypeString(int kind) const {
    switch (kind) {
    case uml_component_kind::Component: return "Component";
    case uml_component_kind::Subprogram: return "Subprogram";
    case uml_component_kind::Package: return "Package";
    case uml_component_kind::Task: return "Task";
    case uml_component_kind::DataBase: return "Data base";
    default: return "";
    }
}

CMComCat* CMComCat::top() {
    CMComCat* package = this;
    while (package->m_parent) package = package->m_parent;
    return package;
}

// A given name that already exists anywhere in the tree returns the existing component with its
// kind unchanged, and that component may belong to another package. Without a name, one is
// generated.
CMComElement* CMComCat::addComElement(CString* name, int kind) {
    CMComCat* root = top();
    CMComElement* component = nullptr;
    if (name) {
        if (CMComElement* existing = root->findComElementAll(*name)) return existing;
        component = new CMComElement(this, *name, kind);
    } else {
        // The count is only a starting guess, as deletions and renames leave gaps. With "Component
        // 1" and "Component 3" present, the count is 2, so "Component 3" is tried, found taken,
        // and "Component 4" is used.
        int n = root->getAllComElementCount() + 1;
        CString generated;
        for (;;) {
            generated.Format("%s%d", "Component ", n);
            if (!root->findComElementAll(generated)) break;
            ++n;
        }
        component = new CMComElement(this, generated, kind);
        // Only a component with a generated name gets its stereotype from the kind.
        component->setStereoType(GetComElementStereoTypeString(kind));
    }
    component->setType(kind);
    m_components.push_back(component);
    return component;
}

CMComElement* CMComCat::findComElement(CString name) const { return FindByName(m_components, name); }
CMComElement* CMComCat::findComElement(LONG oid) const { return FindByOid(m_components, oid); }

CMComElement* CMComCat::findComElementAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMComCat* p) { return p->findComElement(name); });
}

CMComElement* CMComCat::findComElementAll(LONG oid) const {
    return FirstInPackageTree(this, [oid](const CMComCat* p) { return p->findComElement(oid); });
}

// Counts this package and everything below it, so it must be called on the top package to count
// the whole tree.
int CMComCat::getAllComElementCount() const {
    int count = 0;
    ForEachInPackageTree(this, [&count](const CMComCat* p) { count += CountOf(p->m_components); });
    return count;
}

int CMComCat::ChangeComElementName(CMComElement* component, CString name) {
    // The name is stored trimmed, so the trimmed name is the one checked.
    CString newName = name;
    newName.Trim();
    // The search also finds the component itself, so renaming it to the name it already has gives
    // 0 and changes nothing.
    if (!component || findComElement(newName)) return 0;
    component->setName(name);
    return 1;
}

void CMComCat::deleteComElement(CMComElement* component) {
    // A component of another package, or null, is left alone.
    if (umlmodel_detail::PositionOf(m_components, component) < 0) return;
    // Dependencies and diagram entries in the whole tree go while the component is still alive.
    // Its destructor then finds no dependency left in this package.
    forgetEverywhere({component}, {component->getOID()});
    TakeOut(m_components, component);
    delete component;
}

// One dependency is allowed per direction: with 5 to 7 present, another 5 to 7 gives null, while 7
// to 5 is accepted. The ends are not checked for existence.
CMComDependency* CMComCat::addComDependency(LONG source, LONG target) {
    if (findComDependency(source, target)) return nullptr;
    CMComDependency* dependency = new CMComDependency(this, source, target);
    m_dependencies.push_back(dependency);
    return dependency;
}

CMComDependency* CMComCat::findComDependency(LONG oid) const { return FindByOid(m_dependencies, oid); }

CMComDependency* CMComCat::findComDependency(LONG source, LONG target) const {
    for (CMComDependency* dependency : m_dependencies) {
        if (dependency->getSourceID() == source && dependency->getTargetID() == target) return dependency;
    }
    return nullptr;
}

// Finds a dependency by one of its ends, whereas the overload that takes a single LONG finds it by
// its own OID. The first one that touches the element is returned, whether as source or target.
CMComDependency* CMComCat::findComDependency(const CMModelElement* element) const {
    if (!element) return nullptr;
    for (CMComDependency* dependency : m_dependencies) {
        if (dependency->touches(element->getOID())) return dependency;
    }
    return nullptr;
}

void CMComCat::deleteComDependency(CMComDependency* dependency) {
    if (umlmodel_detail::PositionOf(m_dependencies, dependency) < 0) return;
    // No OIDs are passed because the ends of a dependency are components or packages; only the
    // diagrams have to forget it.
    forgetEverywhere({dependency}, {});
    TakeOut(m_dependencies, dependency);
    delete dependency;
}

CMComDiagram* CMComCat::addComDiagram(CString name) {
    // Diagram names are checked within this package only, and a name already in use gives the
    // existing diagram.
    if (CMComDiagram* existing = findComDiagram(name)) return existing;
    CMComDiagram* diagram = new CMComDiagram(this, name);
    m_diagrams.push_back(diagram);
    return diagram;
}

CMComDiagram* CMComCat::findComDiagram(CString name) const { return FindByName(m_diagrams, name); }

CMComDiagram* CMComCat::findComDiagramAll(CString name) const {
    return FirstInPackageTree(this, [&name](const CMComCat* p) { return p->findComDiagram(name); });
}

// The diagram does not own what it shows, so its components, dependencies and packages stay in the
// model.
void CMComCat::deleteComDiagram(CMComDiagram* diagram) {
    if (TakeOut(m_diagrams, diagram)) delete diagram;
}

CMComCat* CMComCat::addNewComCat(CString* name) {
    // The model's name index answers for a package of the model; a tree without one is searched.
    CMModel* model = m_model && m_model->getRootComCat() ? m_model : nullptr;
    // Exactly one of `model` and `root` is set, and `taken` relies on that.
    CMComCat* root = model ? nullptr : top();
    auto taken = [model, root](const CString& packageName) {
        return model ? model->hasComPackageNamed(packageName) : root->findComCat(packageName) != nullptr;
    };
    CString packageName;
    if (name) {
        // The name is stored trimmed, so the trimmed name is the one that must be free.
        packageName = *name;
        packageName.Trim();
        // A taken name is refused with null, unlike addComElement, which gives back the existing
        // element.
        if (taken(packageName)) return nullptr;
    } else {
        // Starts from the number of packages below this one: with two of them, "Package 3" is
        // tried first. Names in use elsewhere in the tree are skipped by the loop.
        int n = getAllComCatsCount();
        do {
            packageName.Format("%s%d", "Package ", ++n);
        } while (taken(packageName));
    }
    // Named as it is made, so that the index it joins stays whole.
    CMComCat* package = new CMComCat(m_model, this, packageName);
    m_packages.push_back(package);
    // The index must learn of the new package, or the next check would report its name as free.
    if (model) model->noteComPackageAdded(packageName);
    return package;
}

// Both names are passed so that the index can follow the change.
void CMComCat::nameChanged(const CString& before) {
    if (m_model) m_model->noteComPackageRenamed(before, getName());
}

// The search includes this package itself, and the name must match exactly, without trimming.
CMComCat* CMComCat::findComCat(CString name) {
    return FirstInPackageTree(this, [&name](CMComCat* p) { return p->getName() == name ? p : nullptr; });
}

CMComCat* CMComCat::findComCat(LONG oid) {
    return FirstInPackageTree(this, [oid](CMComCat* p) { return p->getOID() == oid ? p : nullptr; });
}

// Each package adds its direct children, so the starting package is not counted. A root holding A
// (which holds A1) and B gives 2 + 1 + 0 + 0 = 3.
int CMComCat::getAllComCatsCount() const {
    int count = 0;
    ForEachInPackageTree(this, [&count](const CMComCat* p) { count += CountOf(p->m_packages); });
    return count;
}

void CMComCat::deleteComCat(CMComCat* package) {
    if (umlmodel_detail::PositionOf(m_packages, package) < 0) return;
    // A whole subtree of names disappears, so the index is dropped as a unit instead of being
    // corrected name by name.
    if (m_model) m_model->forgetComPackageNames();
    std::unordered_set<const void*> items;
    std::vector<LONG> oids;
    package->collectTree(&items, &oids);
    // Runs while the subtree is still attached and alive, because the walk starts at the top
    // package and passes through it as well.
    forgetEverywhere(std::move(items), oids);
    TakeOut(m_packages, package);
    delete package;
}

// Everything in the subtree goes into `items`, but only packages and components add an OID, since
// only they can be the end of a dependency.
void CMComCat::collectTree(std::unordered_set<const void*>* items, std::vector<LONG>* oids) const {
    ForEachInPackageTree(this, [items, oids](const CMComCat* p) {
        items->insert(p);
        oids->push_back(p->getOID());
        for (CMComElement* component : p->m_components) {
            items->insert(component);
            oids->push_back(component->getOID());
        }
        items->insert(p->m_dependencies.begin(), p->m_dependencies.end());
        items->insert(p->m_diagrams.begin(), p->m_diagrams.end());
    });
}

void CMComCat::forgetEverywhere(std::unordered_set<const void*> items, const std::vector<LONG>& oids) {
    // The dependencies that would be left naming a doomed end go with it.
    std::vector<CMComDependency*> dependents;
    // The list grows while it is being walked, level by level. It is indexed instead of iterated
    // because an insertion may move its storage.
    std::vector<CMComCat*> packages{top()};
    for (size_t i = 0; i < packages.size(); ++i) {
        for (CMComDependency* dependency : packages[i]->m_dependencies) {
            // A dependency that is itself doomed is freed by whoever deletes its owner; listing it
            // here too would free it twice.
            if (Holds(items, dependency)) continue;
            if (std::any_of(oids.begin(), oids.end(), [&](LONG oid) { return dependency->touches(oid); }))
                dependents.push_back(dependency);
        }
        packages.insert(packages.end(), packages[i]->m_packages.begin(), packages[i]->m_packages.end());
    }
    // Added before the diagrams are filtered, so that the dependents leave the diagrams in the
    // same pass as the doomed elements.
    items.insert(dependents.begin(), dependents.end());
    for (CMComCat* package : packages) {
        for (CMComDiagram* diagram : package->m_diagrams) {
            // Doomed diagrams are skipped, as they are about to go themselves.
            if (!Holds(items, diagram)) diagram->forget(items);
        }
    }
    // Freed last, once no surviving diagram points at them. Each is taken out of the package that
    // owns it, which can be any in the tree.
    for (CMComDependency* dependency : dependents) {
        TakeOut(dependency->getComCat()->m_dependencies, dependency);
        delete dependency;
    }
}

// Called from the destructor of CMClass. It only removes the class from the components' lists and
// frees nothing.
void CMComCat::deleteClass(CMClass* cls) {
    ForEachInPackageTree(this, [cls](CMComCat* p) {
        for (CMComElement* component : p->m_components) component->removeClass(cls);
    });
}

CMComElement* CMComCat::getComElementAt(int index) const { return ElementAt(m_components, index); }
CMComCat* CMComCat::getComCatAt(int index) const { return ElementAt(m_packages, index); }
CMComDependency* CMComCat::getComDependencyAt(int index) const { return ElementAt(m_dependencies, index); }
CMComDiagram* CMComCat::getComDiagramAt(int index) const { return ElementAt(m_diagrams, index); }

// ---- CMComElement ----

IMPLEMENT_SERIAL(CMComElement, CMModelElement, 5)

CMComElement::CMComElement() { setClassType(uml_type::ComElement); }

CMComElement::CMComElement(CMComCat* package, CString name, int kind)
    : CMModelElement(name), m_package(package), m_kind(kind) {
    setClassType(uml_type::ComElement);
}

CMComElement::~CMComElement() {
    // The package's dependencies that start or end here go first.
    if (m_package) m_package->dropDependenciesOf(this);
    m_classes.clear();
}

void CMComElement::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kind;
        // Classes belong to the class packages, so only their OIDs are stored here.
        umlmodel_detail::WriteOids(ar, m_classes);
        return;
    }
    ar >> m_kind;
    CMModel* model = m_package ? m_package->getModel() : nullptr;
    CMCategory* root = model ? model->getRootCategory() : nullptr;
    // Looked up immediately, not kept pending as in a diagram, so the class packages must have
    // been read before the component packages for the classes to be found.
    umlmodel_detail::ReadOids(ar, m_classes, [root](LONG oid) { return umlmodel_detail::FindClassByOid(root, oid); });
}

void CMComElement::AddClass(CMClass* cls) { umlmodel_detail::AppendOnce(m_classes, cls); }

void CMComElement::removeClass(CMClass* cls) { TakeOut(m_classes, cls); }

CMClass* CMComElement::getClassAt(int index) const { return ElementAt(m_classes, index); }

// ---- CMComDependency ----

IMPLEMENT_SERIAL(CMComDependency, CMModelElement, 5)

CMComDependency::CMComDependency() { setClassType(uml_type::ComDependency); }

CMComDependency::CMComDependency(CMComCat* package) : m_package(package) { setClassType(uml_type::ComDependency); }

CMComDependency::CMComDependency(CMComCat* package, LONG source, LONG target)
    : m_source(source), m_target(target), m_package(package) {
    setClassType(uml_type::ComDependency);
}

CMComDependency::~CMComDependency() = default;

void CMComDependency::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        // The ends are stored as bare OIDs; resolveAfterLoad later drops a dependency whose end
        // cannot be found.
        ar << m_source << m_target;
    } else {
        ar >> m_source >> m_target;
    }
}

// ---- CMComDiagram ----

IMPLEMENT_SERIAL(CMComDiagram, CMModelElement, 5)

CMComDiagram::CMComDiagram() { setClassType(uml_type::ComDiagram); }

CMComDiagram::CMComDiagram(CMComCat* package, CString name) : CMModelElement(name), m_package(package) {
    setClassType(uml_type::ComDiagram);
}

CMComDiagram::~CMComDiagram() = default;

// When loading, only the pending lists are filled. The diagram shows nothing until its package
// resolves them in resolveAfterLoad.
void CMComDiagram::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        umlmodel_detail::WriteOids(ar, m_components);
        umlmodel_detail::WriteOids(ar, m_dependencies);
        umlmodel_detail::WriteOids(ar, m_packages);
        return;
    }
    ReadPendingOids(ar, m_pendingComponents);
    ReadPendingOids(ar, m_pendingDependencies);
    ReadPendingOids(ar, m_pendingPackages);
}

// The component is made in the diagram's package and then shown here. It may be an existing one,
// since the package returns the component that already bears the name.
CMComElement* CMComDiagram::addComElement(CString* name, int kind) {
    CMComElement* component = m_package ? m_package->addComElement(name, kind) : nullptr;
    insertComElement(component);
    return component;
}

void CMComDiagram::insertComElement(CMComElement* component) {
    // Null is ignored, so the add methods can pass on a refused or failed result unchecked.
    if (component) m_components.push_back(component);
}

void CMComDiagram::insertComDependency(CMComDependency* dependency) {
    if (dependency) m_dependencies.push_back(dependency);
}

void CMComDiagram::insertComCat(CMComCat* package) {
    if (package) m_packages.push_back(package);
}

CMComElement* CMComDiagram::getComElement(LONG oid) const { return FindByOid(m_components, oid); }

// Matches by OID, whereas findComCat below compares pointers.
int CMComDiagram::findComElement(const CMComElement* component) const { return IndexByOid(m_components, component); }

// The component stays in its package and only leaves this diagram, but the dependencies shown here
// that touch it are deleted from the package too.
void CMComDiagram::removeComElement(CMComElement* component) {
    const int index = IndexByOid(m_components, component);
    if (index < 0) return;
    m_components.erase(m_components.begin() + index);
    const LONG oid = component->getOID();
    // The index advances only past entries that stay, because an erase moves the next one into
    // place. With d1 and d3 touching the component in d1, d2, d3, erasing d1 leaves d2 at 0, which
    // is kept, and d3 at 1, which is erased.
    for (size_t i = 0; i < m_dependencies.size();) {
        CMComDependency* dependency = m_dependencies[i];
        if (!dependency->touches(oid)) {
            ++i;
            continue;
        }
        // Leaves this list before the package frees it, so the walk never meets a deleted
        // dependency.
        m_dependencies.erase(m_dependencies.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_package) m_package->deleteComDependency(dependency);
    }
}

// If the package already has this dependency, the result is null and nothing is added to the
// diagram.
CMComDependency* CMComDiagram::addComDependency(LONG source, LONG target) {
    CMComDependency* dependency = m_package ? m_package->addComDependency(source, target) : nullptr;
    insertComDependency(dependency);
    return dependency;
}

CMComDependency* CMComDiagram::findComDependency(LONG oid) const { return FindByOid(m_dependencies, oid); }

// Removes the dependency from the model as well as from the diagram, unlike removeComCat, which
// leaves the package in the model.
void CMComDiagram::removeComDependency(CMComDependency* dependency) {
    if (!dependency) return;
    TakeOut(m_dependencies, dependency);
    if (m_package) m_package->deleteComDependency(dependency);
}

CMComCat* CMComDiagram::addNewComCat(CString* name) {
    CMComCat* package = m_package ? m_package->addNewComCat(name) : nullptr;
    insertComCat(package);
    return package;
}

// Returns the package if it was shown here and null if it was not.
CMComCat* CMComDiagram::removeComCat(CMComCat* package) { return TakeOut(m_packages, package) ? package : nullptr; }

CMComCat* CMComDiagram::getComCat(LONG oid) const { return FindByOid(m_packages, oid); }

int CMComDiagram::findComCat(const CMComCat* package) const { return umlmodel_detail::PositionOf(m_packages, package); }

CMComElement* CMComDiagram::getComElementAt(int index) const { return ElementAt(m_components, index); }
CMComDependency* CMComDiagram::getComDependencyAt(int index) const { return ElementAt(m_dependencies, index); }
CMComCat* CMComDiagram::getComCatAt(int index) const { return ElementAt(m_packages, index); }

// The set may mix kinds of elements, so all three lists are filtered. Nothing is freed here; the
// caller does that afterwards.
void CMComDiagram::forget(const std::unordered_set<const void*>& doomed) {
    umlmodel_detail::EraseDoomed(m_components, doomed);
    umlmodel_detail::EraseDoomed(m_dependencies, doomed);
    umlmodel_detail::EraseDoomed(m_packages, doomed);
}
