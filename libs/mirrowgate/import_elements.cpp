// The import of the logical view's packages and elements: the package tree, classes with their
// attributes, operations and parameters, use cases, associations with their roles, and the
// generalizations of classes and of use cases, each relation made once through its pair.
#include "libs/mirrowgate/mirrow_import.h"

#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <vector>

namespace {

// The scope of an attribute or operation: the tool's export-control value plus 1; 0 without one.
int ScopeOf(ToolObject& element, DISPID exportControl) {
    // 0 is kept for an element without export control, so the tool's values move up by one: 0
    // becomes 1 and 2 becomes 3.
    ToolObject control = GetToolObject(element, exportControl);
    return IsNone(control) ? 0 : GetToolShort(control, export_control_dispid::Value) + 1;
}

// Common to associations and generalizations, which are made from their ends and get their texts
// afterwards. With name false the target keeps the name it has.
void CopyElementTexts(ToolObject& from, CMModelElement* to, bool name) {
    if (name) to->setName(ToolName(from));
    to->setDocumentation(GetToolText(from, tool_dispid::Documentation));
    to->setStereoType(GetToolText(from, tool_dispid::Stereotype));
}

}  // namespace

// Walked with a stack of its own, not the call stack, so that no depth of categories exhausts it;
// each sub-category's whole tree is still read before its next sibling is made.
int CMirrowImport::ImportPackage(ToolObject& category, CMCategory* package) {
    // package must already be the model's counterpart of category; its name is not touched here.
    // The result is 0 on every path and tells the caller nothing.
    if (IsNone(category) || !package) return 0;
    struct Open {
        ToolObject category;
        CMCategory* package;
        ToolObject subs;
        int count;
        int next;  // the sub-category to read next (from 1); 0 before the category's own elements
    };
    // The first entry pairs the two given arguments; next 0 marks that its own elements are still
    // to be read.
    std::vector<Open> open{{category, package, ToolObject(), 0, 0}};
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == 0) {
            // Classes and use cases go in before the relations, which look up both ends in the
            // model. The sub-categories are still to be made at this point, so an end that will
            // live in one of them is not found on this turn.
            ImportClasses(top.category, top.package);
            ImportUseCases(top.category, top.package);
            ImportPackageRelations(top.category, top.package);
            top.package->setStereoType(GetToolText(top.category, tool_dispid::Stereotype));
            top.subs = GetToolObject(top.category, category_dispid::SubCategories);
            top.count = IsNone(top.subs) ? 0 : ToolCount(top.subs);
            top.next = 1;
        }
        if (top.next > top.count) {
            open.pop_back();
            continue;
        }
        // next is advanced before anything is pushed: push_back may move the entries, after which
        // top no longer refers to one. For the same reason the push below ends the turn.
        ToolObject sub = ToolItem(top.subs, top.next++);
        if (IsNone(sub)) continue;
        CString name = ToolName(sub);
        // A name the model has already is refused: that category is skipped with its subtree.
        if (CMCategory* made = top.package->addNewCategory(&name)) open.push_back({sub, made, ToolObject(), 0, 0});
    }
    return 0;
}

int CMirrowImport::ImportClasses(ToolObject& category, CMCategory* package) {
    if (IsNone(category) || !package) return 0;
    ToolObject classes = GetToolObject(category, category_dispid::Classes);
    if (IsNone(classes)) return 0;
    const int count = ToolCount(classes);
    SetProgressText("Import Classes");
    // The bar starts over for each category and steps once per class present, whether or not the
    // model took it.
    SetProgressRange(0, static_cast<short>(count));
    for (int i = 1; i <= count; ++i) {
        ToolObject toolClass = ToolItem(classes, i);
        if (IsNone(toolClass)) continue;
        ImportClass(toolClass, package);
        StepProgress(package->getName() + "." + ToolName(toolClass));
    }
    return 0;
}

