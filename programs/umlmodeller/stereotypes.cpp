// The stereotype lists of the property pages: what the model's elements of a kind carry, each
// stereotype once whatever its letter case.
#include "programs/umlmodeller/kor_app.h"

#include "libs/umlmodel/umlmodel.h"

#include <functional>

namespace {

void AppendStereotype(std::vector<CString>& list, const CString& stereotype) {
    if (stereotype.IsEmpty()) return;
    for (const CString& entry : list)
        if (entry.CompareNoCase(stereotype) == 0) return;
    list.push_back(stereotype);
}

template <class T>
void AppendAll(std::vector<CString>& list, const CTypedPtrArray<CPtrArray, T*>& elements) {
    for (INT_PTR i = 0; i < elements.GetSize(); ++i) AppendStereotype(list, elements[i]->getStereoType());
}

}  // namespace

void CKorApp::CollectAssociationStereotypes(std::vector<CString>& list) const {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMAssociation*> elements;
    m_pModel->getRootCategory()->getAllAssociationsList(&elements);
    AppendAll(list, elements);
}

void CKorApp::CollectGeneralizationStereotypes(std::vector<CString>& list) const {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMGeneralization*> elements;
    m_pModel->getRootCategory()->getAllGeneralizationsList(&elements);
    AppendAll(list, elements);
}

void CKorApp::CollectClassStereotypes(std::vector<CString>& list) const {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMClass*> elements;
    m_pModel->getRootCategory()->getAllClassesList(&elements);
    AppendAll(list, elements);
}

void CKorApp::CollectUseCaseStereotypes(std::vector<CString>& list) const {
    AppendStereotype(list, "Task");
    AppendStereotype(list, "External Process");
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMUseCase*> elements;
    m_pModel->getRootCategory()->getAllUseCasesList(&elements);
    AppendAll(list, elements);
}

void CKorApp::CollectPackageStereotypes(std::vector<CString>& list) const {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMCategory*> elements;
    m_pModel->getRootCategory()->getAllCategoriesList(&elements);
    AppendAll(list, elements);
}

void CKorApp::CollectAttributeStereotypes(std::vector<CString>& list) const {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    m_pModel->getRootCategory()->getAllClassesList(&classes);
    for (INT_PTR c = 0; c < classes.GetSize(); ++c)
        for (int a = 0; a < classes[c]->getAttributesCount(); ++a)
            AppendStereotype(list, classes[c]->getAttributeAt(a)->getStereoType());
}

void CKorApp::CollectOperationStereotypes(std::vector<CString>& list) const {
    if (!m_pModel || !m_pModel->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    m_pModel->getRootCategory()->getAllClassesList(&classes);
    for (INT_PTR c = 0; c < classes.GetSize(); ++c)
        for (int o = 0; o < classes[c]->getOperationsCount(); ++o)
            AppendStereotype(list, classes[c]->getOperationAt(o)->getStereoType());
}

void CKorApp::CollectStateModelStereotypes(const CMStateModel* stateModel, int classType, std::vector<CString>& list) {
    if (!stateModel) return;
    auto walk = [&](int count, const std::function<const CMModelElement*(int)>& at) {
        for (int i = 0; i < count; ++i)
            if (const CMModelElement* element = at(i)) AppendStereotype(list, element->getStereoType());
    };
    switch (classType) {
    case uml_type::State: walk(stateModel->GetStatesCount(), [&](int i) { return stateModel->GetStateAt(i); }); break;
    case uml_type::Activity: walk(stateModel->GetActivitiesCount(), [&](int i) { return stateModel->GetActivityAt(i); }); break;
    case uml_type::Decision: walk(stateModel->GetDecisionsCount(), [&](int i) { return stateModel->GetDecisionAt(i); }); break;
    case uml_type::Synchronization:
        walk(stateModel->GetSynchronizationsCount(), [&](int i) { return stateModel->GetSynchronizationAt(i); });
        break;
    case uml_type::ObjectFlow: walk(stateModel->GetObjectFlowsCount(), [&](int i) { return stateModel->GetObjectFlowAt(i); }); break;
    case uml_type::ObjectInstance:
        walk(stateModel->GetObjectInstsCount(), [&](int i) { return stateModel->GetObjectInstAt(i); });
        break;
    default: break;
    }
}
