// The readers of the package tree: packages, classes with their attributes, operations and
// parameters, generalizations and associations with their ends. Sub-packages are read before the
// relations of their parent, so a relation finds the classes of every package below it and of every
// package read before it. Use cases and diagrams are read in xml_import_diagrams.cpp.
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "programs/umlmodeller/xmlimport/xml_import_nodes.h"
#include "programs/umlmodeller/xmlimport/xml_import_read_order.h"

#include "libs/umlmodel/umlmodel.h"

#include <vector>

using namespace xml_import_detail;

namespace {

namespace package_list = ModelXmlReadOrder::Package;
namespace class_list = ModelXmlReadOrder::Class;

bool PackageReadable(const IXMLDOMNode& node) { return Readable(node, true, {}, package_list::Count); }

bool RoleReadable(const IXMLDOMNode& node) {
    return Readable(node, true, {"class", "Aggregate", "Cardinality", "Containment", "Navigable"});
}

}  // namespace

// Walked with a stack of its own, not the call stack, so that no depth of packages exhausts it.
void CXMLImport::ReadPackage(const IXMLDOMNode& node, CMCategory* package) {
    if (!PackageReadable(node)) return;
    struct Open {
        IXMLDOMNode node;
        CMCategory* package;
        std::vector<IXMLDOMNode> subPackages;
        size_t next;
    };
    std::vector<Open> open;
    auto enter = [&](const IXMLDOMNode& entered, CMCategory* into) {
        ReadElementBasics(entered, into);
        for (const IXMLDOMNode& entry : ListEntries(entered, package_list::Classes)) ReadClassEntry(entry, into);
        for (const IXMLDOMNode& entry : ListEntries(entered, package_list::UseCases)) ReadUseCase(entry, into);
        open.push_back({entered, into, ListEntries(entered, package_list::Categories), 0});
    };
    enter(node, package);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next < top.subPackages.size()) {
            const IXMLDOMNode entry = top.subPackages[top.next++];
            if (!PackageReadable(entry)) continue;
            // The empty name is free again once the previous sibling has read its own; a file package
            // that really is named so leaves it taken, and its next sibling is refused.
            CString unnamed;
            if (CMCategory* subPackage = top.package->addNewCategory(&unnamed)) enter(entry, subPackage);
            continue;
        }
        // Its sub-packages are read: now the relations and diagrams of the package.
        const IXMLDOMNode done = top.node;
        CMCategory* const donePackage = top.package;
        open.pop_back();
        for (const IXMLDOMNode& entry : ListEntries(done, package_list::Generalizations)) {
            ReadGeneralization(entry, donePackage);
        }
        for (const IXMLDOMNode& entry : ListEntries(done, package_list::Associations)) ReadAssociation(entry, donePackage);
        for (const IXMLDOMNode& entry : ListEntries(done, package_list::ClassDiagrams)) {
            ReadPackageClassDiagram(entry, donePackage);
        }
        for (const IXMLDOMNode& entry : ListEntries(done, package_list::ScenarioDiagrams)) {
            ReadPackageScenarioDiagram(entry, donePackage);
        }
        for (const IXMLDOMNode& entry : ListEntries(done, package_list::UseCaseDiagrams)) {
            ReadPackageUseCaseDiagram(entry, donePackage);
        }
    }
}

void CXMLImport::ReadClassEntry(const IXMLDOMNode& node, CMCategory* package) {
    if (!Readable(node, true, {"Abstract", "Persistance", "Singlton", "Type", "Visibility"}, class_list::Count))
        return;
    // A class diagram read earlier may have made the class in the root package, named with the file
    // OID; addNewClass gives that class back, which stays where it is.
    CString fileOid = AttributeText(node, "OID");
    CMClass* cls = package->findClassAll(Translate(fileOid));
    if (!cls) cls = package->addNewClass(&fileOid, 0);
    if (cls) ReadClass(node, cls);
}

void CXMLImport::ReadClass(const IXMLDOMNode& node, CMClass* cls) {
    ReadElementBasics(node, cls);
    cls->setAbstract(NumberFlag(AttributeText(node, "Abstract")));
    for (const IXMLDOMNode& entry : ListEntries(node, class_list::Attributes)) ReadAttribute(entry, cls);
    cls->setPersistance(NumberFlag(AttributeText(node, "Persistance")));
    for (const IXMLDOMNode& entry : ListEntries(node, class_list::Operations)) ReadOperation(entry, cls);
    cls->setSinglton(NumberFlag(AttributeText(node, "Singlton")));
    cls->setType(NumberOf(AttributeText(node, "Type")));
    cls->setVisibility(static_cast<char>(NumberOf(AttributeText(node, "Visibility"))));
}

