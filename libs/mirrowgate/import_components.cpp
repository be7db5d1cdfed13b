// The import of the tool's component view: subsystems become component packages, modules component
// elements with a kind from their stereotype and the classes they realise, and component diagrams
// show the elements and packages of their views, with records of their places and the
// dependencies between what they show.
#include "libs/mirrowgate/mirrow_import.h"

#include "libs/mirrowgate/diagram_names.h"
#include "libs/mirrowgate/module_stereotypes.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <cstring>
#include <vector>

namespace {

// The element's kind and stereotype from the module's stereotype (exact); anything else: 0, "Component".
ModuleKind KindOfModule(const CString& stereotype) {
    // The comparison minds case and blanks, so a stereotype that differs in either falls through
    // to the default below.
    for (const ModuleKind& k : kModuleKinds)
        if (std::strcmp(stereotype, k.stereotype) == 0) return k;
    return ModuleKind{"", 0, "Component"};
}

// The first item of the collection (count read once) whose name equals the text; none otherwise.
ToolObject FirstNamedOnce(ToolObject& collection, const CString& name) {
    // The tool's collections are counted from 1, so the loop runs from 1 up to and including the
    // count.
    const int count = ToolCount(collection);
    for (int i = 1; i <= count; ++i) {
        ToolObject item = ToolItem(collection, i);
        if (!IsNone(item) && ToolName(item) == name) return item;
    }
    return ToolObject();
}

// The OID's end is shown in the diagram (as an element, else as a package of the diagram's package).
bool Shown(CMComDiagram* diagram, CMComCat* package, LONG oid) {
    // An element found under the OID settles the answer by itself; packages are looked at only
    // when there is none. The diagram's find calls give -1 for what it doesn't show.
    if (CMComElement* element = package->findComElementAll(oid)) return diagram->findComElement(element) != -1;
    if (CMComCat* sub = package->findComCat(oid)) return diagram->findComCat(sub) != -1;
    return false;
}

}  // namespace

// Walked with a stack of its own, not the call stack, so that no depth of subsystems exhausts it: a
// subsystem's modules, then each sub-subsystem's whole tree, then its component diagrams.
void CMirrowImport::ImportComponentPackage(ToolObject& subsystem, CMComCat* package) {
    if (IsNone(subsystem) || !package) return;
    struct Open {
        ToolObject subsystem;
        CMComCat* package;
        // The collection of sub-subsystems and its count are kept with the entry, so the walk
        // picks up where it left off after each subtree.
        ToolObject subs;
        int count;
        int next;
    };
    std::vector<Open> open;
    // Fills a package with its texts and modules, then pushes its entry. The diagrams wait until
    // the entry is popped.
    auto enter = [&](ToolObject& s, CMComCat* p) {
        SetProgressText("Import A Component Category");
        p->setDocumentation(GetToolText(s, tool_dispid::Documentation));
        p->setStereoType(GetToolText(s, tool_dispid::Stereotype));
        ToolObject modules = GetToolObject(s, subsystem_dispid::Modules);
        const int moduleCount = ToolCount(modules);
        for (int i = 1; i <= moduleCount; ++i) {
            SetProgressText("Import A Component Element");
            SetProgressRange(0, static_cast<short>(i));
            ToolObject module = ToolItem(modules, i);
            if (IsNone(module)) continue;
            CString name = ToolName(module);
            // The element is added with type 0 for the moment; ImportComponentElement then sets
            // the type from the stereotype, and returns at once if no element was made.
            ImportComponentElement(module, p->addComElement(&name, 0));
        }
        ToolObject subs = GetToolObject(s, subsystem_dispid::Subsystems);
        const int count = ToolCount(subs);
        // The next index starts at 1, the first item of a tool collection. A subsystem without
        // subsystems has count 0, so 1 > 0 finishes it on the next pass.
        open.push_back({s, p, subs, count, 1});
    };
    enter(subsystem, package);
    while (!open.empty()) {
        // The reference is good only until the vector changes: enter pushes a new entry and may
        // move the others, so nothing reads top after that call.
        Open& top = open.back();
        if (top.next > top.count) {
            // Both values are copied out before pop_back destroys the entry they sit in. The
            // diagrams come last because their views are matched by name against elements and
            // packages in the model, and by now the whole subtree has been imported.
            ToolObject done = top.subsystem;
            CMComCat* donePackage = top.package;
            open.pop_back();
            ImportComponentDiagrams(done, donePackage);
            continue;
        }
        SetProgressText("Import A Component Category");
        SetProgressRange(0, static_cast<short>(top.next));
        // The index moves on before the item is examined, so an empty item or a refused name can't
        // be met twice.
        ToolObject sub = ToolItem(top.subs, top.next++);
        if (IsNone(sub)) continue;
        CString name = ToolName(sub);
        // A name the component model has already is refused: the subsystem is skipped with its subtree.
        if (CMComCat* made = top.package->addNewComCat(&name)) enter(sub, made);
    }
}

