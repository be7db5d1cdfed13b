// CMAssociation, CMRole and CMGeneralization: construction that enters them into their classes'
// lists, the destruction cascades guarded by the being-deleted flags, and their records in the
// relations pass of the model part, whose class OIDs are resolved among the model's classes and
// use cases.
#include "libs/umlmodel/relations.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"

#include <initializer_list>

namespace {

// Elements are matched by address, not by name or OID. The caller supplies the count and access
// members, so one search serves both the association and the generalization lists. A null package
// holds nothing, and the answer is then false.
template <class T>
bool PackageHolds(const CMCategory* package, int (CMCategory::*count)() const, T* (CMCategory::*at)(int) const,
                  const T* element) {
    if (!package) return false;
    for (int i = 0; i < (package->*count)(); ++i) {
        if ((package->*at)(i) == element) return true;
    }
    return false;
}

}  // namespace

using umlmodel_detail::OidOrZero;

// ---- CMAssociation ----

IMPLEMENT_SERIAL(CMAssociation, CMModelElement, 5)

CMAssociation::CMAssociation() { setClassType(uml_type::Association); }

// Leaves both roles null. That state makes a later load create them, and the package given here is
// where the load looks up their classes.
CMAssociation::CMAssociation(CMCategory* package) : CMModelElement(" "), m_package(package) {
    setClassType(uml_type::Association);
}

// For a class joined with itself, insertRole runs twice on the same class, once for each role. A
// null class still gets its role, which is then in no class's list.
CMAssociation::CMAssociation(CMCategory* package, CMClass* classA, CMClass* classB, char kind)
    : CMModelElement(" "), m_kind(kind), m_package(package) {
    setClassType(uml_type::Association);
    m_roleA = new CMRole(this, classA);
    m_roleB = new CMRole(this, classB);
    if (classA) classA->insertRole(m_roleA);
    if (classB) classB->insertRole(m_roleB);
}

// The flag must be set before the deletes: each role's destructor asks isBeingDeleted and would
// otherwise call removeRole on this association again. A role that started the destruction is
// already flagged and is skipped, so it is not deleted twice.
CMAssociation::~CMAssociation() {
    m_beingDeleted = true;
    if (m_roleA && !m_roleA->isBeingDeleted()) delete m_roleA;
    if (m_roleB && !m_roleB->isBeingDeleted()) delete m_roleB;
    m_roleA = m_roleB = nullptr;
}

void CMAssociation::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_kind << OidOrZero(m_roleA ? m_roleA->getClass() : nullptr)
           << OidOrZero(m_roleB ? m_roleB->getClass() : nullptr);
        for (CMRole* role : {m_roleA, m_roleB}) {
            if (role) {
                role->Serialize(ar);
            } else {
                // The record has a fixed shape with two role records, so an absent role is written
                // as an empty one. This temporary has neither association nor class, so its
                // destructor touches nothing else.
                CMRole none;
                none.Serialize(ar);
            }
        }
        return;
    }
    LONG oidA = 0;
    LONG oidB = 0;
    ar >> m_kind >> oidA >> oidB;
    // An association that already has a role keeps its roles and classes; the OIDs are read only
    // to move past them. An OID that finds no class gives a role without one, so the role record
    // that follows still has an object to read it.
    if (!m_roleA && !m_roleB) {
        CMClass* classA = umlmodel_detail::FindClassByOid(m_package, oidA);
        CMClass* classB = umlmodel_detail::FindClassByOid(m_package, oidB);
        m_roleA = new CMRole(this, classA);
        m_roleB = new CMRole(this, classB);
        if (classA) classA->insertRole(m_roleA);
        if (classB) classB->insertRole(m_roleB);
    }
    if (m_roleA) m_roleA->Serialize(ar);
    if (m_roleB) m_roleB->Serialize(ar);
}

CMRole* CMAssociation::getClassRole(const CMClass* cls) const {
    if (!cls) return nullptr;
    if (m_roleA && m_roleA->getClass() == cls) return m_roleA;
    if (m_roleB && m_roleB->getClass() == cls) return m_roleB;
    return nullptr;
}

// For a class joined with itself the first test matches, so the result is role B, the counterpart
// of getClassRole's role A.
CMRole* CMAssociation::getOtherRole(const CMClass* cls) const {
    if (!cls) return nullptr;
    if (m_roleA && m_roleA->getClass() == cls) return m_roleB;
    if (m_roleB && m_roleB->getClass() == cls) return m_roleA;
    return nullptr;
}