void CXMLImport::ReadAttribute(const IXMLDOMNode& node, CMClass* cls) {
    if (!Readable(node, true, {"InitValue", "Scope", "Static", "Type"})) return;
    CMAttribute* attribute = cls->addAttribute("");
    ReadElementBasics(node, attribute);
    attribute->setInitValue(AttributeText(node, "InitValue"));
    attribute->setScope(NumberOf(AttributeText(node, "Scope")));
    attribute->setStatic(WordFlag(AttributeText(node, "Static")));
    attribute->setType(AttributeText(node, "Type"));
}

void CXMLImport::ReadOperation(const IXMLDOMNode& node, CMClass* cls) {
    if (!Readable(node, true,
                  {"Condition", "Postcondition", "Precondition", "ReturnType", "Scope", "Semantics", "Virtual"},
                  ModelXmlReadOrder::Operation::Count))
        return;
    CMOperation* operation = cls->addOperation("");
    ReadElementBasics(node, operation);
    operation->setCondition(NumberOf(AttributeText(node, "Condition")));
    operation->setPostcondition(AttributeText(node, "Postcondition"));
    // In the order of the file.
    for (const IXMLDOMNode& entry : ListEntries(node, ModelXmlReadOrder::Operation::Parameters)) ReadParameter(entry, operation);
    operation->setPrecondition(AttributeText(node, "Precondition"));
    operation->setReturnType(AttributeText(node, "ReturnType"));
    operation->setScope(NumberOf(AttributeText(node, "Scope")));
    operation->setSemantics(AttributeText(node, "Semantics"));
    operation->setVirtual(WordFlag(AttributeText(node, "Virtual")));
}

void CXMLImport::ReadParameter(const IXMLDOMNode& node, CMOperation* operation) {
    if (!Readable(node, true, {"Const", "Initial", "Type"})) return;
    CMParameter* parameter = operation->addNewParameter("");
    ReadElementBasics(node, parameter);
    parameter->setConst(WordFlag(AttributeText(node, "Const")));
    parameter->setInitial(AttributeText(node, "Initial"));
    parameter->setType(AttributeText(node, "Type"));
}

void CXMLImport::ReadGeneralization(const IXMLDOMNode& node, CMCategory* package) {
    if (!Readable(node, true, {"SuperClass", "DrivedClass", "Visibilty"})) return;
    CMClass* superClass = FindClassOrUseCase(Translate(AttributeText(node, "SuperClass")));
    CMClass* derivedClass = FindClassOrUseCase(Translate(AttributeText(node, "DrivedClass")));
    // Refused for an end that does not resolve, a duplicate or a cycle: nothing to read into.
    CMGeneralization* generalization = package->addGeneralization(superClass, derivedClass);
    if (!generalization) return;
    ReadElementBasics(node, generalization);
    generalization->setVisibilty(static_cast<char>(NumberOf(AttributeText(node, "Visibilty"))));
}

void CXMLImport::ReadAssociation(const IXMLDOMNode& node, CMCategory* package) {
    namespace roles = ModelXmlReadOrder::Association;
    if (!Readable(node, true, {"Type"}, roles::Count)) return;
    const IXMLDOMNode roleA = ChildElement(node, roles::RoleA);
    const IXMLDOMNode roleB = ChildElement(node, roles::RoleB);
    if (!RoleReadable(roleA) || !RoleReadable(roleB)) return;
    CMClass* classA = FindClassOrUseCase(Translate(AttributeText(roleA, "class")));
    CMClass* classB = FindClassOrUseCase(Translate(AttributeText(roleB, "class")));
    if (!classA || !classB) return;
    CMAssociation* association =
        package->addAssociation(classA, classB, static_cast<char>(NumberOf(AttributeText(node, "Type"))));
    if (!association) return;
    ReadElementBasics(node, association);
    ReadRole(roleA, association, false);
    ReadRole(roleB, association, true);
}

// The association was made with role A at the class of the first end and role B at the class of the
// second, so each end reads into its own role, also when both ends are one class.
void CXMLImport::ReadRole(const IXMLDOMNode& node, CMAssociation* association, bool roleB) {
    CMRole* role = roleB ? association->getRoleB() : association->getRoleA();
    if (!role) return;
    ReadElementBasics(node, role);
    role->setAggregate(NumberFlag(AttributeText(node, "Aggregate")));
    role->setCardinality(AttributeText(node, "Cardinality"));
    role->setContainment(static_cast<char>(NumberOf(AttributeText(node, "Containment"))));
    role->setNavigable(NumberFlag(AttributeText(node, "Navigable")));
}
