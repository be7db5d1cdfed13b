// The model XML of the static model: packages, classes with their members, associations with their
// ends, generalizations, use cases, and class and use-case diagrams. A diagram attached to a use case
// is written under that use case; one whose use case is no longer in its package under that name is
// written under the package, so that no diagram is left out.
#include "libs/umlmodel/model_xml.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/scenario.h"
#include "libs/umlmodel/state_model.h"

#include <vector>

using namespace umlmodel_xml;

namespace {

// The package writes a diagram unless one of its use cases writes it.
bool WrittenByPackage(const CMCategory* package, const CMDiagram* diagram) {
    // The counterpart is CMUseCase::toXML, which writes the diagrams its use case lists. A diagram
    // attached to "Pay" is left to that use case as long as findUseCase finds "Pay" in this
    // package; with no such name, or without a use-case view, the result is true.
    return !diagram->getViewType() || !package->findUseCase(diagram->getUseCaseName());
}

}  // namespace

// A package's "Categories" section is filled before its element is made: the packages below it are
// written first, deepest first, each into its parent's section while that section is not yet in the
// document. The document is the one a recursive writer makes, but the walk keeps its own stack (a
// file may nest packages many thousands deep), and no element is ever appended below a deep chain,
// whose ancestors the DOM would walk for each append.
IXMLDOMElementPtr CMCategory::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMDocument& document = Document();
    if (!document) Fail(E_POINTER);
    // One package on the way down: the section that collects its subpackages, still outside the
    // document, and the index of the next subpackage to enter.
    struct Step {
        CMCategory* package;
        IXMLDOMElement categories;
        size_t next;
    };
    auto reach = [&document](CMCategory* package) {
        IXMLDOMElement categories = document.createElement("Categories");
        if (!categories) Fail(E_FAIL);
        return Step{package, categories, 0};
    };
    std::vector<Step> path;
    path.push_back(reach(this));
    for (;;) {
        // A reference into the vector, which push_back may invalidate; the loop therefore starts
        // over right after pushing and fetches it again.
        Step& top = path.back();
        // Subpackages are finished in list order. For a package R with A and B, where A holds A1,
        // the order is A1 into A's section, A into R's, B into R's, and last R into the caller's
        // parent.
        if (top.next < top.package->m_categories.size()) {
            CMCategory* sub = top.package->m_categories[top.next++];
            path.push_back(reach(sub));
            continue;
        }
        // Copied out before pop_back destroys the step they are read from.
        CMCategory* package = top.package;
        IXMLDOMElement categories = top.categories;
        path.pop_back();
        // An empty path means the package just taken off is the one the export was called on, so
        // it goes to the caller's parent and the walk is over.
        if (path.empty()) {
            package->packageToXML(parent, categories);
            return parent;
        }
        package->packageToXML(path.back().categories, categories);
    }
}

// Expects `categories` to be filled already, since nothing is added to it here. Writes this
// package alone and never descends into its subpackages.
void CMCategory::packageToXML(IXMLDOMElementPtr parent, IXMLDOMElementPtr categories) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetText(e, "model", m_model ? m_model->getFileName() : CString("0"));
    SetReference(e, "Parent", m_parent);
    // Taken from the pointer, while "statemodel_id" is the stored OID, so the two can differ: a
    // null pointer with a stored OID of 7 gives "0" and "7".
    SetReference(e, "statemodel", m_stateModel);
    SetNumber(e, "statemodel_id", m_stateModelOid);

    IXMLDOMElement associations = AppendContainer(e, "Associations");
    for (CMAssociation* association : m_associations) association->toXML(associations);
    // Appended between "Associations" and "ClassDiagrams" to keep its place among the sections,
    // although it was created before the package's own element.
    if (!e.appendChild(categories)) Fail(E_FAIL);
    IXMLDOMElement classDiagrams = AppendContainer(e, "ClassDiagrams");
    for (CMClassDiagram* diagram : m_classDiagrams) {
        // A diagram skipped here appears further down, inside its use case in the "UseCases"
        // section. The same test guards all three diagram lists, so a new diagram section needs it
        // too.
        if (WrittenByPackage(this, diagram)) diagram->toXML(classDiagrams);
    }
    IXMLDOMElement classes = AppendContainer(e, "Classes");
    for (CMClass* cls : m_classes) cls->toXML(classes);
    IXMLDOMElement generalizations = AppendContainer(e, "Generalizations");
    for (CMGeneralization* generalization : m_generalizations) generalization->toXML(generalizations);
    IXMLDOMElement scenarioDiagrams = AppendContainer(e, "ScenarioDiagrams");
    for (CMScenarioDiagram* diagram : m_scenarioDiagrams) {
        if (WrittenByPackage(this, diagram)) diagram->toXML(scenarioDiagrams);
    }
    IXMLDOMElement useCaseDiagrams = AppendContainer(e, "UseCaseDiagrams");
    for (CMUseCaseDiagram* diagram : m_useCaseDiagrams) {
        if (WrittenByPackage(this, diagram)) diagram->toXML(useCaseDiagrams);
    }
    IXMLDOMElement useCases = AppendContainer(e, "UseCases");
    for (CMUseCase* useCase : m_useCases) useCase->toXML(useCases);
}

