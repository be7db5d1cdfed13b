// CMComCat as far as the model needs it now: the root component package, written as its header and
// four zero counts. A record that lists components, sub-packages, dependencies or diagrams cannot
// be read by this version and fails the archive.
#include "libs/umlmodel/component_model.h"

#include "libs/umlmodel/model_internal.h"

IMPLEMENT_SERIAL(CMComCat, CMModelElement, 5)

CMComCat::CMComCat() { setClassType(uml_type::ComCategory); }

CMComCat::CMComCat(CMModel* model, CMComCat* parent) : m_model(model), m_parent(parent) {
    setClassType(uml_type::ComCategory);
}

CMComCat::~CMComCat() = default;

void CMComCat::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    // Components, sub-packages, dependencies, diagrams.
    umlmodel_detail::SerializeEmptyLists(ar, 4);
}

// No component realises a class yet.
void CMComCat::deleteClass(CMClass*) {}