int CMirrowImport::ImportClass(ToolObject& toolClass, CMCategory* package) {
    if (IsNone(toolClass) || !package) return 0;
    CString name = ToolName(toolClass);
    // A null answer means the model did not take the class; its attributes and operations are then
    // not read either.
    CMClass* cls = package->addNewClass(&name, 0);
    if (!cls) return 0;
    cls->setStereoType(GetToolText(toolClass, tool_dispid::Stereotype));
    // Any value but FALSE counts as true, so an automation true of -1 is handled like 1.
    cls->setAbstract(GetToolBool(toolClass, class_dispid::Abstract) != FALSE);
    cls->setDocumentation(GetToolText(toolClass, tool_dispid::Documentation));
    ToolObject attributes = GetToolObject(toolClass, class_dispid::Attributes);
    for (int i = 1; i <= ToolCount(attributes); ++i) {
        ToolObject attribute = ToolItem(attributes, i);
        if (!IsNone(attribute)) ImportAttribute(attribute, cls);
    }
    ToolObject operations = GetToolObject(toolClass, class_dispid::Operations);
    for (int i = 1; i <= ToolCount(operations); ++i) {
        ToolObject operation = ToolItem(operations, i);
        if (!IsNone(operation)) ImportOperation(operation, cls);
    }
    return 0;
}

int CMirrowImport::ImportAttribute(ToolObject& toolAttribute, CMClass* cls) {
    if (IsNone(toolAttribute) || !cls) return 0;
    CMAttribute* attribute = cls->addAttribute(ToolName(toolAttribute));
    if (!attribute) return 0;
    attribute->setType(GetToolText(toolAttribute, attribute_dispid::Type));
    attribute->setInitValue(GetToolText(toolAttribute, attribute_dispid::InitValue));
    attribute->setStatic(GetToolBool(toolAttribute, attribute_dispid::Static) != FALSE);
    attribute->setStereoType(GetToolText(toolAttribute, tool_dispid::Stereotype));
    attribute->setScope(ScopeOf(toolAttribute, attribute_dispid::ExportControl));
    return 0;
}

int CMirrowImport::ImportOperation(ToolObject& toolOperation, CMClass* cls) {
    if (IsNone(toolOperation) || !cls) return 0;
    CMOperation* operation = cls->addOperation(ToolName(toolOperation));
    if (!operation) return 0;
    operation->setDocumentation(GetToolText(toolOperation, tool_dispid::Documentation));
    operation->setPostcondition(GetToolText(toolOperation, operation_dispid::Postconditions));
    operation->setPrecondition(GetToolText(toolOperation, operation_dispid::Preconditions));
    operation->setSemantics(GetToolText(toolOperation, operation_dispid::Semantics));
    operation->setVirtual(GetToolBool(toolOperation, operation_dispid::Virtual) != FALSE);
    operation->setReturnType(GetToolText(toolOperation, operation_dispid::ReturnType));
    operation->setStereoType(GetToolText(toolOperation, tool_dispid::Stereotype));
    operation->setScope(ScopeOf(toolOperation, operation_dispid::ExportControl));
    ToolObject parameters = GetToolObject(toolOperation, operation_dispid::Parameters);
    // Items are numbered from 1 and read in turn, so the parameters are added in the order of the
    // tool's list.
    for (int i = 1; i <= ToolCount(parameters); ++i) {
        ToolObject parameter = ToolItem(parameters, i);
        if (!IsNone(parameter)) ImportParameter(operation, parameter);
    }
    return 0;
}

int CMirrowImport::ImportParameter(CMOperation* operation, ToolObject& toolParameter) {
    if (IsNone(toolParameter) || !operation) return 0;
    CMParameter* parameter = operation->addNewParameter(ToolName(toolParameter));
    if (!parameter) return 0;
    parameter->setConst(GetToolBool(toolParameter, parameter_dispid::Const) != FALSE);
    parameter->setDocumentation(GetToolText(toolParameter, tool_dispid::Documentation));
    parameter->setInitial(GetToolText(toolParameter, parameter_dispid::InitValue));
    // The tool's type replaces the adder's default "int", an empty one too.
    parameter->setType(GetToolText(toolParameter, parameter_dispid::Type));
    return 0;
}

int CMirrowImport::ImportUseCases(ToolObject& category, CMCategory* package) {
    if (IsNone(category) || !package) return 0;
    ToolObject useCases = GetToolObject(category, category_dispid::UseCases);
    if (IsNone(useCases)) return 0;
    const int count = ToolCount(useCases);
    SetProgressText("Import UseCases");
    SetProgressRange(0, static_cast<short>(count));
    for (int i = 1; i <= count; ++i) {
        ToolObject useCase = ToolItem(useCases, i);
        if (IsNone(useCase)) continue;
        ImportUseCase(useCase, package);
        StepProgress(package->getName() + "." + ToolName(useCase));
    }
    return 0;
}

