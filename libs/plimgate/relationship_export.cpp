// Generalizations and associations, made while classes are exported by whichever of their two
// classes comes second, and the dependencies shown on component diagrams. An end that was not
// exported makes the relationship be left out without a message.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/plimgate/plim_refusal.h"
#include "libs/umlmodel/umlmodel.h"

namespace {

constexpr DISPID kRelationships = 62;
constexpr DISPID kFirstEnd = 83;   // child of a generalization, source of a dependency
constexpr DISPID kSecondEnd = 84;  // parent of a generalization, target of a dependency
constexpr DISPID kNewAssociation = 65;
constexpr DISPID kAggregation = 105;

struct AssociationEnd {
    DISPID name, navigable, multiplicity, containment;
};
constexpr AssociationEnd kEnd1 = {96, 94, 95, 92};
constexpr AssociationEnd kEnd2 = {83, 81, 82, 79};
constexpr char kByReference = 1;

constexpr char kGeneralizationError[] = "Error : %s - Couldn't create generalization from '%s' to '%s'.\n";
constexpr char kGeneralizationUnknown[] = "Error : Unknown exception - Couldn't create generalization from '%s' to '%s'.\n";
constexpr char kGeneralizationWarning[] = "Warning : Couldn't set stereotype of generalization \t'%s' \tto \t'%s'.\n";
constexpr char kAssociationError[] = "Error : %s - Couldn't create association from '%s' to '%s'.\n";
constexpr char kAssociationUnknown[] = "Error : Unknown exception - Couldn't create association from '%s' to '%s'.\n";
constexpr char kAssociationWarning[] = "Warning : Couldn't set stereotype of association \t'%s' \tto \t'%s'.\n";
constexpr char kAssociationLeft[] =
    "Warning : Couldn't remove the unnamed association left by '%s' from '%s' to '%s': the server offers no removal.\n";
constexpr char kDependencyError[] = "Error : %s - Couldn't create dependency from '%s' to '%s'.\n";
constexpr char kDependencyUnknown[] = "Error : Unknown exception - Couldn't create dependency from '%s' to '%s'.\n";

int AggregationCode(const CMRole* a, const CMRole* b) {
    const CMRole* aggregate = a->getAggregate() ? a : (b->getAggregate() ? b : nullptr);
    if (!aggregate) return 0;
    return aggregate->getContainment() == kByReference ? 2 : 1;
}

int ContainmentCode(const CMRole* role) { return role->getContainment() == kByReference ? 0 : 2; }

}  // namespace

int CPlimExport::ExportGeneralizations(ToolObject& classifier, CMClass* cls) {
    if (IsNone(classifier) || !cls) return 1;
    // Where this class is the child: made now when the parent already exists.
    for (int i = 0; i < cls->getGeneralizationsCount(); ++i) {
        CMGeneralization* g = cls->getGeneralizationAt(i);
        if (!g || !IsNone(FindElementByOid(g))) continue;
        CMClass* child = g->getDrivedClass();
        CMClass* parent = g->getSuperClass();
        if (!child || !parent) continue;
        ToolObject parentElement = FindElementByOid(parent);
        if (IsNone(parentElement)) continue;
        ToolObject relations = CallTool(classifier, kRelationships);
        ToolObject typed;
        ToolObject made;
        try {
            ToolObject parentView = PlimFace(parentElement, "UMLClassifier");
            made = PlimAppend(relations, plim_kind::Generalization);
            typed = PlimFace(made, "UMLGeneralization");
            PutToolObject(typed, kFirstEnd, classifier);
            PutToolObject(typed, kSecondEnd, parentView);
            PutToolText(typed, plim_dispid::TypedName, MakeValidName(g->getName()));
        } catch (const COleDispatchException& e) {
            LogRefusal(*this, &e, kGeneralizationError, kGeneralizationUnknown, child->getName(), parent->getName());
            GiveUp(relations, made, g->getName());
            continue;
        }
        Register(typed, g);
        ApplyStereotype(typed, g, "Generalization", kGeneralizationWarning);
        SetDocumentation(typed, g);
    }
    // Where this class is the parent: made now when the child already exists, in the child's list.
    for (int i = 0; i < cls->getSpecializationsCount(); ++i) {
        CMGeneralization* g = cls->getSpecializationAt(i);
        if (!g || !IsNone(FindElementByOid(g))) continue;
        CMClass* child = g->getDrivedClass();
        CMClass* parent = g->getSuperClass();
        if (!child || !parent) continue;
        ToolObject childElement = FindElementByOid(child);
        if (IsNone(childElement)) continue;
        ToolObject typed;
        ToolObject relations;
        ToolObject made;
        try {
            ToolObject childView = PlimFace(childElement, "UMLClassifier");
            relations = CallTool(childView, kRelationships);
            made = PlimAppend(relations, plim_kind::Generalization);
            typed = PlimFace(made, "UMLGeneralization");
            PutToolObject(typed, kFirstEnd, childView);
            PutToolObject(typed, kSecondEnd, classifier);
            PutToolText(typed, plim_dispid::TypedName, MakeValidName(g->getName()));
        } catch (const COleDispatchException& e) {
            LogRefusal(*this, &e, kGeneralizationError, kGeneralizationUnknown, child->getName(), parent->getName());
            GiveUp(relations, made, g->getName());
            continue;
        }
        Register(typed, g);
        ApplyStereotype(typed, g, "Generalization", kGeneralizationWarning);
        SetDocumentation(typed, g);
    }
    return 0;
}

