// The export of the component model: component packages become subsystems, component elements
// modules (with a stereotype from their kind and the classes they realise), and component diagrams
// show their modules and subsystems where the modeller had them, with the dependencies between them.
#include "libs/mirrowgate/mirrow_export.h"
#include "libs/mirrowgate/view_placement.h"

#include "libs/mirrowgate/module_stereotypes.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <vector>

namespace {

// The stereotype a module gets from its element's kind; null: none is set.
const char* ModuleStereotype(const CMComElement* element, CString* own) {
    if (element->getType() == 0) {
        *own = element->getStereoType();
        return *own;
    }
    for (const ModuleKind& k : kModuleKinds)
        if (k.kind == element->getType()) return k.stereotype;
    return nullptr;
}

// A view placed where the modeller had the shape: twice the centre of the recorded box.
void PlaceView(ToolObject& view, const CItemView* item) {
    if (!item || IsNone(view)) return;
    const ToolViewPosition position = ToolViewPositionOf(item->m_rect);
    PutToolShort(view, view_dispid::X, position.x);
    PutToolShort(view, view_dispid::Y, position.y);
}

}  // namespace

// Walked with a stack of its own, not the call stack, so that no depth of packages exhausts it: a
// package's modules, then each sub-package's whole tree in turn, then the package's diagrams.
void CMirrowExport::ExportComponentPackage(ToolObject& subsystem, CMComCat* package) {
    if (IsNone(subsystem) || !package) return;
    struct Open {
        ToolObject subsystem;
        CMComCat* package;
        int next;  // the sub-package to make next
    };
    std::vector<Open> open;
    auto enter = [&](ToolObject& entered, CMComCat* into) {
        SetProgressText("Export A Component Category");
        PutToolText(entered, tool_dispid::Documentation, into->getDocumentation());
        PutToolText(entered, tool_dispid::Stereotype, into->getStereoType());
        for (int i = 0; i < into->getComElementsCount(); ++i) {
            CMComElement* element = into->getComElementAt(i);
            if (!element) continue;
            SetProgressText("Export A Component Element");
            SetProgressRange(0, static_cast<short>(i + 1));
            ToolObject module = CallTool(entered, subsystem_dispid::AddModule, element->getName());
            ExportComponentElement(module, element);
        }
        open.push_back({entered, into, 0});
    };
    enter(subsystem, package);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next < top.package->getComCatsCount()) {
            const int i = top.next++;
            CMComCat* sub = top.package->getComCatAt(i);
            if (!sub) continue;
            SetProgressText("Export A Component Category");
            SetProgressRange(0, static_cast<short>(i + 1));
            ToolObject toolSub = CallTool(top.subsystem, subsystem_dispid::AddSubsystem, sub->getName());
            if (!IsNone(toolSub)) enter(toolSub, sub);
            continue;
        }
        // Its sub-packages are done: now the package's diagrams.
        ToolObject done = top.subsystem;
        CMComCat* const donePackage = top.package;
        open.pop_back();
        for (int i = 0; i < donePackage->getComDiagramsCount(); ++i) {
            CMComDiagram* diagram = donePackage->getComDiagramAt(i);
            if (!diagram) continue;
            SetProgressText("Export A Component Diagram");
            SetProgressRange(0, static_cast<short>(i + 1));
            ToolObject toolDiagram = CallTool(done, subsystem_dispid::AddComponentDiagram, diagram->getName());
            if (IsNone(toolDiagram)) continue;
            ExportComponentDiagram(toolDiagram, diagram);
            ExportComponentDependencies(toolDiagram, diagram);
        }
    }
}

// A module the tool did not make gets nothing, not even its classes.
void CMirrowExport::ExportComponentElement(ToolObject& module, CMComElement* element) {
    if (IsNone(module) || !element) return;
    PutToolText(module, tool_dispid::Documentation, element->getDocumentation());
    CString own;
    if (const char* stereotype = ModuleStereotype(element, &own)) PutToolText(module, tool_dispid::Stereotype, stereotype);
    for (int i = 0; i < element->getClassesCount(); ++i) {
        CMClass* cls = element->getClassAt(i);
        if (!cls) continue;
        ToolObject classes = CallTool(m_toolModel, model_dispid::ClassesNamed, cls->getName());
        const int count = ToolCount(classes);
        for (int k = 1; k <= count; ++k) {
            ToolObject toolClass = ToolItem(classes, k);
            if (!IsNone(toolClass)) {
                toolClass.InvokeHelper(class_dispid::AssignToModule, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH,
                                       module.m_lpDispatch);
            }
        }
    }
}

