// The model XML of the component view: the root component package's "ComCategory" element with
// everything below it.
#include "libs/umlmodel/model_xml.h"

#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/model.h"

using namespace umlmodel_xml;

void CMComCat::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    IXMLDOMElement packages = AppendContainer(e, "ComCategories");
    for (CMComCat* package : m_packages) package->toXML(packages);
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