// The use case's relations are not read here; they follow in ImportPackageRelations, once the
// package's other elements exist.
int CMirrowImport::ImportUseCase(ToolObject& toolUseCase, CMCategory* package) {
    if (IsNone(toolUseCase) || !package) return 0;
    CString name = ToolName(toolUseCase);
    CMUseCase* useCase = package->addUseCase(&name);
    if (!useCase) return 0;
    useCase->setStereoType(GetToolText(toolUseCase, tool_dispid::Stereotype));
    useCase->setAbstract(GetToolBool(toolUseCase, use_case_dispid::Abstract) != FALSE);
    useCase->setDocumentation(GetToolText(toolUseCase, tool_dispid::Documentation));
    return 0;
}

// Reads the category's lists again after its elements were made. Each relation goes into the
// package whose element gets it made, which for an association across two packages need not be the
// one walked first.
int CMirrowImport::ImportPackageRelations(ToolObject& category, CMCategory* package) {
    if (IsNone(category) || !package) return 0;
    ToolObject classes = GetToolObject(category, category_dispid::Classes);
    if (IsNone(classes)) return 0;
    for (int i = 1; i <= ToolCount(classes); ++i) {
        ToolObject toolClass = ToolItem(classes, i);
        if (IsNone(toolClass)) continue;
        ImportClassAssociations(toolClass, package);
        ImportClassGeneralizations(toolClass, package);
    }
    ToolObject useCases = GetToolObject(category, category_dispid::UseCases);
    if (IsNone(useCases)) return 0;
    for (int i = 1; i <= ToolCount(useCases); ++i) {
        ToolObject useCase = ToolItem(useCases, i);
        if (IsNone(useCase)) continue;
        ImportUseCaseAssociations(useCase, package);
        ImportUseCaseGeneralizations(useCase, package);
    }
    return 0;
}

// The element serves to find the associations; the two ends come from the roles, not from the
// element. useCase picks the listing method and how the ends are looked up.
int CMirrowImport::ImportAssociations(ToolObject& element, CMCategory* package, bool useCase) {
    if (IsNone(element) || !package) return 0;
    CMCategory* root = m_pModel->getRootCategory();
    ToolObject associations = CallTool(element, useCase ? use_case_dispid::Associations : class_dispid::Associations);
    for (int i = 1; i <= ToolCount(associations); ++i) {
        ToolObject association = ToolItem(associations, i);
        if (IsNone(association)) continue;
        int index = -1;
        // An association can be listed by the elements at both ends; the second time it is already
        // registered and passed over. index is that of the new pair, to be filled or dropped
        // below.
        if (!RegisterAssociation(association, &index)) continue;
        ToolObject roleA = GetToolObject(association, association_dispid::RoleA);
        ToolObject roleB = GetToolObject(association, association_dispid::RoleB);
        // Without a role the pair stays, empty, so the association is not tried again.
        if (IsNone(roleA) || IsNone(roleB)) continue;
        // One aggregate role is enough to make the association an aggregation: false at role A and
        // true at role B gives 1. Which side it was is kept by ImportRole, which sets the flag per
        // role.
        const bool aggregate = GetToolBool(roleA, role_dispid::Aggregate) || GetToolBool(roleB, role_dispid::Aggregate);
        // The return type is spelled out because one path answers a class and the other a use
        // case, which is passed on as a CMClass. From a class's list a role is tried as a class
        // first and then as a use case, which covers an association between the two; from a use
        // case's list the class is not tried.
        auto endOf = [&](ToolObject& role) -> CMClass* {
            if (!useCase) {
                ToolObject toolClass = GetToolObject(role, role_dispid::Class);
                if (CMClass* cls = FindModelClass(root, toolClass)) return cls;
            }
            ToolObject toolUseCase = GetToolObject(role, role_dispid::UseCase);
            return FindModelUseCase(root, toolUseCase);
        };
        CMClass* endA = endOf(roleA);
        CMClass* endB = endOf(roleB);
        CMAssociation* made = endA && endB ? package->addAssociation(endA, endB, aggregate ? 1 : 0) : nullptr;
        if (!made) {
            // Dropping the pair lets the association be tried again from another element's list.
            // If A in the first package walked and B in a later one both list it, A's turn finds
            // no B in the model yet and drops it; B's turn finds both and makes it in B's package.
            DropPair(m_associationIds, index);
            continue;
        }
        // From here the tool's identifier leads to the model's OID; the diagram import needs that
        // link to show the association.
        SetPairOid(m_associationIds, index, made->getOID());
        CopyElementTexts(association, made, true);
        ImportRole(roleA, made->getRoleA());
        ImportRole(roleB, made->getRoleB());
    }
    return 0;
}

