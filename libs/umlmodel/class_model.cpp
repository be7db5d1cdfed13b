// CMClass, CMAttribute, CMOperation and CMParameter: members, their records in the model part, the
// ancestry tests by name, and the deletion cascade of a class through its relations' packages.
#include "libs/umlmodel/class_model.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/state_model.h"


using umlmodel_detail::AppendOnce;
using umlmodel_detail::DestroyElements;
using umlmodel_detail::ElementAt;
using umlmodel_detail::SerializeFlag;
using umlmodel_detail::TakeOut;

// ---- CMClass ----

IMPLEMENT_SERIAL(CMClass, CMModelElement, 5)

CMClass::CMClass() { setClassType(uml_type::Class); }

// A kind of 5 is stored as 1 here, whereas setType keeps the number it is given.
CMClass::CMClass(CMCategory* package, CString name, int kind)
    : CMModelElement(name), m_package(package), m_kind(kind ? 1 : 0) {
    setClassType(uml_type::Class);
}

CMClass::~CMClass() {
    // Set before anything is torn down. From here on removeRole, removeGernralization and
    // removeSpecialization do nothing, so a relation that unhooks itself during the cascade cannot
    // change the lists while they are being walked.
    m_beingDeleted = true;
    DestroyElements(m_attributes);
    DestroyElements(m_operations);

    // Each association once, also one that joins the class with itself: deleting the role at this
    // class deletes the whole association through its package.
    std::vector<CMAssociation*> associations;
    // Two roles of one association give a single entry. With two entries, the second round of the
    // loop below would read an association that the first round had already deleted.
    for (CMRole* role : m_roles) AppendOnce(associations, role ? role->getAssociation() : nullptr);
    for (CMAssociation* association : associations) {
        // An association that is already being deleted finishes on its own; deleting its role
        // again from here would destroy it twice.
        if (association->isBeingDeleted()) continue;
        CMRole* role = association->getClassRole(this);
        if (role && !role->isBeingDeleted()) role->deleteThis();
    }
    std::vector<CMGeneralization*> generalizations;
    // A generalization present in both lists is entered once, for the same reason as the
    // associations above.
    for (CMGeneralization* g : m_generalizations) AppendOnce(generalizations, g);
    for (CMGeneralization* g : m_specializations) AppendOnce(generalizations, g);
    for (CMGeneralization* g : generalizations) {
        if (!g->isBeingDeleted()) g->removeClass();
    }
    // The remove methods were muted, so these lists still hold pointers to relations that are
    // gone.
    m_roles.clear();
    m_generalizations.clear();
    m_specializations.clear();

    // The model is reached only through the package; a class without one skips both steps below.
    CMModel* model = m_package ? m_package->getModel() : nullptr;
    if (m_stateModel && model) model->DeleteStateModel(this);
    // Components list classes without owning them. Each must drop this class now, or its
    // getClassAt would later hand out a pointer to freed memory.
    if (model && model->getRootComCat()) model->getRootComCat()->deleteClass(this);
}

// Reading must follow the order of writing exactly. Roles and generalizations are not part of the
// record, and of the state model only the OID is kept; GetStateModel turns it into a pointer on
// first use.
void CMClass::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_abstract << m_visibility << m_singleton << m_persistence << m_kind << m_stateModelOid;
        umlmodel_detail::WriteOwned(ar, m_attributes);
        umlmodel_detail::WriteOwned(ar, m_operations);
        return;
    }
    ar >> m_abstract >> m_visibility >> m_singleton >> m_persistence >> m_kind >> m_stateModelOid;
    // The owner is not in a member's record, so the factory supplies this class as each member is
    // made.
    umlmodel_detail::ReadOwned(ar, m_attributes, [this] { return new CMAttribute(this); });
    umlmodel_detail::ReadOwned(ar, m_operations, [this] { return new CMOperation(this); });
}

CMAttribute* CMClass::addAttribute(CString name) {
    CMAttribute* attribute = new CMAttribute(this, name);
    m_attributes.push_back(attribute);
    // Sent after the attribute has joined the list, so a listener that looks through the class
    // already finds it.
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
    // An attribute that is not in this class's list is neither announced nor deleted, so a member
    // of another class stays with its owner.
    if (!TakeOut(m_attributes, attribute)) return;
    if (m_package) m_package->notify(uml_type::Attribute, uml_change::Deleted, attribute);
    delete attribute;
}

void CMClass::deleteOperation(CMOperation* operation) {
    if (!TakeOut(m_operations, operation)) return;
    if (m_package) m_package->notify(uml_type::Operation, uml_change::Deleted, operation);
    // Unlike an attribute, an operation is also passed to ForgetElements before it is freed. This
    // has to happen while the object still exists, and a class without a package passes a null
    // model.
    umlmodel_detail::DoomedElements doomed;
    doomed.operations.insert(operation);
    umlmodel_detail::ForgetElements(m_package ? m_package->getModel() : nullptr, doomed);
    delete operation;
}

CMOperation* CMClass::findOperation(LONG oid) const { return umlmodel_detail::FindByOid(m_operations, oid); }

