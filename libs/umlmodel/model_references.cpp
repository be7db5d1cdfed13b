// References between the elements of a model: the lookups that readers resolve OIDs with, and the
// sweep that runs before an element is destroyed. The notifications of a deletion travel only down
// the package tree, while diagrams anywhere in the model may show the element; the sweep takes it
// out of those too, so that no list of the model keeps an element that is gone.
#include "libs/umlmodel/model_internal.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_lists.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/scenario.h"
#include "libs/umlmodel/state_model.h"

namespace umlmodel_detail {

// Climbs the parent links to the package that has no parent. A root passed in comes back
// unchanged, and null comes back as null, which both OID lookups below rely on. The loop ends only
// because a package is never its own ancestor.
CMCategory* LookupRoot(CMCategory* package) {
    while (package && package->getParent()) package = package->getParent();
    return package;
}

// Starting from the root makes the answer independent of which package the caller holds. The
// static cast relies on findElement being asked for uml_type::Class alone.
CMClass* FindClassByOid(CMCategory* package, LONG oid) {
    CMCategory* root = LookupRoot(package);
    return root ? static_cast<CMClass*>(root->findElement(uml_type::Class, oid)) : nullptr;
}

CMOperation* FindOperationByOid(CMCategory* package, LONG oid) {
    CMCategory* root = LookupRoot(package);
    // 0 is what the model XML writes for a missing reference, so it must not find an operation.
    if (!root || oid == 0) return nullptr;
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    root->getAllClassesList(&classes);
    CTypedPtrArray<CPtrArray, CMUseCase*> useCases;
    root->getAllUseCasesList(&useCases);
    // Use cases are classes too and own operations, so they join the same list and one loop covers
    // both. Classes stand first and are therefore searched first.
    for (INT_PTR i = 0; i < useCases.GetSize(); ++i) classes.Add(useCases.GetAt(i));
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        if (CMOperation* operation = classes.GetAt(i)->findOperation(oid)) return operation;
    }
    return nullptr;
}

// Use cases come through here as well. The operations are recorded on their own because messages
// point at an operation directly, not through its class. The class must still be alive, since its
// operations are read here. The sets make a second call for the same class harmless.
void DoomedElements::addClass(CMClass* cls) {
    if (!cls) return;
    classes.insert(cls);
    for (int i = 0; i < cls->getOperationsCount(); ++i) operations.insert(cls->getOperationAt(i));
}

void DoomedElements::addPackageTree(CMCategory* package) {
    if (!package) return;
    ForEachInPackageTree(package, [this](CMCategory* p) {
        packages.insert(p);
        for (int i = 0; i < p->getClassesCount(); ++i) addClass(p->getClassAt(i));
        // Use cases end up in `classes`, not in a set of their own, which is why the sweep tests a
        // diagram's use cases against doomed.classes.
        for (int i = 0; i < p->getUseCasesCount(); ++i) addClass(p->getUseCaseAt(i));
        for (int i = 0; i < p->getAssociationsCount(); ++i) associations.insert(p->getAssociationAt(i));
        for (int i = 0; i < p->getGeneralizationsCount(); ++i) generalizations.insert(p->getGeneralizationAt(i));
    });
}

namespace {

// The first entry of a diagram's list that is doomed; null when there is none.
template <class T, class Diagram>
T* FirstDoomed(const Diagram* diagram, int (Diagram::*count)() const, T* (Diagram::*at)(int) const,
               const std::unordered_set<const void*>& doomed) {
    if (doomed.empty()) return nullptr;
    // The list is named by a pair of member functions, so one search serves all five lists of a
    // class diagram. The set holds bare addresses: an entry is found only if its pointer has the
    // same address as the one that was inserted, also where one was a CMClass* and the other is a
    // CMUseCase*.
    for (int i = 0; i < (diagram->*count)(); ++i) {
        T* element = (diagram->*at)(i);
        if (doomed.count(element)) return element;
    }
    return nullptr;
}

// Each removal changes the list being searched, so the search starts again from the front instead
// of keeping an index. With A, X, Y shown and X and Y doomed, the first pass returns X, the second
// Y, the third null. The loops end only because each remove call takes its element out of the
// list.
void ForgetInClassDiagram(CMClassDiagram* d, const DoomedElements& doomed) {
    while (CMClass* c = FirstDoomed(d, &CMClassDiagram::getClassesCount, &CMClassDiagram::getClassAt, doomed.classes))
        d->removeClass(c);
    while (CMUseCase* u =
               FirstDoomed(d, &CMClassDiagram::getUseCasesCount, &CMClassDiagram::getUseCaseAt, doomed.classes))
        d->removeUseCase(u);
    while (CMAssociation* a = FirstDoomed(d, &CMClassDiagram::getAssociationsCount, &CMClassDiagram::getAssociationAt,
                                          doomed.associations))
        d->removeAssociation(a);
    while (CMGeneralization* g = FirstDoomed(d, &CMClassDiagram::getGeneralizationsCount,
                                             &CMClassDiagram::getGeneralizationAt, doomed.generalizations))
        d->removeGeneralization(g);
    while (CMCategory* p = FirstDoomed(d, &CMClassDiagram::getCategoriesCount, &CMClassDiagram::getCategoryAt,
                                       doomed.packages))
        d->removeCategory(p);
}

void ForgetInScenarioDiagram(CMScenarioDiagram* d, const DoomedElements& doomed) {
    // One object is deleted per round and the list is then scanned afresh, because the deletion
    // shifts the indexes. An object without a class stands for nothing doomed and stays.
    for (;;) {
        CMScenarioObject* standing = nullptr;
        for (int i = 0; i < d->getScenarioObjectsCount() && !standing; ++i) {
            CMScenarioObject* object = d->getScenarioObjectAt(i);
            if (object->getClass() && doomed.classes.count(object->getClass())) standing = object;
        }
        if (!standing) break;
        d->deleteScenarioObject(standing);
    }
    if (doomed.operations.empty()) return;
    for (int i = 0; i < d->getMessagesCount(); ++i) {
        CMMessage* message = d->getMessageAt(i);
        // Both ends are tested before either is cleared, so a message whose two operations are
        // doomed is still reported once, after both are null. The message itself stays in the
        // diagram and loses only the operation.
        const bool sender = doomed.operations.count(message->getSenderOperation()) != 0;
        const bool receiver = doomed.operations.count(message->getReceiverOperation()) != 0;
        if (!sender && !receiver) continue;
        if (receiver) message->setReceiverOperation(nullptr);
        if (sender) message->setSenderOperation(nullptr);
        d->notifyObservers(uml_type::Message, uml_change::Changed, message);
    }
}

}  // namespace