void CMirrowImport::ImportComponentDiagrams(ToolObject& subsystem, CMComCat* package) {
    ToolObject diagrams = GetToolObject(subsystem, subsystem_dispid::ComponentDiagrams);
    const int diagramCount = ToolCount(diagrams);
    for (int i = 1; i <= diagramCount; ++i) {
        SetProgressText("Import A Component Diagram");
        SetProgressRange(0, static_cast<short>(i));
        ToolObject diagram = ToolItem(diagrams, i);
        if (IsNone(diagram)) continue;
        // The diagram's name goes through FreeDiagramName first, so the model's name may differ
        // from the tool's.
        CMComDiagram* made = package->addComDiagram(FreeDiagramName(m_pModel, ToolName(diagram)));
        if (!made) continue;
        // The views come first: they also insert the dependencies the package already holds
        // between shown ends. The call after it then passes over those and adds what is new.
        ImportComponentDiagramViews(diagram, made);
        ImportComponentDependencies(diagram, made);
    }
}

// Sets the texts and the kind, then links the realised classes. A stereotype that isn't in the
// table is not kept: the element gets the default name and kind 0 instead.
void CMirrowImport::ImportComponentElement(ToolObject& module, CMComElement* element) {
    if (IsNone(module) || !element) return;
    element->setDocumentation(GetToolText(module, tool_dispid::Documentation));
    const ModuleKind kind = KindOfModule(GetToolText(module, tool_dispid::Stereotype));
    element->setStereoType(kind.name);
    element->setType(kind.kind);
    ToolObject classes = CallTool(module, module_dispid::Classes);
    const int count = ToolCount(classes);
    for (int i = 1; i <= count; ++i) {
        ToolObject toolClass = ToolItem(classes, i);
        if (IsNone(toolClass)) continue;
        // Classes are matched by name from the model's root category, so they must be in the model
        // before the components are imported; one that isn't found is left out.
        if (CMClass* cls = m_pModel->getRootCategory()->findClassAll(ToolName(toolClass))) element->AddClass(cls);
    }
}

void CMirrowImport::ImportComponentDiagramViews(ToolObject& diagram, CMComDiagram* modelDiagram) {
    if (IsNone(diagram) || !modelDiagram) return;
    CMComCat* package = modelDiagram->getDiagramComCat();
    modelDiagram->setDocumentation(GetToolText(diagram, component_diagram_dispid::Documentation));
    ToolObject moduleViews = GetToolObject(diagram, component_diagram_dispid::ModuleViews);
    const int moduleCount = ToolCount(moduleViews);
    for (int i = 1; i <= moduleCount; ++i) {
        ToolObject view = ToolItem(moduleViews, i);
        if (IsNone(view)) continue;
        // A view is tied to the model by its name, searched from the diagram's own package. A view
        // without a match is neither shown nor recorded.
        CMComElement* element = package->findComElementAll(ToolName(view));
        if (!element) continue;
        modelDiagram->insertComElement(element);
        // The record ties the shown item to the diagram: the item's OID and type come before the
        // diagram's, and the rectangle keeps the place the view had in the tool.
        AddRecord(element->getOID(), modelDiagram->getOID(), uml_type::ComElement, uml_type::ComDiagram, ToolViewRect(view));
    }
    ToolObject subsystemViews = GetToolObject(diagram, component_diagram_dispid::SubsystemViews);
    const int subsystemCount = ToolCount(subsystemViews);
    for (int i = 1; i <= subsystemCount; ++i) {
        ToolObject view = ToolItem(subsystemViews, i);
        if (IsNone(view)) continue;
        CMComCat* shown = package->findComCat(ToolName(view));
        if (!shown) continue;
        modelDiagram->insertComCat(shown);
        AddRecord(shown->getOID(), modelDiagram->getOID(), uml_type::ComCategory, uml_type::ComDiagram, ToolViewRect(view));
    }
    // This must follow both view loops, since Shown asks the diagram what has been inserted. A
    // dependency appears only if both of its ends do.
    const int dependencyCount = package->getComDependenciesCount();
    for (int i = 0; i < dependencyCount; ++i) {
        CMComDependency* dependency = package->getComDependencyAt(i);
        if (dependency && Shown(modelDiagram, package, dependency->getSourceID()) &&
            Shown(modelDiagram, package, dependency->getTargetID()))
            modelDiagram->insertComDependency(dependency);
    }
}

