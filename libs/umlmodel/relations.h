// Relations between classes: associations with their two ends (roles) and generalizations. Their
// package owns them; the classes list them. Every destruction runs once, guarded by the
// being-deleted flags: destroying a role deletes its whole association through the association's
// package, destroying an association destroys both roles, and both take themselves out of the
// classes' lists.
#pragma once

#include "libs/umlmodel/model_element.h"

class CMCategory;
class CMClass;
class CMRole;

class CMAssociation : public CMModelElement {
    DECLARE_SERIAL(CMAssociation)
public:
    CMAssociation();
    // Named one blank.
    explicit CMAssociation(CMCategory* package);
    // Makes role A for class A and role B for class B and enters them into the classes' roles.
    CMAssociation(CMCategory* package, CMClass* classA, CMClass* classB, char kind);
    ~CMAssociation() override;

    // Base record, kind, the two classes' OIDs and the two role records.
    void Serialize(CArchive& ar) override;
    // "Association" with the ends that exist as "RoleA" and "RoleB"; gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMRole* getRoleA() const { return m_roleA; }
    CMRole* getRoleB() const { return m_roleB; }
    char getAssocType() const { return m_kind; }
    CMCategory* getCategory() const { return m_package; }
    // The role at the class (role A for a class joined with itself); null when neither end is it.
    CMRole* getClassRole(const CMClass* cls) const;
    CMRole* getOtherRole(const CMClass* cls) const;
    CMRole* getOtherRole(const CMRole* role) const;
    CMClass* getOtherClass(const CMClass* cls) const;
    // Unless the association is being deleted: has its package delete it.
    void removeRole();

    bool isBeingDeleted() const { return m_beingDeleted; }

private:
    bool m_beingDeleted = false;
    CMRole* m_roleA = nullptr;
    CMRole* m_roleB = nullptr;
    char m_kind = 0;
    CMCategory* m_package = nullptr;
};

class CMRole : public CMModelElement {
    DECLARE_SERIAL(CMRole)
public:
    CMRole();
    // Named one blank; navigable, not aggregate.
    CMRole(CMAssociation* association, CMClass* cls);
    ~CMRole() override;

    void Serialize(CArchive& ar) override;
    // Written with the end's tag ("RoleA", "RoleB"); gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent, int number, CString tag) override;

    CString getCardinality() const { return m_cardinality; }
    void setCardinality(CString cardinality) { m_cardinality = cardinality; }
    bool getAggregate() const { return m_aggregate; }
    void setAggregate(bool value) { m_aggregate = value; }
    bool getNavigable() const { return m_navigable; }
    void setNavigable(bool value) { m_navigable = value; }
    char getContainment() const { return m_containment; }
    void setContainment(char value) { m_containment = value; }
    CMClass* getClass() const { return m_class; }
    CMAssociation* getAssociation() const { return m_association; }
    // Destroy the role (and so its association) unless it is being deleted.
    void removeClass();
    void deleteThis();

    bool isBeingDeleted() const { return m_beingDeleted; }

private:
    bool m_beingDeleted = false;
    char m_containment = 0;
    CString m_cardinality;
    bool m_aggregate = false;
    bool m_navigable = false;
    CMAssociation* m_association = nullptr;
    CMClass* m_class = nullptr;
};

class CMGeneralization : public CMModelElement {
    DECLARE_SERIAL(CMGeneralization)
public:
    CMGeneralization();
    // Named one blank.
    explicit CMGeneralization(CMCategory* package);
    // Enters itself into the super class's specializations and the derived class's generalizations.
    CMGeneralization(CMCategory* package, CMClass* superClass, CMClass* derivedClass);
    ~CMGeneralization() override;

    // Base record, visibility, super-class OID, derived-class OID.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMClass* getSuperClass() const { return m_superClass; }
    CMClass* getDrivedClass() const { return m_derivedClass; }
    char getVisibilty() const { return m_visibility; }
    void setVisibilty(char value) { m_visibility = value; }
    CMCategory* getCategory() const { return m_package; }
    // Unless the generalization is being deleted: has its package delete it.
    void removeClass();

    bool isBeingDeleted() const { return m_beingDeleted; }

private:
    bool m_beingDeleted = false;
    char m_visibility = 0;
    CMClass* m_superClass = nullptr;
    CMClass* m_derivedClass = nullptr;
    CMCategory* m_package = nullptr;
};