void CMirrowExport::ExportComponentDiagram(ToolObject& toolDiagram, CMComDiagram* diagram) {
    PutToolText(toolDiagram, tool_dispid::Name, diagram->getName());
    PutToolText(toolDiagram, component_diagram_dispid::Documentation, diagram->getDocumentation());
    for (int i = 0; i < diagram->getComElementsCount(); ++i) {
        CMComElement* element = diagram->getComElementAt(i);
        if (!element) continue;
        ToolObject owner = GetToolObject(toolDiagram, component_diagram_dispid::Owner);
        ToolObject modules = GetToolObject(owner, subsystem_dispid::Modules);
        ToolObject module = FindToolNamed(modules, element->getName());
        if (IsNone(module)) continue;
        ToolObject view = CallTool(toolDiagram, component_diagram_dispid::ShowModule, module);
        PlaceView(view, FindItemView(element->getOID(), uml_type::ComElement, diagram->getOID(),
                                     uml_type::ComDiagram, m_pItemViews));
    }
    for (int i = 0; i < diagram->getComCatsCount(); ++i) {
        CMComCat* package = diagram->getComCatAt(i);
        if (!package) continue;
        ToolObject owner = GetToolObject(toolDiagram, component_diagram_dispid::Owner);
        ToolObject subsystems = GetToolObject(owner, subsystem_dispid::Subsystems);
        ToolObject subsystem = FindToolNamed(subsystems, package->getName());
        if (IsNone(subsystem)) continue;
        ToolObject view = CallTool(toolDiagram, component_diagram_dispid::ShowSubsystem, subsystem);
        PlaceView(view, FindItemView(package->getOID(), uml_type::ComCategory, diagram->getOID(),
                                     uml_type::ComDiagram, m_pItemViews));
    }
}

// Only modules and subsystems of the diagram's own subsystem are found; a dependency the tool does
// not make is not offered to the diagram.
void CMirrowExport::ExportComponentDependencies(ToolObject& toolDiagram, CMComDiagram* diagram) {
    CMComCat* root = m_pModel->getRootComCat();
    if (!root) return;
    ToolObject owner = GetToolObject(toolDiagram, component_diagram_dispid::Owner);
    // An end of a dependency: its tool counterpart, and whether it is a module.
    auto toolEnd = [&](LONG oid, bool* isModule) {
        if (CMComElement* element = root->findComElementAll(oid)) {
            *isModule = true;
            ToolObject modules = GetToolObject(owner, subsystem_dispid::Modules);
            return FindToolNamed(modules, element->getName());
        }
        if (CMComCat* package = root->findComCat(oid)) {
            *isModule = false;
            ToolObject subsystems = GetToolObject(owner, subsystem_dispid::Subsystems);
            return FindToolNamed(subsystems, package->getName());
        }
        return ToolObject();
    };
    for (int i = 0; i < diagram->getComDependenciesCount(); ++i) {
        CMComDependency* dependency = diagram->getComDependencyAt(i);
        if (!dependency) continue;
        bool sourceIsModule = false;
        bool targetIsModule = false;
        ToolObject source = toolEnd(dependency->getSourceID(), &sourceIsModule);
        if (IsNone(source)) continue;
        ToolObject target = toolEnd(dependency->getTargetID(), &targetIsModule);
        if (IsNone(target)) continue;
        const DISPID make = sourceIsModule ? (targetIsModule ? module_dispid::DependOnModule : module_dispid::DependOnSubsystem)
                                           : (targetIsModule ? subsystem_dispid::DependOnModule
                                                             : subsystem_dispid::DependOnSubsystem);
        ToolObject toolDependency = CallTool(source, make, target);
        if (!IsNone(toolDependency)) CallToolBool(toolDiagram, component_diagram_dispid::ShowRelation, toolDependency);
    }
}
