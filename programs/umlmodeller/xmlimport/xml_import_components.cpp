// The readers of the component view: component packages with their components (which realise
// classes read in pass 1), the dependencies between components and component packages, and the
// component diagrams. Sub-packages are read before the dependencies and diagrams of their parent.
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "programs/umlmodeller/xmlimport/xml_import_nodes.h"
#include "programs/umlmodeller/xmlimport/xml_import_read_order.h"

#include "libs/umlmodel/umlmodel.h"

using namespace xml_import_detail;

namespace {

namespace component_package_list = ModelXmlReadOrder::ComponentPackage;
namespace component_diagram_list = ModelXmlReadOrder::ComponentDiagram;

bool ComponentPackageReadable(const IXMLDOMNode& node) {
    return Readable(node, true, {}, component_package_list::Count);
}

// The OID of the component, else of the component package, that the model OID names; 0 for none.
LONG ComponentEnd(CMComCat* root, LONG oid) {
    if (CMComElement* component = root->findComElementAll(oid)) return component->getOID();
    if (CMComCat* package = root->findComCat(oid)) return package->getOID();
    return 0;
}

}  // namespace

void CXMLImport::ReadComponentPackage(const IXMLDOMNode& node, CMComCat* package) {
    if (!ComponentPackageReadable(node)) return;
    namespace list = component_package_list;
    ReadElementBasics(node, package);
    for (const IXMLDOMNode& entry : ListEntries(node, list::Components)) ReadComponent(entry, package);
    for (const IXMLDOMNode& entry : ListEntries(node, list::Packages)) {
        if (!ComponentPackageReadable(entry)) continue;
        // A default name until the package reads its own.
        if (CMComCat* subPackage = package->addNewComCat(nullptr)) ReadComponentPackage(entry, subPackage);
    }
    for (const IXMLDOMNode& entry : ListEntries(node, list::Dependencies)) ReadComponentDependency(entry, package);
    for (const IXMLDOMNode& entry : ListEntries(node, list::Diagrams)) ReadComponentDiagram(entry, package);
}

void CXMLImport::ReadComponent(const IXMLDOMNode& node, CMComCat* package) {
    if (!Readable(node, true, {"type"}, ModelXmlReadOrder::Component::Count)) return;
    CString fileOid = AttributeText(node, "OID");
    CMComElement* component = m_model->getRootComCat()->findComElementAll(Translate(fileOid));
    if (!component) component = package->addComElement(&fileOid, 0);
    if (!component) return;
    ReadElementBasics(node, component);
    component->setType(NumberOf(AttributeText(node, "type")));
    for (const CString& id : ReferenceIds(node, ModelXmlReadOrder::Component::AssignedClasses)) {
        if (CMClass* cls = m_model->getRootCategory()->findClassAll(Translate(id))) component->AddClass(cls);
    }
}

void CXMLImport::ReadComponentDependency(const IXMLDOMNode& node, CMComCat* package) {
    if (!Readable(node, true, {"SourceComponent", "TargetComponent"})) return;
    CMComCat* root = m_model->getRootComCat();
    const LONG source = ComponentEnd(root, Translate(AttributeText(node, "SourceComponent")));
    const LONG target = ComponentEnd(root, Translate(AttributeText(node, "TargetComponent")));
    if (source == 0 || target == 0) return;
    // Refused when this package has that dependency already.
    if (CMComDependency* dependency = package->addComDependency(source, target)) ReadElementBasics(node, dependency);
}

void CXMLImport::ReadComponentDiagram(const IXMLDOMNode& node, CMComCat* package) {
    if (!Readable(node, true, {}, component_diagram_list::Count)) return;
    namespace list = component_diagram_list;
    // Made in this package under the empty name, which the diagram's own name replaces at once: a
    // diagram of another package that happens to be unnamed is never read into.
    CMComDiagram* diagram = package->addComDiagram("");
    if (!diagram) return;
    ReadElementBasics(node, diagram);
    CMComCat* root = m_model->getRootComCat();
    for (const CString& id : ReferenceIds(node, list::Packages)) {
        CMComCat* shown = root->findComCat(Translate(id));
        if (shown && diagram->findComCat(shown) < 0) diagram->insertComCat(shown);
    }
    for (const CString& id : ReferenceIds(node, list::Components)) {
        CMComElement* component = package->findComElementAll(Translate(id));
        if (component && diagram->findComElement(component) < 0) diagram->insertComElement(component);
    }
    for (const CString& id : ReferenceIds(node, list::Dependencies)) {
        CMComDependency* dependency = package->findComDependency(Translate(id));
        if (dependency && !diagram->findComDependency(dependency->getOID())) diagram->insertComDependency(dependency);
    }
}
