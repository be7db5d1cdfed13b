// CMDiagram, CMClassDiagram and CMUseCaseDiagram: the references a class or use-case diagram shows,
// its reactions to the changes its package routes to it, and its record in the diagrams pass of the
// model part. Classes, use cases and packages resolve on the whole model, associations and
// generalizations on the diagram's own package; a reference that finds nothing is dropped.
#include "libs/umlmodel/diagrams.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/relations.h"

#include <algorithm>

using umlmodel_detail::ElementAt;
using umlmodel_detail::FindByOid;
using umlmodel_detail::IndexByOid;
using umlmodel_detail::PositionOf;
using umlmodel_detail::ReadOids;
using umlmodel_detail::WriteOids;
using umlmodel_detail::TakeOut;

// ---- CMDiagram ----

IMPLEMENT_SERIAL(CMDiagram, CMModelElement, 5)

CMDiagram::CMDiagram() = default;

CMDiagram::CMDiagram(CString name, int objectType) : CMModelElement(name), m_objectType(objectType), m_visible(true) {}

CMDiagram::~CMDiagram() = default;

void CMDiagram::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    umlmodel_detail::SerializeFlag<BYTE>(ar, m_visible);
    umlmodel_detail::SerializeFlag<BYTE>(ar, m_useCaseView);
    if (ar.IsStoring()) {
        ar << m_objectType << m_useCaseName;
    } else {
        ar >> m_objectType >> m_useCaseName;
    }
}

void CMDiagram::setUseCaseName(CString name) {
    m_useCaseName = name;
    m_useCaseView = true;
}

// ---- CMClassDiagram ----

IMPLEMENT_SERIAL(CMClassDiagram, CMModelElement, 5)

CMClassDiagram::CMClassDiagram() { setClassType(uml_type::ClassDiagram); }

CMClassDiagram::CMClassDiagram(CMCategory* package, CString name)
    : CMDiagram(name, uml_diagram::ClassDiagram), m_package(package) {
    setClassType(uml_type::ClassDiagram);
}

CMClassDiagram::~CMClassDiagram() = default;

void CMClassDiagram::Serialize(CArchive& ar) {
    CMDiagram::Serialize(ar);
    if (ar.IsStoring()) {
        WriteOids(ar, m_classes);
        WriteOids(ar, m_useCases);
        WriteOids(ar, m_associations);
        WriteOids(ar, m_generalizations);
        WriteOids(ar, m_categories);
        return;
    }
    CMCategory* own = m_package;
    CMCategory* root = own ? umlmodel_detail::LookupRoot(own) : nullptr;
    ReadOids(ar, m_classes, [root](LONG oid) { return root ? umlmodel_detail::FindClassByOid(root, oid) : nullptr; });
    ReadOids(ar, m_useCases, [root](LONG oid) {
        return root ? static_cast<CMUseCase*>(root->findElement(uml_type::UseCase, oid)) : nullptr;
    });
    ReadOids(ar, m_associations, [own](LONG oid) {
        return own ? static_cast<CMAssociation*>(own->findElement(uml_type::Association, oid)) : nullptr;
    });
    ReadOids(ar, m_generalizations, [own](LONG oid) {
        return own ? static_cast<CMGeneralization*>(own->findElement(uml_type::Generalization, oid)) : nullptr;
    });
    ReadOids(ar, m_categories, [root](LONG oid) {
        return root ? static_cast<CMCategory*>(root->findElement(uml_type::Category, oid)) : nullptr;
    });
}

void CMClassDiagram::insertClass(CMClass* cls) {
    if (cls) m_classes.push_back(cls);
}
void CMClassDiagram::insertAssociation(CMAssociation* association) {
    if (association) m_associations.push_back(association);
}
void CMClassDiagram::insertGeneralization(CMGeneralization* generalization) {
    if (generalization) m_generalizations.push_back(generalization);
}
void CMClassDiagram::insertCategory(CMCategory* package) {
    if (package) m_categories.push_back(package);
}
void CMClassDiagram::insertUseCase(CMUseCase* useCase) {
    if (useCase) m_useCases.push_back(useCase);
}

