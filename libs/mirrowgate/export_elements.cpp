// The export of the package tree: categories, classes with their attributes, operations and
// parameters, use cases, and the generalizations and associations between them. Each relation is
// made once, from whichever of its ends is exported while the other is already in the tool; the
// pair arrays remember which relations were made and under which tool identifier.
#include "libs/mirrowgate/mirrow_export.h"
#include "libs/mirrowgate/element_id_maps.h"

#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// A model scope as the tool's export control: 0 stays 0, any other s becomes s - 1.
int ExportControlOf(int scope) { return scope == 0 ? 0 : scope - 1; }

// An empty or all-blank text gives an empty result. Otherwise both ends are cut and inner blanks
// stay: for " Order \n" the first kept index is 1 and the last is 5, so 5 - 1 + 1 = 5 characters
// remain, "Order".
CString Trimmed(CString text) {
    std::string s = text.str();
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    // This must come before the cut below: substr with npos as its start would throw
    // std::out_of_range.
    if (first == std::string::npos) return CString();
    return CString(std::string_view(s).substr(first, s.find_last_not_of(blanks) - first + 1));
}

// Copies one model role onto a role of the tool. Both objects must exist already; which model role
// belongs to which tool role is settled by ExportAssociations before it calls this.
void FillRole(ToolObject& toolRole, const CMRole* role) {
    PutToolText(toolRole, tool_dispid::Name, role->getName());
    PutToolBool(toolRole, role_dispid::Aggregate, role->getAggregate());
    PutToolText(toolRole, role_dispid::Cardinality, role->getCardinality());
    PutToolBool(toolRole, role_dispid::Navigable, role->getNavigable());
    // Containment is an object of its own in the tool, so its value is written through that object
    // and left out when the tool gives none.
    ToolObject containment = GetToolObject(toolRole, role_dispid::Containment);
    if (!IsNone(containment)) PutToolShort(containment, containment_dispid::Value, role->getContainment());
}

}  // namespace

// ---- Packages, classes and features ----

// Walked with a stack of its own, not the call stack, so that no depth of packages exhausts it; each
// sub-package's whole tree is still exported before its next sibling is made.
int CMirrowExport::ExportPackage(ToolObject& category, CMCategory* package) {
    if (IsNone(category) || !package) return 0;
    struct Open {
        ToolObject category;
        CMCategory* package;
        int next;  // the sub-package to make next; -1 before the package's own elements
    };
    // The entry starts at -1 so that the first pass over a package writes its stereotype, classes
    // and use cases before it looks at sub-packages.
    std::vector<Open> open{{category, package, -1}};
    while (!open.empty()) {
        // This reference points into the vector, and push_back or pop_back may invalidate it. Both
        // are therefore the last thing done with the entry in a pass.
        Open& top = open.back();
        if (top.next < 0) {
            PutToolText(top.category, tool_dispid::Stereotype, top.package->getStereoType());
            ExportClasses(top.category, top.package);
            ExportUseCases(top.category, top.package);
            top.next = 0;
        }
        // With two sub-packages next runs 0, 1, 2; at 2 the package is finished and its entry
        // goes, which brings its parent back to the top.
        if (top.next >= top.package->getCategoriesCount()) {
            open.pop_back();
            continue;
        }
        // The counter moves on before the sub-package is entered, so the walk resumes at the next
        // sibling once that subtree is done, and a null entry can't hold the loop in place.
        CMCategory* sub = top.package->getCategoryAt(top.next++);
        if (!sub) continue;
        ToolObject subCategory = CallTool(top.category, category_dispid::AddCategory, sub->getName());
        // A sub-package the tool refuses is not entered, so its whole subtree is left out while
        // its siblings go on.
        if (!IsNone(subCategory)) open.push_back({subCategory, sub, -1});
    }
    return 1;
}

