// CMClass, CMAttribute, CMOperation and CMParameter: members, their records in the model part, the
// ancestry tests by name, and the deletion cascade of a class through its relations' packages.
#include "libs/umlmodel/class_model.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/state_model.h"

#include <algorithm>

namespace {

template <class T>
T* MemberAt(const std::vector<T*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

template <class T>
void RemoveFirst(std::vector<T*>& list, T* element) {
    auto it = std::find(list.begin(), list.end(), element);
    if (it != list.end()) list.erase(it);
}

template <class T>
void DestroyMembers(std::vector<T*>& list) {
    std::vector<T*> doomed;
    doomed.swap(list);
    for (T* element : doomed) delete element;
}

template <class T>
void AppendOnce(std::vector<T*>& list, T* element) {
    if (element && std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
}

// A flag stored as a 32-bit 0 or 1; any non-zero value reads as 1.
void SerializeFlag(CArchive& ar, bool& flag) {
    if (ar.IsStoring()) {
        ar << static_cast<int>(flag ? 1 : 0);
    } else {
        int value = 0;
        ar >> value;
        flag = value != 0;
    }
}

}  // namespace

// ---- CMClass ----

IMPLEMENT_SERIAL(CMClass, CMModelElement, 5)

CMClass::CMClass() { setClassType(uml_type::Class); }

CMClass::CMClass(CMCategory* package, CString name, int kind)
    : CMModelElement(name), m_package(package), m_kind(kind ? 1 : 0) {
    setClassType(uml_type::Class);
}

CMClass::~CMClass() {
    m_beingDeleted = true;
    DestroyMembers(m_attributes);
    DestroyMembers(m_operations);

    // Each association once, also one that joins the class with itself: deleting the role at this
    // class deletes the whole association through its package.
    std::vector<CMAssociation*> associations;
    for (CMRole* role : m_roles) AppendOnce(associations, role ? role->getAssociation() : nullptr);
    for (CMAssociation* association : associations) {
        if (association->isBeingDeleted()) continue;
        CMRole* role = association->getClassRole(this);
        if (role && !role->isBeingDeleted()) role->deleteThis();
    }
    std::vector<CMGeneralization*> generalizations;
    for (CMGeneralization* g : m_generalizations) AppendOnce(generalizations, g);
    for (CMGeneralization* g : m_specializations) AppendOnce(generalizations, g);
    for (CMGeneralization* g : generalizations) {
        if (!g->isBeingDeleted()) g->removeClass();
    }
    m_roles.clear();
    m_generalizations.clear();
    m_specializations.clear();

    CMModel* model = m_package ? m_package->getModel() : nullptr;
    if (m_stateModel && model) model->DeleteStateModel(this);
    if (model && model->getRootComCat()) model->getRootComCat()->deleteClass(this);
}

void CMClass::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_abstract << m_visibility << m_singleton << m_persistence << m_kind << m_stateModelOid;
        ar << getAttributesCount();
        for (CMAttribute* attribute : m_attributes) attribute->Serialize(ar);
        ar << getOperationsCount();
        for (CMOperation* operation : m_operations) operation->Serialize(ar);
        return;
    }
    ar >> m_abstract >> m_visibility >> m_singleton >> m_persistence >> m_kind >> m_stateModelOid;
    int count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMAttribute* attribute = new CMAttribute(this);
        m_attributes.push_back(attribute);
        attribute->Serialize(ar);
    }
    count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMOperation* operation = new CMOperation(this);
        m_operations.push_back(operation);
        operation->Serialize(ar);
    }
}

CMAttribute* CMClass::addAttribute(CString name) {
    CMAttribute* attribute = new CMAttribute(this, name);
    m_attributes.push_back(attribute);
    if (m_package) m_package->notify(uml_type::Class, uml_change::Changed, this);
    return attribute;
}

CMOperation* CMClass::addOperation(CString name) {
    CMOperation* operation = new CMOperation(this, name);
    m_operations.push_back(operation);
    if (m_package) m_package->notify(uml_type::Class, uml_change::Changed, this);
    return operation;
}

void CMClass::deleteAttribute(CMAttribute* attribute) {
    auto it = std::find(m_attributes.begin(), m_attributes.end(), attribute);
    if (!attribute || it == m_attributes.end()) return;
    m_attributes.erase(it);
    if (m_package) m_package->notify(uml_type::Attribute, uml_change::Deleted, attribute);
    delete attribute;
}

void CMClass::deleteOperation(CMOperation* operation) {
    auto it = std::find(m_operations.begin(), m_operations.end(), operation);
    if (!operation || it == m_operations.end()) return;
    m_operations.erase(it);
    if (m_package) m_package->notify(uml_type::Operation, uml_change::Deleted, operation);
    umlmodel_detail::DoomedElements doomed;
    doomed.operations.insert(operation);
    umlmodel_detail::ForgetElements(m_package ? m_package->getModel() : nullptr, doomed);
    delete operation;
}

CMOperation* CMClass::findOperation(LONG oid) const {
    for (CMOperation* operation : m_operations) {
        if (operation->getOID() == oid) return operation;
    }
    return nullptr;
}

