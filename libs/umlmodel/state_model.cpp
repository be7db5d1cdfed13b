// CMStateModel as far as the model needs it now: a state model of an owner with its local
// stereotype and no elements. A record that lists elements cannot be read by this version and
// fails the archive.
#include "libs/umlmodel/state_model.h"

#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_internal.h"

IMPLEMENT_SERIAL(CMStateModel, CMModelElement, 5)

CMStateModel::CMStateModel() : CMModelElement(" ") { setClassType(uml_type::StateModel); }

CMStateModel::CMStateModel(CMModel* model) : CMModelElement(" "), m_model(model) { setClassType(uml_type::StateModel); }

CMStateModel::CMStateModel(CMModel* model, CMModelElement* owner, CString name)
    : CMModelElement(name), m_owner(owner), m_model(model) {
    setClassType(uml_type::StateModel);
}

CMStateModel::~CMStateModel() = default;

void CMStateModel::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << (m_owner ? m_owner->getOID() : 0) << m_localStereotype;
    } else {
        LONG ownerOid = 0;
        ar >> ownerOid >> m_localStereotype;
        m_owner = m_model ? m_model->FindStateModelOwner(ownerOid) : nullptr;
    }
    // Swimlanes, states, activities, decisions, synchronization bars, object instances, object
    // flows, diagrams.
    umlmodel_detail::SerializeEmptyLists(ar, 8);
}

CMStateActivityDiagram* CMStateModel::FindStateActivityDiagram(LONG) const { return nullptr; }
