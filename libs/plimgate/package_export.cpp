// The package phase of a Plim export and the creation protocol every exporter follows: an element
// is created in its owner's collection and named under a guard (a refusal there costs that element
// and what hangs off it), then registered by the model element's OID, given its stereotype and its
// documentation.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

namespace {

constexpr DISPID kSubPackages = 86;
constexpr char kPackageWarning[] = "Warning : Couldn't set stereotype of package \t'%s' \tto \t'%s'.\n";
constexpr char kPackageError[] = "Error : %s - Export package '%s' aborted.\n";
constexpr char kPackageUnknownError[] = "Error : Unknown exception - Export package '%s' aborted.\n";

CString OidKey(const CMModelElement* element) {
    CString text;
    text.Format("%i", static_cast<int>(element->getOID()));
    return text;
}

}  // namespace

ToolObject CPlimExport::CreateNamed(ToolObject& collection, int kind, const char* face, CMModelElement* element,
                                    const char* errorWithMessage, const char* errorWithoutMessage,
                                    const std::function<void(ToolObject&)>& more) {
    const CString name = element->getName();
    ToolObject made;
    try {
        made = PlimAppend(collection, kind);
        ToolObject typed = PlimFace(made, face);
        PutToolText(typed, plim_dispid::TypedName, MakeValidName(name));
        if (more && !IsNone(typed)) more(typed);
        // A server that answers none without raising has still refused the element.
        if (!IsNone(typed)) return typed;
    } catch (const COleDispatchException& e) {
        CString text = ToolErrorText(e);
        text.Trim();
        if (!text.IsEmpty()) {
            Error(errorWithMessage, static_cast<const char*>(text), static_cast<const char*>(name));
            GiveUp(collection, made, name);
            return ToolObject();
        }
    }
    Error(errorWithoutMessage, static_cast<const char*>(name));
    GiveUp(collection, made, name);
    return ToolObject();
}

void CPlimExport::GiveUp(ToolObject& collection, ToolObject& made, const CString& name) {
    if (!PlimWithdraw(collection, made)) {
        Warning("Warning : Couldn't remove the unnamed element left by '%s'.\n", static_cast<const char*>(name));
        LeftUnnamed("the element for '" + name + "'");
    }
}

void CPlimExport::LeftUnnamed(const CString& description) { m_leftUnnamed.push_back(description); }

void CPlimExport::Register(ToolObject& typed, CMModelElement* element) {
    const CString id = PlimId(PlimTypedFace(typed, "QvsElement"));
    if (!id.IsEmpty()) m_oidMap[OidKey(element)] = id;
}

bool CPlimExport::FirstMeeting(CMModelElement* element) {
    return element && m_elementsMet.insert(OidKey(element)).second;
}

void CPlimExport::ApplyStereotype(ToolObject& typed, CMModelElement* element, const char* baseClass,
                                  const char* warning) {
    const CString stereotype = element->getStereoType();
    CString trimmed = stereotype;
    trimmed.Trim();
    if (trimmed.IsEmpty()) return;
    ToolObject known = FindByName(CallTool(typed, plim_dispid::Stereotypes), trimmed, false);
    if (!IsNone(known)) {
        CallToolVoid(typed, plim_dispid::ApplyStereotype, known);
        return;
    }
    ToolObject made;
    if (GetStereotype(trimmed, baseClass, true, made) == 0) {
        CallToolVoid(typed, plim_dispid::ApplyStereotype, made);
        return;
    }
    Warning(warning, static_cast<const char*>(element->getName()), static_cast<const char*>(stereotype));
}

void CPlimExport::SetDocumentation(ToolObject& typed, CMModelElement* element) {
    PutToolText(typed, plim_dispid::Documentation, element->getDocumentation());
}

int CPlimExport::ExportPackage(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    Register(package, category);
    ApplyStereotype(package, category, "Package", kPackageWarning);
    SetDocumentation(package, category);
    ExportClasses(package, category);
    ExportUseCases(package, category);
    const int count = category->getCategoriesCount();
    ToolObject subPackages = CallTool(package, kSubPackages);
    for (int i = 0; i < count; ++i) {
        CMCategory* sub = category->getCategoryAt(i);
        if (!sub) continue;
        PlimShowStep("Exporting packages", sub->getName(), i, count);
        ToolObject made = CreateNamed(subPackages, plim_kind::Package, "UMLPackage", sub, kPackageError, kPackageUnknownError);
        if (!IsNone(made)) ExportPackage(made, sub);
    }
    return 0;
}

int CPlimExport::ExportComponentPackage(ToolObject& package, CMComCat* category) {
    if (IsNone(package) || !category) return 1;
    Register(package, category);
    ApplyStereotype(package, category, "Package", kPackageWarning);
    SetDocumentation(package, category);
    ExportComponents(package, category);
    const int count = category->getComCatsCount();
    ToolObject subPackages = CallTool(package, kSubPackages);
    for (int i = 0; i < count; ++i) {
        CMComCat* sub = category->getComCatAt(i);
        if (!sub) continue;
        PlimShowStep("Exporting component packages", sub->getName(), i, count);
        ToolObject made = CreateNamed(subPackages, plim_kind::Package, "UMLPackage", sub, kPackageError, kPackageUnknownError);
        if (!IsNone(made)) ExportComponentPackage(made, sub);
    }
    return 0;
}