// Null entries are skipped without a progress step. The result of ExportClass is not looked at, so
// one refused class doesn't stop the rest and still counts as a step.
int CMirrowExport::ExportClasses(ToolObject& category, CMCategory* package) {
    SetPhase("Extract Classes", package->getClassesCount());
    for (int i = 0; i < package->getClassesCount(); ++i) {
        CMClass* cls = package->getClassAt(i);
        if (!cls) continue;
        ExportClass(category, cls);
        StepItem(package, cls);
    }
    return 1;
}

// The tool class is made first because its relations and features are added through it. A relation
// whose other end isn't in the tool yet is passed over here and gets its chance when that other
// end is exported.
int CMirrowExport::ExportClass(ToolObject& category, CMClass* cls) {
    ToolObject toolClass = CallTool(category, category_dispid::AddClass, cls->getName());
    // Without a tool class there is nothing to hang features on, so the attributes, operations and
    // relations of this class are not tried from here.
    if (IsNone(toolClass)) return 0;
    PutToolText(toolClass, tool_dispid::Stereotype, cls->getStereoType());
    ExportClassGeneralizations(toolClass, cls);
    ExportClassAssociations(toolClass, cls);
    for (int i = 0; i < cls->getAttributesCount(); ++i) {
        if (CMAttribute* attribute = cls->getAttributeAt(i)) ExportAttribute(toolClass, attribute);
    }
    for (int i = 0; i < cls->getOperationsCount(); ++i) {
        if (CMOperation* operation = cls->getOperationAt(i)) ExportOperation(toolClass, operation);
    }
    return 1;
}

int CMirrowExport::ExportAttribute(ToolObject& toolClass, CMAttribute* attribute) {
    ToolObject toolAttribute =
        CallTool(toolClass, class_dispid::AddAttribute, attribute->getName(), attribute->getType(), "");
    if (IsNone(toolAttribute)) return 0;
    PutToolText(toolAttribute, tool_dispid::Stereotype, attribute->getStereoType());
    ToolObject control = GetToolObject(toolAttribute, attribute_dispid::ExportControl);
    // Scopes 0 and 1 both write 0, scope 2 writes 1 and scope 3 writes 2.
    if (!IsNone(control)) PutToolShort(control, export_control_dispid::Value, ExportControlOf(attribute->getScope()));
    return 1;
}

// Parameters are added last, through the operation object just made; if the tool refuses the
// operation, they are skipped with it.
int CMirrowExport::ExportOperation(ToolObject& toolClass, CMOperation* operation) {
    ToolObject toolOperation =
        CallTool(toolClass, class_dispid::AddOperation, operation->getName(), operation->getReturnType());
    if (IsNone(toolOperation)) return 0;
    PutToolText(toolOperation, operation_dispid::ReturnType, operation->getReturnType());
    PutToolText(toolOperation, tool_dispid::Stereotype, operation->getStereoType());
    ToolObject control = GetToolObject(toolOperation, operation_dispid::ExportControl);
    if (!IsNone(control)) PutToolShort(control, export_control_dispid::Value, ExportControlOf(operation->getScope()));
    for (int i = 0; i < operation->getParametersCount(); ++i) {
        // The tool is given positions counted from 1, the model counts from 0: the parameter at
        // index 0 goes to position 1.
        if (CMParameter* parameter = operation->getParameterAt(i)) ExportParameter(toolOperation, parameter, i + 1);
    }
    return 1;
}