int CMirrowImport::ImportClassAssociations(ToolObject& toolClass, CMCategory* package) {
    return ImportAssociations(toolClass, package, false);
}

int CMirrowImport::ImportUseCaseAssociations(ToolObject& useCase, CMCategory* package) {
    return ImportAssociations(useCase, package, true);
}

// Fills a role the new association already has. The answer is 1 when either role is missing and 0
// when it was filled; ImportAssociations does not look at it.
int CMirrowImport::ImportRole(ToolObject& role, CMRole* modelRole) {
    if (IsNone(role) || !modelRole) return 1;
    // A role keeps the stereotype it was made with.
    modelRole->setName(ToolName(role));
    modelRole->setDocumentation(GetToolText(role, tool_dispid::Documentation));
    modelRole->setCardinality(GetToolText(role, role_dispid::Cardinality));
    modelRole->setAggregate(GetToolBool(role, role_dispid::Aggregate) != FALSE);
    modelRole->setNavigable(GetToolBool(role, role_dispid::Navigable) != FALSE);
    ToolObject containment = GetToolObject(role, role_dispid::Containment);
    // Without a containment object the role keeps the containment it was made with.
    if (!IsNone(containment)) modelRole->setContainment(static_cast<char>(GetToolShort(containment, containment_dispid::Value)));
    return 0;
}

int CMirrowImport::ImportGeneralizations(ToolObject& element, CMCategory* package, bool useCase) {
    if (IsNone(element) || !package) return 0;
    CMCategory* root = m_pModel->getRootCategory();
    // The element that lists the relation is the derived end. If the model lacks it, nothing has
    // been registered yet and there is no pair to drop.
    CMClass* derived = useCase ? FindModelUseCase(root, element) : FindModelClass(root, element);
    if (!derived) return 0;
    ToolObject relations = CallTool(element, useCase ? use_case_dispid::InheritRelations : class_dispid::InheritRelations);
    for (int i = 1; i <= ToolCount(relations); ++i) {
        ToolObject relation = ToolItem(relations, i);
        if (IsNone(relation)) continue;
        int index = -1;
        if (!RegisterGeneralization(relation, &index)) continue;
        CMClass* super = nullptr;
        if (useCase) {
            // A use case's relation gives its super by name, searched through the package; a
            // class's gives the superclass as an object, looked up from the root.
            super = package->findUseCaseAll(GetToolText(relation, inherit_relation_dispid::SupplierName));
        } else {
            ToolObject toolSuper = CallTool(relation, inherit_relation_dispid::Superclass);
            super = FindModelClass(root, toolSuper);
        }
        // The super end goes first. When it was not found the pair is dropped, so that no pair
        // stays without a generalization and the relation may register again.
        CMGeneralization* made = super ? package->addGeneralization(super, derived) : nullptr;
        if (!made) {
            DropPair(m_generalizationIds, index);
            continue;
        }
        // ImportGeneralizationViews later finds the generalization for a diagram through this link
        // from the tool's identifier.
        SetPairOid(m_generalizationIds, index, made->getOID());
        CopyElementTexts(relation, made, true);
    }
    return 0;
}

int CMirrowImport::ImportClassGeneralizations(ToolObject& toolClass, CMCategory* package) {
    return ImportGeneralizations(toolClass, package, false);
}

int CMirrowImport::ImportUseCaseGeneralizations(ToolObject& useCase, CMCategory* package) {
    return ImportGeneralizations(useCase, package, true);
}