// Returns its own element and not the parent, because CMUseCase::toXML appends its diagram
// sections to it.
IXMLDOMElementPtr CMClass::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    // The small form writes a number, so this reads "1" or "0" where an operation's "Virtual"
    // reads "True" or "False".
    SetSmall(e, "Abstract", m_abstract);
    SetReference(e, "category", m_package);
    SetSmall(e, "Persistance", m_persistence);
    // Spelled with a capital S here and with a small one on a package. XML names are
    // case-sensitive, so the two are different attributes to a reader.
    SetReference(e, "Statemodel", m_stateModel);
    SetSmall(e, "Singlton", m_singleton);
    SetNumber(e, "statemodel_id", m_stateModelOid);
    SetNumber(e, "Type", m_kind);
    SetSmall(e, "Visibility", m_visibility);
    IXMLDOMElement attributes = AppendContainer(e, "Attributes");
    for (CMAttribute* attribute : m_attributes) attribute->toXML(attributes);
    // Only OIDs: generalizations are written in full by the package, and the roles listed below
    // are written inside their associations.
    AppendReferences(e, "GeneralizationRefs", "GeneralizationRef", m_generalizations);
    IXMLDOMElement operations = AppendContainer(e, "Operations");
    for (CMOperation* operation : m_operations) operation->toXML(operations);
    AppendReferences(e, "RoleRefs", "RoleRef", m_roles);
    AppendReferences(e, "SpecializationRefs", "SpecializationRef", m_specializations);
    return e;
}

IXMLDOMElementPtr CMAttribute::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetText(e, "InitValue", m_initValue);
    SetReference(e, "class", m_class);
    SetNumber(e, "Scope", m_scope);
    SetFlag(e, "Static", m_static);
    SetText(e, "Type", m_type);
    return parent;
}

IXMLDOMElementPtr CMOperation::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetNumber(e, "Condition", m_condition);
    SetReference(e, "class", m_class);
    SetText(e, "Postcondition", m_postcondition);
    SetText(e, "Precondition", m_precondition);
    SetText(e, "ReturnType", m_returnType);
    SetNumber(e, "Scope", m_scope);
    SetText(e, "Semantics", m_semantics);
    SetFlag(e, "Virtual", m_virtual);
    IXMLDOMElement parameters = AppendContainer(e, "CParameters");
    // Number 1 with a tag names each child "CParameter" instead of after its class type.
    for (CMParameter* parameter : m_parameters) parameter->toXML(parameters, 1, "CParameter");
    return parent;
}

IXMLDOMElementPtr CMParameter::toXML(IXMLDOMElementPtr parent, int number, CString tag) {
    IXMLDOMElement e = CMModelElement::toXML(parent, number, tag);
    SetFlag(e, "Const", m_const);
    SetText(e, "Initial", m_initial);
    SetText(e, "Type", m_type);
    return parent;
}

IXMLDOMElementPtr CMAssociation::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "category", m_package);
    SetSmall(e, "Type", m_kind);
    // A missing end is simply left out, with no placeholder, so an association may have one role
    // or none. The tags are needed to tell the ends apart, as both are roles.
    if (m_roleA) m_roleA->toXML(e, 1, "RoleA");
    if (m_roleB) m_roleB->toXML(e, 1, "RoleB");
    return parent;
}

