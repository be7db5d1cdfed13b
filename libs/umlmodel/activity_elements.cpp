// Swimlanes, object flows and object instances with their records. Their references resolve as they
// are read: classes among all classes of the model (read before the state models), states and flow
// ends among the elements of the state model that come earlier in its record.
#include "libs/umlmodel/activity_elements.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/state_model.h"
#include "libs/umlmodel/state_nodes.h"

using umlmodel_detail::OidOrZero;

namespace {

// Gives null when the element has no state model, when that state model has no model, or when the
// OID is 0. The search starts at the root category, so a lane or instance can refer to a class in
// a package other than its own.
CMClass* ModelClass(const CMStateModel* stateModel, LONG oid) {
    CMModel* model = stateModel ? stateModel->GetModel() : nullptr;
    if (!model || oid == 0) return nullptr;
    return umlmodel_detail::FindClassByOid(model->getRootCategory(), oid);
}

}  // namespace

// ---- CMSwimLane ----

IMPLEMENT_SERIAL(CMSwimLane, CMModelElement, 5)

CMSwimLane::CMSwimLane() = default;

// Pass the state model here if the lane is to be read from an archive: there is no setter, and
// Serialize finds the class through it.
CMSwimLane::CMSwimLane(CMStateModel* stateModel, CString name) : CMModelElement(name), m_stateModel(stateModel) {
    setClassType(uml_type::SwimLane);
}

CMSwimLane::~CMSwimLane() = default;

void CMSwimLane::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << OidOrZero(m_class);
        return;
    }
    LONG cls = 0;
    ar >> cls;
    m_class = ModelClass(m_stateModel, cls);
}

// ---- CMObjectFlow ----

IMPLEMENT_SERIAL(CMObjectFlow, CMModelElement, 5)

CMObjectFlow::CMObjectFlow() : CMModelElement(" ") { setClassType(uml_type::ObjectFlow); }

CMObjectFlow::CMObjectFlow(CMStateModel* stateModel) : CMModelElement(" "), m_stateModel(stateModel) {
    setClassType(uml_type::ObjectFlow);
}

// The ends are held as plain pointers and the destructor deletes neither. With no setters for
// them, they come from here or from Serialize.
CMObjectFlow::CMObjectFlow(CMStateModel* stateModel, CMModelElement* source, CMModelElement* target)
    : CMModelElement(" "), m_stateModel(stateModel), m_source(source), m_target(target) {
    setClassType(uml_type::ObjectFlow);
}

CMObjectFlow::~CMObjectFlow() = default;

void CMObjectFlow::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << OidOrZero(m_source) << OidOrZero(m_target);
        return;
    }
    LONG source = 0;
    LONG target = 0;
    // Both OIDs are consumed even when there is no state model to resolve them, so the archive
    // still stands at the next record; the ends are then null.
    ar >> source >> target;
    m_source = m_stateModel ? m_stateModel->FindObjectFlowElement(source) : nullptr;
    m_target = m_stateModel ? m_stateModel->FindObjectFlowElement(target) : nullptr;
}

// ---- CMObjectInst ----

IMPLEMENT_SERIAL(CMObjectInst, CMModelElement, 5)

CMObjectInst::CMObjectInst() : CMModelElement(" ") { setClassType(uml_type::ObjectInstance); }

CMObjectInst::CMObjectInst(CMStateModel* stateModel, CString name) : CMModelElement(name), m_stateModel(stateModel) {
    setClassType(uml_type::ObjectInstance);
}

CMObjectInst::~CMObjectInst() = default;

void CMObjectInst::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_multipleInstances << m_persistence << OidOrZero(m_class) << OidOrZero(m_state);
        return;
    }
    LONG cls = 0;
    LONG state = 0;
    // Must keep the order of the write above. Values 0, 1, 7, 0 give multiple instances 0,
    // persistence 1, the class with OID 7 and no state.
    ar >> m_multipleInstances >> m_persistence >> cls >> state;
    m_class = ModelClass(m_stateModel, cls);
    // The class is sought in the whole model, the state only through this state model; OID 0 skips
    // the search.
    m_state = state && m_stateModel ? m_stateModel->FindStateAll(state) : nullptr;
}