// Views carry names, while dependencies hang on modules and subsystems. Each view is therefore
// traced by name to a module or direct subsystem of the diagram's owner, whose dependencies are
// then read.
void CMirrowImport::ImportComponentDependencies(ToolObject& diagram, CMComDiagram* modelDiagram) {
    if (IsNone(diagram) || !modelDiagram) return;
    CMComCat* package = modelDiagram->getDiagramComCat();
    CMComCat* root = m_pModel->getRootComCat();
    ToolObject owner = GetToolObject(diagram, component_diagram_dispid::Owner);
    ToolObject ownerSubs = GetToolObject(owner, subsystem_dispid::Subsystems);
    ToolObject moduleViews = GetToolObject(diagram, component_diagram_dispid::ModuleViews);
    ToolObject subsystemViews = GetToolObject(diagram, component_diagram_dispid::SubsystemViews);
    const int moduleViewCount = ToolCount(moduleViews);
    for (int i = 1; i <= moduleViewCount; ++i) {
        ToolObject view = ToolItem(moduleViews, i);
        ToolObject ownerModules = GetToolObject(owner, subsystem_dispid::Modules);
        // A view of a module that belongs to another subsystem finds nothing here, so its
        // dependencies are not read for this diagram.
        ToolObject module = FirstNamedOnce(ownerModules, ToolName(view));
        if (IsNone(module)) continue;
        CMComElement* element = package->findComElementAll(ToolName(module));
        if (!element) continue;
        ToolObject dependencies = CallTool(module, module_dispid::Dependencies);
        const int count = ToolCount(dependencies);
        for (int d = 1; d <= count; ++d) {
            ToolObject dependency = ToolItem(dependencies, d);
            // An empty dependency needs no test here, because ImportModuleDependency returns at
            // once for it.
            ImportModuleDependency(dependency, element->getOID(), modelDiagram);
        }
        const int subsystemViewCount = ToolCount(subsystemViews);
        for (int s = 1; s <= subsystemViewCount; ++s) {
            ToolObject subsystemView = ToolItem(subsystemViews, s);
            ToolObject sub = FindToolNamed(ownerSubs, ToolName(subsystemView));
            if (IsNone(sub)) continue;
            // The module is also asked for its dependencies on each subsystem shown. One that both
            // lists contain does no harm: ImportModuleDependency passes over a pair of ends the
            // package holds.
            ToolObject concerning = CallTool(module, module_dispid::DependenciesOn, sub);
            const int concerningCount = ToolCount(concerning);
            for (int d = 1; d <= concerningCount; ++d) {
                ToolObject dependency = ToolItem(concerning, d);
                ImportModuleDependency(dependency, element->getOID(), modelDiagram);
            }
        }
    }
    const int subsystemViewCount = ToolCount(subsystemViews);
    for (int s = 1; s <= subsystemViewCount; ++s) {
        ToolObject subsystemView = ToolItem(subsystemViews, s);
        ToolObject sub = FindToolNamed(ownerSubs, ToolName(subsystemView));
        if (IsNone(sub)) continue;
        // The source package is looked up from the root of the component model, not from the
        // diagram's package.
        CMComCat* source = root->findComCat(ToolName(sub));
        if (!source) continue;
        ToolObject dependencies = CallTool(sub, subsystem_dispid::Dependencies);
        const int count = ToolCount(dependencies);
        for (int d = 1; d <= count; ++d) {
            ToolObject dependency = ToolItem(dependencies, d);
            // For subsystems the supplier's name is read from the dependency itself; for modules,
            // ImportModuleDependency asks for the supplier object and takes its name.
            const CString supplier = GetToolText(dependency, dependency_dispid::SupplierName);
            LONG target = 0;
            // Packages are tried first here, elements second. If a package and an element are both
            // called Core, a subsystem's dependency goes to the package, while
            // ImportModuleDependency would choose the element.
            if (CMComCat* targetPackage = root->findComCat(supplier)) target = targetPackage->getOID();
            else if (CMComElement* targetElement = package->findComElementAll(supplier)) target = targetElement->getOID();
            // A supplier found nowhere, or a dependency the package holds already, is passed over.
            if (target == 0 || package->findComDependency(source->getOID(), target)) continue;
            if (CMComDependency* made = modelDiagram->addComDependency(source->getOID(), target)) {
                made->setName(ToolName(dependency));
                made->setDocumentation(GetToolText(dependency, tool_dispid::Documentation));
            }
        }
    }
}

// Adds one dependency from the given source to the diagram, unless the supplier can't be resolved
// or the pair of ends exists already. Both loops over a module's dependencies end here.
void CMirrowImport::ImportModuleDependency(ToolObject& dependency, LONG sourceOid, CMComDiagram* modelDiagram) {
    if (IsNone(dependency) || !modelDiagram) return;
    CMComCat* package = modelDiagram->getDiagramComCat();
    ToolObject supplier = CallTool(dependency, dependency_dispid::Supplier);
    const CString name = ToolName(supplier);
    // The supplier is sought by name, first among the elements reached from the diagram's package,
    // then among the packages from the root. A target of 0 stands for not found.
    LONG target = 0;
    if (CMComElement* element = package->findComElementAll(name)) target = element->getOID();
    else if (CMComCat* targetPackage = m_pModel->getRootComCat()->findComCat(name)) target = targetPackage->getOID();
    // The ends alone decide what counts as a duplicate: a second dependency between the same two
    // is dropped, with its name and documentation, and the first stays as it was.
    if (target == 0 || package->findComDependency(sourceOid, target)) return;
    if (CMComDependency* made = modelDiagram->addComDependency(sourceOid, target)) {
        made->setName(ToolName(dependency));
        made->setDocumentation(GetToolText(dependency, tool_dispid::Documentation));
    }
}