int CMirrowExport::ExportParameter(ToolObject& toolOperation, CMParameter* parameter, int position) {
    IDispatch* made = nullptr;
    // The arguments travel as variadic ones, so the compiler can't check them against the VTS
    // list: their order and types must be kept in step by hand. The casts hand over plain
    // character pointers instead of CString objects, and an int fits VTS_I2 because a short is
    // promoted to int in such a call.
    toolOperation.InvokeHelper(operation_dispid::AddParameter, DISPATCH_METHOD, VT_DISPATCH, &made,
                               VTS_BSTR VTS_BSTR VTS_BSTR VTS_I2, static_cast<const char*>(parameter->getName()),
                               static_cast<const char*>(parameter->getType()),
                               static_cast<const char*>(parameter->getInitial()), position);
    ToolObject toolParameter(made);
    if (IsNone(toolParameter)) return 0;
    PutToolBool(toolParameter, parameter_dispid::Const, parameter->getConst());
    PutToolText(toolParameter, tool_dispid::Documentation, parameter->getDocumentation());
    return 1;
}

// Works as ExportClasses does: null entries are skipped without a progress step, and a use case
// the tool refuses doesn't end the loop.
int CMirrowExport::ExportUseCases(ToolObject& category, CMCategory* package) {
    SetPhase("Extract UseCases", package->getUseCasesCount());
    for (int i = 0; i < package->getUseCasesCount(); ++i) {
        CMUseCase* useCase = package->getUseCaseAt(i);
        if (!useCase) continue;
        ExportUseCase(category, useCase);
        StepItem(package, useCase);
    }
    return 1;
}

// The relations come after the use case itself, since ExportGeneralizations and ExportAssociations
// add them through the tool object made here.
int CMirrowExport::ExportUseCase(ToolObject& category, CMUseCase* useCase) {
    ToolObject toolUseCase = CallTool(category, category_dispid::AddUseCase, useCase->getName());
    if (IsNone(toolUseCase)) return 0;
    PutToolText(toolUseCase, tool_dispid::Stereotype, useCase->getStereoType());
    PutToolText(toolUseCase, tool_dispid::Documentation, useCase->getDocumentation());
    PutToolBool(toolUseCase, use_case_dispid::Abstract, useCase->getAbstract());
    ExportUseCaseGeneralizations(toolUseCase, useCase);
    ExportUseCaseAssociations(toolUseCase, useCase);
    return 1;
}

// The relation methods pass m_rootCategory here, not the package being exported, so the ends of a
// relation may lie in different packages. The collection is asked for at each call because the
// export adds classes between calls. Ends are matched by name alone.
ToolObject CMirrowExport::FindToolClass(ToolObject& category, const CString& name) {
    ToolObject all = CallTool(category, category_dispid::AllClasses);
    return FindToolNamed(all, name);
}

ToolObject CMirrowExport::FindToolUseCase(ToolObject& category, const CString& name) {
    ToolObject all = CallTool(category, category_dispid::AllUseCases);
    return FindToolNamed(all, name);
}

// ---- Relation pairs ----

int CMirrowExport::RegisterRelation(CPtrArray& pairs, LONG oid, int* index) {
    // Claims a relation for the caller. If the model OID is in the array already, the answer is 0
    // and *index is left as it was; otherwise a pair with an empty tool identifier is added,
    // *index receives its place and the answer is 1. The array holds plain pointers to pairs made
    // with new, so removing an entry doesn't free it.
    const CString text = OidText(oid);
    for (INT_PTR i = 0; i < pairs.GetSize(); ++i) {
        if (static_cast<CMirrowRefIDs*>(pairs.GetAt(i))->m_modelOid == text) return 0;
    }
    *index = static_cast<int>(pairs.Add(new CMirrowRefIDs(CString(), text)));
    return 1;
}

int CMirrowExport::RegisterAssociation(LONG oid, int* index) { return RegisterRelation(m_associationIds, oid, index); }

// Generalizations of classes and of use cases share this one array, apart from the associations.
int CMirrowExport::RegisterGeneralization(LONG oid, int* index) {
    return RegisterRelation(m_generalizationIds, oid, index);
}