IXMLDOMElementPtr CMRole::toXML(IXMLDOMElementPtr parent, int number, CString tag) {
    IXMLDOMElement e = CMModelElement::toXML(parent, number, tag);
    // Reduced to "1" or "0", as "Navigable" is, whereas "Containment" keeps its stored value as a
    // signed 8-bit number.
    SetSmall(e, "Aggregate", m_aggregate ? 1 : 0);
    SetText(e, "Cardinality", m_cardinality);
    SetSmall(e, "Containment", m_containment);
    SetSmall(e, "Navigable", m_navigable ? 1 : 0);
    SetReference(e, "association", m_association);
    SetReference(e, "class", m_class);
    return parent;
}

IXMLDOMElementPtr CMGeneralization::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetReference(e, "category", m_package);
    // Both classes are given by OID, "0" for a missing one. The odd spellings here and in
    // "Visibilty" belong to the format and must stay as they are.
    SetReference(e, "DrivedClass", m_derivedClass);
    SetReference(e, "SuperClass", m_superClass);
    SetSmall(e, "Visibilty", m_visibility);
    return parent;
}

// Writes the use case as a class first, then adds three diagram sections behind the class's own.
// They are made before the diagrams are looked at, so they exist, in this order, even when empty.
IXMLDOMElementPtr CMUseCase::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMClass::toXML(parent);
    IXMLDOMElement classDiagrams = AppendContainer(e, "ClassDiagrams");
    IXMLDOMElement scenarioDiagrams = AppendContainer(e, "ScenarioDiagrams");
    IXMLDOMElement useCaseDiagrams = AppendContainer(e, "UseCaseDiagrams");
    CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
    getDiagramsList(&diagrams);
    for (INT_PTR i = 0; i < diagrams.GetSize(); ++i) {
        CMDiagram* diagram = diagrams.GetAt(i);
        // The list mixes the kinds of diagram, and the class type both picks the section and makes
        // the cast valid. A diagram of another type is not written.
        switch (diagram->getClassType()) {
        case uml_type::ClassDiagram: static_cast<CMClassDiagram*>(diagram)->toXML(classDiagrams); break;
        case uml_type::ScenarioDiagram: static_cast<CMScenarioDiagram*>(diagram)->toXML(scenarioDiagrams); break;
        case uml_type::UseCaseDiagram: static_cast<CMUseCaseDiagram*>(diagram)->toXML(useCaseDiagrams); break;
        default: break;
        }
    }
    return parent;
}

IXMLDOMElementPtr CMDiagram::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMModelElement::toXML(parent, 0, "");
    SetNumber(e, "ObjectType", m_objectType);
    SetText(e, "UseCaseName", m_useCaseName);
    // "1" marks a diagram attached to the use case named in "UseCaseName"; WrittenByPackage
    // decides by the same pair.
    SetSmall(e, "ViewType", m_useCaseView ? 1 : 0);
    SetSmall(e, "Visible", m_visible ? 1 : 0);
    return e;
}

IXMLDOMElementPtr CMClassDiagram::toXML(IXMLDOMElementPtr parent) {
    IXMLDOMElement e = CMDiagram::toXML(parent);
    SetReference(e, "category", m_package);
    // What the diagram shows is listed by OID, read through the stored pointers. This is one
    // reason why ForgetElements must take an element out of the diagrams before it is destroyed.
    AppendReferences(e, "AssociationRefs", "AssociationRef", m_associations);
    AppendReferences(e, "CategoryRefs", "CategoryRef", m_categories);
    AppendReferences(e, "ClassRefs", "ClassRef", m_classes);
    AppendReferences(e, "GeneralizationRefs", "GeneralizationRef", m_generalizations);
    AppendReferences(e, "UseCaseRefs", "UseCaseRef", m_useCases);
    return e;
}

IXMLDOMElementPtr CMUseCaseDiagram::toXML(IXMLDOMElementPtr parent) {
    // The content is that of a class diagram. The element is told apart by its class type, which
    // gives both its tag and its "ClassType".
    CMClassDiagram::toXML(parent);
    return parent;
}