CMAttribute* CMClass::getAttributeAt(int index) const { return MemberAt(m_attributes, index); }
CMOperation* CMClass::getOperationAt(int index) const { return MemberAt(m_operations, index); }
CMRole* CMClass::getRoleAt(int index) const { return MemberAt(m_roles, index); }
CMGeneralization* CMClass::getGeneralizationAt(int index) const { return MemberAt(m_generalizations, index); }
CMGeneralization* CMClass::getSpecializationAt(int index) const { return MemberAt(m_specializations, index); }

void CMClass::insertRole(CMRole* role) { m_roles.push_back(role); }
void CMClass::insertGernralization(CMGeneralization* generalization) { m_generalizations.push_back(generalization); }
void CMClass::insertSpecialization(CMGeneralization* generalization) { m_specializations.push_back(generalization); }

void CMClass::removeRole(CMRole* role) {
    if (!m_beingDeleted) RemoveFirst(m_roles, role);
}

void CMClass::removeGernralization(CMGeneralization* generalization) {
    if (!m_beingDeleted) RemoveFirst(m_generalizations, generalization);
}

void CMClass::removeSpecialization(CMGeneralization* generalization) {
    if (!m_beingDeleted) RemoveFirst(m_specializations, generalization);
}

char CMClass::IsSuperClass(const CMClass* other) const {
    if (!other) return 0;
    if (getName() == other->getName()) return 1;
    for (const CMGeneralization* g : m_generalizations) {
        if (g->getSuperClass() && g->getSuperClass()->IsSuperClass(other)) return 1;
    }
    return 0;
}

char CMClass::IsSubClass(const CMClass* other) const {
    if (!other) return 0;
    if (getName() == other->getName()) return 1;
    for (const CMGeneralization* g : m_specializations) {
        if (g->getDrivedClass() && g->getDrivedClass()->IsSubClass(other)) return 1;
    }
    return 0;
}

CMStateModel* CMClass::GetStateModel() {
    if (m_stateModel) return m_stateModel;
    CMModel* model = m_package ? m_package->getModel() : nullptr;
    if (!model) return nullptr;
    if (m_stateModelOid != 0) {
        m_stateModel = model->FindStateModel(m_stateModelOid);
        return m_stateModel;
    }
    m_stateModel = model->CreateStateModel(this);
    if (m_stateModel) m_stateModelOid = m_stateModel->getOID();
    return m_stateModel;
}

// ---- CMAttribute ----

IMPLEMENT_SERIAL(CMAttribute, CMModelElement, 5)

CMAttribute::CMAttribute() { setClassType(uml_type::Attribute); }

CMAttribute::CMAttribute(CMClass* owner) : CMModelElement(" "), m_class(owner) { setClassType(uml_type::Attribute); }

CMAttribute::CMAttribute(CMClass* owner, CString name) : CMModelElement(name), m_class(owner) {
    setClassType(uml_type::Attribute);
}

CMAttribute::~CMAttribute() = default;

void CMAttribute::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_type << m_scope << m_initValue;
    } else {
        ar >> m_type >> m_scope >> m_initValue;
    }
    SerializeFlag(ar, m_static);
}

// ---- CMOperation ----

IMPLEMENT_SERIAL(CMOperation, CMModelElement, 5)

CMOperation::CMOperation() { setClassType(uml_type::Operation); }

CMOperation::CMOperation(CMClass* owner) : CMModelElement(" "), m_class(owner) { setClassType(uml_type::Operation); }

CMOperation::CMOperation(CMClass* owner, CString name) : CMModelElement(name), m_class(owner) {
    setClassType(uml_type::Operation);
}

CMOperation::~CMOperation() { DestroyMembers(m_parameters); }

void CMOperation::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_returnType << m_scope << m_condition;
    } else {
        ar >> m_returnType >> m_scope >> m_condition;
    }
    SerializeFlag(ar, m_virtual);
    if (ar.IsStoring()) {
        ar << m_precondition << m_postcondition << m_semantics << getParametersCount();
        for (CMParameter* parameter : m_parameters) parameter->Serialize(ar);
        return;
    }
    ar >> m_precondition >> m_postcondition >> m_semantics;
    const int count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMParameter* parameter = new CMParameter;
        m_parameters.push_back(parameter);
        parameter->Serialize(ar);
    }
}

CMParameter* CMOperation::addNewParameter(CString name) {
    CMParameter* parameter = new CMParameter;
    parameter->setName(name);
    parameter->setType("int");
    m_parameters.push_back(parameter);
    return parameter;
}

void CMOperation::deleteParameter(CMParameter* parameter) {
    auto it = std::find(m_parameters.begin(), m_parameters.end(), parameter);
    if (!parameter || it == m_parameters.end()) return;
    m_parameters.erase(it);
    delete parameter;
}

void CMOperation::deleteAllParameters() { DestroyMembers(m_parameters); }

CMParameter* CMOperation::getParameterAt(int index) const { return MemberAt(m_parameters, index); }

// ---- CMParameter ----

IMPLEMENT_SERIAL(CMParameter, CMModelElement, 5)

CMParameter::CMParameter() : CMModelElement(" ") { setClassType(uml_type::Parameter); }

CMParameter::~CMParameter() = default;

void CMParameter::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_type << m_initial;
    } else {
        ar >> m_type >> m_initial;
    }
    SerializeFlag(ar, m_const);
}
