// Attributes and operations of a class or actor, and each operation's return parameter and
// parameters, in model order.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

namespace {

constexpr DISPID kAttributes = 84;
constexpr DISPID kOperations = 90;
constexpr DISPID kParameters = 91;
constexpr DISPID kTypeExpression = 88;
constexpr DISPID kAttributeVisibility = 106;
constexpr DISPID kAttributeStatic = 104;
constexpr DISPID kOperationVisibility = 87;
constexpr DISPID kDirection = 97;
constexpr int kDirectionIn = 0;
constexpr int kDirectionInOut = 2;
constexpr int kDirectionReturn = 3;

void ShowFeatureStep(const char* stage, const CString& name, int index, int count) {
    SetProgressText(stage);
    StepProgress(name);
    SetProgressRange(static_cast<short>(index), static_cast<short>(count));
}

// The server's message of a refusal, blank-trimmed (empty when it gave none).
CString RefusalText(const COleDispatchException& e) {
    CString text = ToolErrorText(e);
    text.Trim();
    return text;
}

}  // namespace

int CPlimExport::VisibilityOfScope(int scope) {
    switch (scope) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

int CPlimExport::ExportAttributes(ToolObject& classifier, CMClass* cls) {
    if (IsNone(classifier) || !cls) return 1;
    const int count = cls->getAttributesCount();
    for (int i = 0; i < count; ++i) {
        CMAttribute* attribute = cls->getAttributeAt(i);
        if (!attribute) continue;
        ShowFeatureStep("Exporting class attributes", attribute->getName(), i, count);
        ExportAttribute(classifier, attribute);
    }
    return 0;
}

int CPlimExport::ExportOperations(ToolObject& classifier, CMClass* cls) {
    if (IsNone(classifier) || !cls) return 1;
    const int count = cls->getOperationsCount();
    for (int i = 0; i < count; ++i) {
        CMOperation* operation = cls->getOperationAt(i);
        if (!operation) continue;
        ShowFeatureStep("Exporting class operations", operation->getName(), i, count);
        ExportOperation(classifier, operation);
    }
    return 0;
}

int CPlimExport::ExportParameters(ToolObject& operation, CMOperation* modelOperation) {
    if (IsNone(operation) || !modelOperation) return 1;
    for (int i = 0; i < modelOperation->getParametersCount(); ++i) {
        CMParameter* parameter = modelOperation->getParameterAt(i);
        if (parameter) ExportParameter(operation, parameter);
    }
    return 0;
}

int CPlimExport::ExportAttribute(ToolObject& classifier, CMAttribute* attribute) {
    if (IsNone(classifier) || !attribute) return 1;
    ToolObject owned = CallTool(classifier, kAttributes);
    ToolObject typed = CreateNamed(owned, plim_kind::Attribute, "UMLAttribute", attribute,
                                   "Error : %s - Export attribute '%s' aborted.\n",
                                   "Error : Unknown exception - Export attribute '%s' aborted.\n");
    if (IsNone(typed)) return 1;
    owned.ReleaseDispatch();
    Register(typed, attribute);
    ApplyStereotype(typed, attribute, "Attribute", "Warning : Couldn't set stereotype of attribute \t'%s' \tto \t'%s'.\n");
    PutToolText(typed, kTypeExpression, attribute->getType());
    PutToolLong(typed, kAttributeVisibility, VisibilityOfScope(attribute->getScope()));
    PutToolLong(typed, kAttributeStatic, attribute->getStatic() ? 1 : 0);
    SetDocumentation(typed, attribute);
    return 0;
}

int CPlimExport::ExportOperation(ToolObject& classifier, CMOperation* operation) {
    if (IsNone(classifier) || !operation) return 1;
    ToolObject owned = CallTool(classifier, kOperations);
    ToolObject typed = CreateNamed(owned, plim_kind::Operation, "UMLOperation", operation,
                                   "Error : %s - Export operation '%s' aborted.\n",
                                   "Error : Unknown exception - Export operation '%s' aborted.\n");
    if (IsNone(typed)) return 1;
    owned.ReleaseDispatch();
    Register(typed, operation);
    ApplyStereotype(typed, operation, "Operation", "Warning : Couldn't set stereotype of operation \t'%s' \tto \t'%s'.\n");
    PutToolLong(typed, kOperationVisibility, VisibilityOfScope(operation->getScope()));
    SetDocumentation(typed, operation);
    ExportReturnType(typed, operation);
    ExportParameters(typed, operation);
    return 0;
}

int CPlimExport::ExportReturnType(ToolObject& operation, CMOperation* modelOperation) {
    if (IsNone(operation) || !modelOperation) return 1;
    // Blanks are a return type; only an empty text is none.
    const CString returnType = modelOperation->getReturnType();
    if (returnType.IsEmpty()) return 1;
    const CString operationName = modelOperation->getName();
    ToolObject parameters = CallTool(operation, kParameters);
    ToolObject typed;
    ToolObject made;
    CString refusal;
    try {
        made = PlimAppend(parameters, plim_kind::Parameter);
        typed = PlimFace(made, "UMLParameter");
        PutToolLong(typed, kDirection, kDirectionReturn);
        PutToolText(typed, plim_dispid::TypedName, CString("ReturnParam"));
    } catch (const COleDispatchException& e) {
        typed = ToolObject();
        refusal = RefusalText(e);
    }
    if (IsNone(typed)) {
        GiveUp(parameters, made, operationName);
        if (refusal.IsEmpty()) {
            Error("Error : Unknown exception - Export operation '%s' return type aborted.\n",
                  static_cast<const char*>(operationName));
        } else {
            Error("Error : %s - Export operation '%s' return type aborted.\n", static_cast<const char*>(refusal),
                  static_cast<const char*>(operationName));
        }
        return 1;
    }
    PutToolText(typed, kTypeExpression, returnType);
    return 0;
}

int CPlimExport::ExportParameter(ToolObject& operation, CMParameter* parameter) {
    if (IsNone(operation) || !parameter) return 1;
    const CString name = parameter->getName();
    ToolObject parameters = CallTool(operation, kParameters);
    ToolObject typed;
    ToolObject made;
    CString refusal;
    try {
        made = PlimAppend(parameters, plim_kind::Parameter);
        typed = PlimFace(made, "UMLParameter");
        PutToolText(typed, plim_dispid::TypedName, MakeValidName(name));
    } catch (const COleDispatchException& e) {
        typed = ToolObject();
        refusal = RefusalText(e);
    }
    if (IsNone(typed)) {
        GiveUp(parameters, made, name);
        // The operation by the name it was created under.
        const CString operationName = GetToolText(operation, plim_dispid::TypedName);
        if (refusal.IsEmpty()) {
            Error("Error : Unknown exception - Export parameter '%s' of operation '%s' aborted.\n",
                  static_cast<const char*>(name), static_cast<const char*>(operationName));
        } else {
            Error("Error : %s - Export parameter '%s' of operation '%s' aborted.\n", static_cast<const char*>(refusal),
                  static_cast<const char*>(name), static_cast<const char*>(operationName));
        }
        return 1;
    }
    parameters.ReleaseDispatch();
    Register(typed, parameter);
    PutToolText(typed, kTypeExpression, parameter->getType());
    PutToolLong(typed, kDirection, parameter->getConst() ? kDirectionIn : kDirectionInOut);
    SetDocumentation(typed, parameter);
    return 0;
}