// Must run while the doomed elements still exist, because the diagrams' remove calls are handed
// pointers to them. A model that is closing is left alone, as is one without a root package.
void ForgetElements(CMModel* model, const DoomedElements& doomed) {
    if (!model || model->isClosing() || doomed.empty() || !model->getRootCategory()) return;
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    model->getRootCategory()->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CMCategory* package = packages.GetAt(p);
        for (int i = 0; i < package->getClassDiagramsCount(); ++i)
            ForgetInClassDiagram(package->getClassDiagramAt(i), doomed);
        // A use-case diagram is a class diagram by type, so the same function clears its lists.
        for (int i = 0; i < package->getUseCaseDiagramsCount(); ++i)
            ForgetInClassDiagram(package->getUseCaseDiagramAt(i), doomed);
        for (int i = 0; i < package->getScenarioDiagramsCount(); ++i)
            ForgetInScenarioDiagram(package->getScenarioDiagramAt(i), doomed);
    }
    for (int i = 0; i < model->GetStateModelsCount(); ++i) {
        CMStateModel* stateModel = model->GetStateModelAt(i);
        const CMModelElement* owner = stateModel->GetOwner();
        // An owner may be a class, a use case or a package, so two sets are asked. Only the link
        // is cut; the state model stays in the model without an owner.
        if (owner && (doomed.classes.count(owner) || doomed.packages.count(owner)))
            UmlModelAccess::clearOwner(stateModel);
        // Swimlanes and object instances stand for no class that is gone.
        if (!doomed.classes.empty()) UmlModelAccess::forgetInStateModel(stateModel, doomed.classes);
    }
}

}  // namespace umlmodel_detail

// The opposite direction of clearOwner: the state model goes and its owner stays. The owner's
// class type decides the cast, and an owner of another type is left untouched.
void UmlModelAccess::forgetStateModel(CMModelElement* owner, const CMStateModel* stateModel) {
    if (!owner || !stateModel) return;
    if (owner->getClassType() == uml_type::Class || owner->getClassType() == uml_type::UseCase) {
        CMClass* cls = static_cast<CMClass*>(owner);
        // The owner keeps both a pointer and an OID, and a match on either clears both. If the OID
        // stayed behind, the export would still write it as "statemodel_id".
        if (cls->m_stateModel == stateModel || cls->m_stateModelOid == stateModel->getOID()) {
            cls->m_stateModel = nullptr;
            cls->m_stateModelOid = 0;
        }
    } else if (owner->getClassType() == uml_type::Category) {
        CMCategory* package = static_cast<CMCategory*>(owner);
        if (package->m_stateModel == stateModel || package->m_stateModelOid == stateModel->getOID()) {
            package->m_stateModel = nullptr;
            package->m_stateModelOid = 0;
        }
    }
}

// Sets the member directly, so nothing is notified here.
void UmlModelAccess::clearOwner(CMStateModel* stateModel) { stateModel->m_owner = nullptr; }

void UmlModelAccess::forgetInStateModel(CMStateModel* stateModel, const std::unordered_set<const void*>& doomed) {
    stateModel->forget(doomed);
}

void UmlModelAccess::collectStateModel(const CMStateModel* stateModel, std::unordered_set<const void*>* items) {
    stateModel->collect(items);
}
