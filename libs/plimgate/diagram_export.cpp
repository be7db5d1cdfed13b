// The diagram phase: each logical package's class and use-case diagrams and each component
// package's component diagrams with their views, walked depth first. Shapes go in before the connectors that join them; what the package
// phase did not export is left out of a diagram without a message.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

namespace {

constexpr DISPID kPackageDiagrams = 60;
constexpr DISPID kDiagramType = 75;
constexpr DISPID kDiagramStyles = 12;
constexpr DISPID kAttachStyle = 5;
constexpr DISPID kBindToPackage = 80;
constexpr int kClassDiagramType = 1;
constexpr int kUseCaseDiagramType = 2;
constexpr int kComponentDiagramType = 6;

void AttachStyle(ToolObject& styles, ToolObject& style, int position) {
    styles.InvokeHelper(kAttachStyle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH VTS_I2, style.m_lpDispatch,
                        position);
}

}  // namespace

void CPlimExport::ExportDiagrams(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return;
    try {
        ExportClassDiagrams(package, category);
        ExportUseCaseDiagrams(package, category);
        ExportSequenceDiagrams(package, category);
    } catch (const COleDispatchException& e) {
        ReportException(e);
    }
    for (int i = 0; i < category->getCategoriesCount(); ++i) {
        CMCategory* sub = category->getCategoryAt(i);
        if (!sub) continue;
        ToolObject subPackage;
        try {
            ToolObject element = FindElementByOid(sub);
            if (IsNone(element)) continue;
            subPackage = PlimFace(element, "UMLPackage");
        } catch (const COleDispatchException&) {
            // A package that cannot be reached keeps its diagrams out, silently.
            continue;
        }
        ExportDiagrams(subPackage, sub);
    }
}

int CPlimExport::ExportClassDiagrams(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    const int count = category->getClassDiagramsCount();
    for (int i = 0; i < count; ++i) {
        CMClassDiagram* diagram = category->getClassDiagramAt(i);
        if (!diagram) continue;
        PlimShowStep("Exporting class diagrams", diagram->getName(), i, count);
        ExportClassDiagram(package, diagram);
    }
    return 0;
}

int CPlimExport::ExportUseCaseDiagrams(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    const int count = category->getUseCaseDiagramsCount();
    for (int i = 0; i < count; ++i) {
        CMUseCaseDiagram* diagram = category->getUseCaseDiagramAt(i);
        if (!diagram) continue;
        PlimShowStep("Exporting use case diagrams", diagram->getName(), i, count);
        ExportUseCaseDiagram(package, diagram);
    }
    return 0;
}

void CPlimExport::AttachDiagramStyles(ToolObject& diagram) {
    // Only a complete style table is used: a diagram gets all its styles or none.
    if (!m_pStyles || !m_pStyles->Loaded()) return;
    ToolObject styles = CallTool(diagram, kDiagramStyles);
    AttachStyle(styles, m_pStyles->Style(CPlimViewStyles::DiagramAppearance), 1);
    AttachStyle(styles, m_pStyles->Style(CPlimViewStyles::DiagramAppearanceStatechart), 2);
    if (!IsNone(m_diagramPrintStyle)) AttachStyle(styles, m_diagramPrintStyle, 3);
}

ToolObject CPlimExport::CreateDiagram(ToolObject& owner, CMModelElement* diagram, int type, const char* errorWithMessage,
                                      const char* errorWithoutMessage) {
    ToolObject diagrams = CallTool(owner, kPackageDiagrams);
    ToolObject typed = CreateNamed(
        diagrams, plim_kind::Diagram, "UMLDiagram", diagram,
        errorWithMessage ? errorWithMessage : "Error : %s - Export diagram '%s' aborted.\n",
        errorWithoutMessage ? errorWithoutMessage : "Error : Unknown exception - Export diagram '%s' aborted.\n",
        [&](ToolObject& made) {
            PutToolLong(made, kDiagramType, type);
            AttachDiagramStyles(made);
        });
    if (IsNone(typed)) return typed;
    diagrams.ReleaseDispatch();
    Register(typed, diagram);
    CallToolVoid(typed, kBindToPackage, owner);
    SetDocumentation(typed, diagram);
    return typed;
}

int CPlimExport::ExportClassDiagram(ToolObject& package, CMClassDiagram* diagram) {
    if (IsNone(package) || !diagram) return 1;
    ToolObject view = CreateDiagram(package, diagram, kClassDiagramType);
    if (IsNone(view)) return 1;
    ExportClassDiagramViews(view, diagram);
    return 0;
}

int CPlimExport::ExportUseCaseDiagram(ToolObject& package, CMUseCaseDiagram* diagram) {
    if (IsNone(package) || !diagram) return 1;
    ToolObject view = CreateDiagram(package, diagram, kUseCaseDiagramType);
    if (IsNone(view)) return 1;
    ExportUseCaseDiagramViews(view, diagram);
    return 0;
}