CMClass* CMClassDiagram::addClass(CString* name, int kind) {
    CMClass* cls = m_package ? m_package->addNewClass(name, kind) : nullptr;
    insertClass(cls);
    return cls;
}

CMUseCase* CMClassDiagram::addUseCase(CString* name) {
    CMUseCase* useCase = m_package ? m_package->addUseCase(name) : nullptr;
    insertUseCase(useCase);
    return useCase;
}

CMCategory* CMClassDiagram::addNewCategory(CString* name) {
    CMCategory* package = m_package ? m_package->addNewCategory(name) : nullptr;
    insertCategory(package);
    return package;
}

CMAssociation* CMClassDiagram::addAssociation(CMClass* classA, CMClass* classB, char kind) {
    CMAssociation* association = m_package ? m_package->addAssociation(classA, classB, kind) : nullptr;
    insertAssociation(association);
    return association;
}

CMGeneralization* CMClassDiagram::addGeneralization(CMClass* superClass, CMClass* derivedClass) {
    CMGeneralization* g = m_package ? m_package->addGeneralization(superClass, derivedClass) : nullptr;
    insertGeneralization(g);
    return g;
}

CMClass* CMClassDiagram::removeClass(CMClass* cls) {
    if (!TakeOut(m_classes, cls)) return nullptr;
    notifyObservers(uml_type::Class, uml_change::Deleted, cls);
    removeRelationsOf(cls);
    return cls;
}

CMUseCase* CMClassDiagram::removeUseCase(CMUseCase* useCase) {
    if (!TakeOut(m_useCases, useCase)) return nullptr;
    notifyObservers(uml_type::UseCase, uml_change::Deleted, useCase);
    removeRelationsOf(useCase);
    return useCase;
}

// A class's own generalizations (as the derived class) and its associations cannot be shown
// without it.
void CMClassDiagram::removeRelationsOf(const CMClass* cls) {
    std::vector<CMGeneralization*> generalizations;
    for (int i = 0; i < cls->getGeneralizationsCount(); ++i) generalizations.push_back(cls->getGeneralizationAt(i));
    for (CMGeneralization* g : generalizations) removeGeneralization(g);
    std::vector<CMAssociation*> associations;
    for (int i = 0; i < cls->getRolesCount(); ++i) {
        if (CMRole* role = cls->getRoleAt(i)) associations.push_back(role->getAssociation());
    }
    for (CMAssociation* association : associations) removeAssociation(association);
}

CMAssociation* CMClassDiagram::removeAssociation(CMAssociation* association) {
    if (!TakeOut(m_associations, association)) return nullptr;
    notifyObservers(uml_type::Association, uml_change::Deleted, association);
    return association;
}

CMGeneralization* CMClassDiagram::removeGeneralization(CMGeneralization* generalization) {
    if (!TakeOut(m_generalizations, generalization)) return nullptr;
    notifyObservers(uml_type::Generalization, uml_change::Deleted, generalization);
    return generalization;
}

CMCategory* CMClassDiagram::removeCategory(CMCategory* package) {
    if (!TakeOut(m_categories, package)) return nullptr;
    notifyObservers(uml_type::Category, uml_change::Deleted, package);
    return package;
}

CMClass* CMClassDiagram::getClassAt(int index) const { return ElementAt(m_classes, index); }
CMAssociation* CMClassDiagram::getAssociationAt(int index) const { return ElementAt(m_associations, index); }
CMGeneralization* CMClassDiagram::getGeneralizationAt(int index) const { return ElementAt(m_generalizations, index); }
CMCategory* CMClassDiagram::getCategoryAt(int index) const { return ElementAt(m_categories, index); }
CMUseCase* CMClassDiagram::getUseCaseAt(int index) const { return ElementAt(m_useCases, index); }
CMClass* CMClassDiagram::getClass(LONG oid) const { return FindByOid(m_classes, oid); }
CMCategory* CMClassDiagram::getCategory(LONG oid) const { return FindByOid(m_categories, oid); }
CMUseCase* CMClassDiagram::getUseCase(LONG oid) const { return FindByOid(m_useCases, oid); }

