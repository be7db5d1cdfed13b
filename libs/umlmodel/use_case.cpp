// CMUseCase: a class kept in its package's use-case list, to which the package's diagrams are
// attached by the use case's name.
#include "libs/umlmodel/diagrams.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/scenario.h"

IMPLEMENT_SERIAL(CMUseCase, CMModelElement, 5)

CMUseCase::CMUseCase() { setClassType(uml_type::UseCase); }

// The CMClass constructor runs first, so the type set in the body is the one that stays.
CMUseCase::CMUseCase(CMCategory* package, CString name) : CMClass(package, name, 0) {
    setClassType(uml_type::UseCase);
}

CMUseCase::~CMUseCase() = default;

void CMUseCase::Serialize(CArchive& ar) { CMClass::Serialize(ar); }

// The package makes the diagram, and the use case only marks it with its name. Without a package
// nothing is made and the result is null; the other two add methods work the same way.
CMClassDiagram* CMUseCase::addClassDiagram(CString name) {
    CMClassDiagram* diagram = getCategory() ? getCategory()->addClassDiagram(name) : nullptr;
    if (diagram) diagram->setUseCaseName(getName());
    return diagram;
}

CMUseCaseDiagram* CMUseCase::addUseCaseDiagram(CString name) {
    CMUseCaseDiagram* diagram = getCategory() ? getCategory()->addUseCaseDiagram(name) : nullptr;
    if (diagram) diagram->setUseCaseName(getName());
    return diagram;
}

CMScenarioDiagram* CMUseCase::addScenarioDiagram(CString name, char type) {
    CMScenarioDiagram* diagram = getCategory() ? getCategory()->addScenarioDiagram(name, type) : nullptr;
    if (diagram) diagram->setUseCaseName(getName());
    return diagram;
}

// Adds to the list without emptying it. The match uses the present name, so a diagram must carry
// exactly that name, and a view type other than 0. For "Login", a diagram marked "Pay" is passed
// over.
void CMUseCase::getDiagramsList(CTypedPtrArray<CPtrArray, CMDiagram*>* list) const {
    if (!list || !getCategory()) return;
    CTypedPtrArray<CPtrArray, CMDiagram*> all;
    getCategory()->getDiagramsList(&all);
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
        CMDiagram* diagram = all.GetAt(i);
        if (diagram->getViewType() && diagram->getUseCaseName() == getName()) list->Add(diagram);
    }
}
