// The model XML of the component view: the root component package's "ComCategory" element with
// everything below it.
#include "libs/umlmodel/model_xml.h"

#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/model.h"

#include <vector>

using namespace umlmodel_xml;

// As for the packages of classes: each package's "ComCategories" section is filled, deepest first,
// before its element is made, on a stack of our own, so that a deep chain neither recurses nor has
// the DOM walk its ancestors for each append.
void CMComCat::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMDocument& document = Document();
    if (!document) Fail(E_POINTER);
    struct Step {
        CMComCat* package;
        IXMLDOMElement packages;
        size_t next;
    };
    auto reach = [&document](CMComCat* package) {
        IXMLDOMElement packages = document.createElement("ComCategories");
        if (!packages) Fail(E_FAIL);
        return Step{package, packages, 0};
    };
    std::vector<Step> path;
    path.push_back(reach(this));
    for (;;) {
        Step& top = path.back();
        if (top.next < top.package->m_packages.size()) {
            CMComCat* sub = top.package->m_packages[top.next++];
            path.push_back(reach(sub));
            continue;
        }
        CMComCat* package = top.package;
        IXMLDOMElement packages = top.packages;
        path.pop_back();
        if (path.empty()) {
            package->packageToXML(parent, packages);
            return;
        }
        package->packageToXML(path.back().packages, packages);
    }
}

void CMComCat::packageToXML(IXMLDOMElementPtr parent, IXMLDOMElementPtr packages) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    if (!e.appendChild(packages)) Fail(E_FAIL);
    IXMLDOMElement dependencies = AppendContainer(e, "ComDependecies");
    for (CMComDependency* dependency : m_dependencies) dependency->toXML(dependencies);
    IXMLDOMElement diagrams = AppendContainer(e, "ComDiagrams");
    for (CMComDiagram* diagram : m_diagrams) diagram->toXML(diagrams);
    IXMLDOMElement components = AppendContainer(e, "ComElements");
    for (CMComElement* component : m_components) component->toXML(components);
    SetText(e, "model", m_model ? m_model->getFileName() : CString("0"));
    SetReference(e, "Parent", m_parent);
}

void CMComElement::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    AppendReferences(e, "AssignedClassesRefs", "AssignedClassesRef", m_classes);
    SetReference(e, "comcategory", m_package);
    SetNumber(e, "type", m_kind);
}

void CMComDependency::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "comcategory", m_package);
    SetNumber(e, "SourceComponent", m_source);
    SetNumber(e, "TargetComponent", m_target);
}

void CMComDiagram::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "comcategory", m_package);
    AppendReferences(e, "ComCategoryRefs", "ComCategoryRef", m_packages);
    AppendReferences(e, "ComDependecyRefs", "ComDependecyRef", m_dependencies);
    AppendReferences(e, "ComElementRefs", "ComElementRef", m_components);
}