int CMClassDiagram::findClass(const CMClass* cls) const { return IndexByOid(m_classes, cls); }
int CMClassDiagram::findCategory(const CMCategory* package) const { return IndexByOid(m_categories, package); }
int CMClassDiagram::findUseCase(const CMUseCase* useCase) const { return IndexByOid(m_useCases, useCase); }
int CMClassDiagram::findAssociation(const CMAssociation* association) const {
    return PositionOf(m_associations, association);
}
int CMClassDiagram::findGeneralization(const CMGeneralization* generalization) const {
    return PositionOf(m_generalizations, generalization);
}

void CMClassDiagram::ReplaceClass(int index, CMClass* cls) {
    if (cls && index >= 0 && static_cast<size_t>(index) < m_classes.size()) m_classes[static_cast<size_t>(index)] = cls;
}

void CMClassDiagram::ReplaceUseCase(int index, CMUseCase* useCase) {
    if (useCase && index >= 0 && static_cast<size_t>(index) < m_useCases.size())
        m_useCases[static_cast<size_t>(index)] = useCase;
}

// A class is shown when the diagram lists an element of its OID, as a class or as a use case.
bool CMClassDiagram::shows(const CMClass* cls) const {
    return cls && (IndexByOid(m_classes, cls) >= 0 || IndexByOid(m_useCases, cls) >= 0);
}

void CMClassDiagram::notify(char kind, char operation, void* element) {
    if (!element) return;
    auto ownerShown = [&]() {
        if (kind == uml_type::Attribute) return shows(static_cast<CMAttribute*>(element)->getClass());
        if (kind == uml_type::Operation) return shows(static_cast<CMOperation*>(element)->getClass());
        return false;
    };
    switch (operation) {
    case uml_change::Added:
        if (ownerShown()) notifyObservers(kind, operation, element);
        break;
    case uml_change::Changed: {
        bool shown = false;
        switch (kind) {
        case uml_type::Class: shown = shows(static_cast<CMClass*>(element)); break;
        case uml_type::Association: shown = findAssociation(static_cast<CMAssociation*>(element)) >= 0; break;
        case uml_type::Generalization: shown = findGeneralization(static_cast<CMGeneralization*>(element)) >= 0; break;
        case uml_type::Category: shown = findCategory(static_cast<CMCategory*>(element)) >= 0; break;
        case uml_type::UseCase: shown = findUseCase(static_cast<CMUseCase*>(element)) >= 0; break;
        default: shown = ownerShown(); break;
        }
        if (shown) notifyObservers(kind, operation, element);
        break;
    }
    case uml_change::Deleted:
        switch (kind) {
        case uml_type::Class: removeClass(static_cast<CMClass*>(element)); break;
        case uml_type::Association: removeAssociation(static_cast<CMAssociation*>(element)); break;
        case uml_type::Generalization: removeGeneralization(static_cast<CMGeneralization*>(element)); break;
        case uml_type::Category: removeCategory(static_cast<CMCategory*>(element)); break;
        case uml_type::UseCase: removeUseCase(static_cast<CMUseCase*>(element)); break;
        default:
            if (ownerShown()) notifyObservers(kind, operation, element);
            break;
        }
        break;
    default:
        break;
    }
}

void CMClassDiagram::addObserver(CModelObserver* observer) { umlmodel_detail::AddObserverOnce(m_observers, observer); }

void CMClassDiagram::removeObserver(CModelObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CMClassDiagram::notifyObservers(char kind, char operation, void* element) {
    umlmodel_detail::TellObservers(m_observers, kind, operation, element);
}

// ---- CMUseCaseDiagram ----

IMPLEMENT_SERIAL(CMUseCaseDiagram, CMModelElement, 5)

CMUseCaseDiagram::CMUseCaseDiagram() {
    setClassType(uml_type::UseCaseDiagram);
    setObjectType(uml_diagram::UseCaseDiagram);
}

CMUseCaseDiagram::CMUseCaseDiagram(CMCategory* package, CString name) : CMClassDiagram(package, name) {
    setClassType(uml_type::UseCaseDiagram);
    setObjectType(uml_diagram::UseCaseDiagram);
}

CMUseCaseDiagram::~CMUseCaseDiagram() = default;