CMAttribute* CMClass::getAttributeAt(int index) const { return ElementAt(m_attributes, index); }
CMOperation* CMClass::getOperationAt(int index) const { return ElementAt(m_operations, index); }
CMRole* CMClass::getRoleAt(int index) const { return ElementAt(m_roles, index); }
CMGeneralization* CMClass::getGeneralizationAt(int index) const { return ElementAt(m_generalizations, index); }
CMGeneralization* CMClass::getSpecializationAt(int index) const { return ElementAt(m_specializations, index); }

void CMClass::insertRole(CMRole* role) { m_roles.push_back(role); }
void CMClass::insertGernralization(CMGeneralization* generalization) { m_generalizations.push_back(generalization); }
void CMClass::insertSpecialization(CMGeneralization* generalization) { m_specializations.push_back(generalization); }

void CMClass::removeRole(CMRole* role) {
    if (!m_beingDeleted) TakeOut(m_roles, role);
}

void CMClass::removeGernralization(CMGeneralization* generalization) {
    if (!m_beingDeleted) TakeOut(m_generalizations, generalization);
}

void CMClass::removeSpecialization(CMGeneralization* generalization) {
    if (!m_beingDeleted) TakeOut(m_specializations, generalization);
}

// Walks up the generalizations depth first and compares names at each class, starting with itself.
// With C derived from B and B from A, C.IsSuperClass(A) fails on "C", asks B, which fails on "B"
// and asks A, where the names match, so the result is 1. A null argument gives 0.
char CMClass::IsSuperClass(const CMClass* other) const {
    if (!other) return 0;
    if (getName() == other->getName()) return 1;
    for (const CMGeneralization* g : m_generalizations) {
        if (g->getSuperClass() && g->getSuperClass()->IsSuperClass(other)) return 1;
    }
    return 0;
}

// The same walk downwards through the specializations: in the example above, A.IsSubClass(C)
// passes through B and gives 1.
char CMClass::IsSubClass(const CMClass* other) const {
    if (!other) return 0;
    if (getName() == other->getName()) return 1;
    for (const CMGeneralization* g : m_specializations) {
        if (g->getDrivedClass() && g->getDrivedClass()->IsSubClass(other)) return 1;
    }
    return 0;
}

// Creates the state model on first request, so a mere query can change the model; HasStateModel
// asks without that effect. Null is returned when no model can be reached.
CMStateModel* CMClass::GetStateModel() {
    if (m_stateModel) return m_stateModel;
    CMModel* model = m_package ? m_package->getModel() : nullptr;
    if (!model) return nullptr;
    // A stored OID is looked up and never replaced here: if nothing is found, the result is null
    // and the next call searches again.
    if (m_stateModelOid != 0) {
        m_stateModel = model->FindStateModel(m_stateModelOid);
        return m_stateModel;
    }
    m_stateModel = model->CreateStateModel(this);
    // The OID is what Serialize writes and HasStateModel tests, so it must be set together with
    // the pointer.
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
    SerializeFlag<int>(ar, m_static);
}

// ---- CMOperation ----

IMPLEMENT_SERIAL(CMOperation, CMModelElement, 5)

CMOperation::CMOperation() { setClassType(uml_type::Operation); }

CMOperation::CMOperation(CMClass* owner) : CMModelElement(" "), m_class(owner) { setClassType(uml_type::Operation); }

CMOperation::CMOperation(CMClass* owner, CString name) : CMModelElement(name), m_class(owner) {
    setClassType(uml_type::Operation);
}

// The operation owns its parameters.
CMOperation::~CMOperation() { DestroyElements(m_parameters); }

void CMOperation::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_returnType << m_scope << m_condition;
    } else {
        ar >> m_returnType >> m_scope >> m_condition;
    }
    // The flag stands in the middle of the record, between the condition and the precondition,
    // which is why the storing and loading branches are split around it.
    SerializeFlag<int>(ar, m_virtual);
    if (ar.IsStoring()) {
        ar << m_precondition << m_postcondition << m_semantics;
        umlmodel_detail::WriteOwned(ar, m_parameters);
    } else {
        ar >> m_precondition >> m_postcondition >> m_semantics;
        umlmodel_detail::ReadOwned(ar, m_parameters, [] { return new CMParameter; });
    }
}

CMParameter* CMOperation::addNewParameter(CString name) {
    CMParameter* parameter = new CMParameter;
    parameter->setName(name);
    // Callers that want another type must set it afterwards.
    parameter->setType("int");
    m_parameters.push_back(parameter);
    return parameter;
}

void CMOperation::deleteParameter(CMParameter* parameter) {
    // Only a parameter found in this operation's list is deleted.
    if (TakeOut(m_parameters, parameter)) delete parameter;
}

// Pointers obtained earlier from getParameterAt are invalid after this.
void CMOperation::deleteAllParameters() { DestroyElements(m_parameters); }

CMParameter* CMOperation::getParameterAt(int index) const { return ElementAt(m_parameters, index); }

// ---- CMParameter ----

IMPLEMENT_SERIAL(CMParameter, CMModelElement, 5)

CMParameter::CMParameter() : CMModelElement(" ") { setClassType(uml_type::Parameter); }

CMParameter::~CMParameter() = default;

// A parameter's record holds no reference to its operation, and the object has none either; the
// link exists only in the operation's list.
void CMParameter::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_type << m_initial;
    } else {
        ar >> m_type >> m_initial;
    }
    SerializeFlag<int>(ar, m_const);
}