CMRole* CMAssociation::getOtherRole(const CMRole* role) const {
    if (!role) return nullptr;
    if (role == m_roleA) return m_roleB;
    if (role == m_roleB) return m_roleA;
    return nullptr;
}

CMClass* CMAssociation::getOtherClass(const CMClass* cls) const {
    CMRole* other = getOtherRole(cls);
    return other ? other->getClass() : nullptr;
}

// Either branch destroys this object, so a caller must not touch the association afterwards.
void CMAssociation::removeRole() {
    if (m_beingDeleted) return;
    if (PackageHolds(m_package, &CMCategory::getAssociationsCount, &CMCategory::getAssociationAt, this)) {
        m_package->deleteAssociation(this);
    } else {
        // No package lists it (it was never entered into one): nothing else would destroy it.
        delete this;
    }
}

// ---- CMRole ----

IMPLEMENT_SERIAL(CMRole, CMModelElement, 5)

CMRole::CMRole() { setClassType(uml_type::Role); }

CMRole::CMRole(CMAssociation* association, CMClass* cls)
    : CMModelElement(" "), m_navigable(true), m_association(association), m_class(cls) {
    setClassType(uml_type::Role);
}

// Deleting role B first, for example: B is flagged, the association goes, its destructor skips B
// and deletes A, and A sees the flagged association and does not call back. Control then returns
// here and B leaves its class's list. That last step uses only m_class, since m_association is
// gone by then.
CMRole::~CMRole() {
    m_beingDeleted = true;
    if (m_association && !m_association->isBeingDeleted()) m_association->removeRole();
    if (m_class) m_class->removeRole(this);
}

void CMRole::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_containment << m_cardinality;
    } else {
        ar >> m_containment >> m_cardinality;
    }
    // The flags stand outside the branch because the same call serves storing and loading. They
    // follow containment and cardinality in the record.
    umlmodel_detail::SerializeFlag<BYTE>(ar, m_aggregate);
    umlmodel_detail::SerializeFlag<BYTE>(ar, m_navigable);
}

void CMRole::removeClass() {
    if (!m_beingDeleted) delete this;
}

void CMRole::deleteThis() { removeClass(); }

// ---- CMGeneralization ----

IMPLEMENT_SERIAL(CMGeneralization, CMModelElement, 5)

CMGeneralization::CMGeneralization() { setClassType(uml_type::Generalization); }

CMGeneralization::CMGeneralization(CMCategory* package) : CMModelElement(" "), m_package(package) {
    setClassType(uml_type::Generalization);
}

CMGeneralization::CMGeneralization(CMCategory* package, CMClass* superClass, CMClass* derivedClass)
    : CMModelElement(" "), m_superClass(superClass), m_derivedClass(derivedClass), m_package(package) {
    setClassType(uml_type::Generalization);
    if (superClass) superClass->insertSpecialization(this);
    if (derivedClass) derivedClass->insertGernralization(this);
}

// Either class may be null, as after the package-only constructor; the flag keeps a removeClass
// call arriving meanwhile from starting a second delete.
CMGeneralization::~CMGeneralization() {
    m_beingDeleted = true;
    if (m_superClass) m_superClass->removeSpecialization(this);
    if (m_derivedClass) m_derivedClass->removeGernralization(this);
}

void CMGeneralization::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_visibility << OidOrZero(m_superClass) << OidOrZero(m_derivedClass);
        return;
    }
    LONG superOid = 0;
    LONG derivedOid = 0;
    ar >> m_visibility >> superOid >> derivedOid;
    // Loading sets only the two pointers; unlike the constructor with classes, it does not enter
    // the generalization into the classes' lists.
    m_superClass = umlmodel_detail::FindClassByOid(m_package, superOid);
    m_derivedClass = umlmodel_detail::FindClassByOid(m_package, derivedOid);
}

// As with CMAssociation::removeRole, the object no longer exists after either branch.
void CMGeneralization::removeClass() {
    if (m_beingDeleted) return;
    if (PackageHolds(m_package, &CMCategory::getGeneralizationsCount, &CMCategory::getGeneralizationAt, this)) {
        m_package->deleteGeneralization(this);
    } else {
        delete this;
    }
}