void CPlimExport::PlaceClassDiagramShapes(ToolObject& view, CMClassDiagram* diagram, bool useCases) {
    m_viewMap.clear();
    const int packages = diagram->getCategoriesCount();
    for (int i = 0; i < packages; ++i) {
        CMCategory* shown = diagram->getCategoryAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (IsNone(element)) continue;
        PlimShowStep("Exporting diagram category views", shown->getName(), i, packages);
        ExportShapeItem(&view, &element, diagram, shown, ToolObject());
    }
    const int classes = diagram->getClassesCount();
    for (int i = 0; i < classes; ++i) {
        CMClass* shown = diagram->getClassAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (IsNone(element)) continue;
        PlimShowStep("Exporting diagram class views", shown->getName(), i, classes);
        ExportShapeItem(&view, &element, diagram, shown, ToolObject());
    }
    if (!useCases) return;
    const int count = diagram->getUseCasesCount();
    for (int i = 0; i < count; ++i) {
        CMUseCase* shown = diagram->getUseCaseAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (IsNone(element)) continue;
        PlimShowStep("Exporting diagram use case views", shown->getName(), i, count);
        ExportShapeItem(&view, &element, diagram, shown, ToolObject());
    }
}

void CPlimExport::PlaceClassDiagramConnectors(ToolObject& view, CMClassDiagram* diagram) {
    for (int i = 0; i < diagram->getGeneralizationsCount(); ++i) {
        CMGeneralization* shown = diagram->getGeneralizationAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (!IsNone(element)) ExportConnectorItem(&view, &element, diagram, shown);
    }
    for (int i = 0; i < diagram->getAssociationsCount(); ++i) {
        CMAssociation* shown = diagram->getAssociationAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (!IsNone(element)) ExportConnectorItem(&view, &element, diagram, shown);
    }
}

int CPlimExport::ExportClassDiagramViews(ToolObject& view, CMClassDiagram* diagram) {
    if (IsNone(view) || !diagram) return 1;
    PlaceClassDiagramShapes(view, diagram, false);
    PlaceClassDiagramConnectors(view, diagram);
    return 0;
}

int CPlimExport::ExportUseCaseDiagramViews(ToolObject& view, CMUseCaseDiagram* diagram) {
    if (IsNone(view) || !diagram) return 1;
    PlaceClassDiagramShapes(view, diagram, true);
    PlaceClassDiagramConnectors(view, diagram);
    return 0;
}

int CPlimExport::ExportComponentDiagrams(ToolObject& package, CMComCat* category) {
    if (IsNone(package) || !category) return 1;
    const int count = category->getComDiagramsCount();
    for (int i = 0; i < count; ++i) {
        CMComDiagram* diagram = category->getComDiagramAt(i);
        if (!diagram) continue;
        PlimShowStep("Exporting component diagrams", diagram->getName(), i, count);
        ExportComponentDiagram(package, diagram);
    }
    for (int i = 0; i < category->getComCatsCount(); ++i) {
        CMComCat* sub = category->getComCatAt(i);
        if (!sub) continue;
        ToolObject subPackage;
        try {
            ToolObject element = FindElementByOid(sub);
            if (IsNone(element)) continue;
            subPackage = PlimFace(element, "UMLPackage");
        } catch (const COleDispatchException&) {
            // A package that cannot be reached keeps its diagrams out, silently.
            continue;
        }
        ExportComponentDiagrams(subPackage, sub);
    }
    return 0;
}

int CPlimExport::ExportComponentDiagram(ToolObject& package, CMComDiagram* diagram) {
    if (IsNone(package) || !diagram) return 1;
    ToolObject view = CreateDiagram(package, diagram, kComponentDiagramType);
    if (IsNone(view)) return 1;
    // The dependencies first, so that their views find them.
    ExportDependencies(package, diagram);
    ExportComponentDiagramViews(view, diagram);
    return 0;
}

int CPlimExport::ExportComponentDiagramViews(ToolObject& view, CMComDiagram* diagram) {
    if (IsNone(view) || !diagram) return 1;
    m_viewMap.clear();
    const int packages = diagram->getComCatsCount();
    for (int i = 0; i < packages; ++i) {
        CMComCat* shown = diagram->getComCatAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (IsNone(element)) continue;
        PlimShowStep("Exporting diagram category views", shown->getName(), i, packages);
        ExportShapeItem(&view, &element, diagram, shown, ToolObject());
    }
    const int components = diagram->getComElementsCount();
    for (int i = 0; i < components; ++i) {
        CMComElement* shown = diagram->getComElementAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (IsNone(element)) continue;
        PlimShowStep("Exporting diagram component views", shown->getName(), i, components);
        ExportShapeItem(&view, &element, diagram, shown, ToolObject());
    }
    for (int i = 0; i < diagram->getComDependenciesCount(); ++i) {
        CMComDependency* shown = diagram->getComDependencyAt(i);
        if (!shown) continue;
        ToolObject element = FindElementByOid(shown);
        if (!IsNone(element)) ExportConnectorItem(&view, &element, diagram, shown);
    }
    return 0;
}
