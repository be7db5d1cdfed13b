// CMModel: the one model of the process, its two roots and its list of state models. The model
// part of the model file is read and written in model_archive.cpp.
#include "libs/umlmodel/model.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/state_model.h"

#include "platform/win32/test_reset.h"

namespace {

struct ModelState {
    CMModel* current = nullptr;
};

ModelState& State() {
    static ModelState state;
    return state;
}

const win32::ResetRegistration kResetUmlModel(&UmlModelResetForTests);

}  // namespace

void UmlModelResetForTests() {
    if (CMModel* model = State().current) {
        if (model->getRootCategory()) UmlModelAccess::clearObservers(model->getRootCategory());
        model->close();
    }
    umlmodel_detail::ResetOidCounter();
    UmlModelSetClockForTests(nullptr);
}

IMPLEMENT_SERIAL(CMModel, CObject, 5)

CMModel::CMModel() = default;

CMModel::~CMModel() {
    m_closing = true;
    delete m_rootCategory;
    m_rootCategory = nullptr;
    // Each state model is taken out of the list before it goes, so that nothing reaches it.
    while (!m_stateModels.empty()) {
        CMStateModel* stateModel = m_stateModels.front();
        m_stateModels.erase(m_stateModels.begin());
        delete stateModel;
    }
    delete m_rootComCat;
    m_rootComCat = nullptr;
    if (State().current == this) State().current = nullptr;
}

CMModel* CMModel::getCurrentModel() { return State().current; }

CMModel* CMModel::newModel() {
    if (State().current) return nullptr;
    CMModel* model = new CMModel;
    model->createRootCategory();
    model->m_isNew = true;
    model->m_isChanged = false;
    State().current = model;
    return model;
}

void CMModel::close() {
    CMModel* model = State().current;
    if (!model) return;
    model->m_closing = true;
    delete model;
    State().current = nullptr;
}

CMCategory* CMModel::createRootCategory() {
    if (!m_rootCategory) {
        m_rootCategory = new CMCategory(this, nullptr);
        m_rootCategory->setName("Root");
    }
    if (!m_rootComCat) {
        m_rootComCat = new CMComCat(this, nullptr);
        m_rootComCat->setName("Root Component");
    }
    return m_rootCategory;
}

namespace {

using PackageNameCounts = std::unordered_map<std::string, int>;

// Whether a package of the tree under `root` bears the name; the counts are made on the first
// question after they were dropped.
template <class Package>
bool IndexHasName(std::unique_ptr<PackageNameCounts>& index, Package* root, const CString& name) {
    if (!root) return false;
    if (!index) {
        auto names = std::make_unique<PackageNameCounts>();
        umlmodel_detail::ForEachInPackageTree(root, [&names](const Package* p) { ++(*names)[p->getName().str()]; });
        index = std::move(names);
    }
    return index->count(name.str()) != 0;
}

void IndexAddName(const std::unique_ptr<PackageNameCounts>& index, const CString& name) {
    if (index) ++(*index)[name.str()];
}

void IndexRenamed(std::unique_ptr<PackageNameCounts>& index, const CString& before, const CString& after) {
    if (!index) return;
    const auto old = index->find(before.str());
    // A package the index does not count (not yet in the tree): the index is made again when asked.
    if (old == index->end()) {
        index.reset();
        return;
    }
    if (--old->second == 0) index->erase(old);
    ++(*index)[after.str()];
}

}  // namespace

bool CMModel::hasPackageNamed(const CString& name) { return IndexHasName(m_packageNames, m_rootCategory, name); }

void CMModel::notePackageAdded(const CString& name) { IndexAddName(m_packageNames, name); }

void CMModel::notePackageRenamed(const CString& before, const CString& after) { IndexRenamed(m_packageNames, before, after); }

bool CMModel::hasComPackageNamed(const CString& name) { return IndexHasName(m_comPackageNames, m_rootComCat, name); }

void CMModel::noteComPackageAdded(const CString& name) { IndexAddName(m_comPackageNames, name); }

void CMModel::noteComPackageRenamed(const CString& before, const CString& after) {
    IndexRenamed(m_comPackageNames, before, after);
}

CMStateModel* CMModel::CreateStateModel(CMModelElement* owner) {
    if (!owner) return nullptr;
    CMStateModel* stateModel = new CMStateModel(this, owner, owner->getName() + " State Machine Model");
    m_stateModels.push_back(stateModel);
    return stateModel;
}

int CMModel::DeleteStateModel(CMModelElement* owner) {
    if (!owner) return 0;
    // The owner's state model as it knows it; none is made for an owner that has none.
    auto known = [](auto* o) { return o->HasStateModel() ? o->GetStateModel() : nullptr; };
    const CMStateModel* stateModel = nullptr;
    switch (owner->getClassType()) {
    case uml_type::Class:
    case uml_type::UseCase: stateModel = known(static_cast<CMClass*>(owner)); break;
    case uml_type::Category: stateModel = known(static_cast<CMCategory*>(owner)); break;
    default: return 0;
    }
    CMStateModel* listed = stateModel ? umlmodel_detail::FindByOid(m_stateModels, stateModel->getOID()) : nullptr;
    if (!listed) return 0;
    umlmodel_detail::TakeOut(m_stateModels, listed);
    // Elements of other state models keep nothing of this one.
    if (!m_closing) {
        std::unordered_set<const void*> doomed;
        UmlModelAccess::collectStateModel(listed, &doomed);
        for (CMStateModel* other : m_stateModels) UmlModelAccess::forgetInStateModel(other, doomed);
    }
    // The owner forgets it, so that it never hands out the state model destroyed here.
    UmlModelAccess::forgetStateModel(owner, listed);
    delete listed;
    return 1;
}

CMStateModel* CMModel::GetStateModelAt(int index) const { return umlmodel_detail::ElementAt(m_stateModels, index); }

CMStateModel* CMModel::FindStateModel(LONG oid) const { return umlmodel_detail::FindByOid(m_stateModels, oid); }

CMStateActivityDiagram* CMModel::FindStateActivityDiagram(LONG oid) const {
    for (CMStateModel* stateModel : m_stateModels) {
        if (CMStateActivityDiagram* diagram = stateModel->FindStateActivityDiagram(oid)) return diagram;
    }
    return nullptr;
}

CMModelElement* CMModel::FindStateModelOwner(LONG oid) const {
    if (!m_rootCategory) return nullptr;
    if (CMClass* cls = m_rootCategory->findClassAll(oid)) return cls;
    if (CMCategory* package = m_rootCategory->findCategory(oid)) return package;
    return m_rootCategory->findUseCaseAll(oid);
}