// The tool's identifier of a relation just made goes into its pair; a relation the tool refused
// takes its pair away again.
void CMirrowExport::SetPairToolId(CPtrArray& pairs, int index, ToolObject& made) {
    auto* pair = static_cast<CMirrowRefIDs*>(pairs.GetAt(index));
    if (!IsNone(made)) {
        pair->m_toolId = ToolUniqueId(made);
        return;
    }
    // The pair is deleted first, as RemoveAt drops only the pointer. Later entries would move down
    // by one, but the pair was added just before at the end of the array, so no other index
    // changes. With the pair gone, the relation may be tried again from its other end.
    delete pair;
    pairs.RemoveAt(index);
}

// ---- Generalizations ----

int CMirrowExport::ExportGeneralizations(ToolObject& toolElement, CMClass* element, bool useCase) {
    // One routine serves both kinds of element; the flag picks the tool call here and the
    // collection searched below, so a use case is related only to use cases and a class only to
    // classes.
    const DISPID addInherit = useCase ? use_case_dispid::AddInheritRelation : class_dispid::AddInheritRelation;
    auto findTool = [&](const CString& name) {
        return useCase ? FindToolUseCase(m_rootCategory, name) : FindToolClass(m_rootCategory, name);
    };
    auto make = [&](ToolObject& child, CMGeneralization* g, const CString& parentName, int index) {
        // The relation is always asked of the child, which names its parent by text, whichever end
        // is being exported.
        ToolObject relation = CallTool(child, addInherit, g->getName(), parentName);
        const bool made = !IsNone(relation);
        // Called for success and refusal alike: it stores the identifier or drops the pair. The
        // texts are written only to a relation that was made.
        SetPairToolId(m_generalizationIds, index, relation);
        if (made) {
            PutToolText(relation, tool_dispid::Documentation, g->getDocumentation());
            PutToolText(relation, tool_dispid::Stereotype, g->getStereoType());
        }
    };
    // The element as the child: the parent must be in the tool already.
    for (int i = 0; i < element->getGeneralizationsCount(); ++i) {
        CMGeneralization* g = element->getGeneralizationAt(i);
        CMClass* parent = g ? g->getSuperClass() : nullptr;
        if (!parent) continue;
        ToolObject toolParent = findTool(parent->getName());
        int index = -1;
        // The order of the two tests matters. Suppose A derives from B and A is exported first: B
        // isn't found, so nothing is registered. When B's turn comes, the second loop finds A and
        // makes the relation. Registering before the search would leave a pair that blocks this
        // later try.
        if (!IsNone(toolParent) && RegisterGeneralization(g->getOID(), &index)) make(toolElement, g, parent->getName(), index);
    }
    // The element as the parent: the child must be in the tool already, and gets the relation.
    for (int i = 0; i < element->getSpecializationsCount(); ++i) {
        CMGeneralization* s = element->getSpecializationAt(i);
        CMClass* child = s ? s->getDrivedClass() : nullptr;
        if (!child) continue;
        ToolObject toolChild = findTool(child->getName());
        int index = -1;
        // Here the roles are turned round: the child found in the tool receives the call, and the
        // element being exported supplies the parent name.
        if (!IsNone(toolChild) && RegisterGeneralization(s->getOID(), &index)) make(toolChild, s, element->getName(), index);
    }
    return 1;
}

int CMirrowExport::ExportClassGeneralizations(ToolObject& toolClass, CMClass* cls) {
    return ExportGeneralizations(toolClass, cls, false);
}

int CMirrowExport::ExportUseCaseGeneralizations(ToolObject& toolUseCase, CMUseCase* useCase) {
    return ExportGeneralizations(toolUseCase, useCase, true);
}

// ---- Associations ----