int CPlimExport::ExportAssociations(ToolObject& classifier, CMClass* cls) {
    if (IsNone(classifier) || !cls) return 1;
    for (int i = 0; i < cls->getRolesCount(); ++i) {
        CMRole* role = cls->getRoleAt(i);
        if (!role) continue;
        CMAssociation* association = role->getAssociation();
        if (!association || !IsNone(FindElementByOid(association))) continue;
        CMRole* a = association->getRoleA();
        CMRole* b = association->getRoleB();
        if (!a || !b || !a->getClass() || !b->getClass()) continue;
        const CString nameA = a->getClass()->getName();
        const CString nameB = b->getClass()->getName();
        ToolObject typed;
        try {
            ToolObject elementA = FindElementByOid(a->getClass());
            ToolObject elementB = FindElementByOid(b->getClass());
            if (IsNone(elementA) || IsNone(elementB)) continue;
            // Both ends exist: this is the one try, which the other role of a self-association
            // does not repeat when it was refused.
            if (!FirstMeeting(association)) continue;
            ToolObject viewA = PlimFace(elementA, "UMLClassifier");
            ToolObject viewB = PlimFace(elementB, "UMLClassifier");
            if (IsNone(viewA) || IsNone(viewB)) continue;
            typed = CallTool(viewA, kNewAssociation, viewB);
            PutToolText(typed, plim_dispid::TypedName, MakeValidName(association->getName()));
        } catch (const COleDispatchException& e) {
            LogRefusal(*this, &e, kAssociationError, kAssociationUnknown, nameA, nameB);
            // Made on the first class and refused its name: no call of the server takes an
            // association back, so it stays; the log and the closing box name it.
            if (!IsNone(typed)) {
                const CString name = association->getName();
                Warning(kAssociationLeft, static_cast<const char*>(name), static_cast<const char*>(nameA),
                        static_cast<const char*>(nameB));
                LeftUnnamed("the association '" + name + "' from '" + nameA + "' to '" + nameB + "'");
            }
            continue;
        }
        if (IsNone(typed)) {
            Error(kAssociationUnknown, static_cast<const char*>(nameA), static_cast<const char*>(nameB));
            continue;
        }
        PutToolLong(typed, kAggregation, AggregationCode(a, b));
        Register(typed, association);
        ApplyStereotype(typed, association, "Association", kAssociationWarning);
        const std::pair<const CMRole*, AssociationEnd> ends[] = {{a, kEnd1}, {b, kEnd2}};
        for (const auto& [endRole, end] : ends) {
            // Role names go as stored: only element names are made valid.
            PutToolText(typed, end.name, endRole->getName());
            PutToolBool(typed, end.navigable, endRole->getNavigable() ? TRUE : FALSE);
            PutToolText(typed, end.multiplicity, endRole->getCardinality());
            PutToolLong(typed, end.containment, ContainmentCode(endRole));
        }
        SetDocumentation(typed, association);
    }
    return 0;
}

namespace {

// A component, else a component package, of the tree under root with that OID.
CMModelElement* ComponentOrPackage(CMComCat* root, LONG oid) {
    if (CMComElement* component = root->findComElementAll(oid)) return component;
    return root->findComCat(oid);
}

}  // namespace

int CPlimExport::ExportDependencies(ToolObject& package, CMComDiagram* diagram) {
    if (IsNone(package) || !diagram || !m_pModel) return 1;
    CMComCat* root = m_pModel->getRootComCat();
    if (!root) return 1;
    for (int i = 0; i < diagram->getComDependenciesCount(); ++i) {
        CMComDependency* dependency = diagram->getComDependencyAt(i);
        if (!dependency) continue;
        // Shown on an earlier diagram too: made (or refused) there already, once is enough.
        if (!FirstMeeting(dependency)) continue;
        CMModelElement* source = ComponentOrPackage(root, dependency->getSourceID());
        if (!source) continue;
        ToolObject sourceElement = FindElementByOid(source);
        if (IsNone(sourceElement)) continue;
        CMModelElement* target = ComponentOrPackage(root, dependency->getTargetID());
        if (!target) continue;
        ToolObject targetElement = FindElementByOid(target);
        if (IsNone(targetElement)) continue;
        ToolObject typed;
        ToolObject relations;
        ToolObject made;
        try {
            ToolObject named = PlimFace(sourceElement, "UMLNamedModelElement");
            relations = CallTool(named, kRelationships);
            made = PlimAppend(relations, plim_kind::Dependency);
            typed = PlimFace(made, "UMLDependency");
            PutToolText(typed, plim_dispid::TypedName, MakeValidName(dependency->getName()));
        } catch (const COleDispatchException& e) {
            LogRefusal(*this, &e, kDependencyError, kDependencyUnknown, source->getName(), target->getName());
            GiveUp(relations, made, dependency->getName());
            continue;
        }
        PutToolObject(typed, kFirstEnd, sourceElement);
        PutToolObject(typed, kSecondEnd, targetElement);
        Register(typed, dependency);
        SetDocumentation(typed, dependency);
    }
    return 0;
}
