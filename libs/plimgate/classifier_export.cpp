// Classes, actors, use cases and components of the package phase, with their flags, and the
// residences of classes in the components that realise them.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

namespace {

constexpr DISPID kOwnedElements = 80;
constexpr DISPID kAbstract = 74;
constexpr DISPID kPersistence = 78;
constexpr DISPID kComponentRelations = 62;
constexpr DISPID kResidenceContainer = 83;
constexpr DISPID kResidenceResident = 84;

struct ClassifierKind {
    int code;
    const char* face;
    const char* baseClass;  // null: no stereotype step
    const char* warning;
    const char* error;
    const char* unknownError;
};

const ClassifierKind kClass = {plim_kind::Class, "UMLClass", "Class", "Warning : Couldn't set stereotype of class \t'%s' \tto \t'%s'.\n",
                               "Error : %s - Export class '%s' aborted.\n",
                               "Error : Unknown exception - Export calss '%s' aborted.\n"};
const ClassifierKind kActor = {plim_kind::Actor, "UMLActor", nullptr, nullptr, "Error : %s - Export class(actor) '%s' aborted.\n",
                               "Error : Unknown exception - Export calss(actor) '%s' aborted.\n"};
const ClassifierKind kUseCase = {plim_kind::UseCase, "UMLUseCase", "UseCase",
                                 "Warning : Couldn't set stereotype of UseCase \t'%s' \tto \t'%s'.\n",
                                 "Error : %s - Export UseCase '%s' aborted.\n",
                                 "Error : Unknown exception - Export UseCase '%s' aborted.\n"};
const ClassifierKind kComponent = {plim_kind::Component, "UMLComponent", "Component",
                                   "Warning : Couldn't set stereotype of component \t'%s' \tto \t'%s'.\n",
                                   "Error : %s - Export component '%s' aborted.\n",
                                   "Error : Unknown exception - Export component '%s' aborted.\n"};

void ShowClassifierStep(const char* stage, const CString& name, int index, int count) {
    SetProgressText(stage);
    StepProgress(name);
    SetProgressRange(static_cast<short>(index), static_cast<short>(count));
}

bool IsActor(const CMClass* cls) { return cls->getStereoType().CompareNoCase("Actor") == 0; }

}  // namespace

int CPlimExport::ExportClasses(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    const int count = category->getClassesCount();
    for (int i = 0; i < count; ++i) {
        CMClass* cls = category->getClassAt(i);
        if (!cls) continue;
        ShowClassifierStep("Exporting classes", cls->getName(), i, count);
        if (IsActor(cls)) {
            ExportActor(package, cls);
        } else {
            ExportClass(package, cls);
        }
    }
    return 0;
}

int CPlimExport::ExportUseCases(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    const int count = category->getUseCasesCount();
    for (int i = 0; i < count; ++i) {
        CMUseCase* useCase = category->getUseCaseAt(i);
        if (!useCase) continue;
        ShowClassifierStep("Exporting use cases", useCase->getName(), i, count);
        ExportUseCase(package, useCase);
    }
    return 0;
}

int CPlimExport::ExportComponents(ToolObject& package, CMComCat* category) {
    if (IsNone(package) || !category) return 1;
    const int count = category->getComElementsCount();
    for (int i = 0; i < count; ++i) {
        CMComElement* component = category->getComElementAt(i);
        if (!component) continue;
        ShowClassifierStep("Exporting components", component->getName(), i, count);
        ExportComponent(package, component);
    }
    return 0;
}

int CPlimExport::ExportClass(ToolObject& package, CMClass* cls) {
    return ExportClassifier(package, cls, kClass.code, kClass.face, kClass.baseClass, kClass.warning, kClass.error,
                            kClass.unknownError);
}

int CPlimExport::ExportActor(ToolObject& package, CMClass* cls) {
    return ExportClassifier(package, cls, kActor.code, kActor.face, kActor.baseClass, kActor.warning, kActor.error,
                            kActor.unknownError);
}

int CPlimExport::ExportUseCase(ToolObject& package, CMUseCase* useCase) {
    return ExportClassifier(package, useCase, kUseCase.code, kUseCase.face, kUseCase.baseClass, kUseCase.warning,
                            kUseCase.error, kUseCase.unknownError);
}

int CPlimExport::ExportClassifier(ToolObject& package, CMClass* cls, int kind, const char* face, const char* baseClass,
                                  const char* warning, const char* error, const char* unknownError) {
    if (IsNone(package) || !cls) return 1;
    ToolObject owned = CallTool(package, kOwnedElements);
    ToolObject typed = CreateNamed(owned, kind, face, cls, error, unknownError);
    if (IsNone(typed)) return 1;
    owned.ReleaseDispatch();
    Register(typed, cls);
    if (baseClass) ApplyStereotype(typed, cls, baseClass, warning);
    PutToolBool(typed, kAbstract, cls->getAbstract() ? TRUE : FALSE);
    PutToolLong(typed, kPersistence, cls->getPersistance() ? 0 : 1);
    SetDocumentation(typed, cls);
    ToolObject classifier = PlimTypedFace(typed, "UMLClassifier");
    // A use case keeps no attributes or operations even when the model holds some.
    if (kind != kUseCase.code) {
        ExportAttributes(classifier, cls);
        ExportOperations(classifier, cls);
    }
    ExportGeneralizations(classifier, cls);
    ExportAssociations(classifier, cls);
    return 0;
}

int CPlimExport::ExportComponent(ToolObject& package, CMComElement* component) {
    if (IsNone(package) || !component) return 1;
    ToolObject owned = CallTool(package, kOwnedElements);
    ToolObject typed = CreateNamed(owned, kComponent.code, kComponent.face, component, kComponent.error,
                                   kComponent.unknownError);
    if (IsNone(typed)) return 1;
    owned.ReleaseDispatch();
    Register(typed, component);
    ApplyStereotype(typed, component, kComponent.baseClass, kComponent.warning);
    SetDocumentation(typed, component);
    ExportResidences(typed, component);
    return 0;
}

int CPlimExport::ExportResidences(ToolObject& component, CMComElement* element) {
    if (IsNone(component) || !element) return 1;
    ToolObject relations = CallTool(component, kComponentRelations);
    for (int i = 0; i < element->getClassesCount(); ++i) {
        CMClass* resident = element->getClassAt(i);
        if (!resident) continue;
        const CString className = resident->getName();
        const CString componentName = element->getName();
        ToolObject found = FindElementByOid(resident);
        if (IsNone(found)) {
            Error("Error : Target not found. - Couldn't set class '%s' as resident in component '%s'.\n",
                  static_cast<const char*>(className), static_cast<const char*>(componentName));
            continue;
        }
        try {
            ToolObject classifier = PlimFace(found, "UMLClassifier");
            ToolObject residence = PlimFace(PlimAppend(relations, plim_kind::ElementResidence), "UMLElementResidence");
            PutToolObject(residence, kResidenceContainer, component);
            PutToolObject(residence, kResidenceResident, classifier);
        } catch (const COleDispatchException& e) {
            CString text = ToolErrorText(e);
            text.Trim();
            if (text.IsEmpty()) {
                Error("Error : Unknown exception - Couldn't set class '%s' as resident in component '%s'.\n",
                      static_cast<const char*>(className), static_cast<const char*>(componentName));
            } else {
                Error("Error : %s - Couldn't set class '%s' as resident in component '%s'.\n",
                      static_cast<const char*>(text), static_cast<const char*>(className),
                      static_cast<const char*>(componentName));
            }
        }
    }
    return 0;
}