int CMirrowExport::ExportAssociations(ToolObject& toolElement, CMClass* element, bool useCase) {
    const DISPID addAssociation = useCase ? use_case_dispid::AddAssociation : class_dispid::AddAssociation;
    const DISPID firstRoleEnd = useCase ? role_dispid::UseCase : role_dispid::Class;
    for (int i = 0; i < element->getRolesCount(); ++i) {
        CMRole* role = element->getRoleAt(i);
        CMAssociation* association = role ? role->getAssociation() : nullptr;
        CMRole* roleA = association ? association->getRoleA() : nullptr;
        CMRole* roleB = association ? association->getRoleB() : nullptr;
        // Both roles and both of their classes are needed below, for the names to search and for
        // the role values, so an incomplete association is passed over.
        if (!roleA || !roleB || !roleA->getClass() || !roleB->getClass()) continue;

        // Each end's tool element: a class of its name, else a use case.
        ToolObject toolA = FindToolClass(m_rootCategory, roleA->getClass()->getName());
        const bool aIsClass = !IsNone(toolA);
        if (!aIsClass) toolA = FindToolUseCase(m_rootCategory, roleA->getClass()->getName());
        // An end that isn't in the tool yet leaves the association unregistered, so it can still
        // be made when that end is exported.
        if (IsNone(toolA)) continue;
        ToolObject toolB = FindToolClass(m_rootCategory, roleB->getClass()->getName());
        const bool bIsClass = !IsNone(toolB);
        if (!bIsClass) toolB = FindToolUseCase(m_rootCategory, roleB->getClass()->getName());
        if (IsNone(toolB)) continue;

        // The client asks for the association; the supplier end names it.
        CMRole* first = roleA;
        CMRole* second = roleB;
        ToolObject* client = &toolElement;
        CMRole* supplier = second;
        // Between two classes the client must be the end being exported. With A = Order and B =
        // Customer, exporting Order keeps client Order and supplier Customer; exporting Customer
        // finds that A's identifier differs, so toolB becomes the client, the roles are swapped
        // and Order is the supplier. Identifiers are compared, not names.
        if (aIsClass && bIsClass) {
            if (ToolUniqueId(toolA) != ToolUniqueId(toolElement)) {
                client = &toolB;
                std::swap(first, second);
                supplier = second;
            }
        } else if (!aIsClass) {
            supplier = first;
        }

        int index = -1;
        // Registered only after both ends were found. An association met again, from its other end
        // or through a second role of the same class, stops here.
        if (!RegisterAssociation(association->getOID(), &index)) continue;
        ToolObject toolAssociation =
            CallTool(*client, addAssociation, supplier->getName(), supplier->getClass()->getName());
        // Unlike a refused generalization, a refused association is not tried again, because its
        // remaining pair makes RegisterAssociation answer 0.
        if (IsNone(toolAssociation)) continue;  // the pair stays, without a tool identifier
        static_cast<CMirrowRefIDs*>(m_associationIds.GetAt(index))->m_toolId = ToolUniqueId(toolAssociation);
        PutToolText(toolAssociation, tool_dispid::Stereotype, association->getStereoType());
        ToolObject toolFirst = GetToolObject(toolAssociation, association_dispid::RoleA);
        ToolObject toolSecond = GetToolObject(toolAssociation, association_dispid::RoleB);
        if (IsNone(toolFirst) || IsNone(toolSecond)) continue;
        ToolObject firstEnd = GetToolObject(toolFirst, firstRoleEnd);
        // Which end the tool put in its first role is read back, not assumed. If first is Customer
        // but the tool's first role names Order, the model roles are swapped so that each tool
        // role gets the values of its own end. Trimming keeps stray blanks around a name from
        // causing a false swap.
        if (Trimmed(first->getClass()->getName()) != Trimmed(ToolName(firstEnd))) std::swap(first, second);
        FillRole(toolFirst, first);
        FillRole(toolSecond, second);
    }
    return 1;
}

int CMirrowExport::ExportClassAssociations(ToolObject& toolClass, CMClass* cls) {
    return ExportAssociations(toolClass, cls, false);
}

int CMirrowExport::ExportUseCaseAssociations(ToolObject& toolUseCase, CMUseCase* useCase) {
    return ExportAssociations(toolUseCase, useCase, true);
}
