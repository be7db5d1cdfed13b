// Classes of the UML model with their attributes, operations and parameters. A class belongs to
// one package, owns its attributes and operations, and knows (without owning them) the association
// ends attached to it and the generalizations it takes part in; deleting it deletes those relations
// through their packages.
#pragma once

#include "libs/umlmodel/model_element.h"

#include <vector>

class CMCategory;
class CMAttribute;
class CMOperation;
class CMParameter;
class CMRole;
class CMGeneralization;
class CMStateModel;

class CMClass : public CMModelElement {
    DECLARE_SERIAL(CMClass)
public:
    CMClass();
    // The name is stored as given; any non-zero kind is stored as 1 (actor).
    CMClass(CMCategory* package, CString name, int kind);
    ~CMClass() override;

    // The class record: flags, kind, state-model OID, attributes and operations.
    void Serialize(CArchive& ar) override;
    // The "Class" element under `parent` (which a use case extends); gives the element.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    bool getAbstract() const { return m_abstract != 0; }
    void setAbstract(bool value) { m_abstract = value ? 1 : 0; }
    bool getSinglton() const { return m_singleton != 0; }
    void setSinglton(bool value) { m_singleton = value ? 1 : 0; }
    bool getPersistance() const { return m_persistence != 0; }
    void setPersistance(bool value) { m_persistence = value ? 1 : 0; }
    char getVisibility() const { return m_visibility; }
    void setVisibility(char value) { m_visibility = value; }
    int getType() const { return m_kind; }
    void setType(int kind) { m_kind = kind; }
    CMCategory* getCategory() const { return m_package; }

    // Each tells the class's package (1, 2, this class).
    CMAttribute* addAttribute(CString name);
    CMOperation* addOperation(CString name);
    // Each tells the package (8 or 9, 3, member) before destroying a member of this class.
    void deleteAttribute(CMAttribute* attribute);
    void deleteOperation(CMOperation* operation);
    CMOperation* findOperation(LONG oid) const;

    // Null for an index outside 0 to count - 1.
    int getAttributesCount() const { return static_cast<int>(m_attributes.size()); }
    CMAttribute* getAttributeAt(int index) const;
    int getOperationsCount() const { return static_cast<int>(m_operations.size()); }
    CMOperation* getOperationAt(int index) const;
    int getRolesCount() const { return static_cast<int>(m_roles.size()); }
    CMRole* getRoleAt(int index) const;
    int getGeneralizationsCount() const { return static_cast<int>(m_generalizations.size()); }
    CMGeneralization* getGeneralizationAt(int index) const;
    int getSpecializationsCount() const { return static_cast<int>(m_specializations.size()); }
    CMGeneralization* getSpecializationAt(int index) const;

    // Entered by associations, generalizations and the archive, without checks.
    void insertRole(CMRole* role);
    void insertGernralization(CMGeneralization* generalization);
    void insertSpecialization(CMGeneralization* generalization);
    // Nothing while the class is being deleted; else the first identical entry leaves the list.
    void removeRole(CMRole* role);
    void removeGernralization(CMGeneralization* generalization);
    void removeSpecialization(CMGeneralization* generalization);

    // 1 when `other` is this class or one of its ancestors (IsSuperClass) or descendants
    // (IsSubClass), classes being the same when their names are.
    char IsSuperClass(const CMClass* other) const;
    char IsSubClass(const CMClass* other) const;

    CMStateModel* GetStateModel();
    bool HasStateModel() const { return m_stateModelOid != 0; }
    LONG StateModelOid() const { return m_stateModelOid; }

private:
    friend struct UmlModelAccess;
    bool m_beingDeleted = false;
    char m_abstract = 0;
    char m_visibility = 0;
    char m_singleton = 0;
    char m_persistence = 0;
    CMCategory* m_package = nullptr;
    int m_kind = 0;
    CMStateModel* m_stateModel = nullptr;
    LONG m_stateModelOid = 0;
    std::vector<CMAttribute*> m_attributes;
    std::vector<CMOperation*> m_operations;
    std::vector<CMRole*> m_roles;
    std::vector<CMGeneralization*> m_generalizations;
    std::vector<CMGeneralization*> m_specializations;
};

class CMAttribute : public CMModelElement {
    DECLARE_SERIAL(CMAttribute)
public:
    CMAttribute();
    // Named one blank.
    explicit CMAttribute(CMClass* owner);
    CMAttribute(CMClass* owner, CString name);
    ~CMAttribute() override;

    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CString getType() const { return m_type; }
    void setType(CString type) { m_type = type; }
    CString getInitValue() const { return m_initValue; }
    void setInitValue(CString value) { m_initValue = value; }
    int getScope() const { return m_scope; }
    void setScope(int scope) { m_scope = scope; }
    bool getStatic() const { return m_static; }
    void setStatic(bool value) { m_static = value; }
    CMClass* getClass() const { return m_class; }

private:
    CString m_type;
    CString m_initValue;
    bool m_static = false;
    int m_scope = 0;
    CMClass* m_class = nullptr;
};

class CMOperation : public CMModelElement {
    DECLARE_SERIAL(CMOperation)
public:
    CMOperation();
    // Named one blank.
    explicit CMOperation(CMClass* owner);
    CMOperation(CMClass* owner, CString name);
    ~CMOperation() override;

    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CString getReturnType() const { return m_returnType; }
    void setReturnType(CString type) { m_returnType = type; }
    CString getPrecondition() const { return m_precondition; }
    void setPrecondition(CString text) { m_precondition = text; }
    CString getPostcondition() const { return m_postcondition; }
    void setPostcondition(CString text) { m_postcondition = text; }
    CString getSemantics() const { return m_semantics; }
    void setSemantics(CString text) { m_semantics = text; }
    int getScope() const { return m_scope; }
    void setScope(int scope) { m_scope = scope; }
    // The number of the condition the operation is bound to.
    int getCondition() const { return m_condition; }
    void setCondition(int condition) { m_condition = condition; }
    bool getVirtual() const { return m_virtual; }
    void setVirtual(bool value) { m_virtual = value; }
    CMClass* getClass() const { return m_class; }

    // A parameter of the trimmed name and type "int"; no notification.
    CMParameter* addNewParameter(CString name);
    void deleteParameter(CMParameter* parameter);
    void deleteAllParameters();
    int getParametersCount() const { return static_cast<int>(m_parameters.size()); }
    CMParameter* getParameterAt(int index) const;

private:
    int m_condition = 0;
    int m_scope = 0;
    CString m_returnType;
    bool m_virtual = false;
    CString m_precondition;
    CString m_postcondition;
    CString m_semantics;
    CMClass* m_class = nullptr;
    std::vector<CMParameter*> m_parameters;
};

class CMParameter : public CMModelElement {
    DECLARE_SERIAL(CMParameter)
public:
    // Named one blank.
    CMParameter();
    ~CMParameter() override;

    void Serialize(CArchive& ar) override;
    // Written under its operation's "CParameters" with the tag "CParameter"; gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent, int number, CString tag) override;

    CString getType() const { return m_type; }
    void setType(CString type) { m_type = type; }
    CString getInitial() const { return m_initial; }
    void setInitial(CString value) { m_initial = value; }
    bool getConst() const { return m_const; }
    void setConst(bool value) { m_const = value; }

private:
    CString m_type;
    CString m_initial;
    bool m_const = false;
};
