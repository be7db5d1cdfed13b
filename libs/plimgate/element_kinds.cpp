// The element-kind names a stereotype must not take, and the stereotypes of the model's "Default"
// profile: a reserved name is prefixed with "_" and found again, any other is made anew.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"

namespace {

constexpr DISPID kStereotypeProfileElements = 18;

namespace stereotype_dispid {
constexpr DISPID BaseClass = 11;
constexpr DISPID Flag = 12;
constexpr DISPID Name = 13;
}  // namespace stereotype_dispid

// The server's element and view kinds, the two most frequent first.
const char* const kReservedKindNames[] = {
    "COMPONENT", "PACKAGE", "ABSTRACTCOLLABORATION", "ABSTRACTION", "ACCESS", "ACTION", "ACTIONSEQUENCE", "ACTIVITY",
    "ACTIVITYGRAPH", "ACTOR", "ARGUMENT", "ARTIFACT", "ASSIGNMENTACTION", "ASSOCIATEDCLASS", "ASSOCIATION",
    "ASSOCIATIONEND", "ASSOCIATIONENDROLE", "ASSOCIATIONROLE", "ATTRIBUTE", "ATTRIBUTELINK", "AXITEM", "AXVIEW",
    "BINDING", "BLOBTAGGEDVALUE", "BOOLEANTAGGEDVALUE", "BOOLEANVALUE", "BOUNDVIEW", "CALL", "CALLACTION",
    "CALLEVENT", "CHANGEEVENT", "CLASS", "CLASSIFIER", "CLASSIFIERROLE", "COLLABORATION", "COLLABORATIONINSTANCE",
    "COMMUNICATION", "COMPONENTINSTANCE", "COMPOSITESTATE", "CONNECTORVIEW", "CONSTRAIN", "CONSTRAINT",
    "CONSUMERSUPPLIERRELATIONSHIP", "CONTAINERVIEW", "COREGION", "CREATE", "CREATEACTION", "DATATYPE", "DATAVALUE",
    "DECISION", "DEPENDENCY", "DEPLOY", "DESTROYACTION", "DIAGRAM", "DIAGRAMVIEW", "DIRECTEDRELATIONSHIP", "ELEMENT",
    "ELEMENTEXPORT", "ELEMENTIMPORT", "ELEMENTRESIDENCE", "ENUMTAGGEDVALUE", "ENUMERATION", "ENUMERATIONLITERAL",
    "ENVIRONMENT", "EVENT", "EXCEPTION", "EXPRESSION", "EXTEND", "EXTENSIBLEELEMENT", "EXTENSIONPOINT", "FACADE",
    "FINALSTATE", "FLOW", "FORKACTION", "FRIENDPERMISSION", "FRIENDUSAGE", "GENERALRELATIONSHIP", "GENERALIZATION",
    "IMPORT", "INCLUDE", "INITIALSTATE", "INSTANCE", "INSTANTIATE", "INTEGERTAGGEDVALUE", "INTEGERVALUE",
    "INTERACTION", "INTERACTIONEVENT", "INTERACTIONINSTANCE", "INTERACTIONSPEC", "INTERFACE", "JOINACTION",
    "LIFELINE", "LINK", "LINKEND", "LISTCOMPARTMENTVIEW", "LISTELEMENTVIEW", "LOCALACTION", "LOCALSTATE",
    "MASKTAGGEDVALUE", "MESSAGE", "MESSAGEEND", "MODEL", "MODELELEMENT", "NAMECOMPARTMENTVIEW", "NAMEDMODELELEMENT",
    "NODE", "NODEINSTANCE", "NOTE", "NOTEATTACHMENT", "OBJECT", "OBJECTFLOWSTATE", "ONLINEVIEW", "OPERATION",
    "PARAMETER", "PARTITION", "PERMISSION", "POSITIONALGENERALVIEW", "PRIMITIVETYPE", "PROFILE", "PROXYSTATE",
    "PSEUDOSTATE", "REALTAGGEDVALUE", "REALVALUE", "REALIZATION", "RECEPTION", "REFERENCETAGGEDVALUE",
    "REFERENCESTAGGEDVALUE", "RELATIONSHIP", "REPLYACTION", "RETURNACTION", "RULE", "SEND", "SENDACTION", "SIGNAL",
    "SIGNALEVENT", "SIMPLERELATIONSHIP", "SIMPLEVALUE", "SINGLELIFELINEEVENT", "STATE", "STATEMACHINE",
    "STATEVERTEX", "STEREOTYPE", "STIMULUS", "STRINGTAGGEDVALUE", "STRINGVALUE", "STRUCTURALFEATURE",
    "STRUCTURALFEATURELINK", "STUBSTATE", "STYLE", "SUBSHAPEVIEW", "SUBACTIVITYSTATE", "SUBMACHINESTATE",
    "SUBSYSTEM", "SUBSYSTEMINSTANCE", "SUPPORT", "SWIMMINGPOOLVIEW", "SYNCHSTATE", "SYNCHRONIZATION",
    "TAGDEFINITION", "TAGGEDVALUE", "TAGGEDVALUELITERAL", "TAGGEDVALUESET", "TEMPLATEARGUMENT",
    "TEMPLATEPARAMETER", "TERMINATEACTION", "TEXT", "TIMEEVENT", "TRANSITION", "TYPEEXPRESSION", "TYPEUSAGE", "URL",
    "UNINTERPRETEDACTION", "USAGE", "USECASE", "VIEW", "WORKSPACE"};

static_assert(sizeof kReservedKindNames / sizeof kReservedKindNames[0] == 176);

}  // namespace

bool CPlimExport::IsReservedKindName(CString name) {
    name.Trim();
    for (const char* reserved : kReservedKindNames) {
        if (name.CompareNoCase(reserved) == 0) return true;
    }
    return false;
}

int CPlimExport::GetStereotype(CString name, CString baseClass, bool flag, ToolObject& result) {
    if (IsNone(m_defaultProfile)) return 1;
    const bool reserved = IsReservedKindName(name);
    if (reserved) name = "_" + name;
    try {
        ToolObject elements = CallTool(m_defaultProfile, kStereotypeProfileElements);
        const int count = PlimCount(elements);
        if (reserved) {
            for (int i = 1; i <= count; ++i) {
                ToolObject member = PlimMember(elements, i);
                if (IsNone(member) || PlimKind(member) != plim_kind::Stereotype) continue;
                if (GetToolText(member, plim_dispid::BaseName).CompareNoCase(name) != 0) continue;
                ToolObject stereotype = PlimFace(member, "UMLStereotype");
                if (GetToolText(stereotype, stereotype_dispid::BaseClass).CompareNoCase(baseClass) != 0) continue;
                if ((GetToolBool(stereotype, stereotype_dispid::Flag) != FALSE) != flag) continue;
                result = stereotype;
                return 0;
            }
        }
        ToolObject made = PlimCreate(elements, plim_kind::Stereotype, count + 1);
        ToolObject stereotype = PlimFace(made, "UMLStereotype");
        PutToolText(stereotype, stereotype_dispid::Name, name);
        PutToolText(stereotype, stereotype_dispid::BaseClass, baseClass);
        PutToolBool(stereotype, stereotype_dispid::Flag, flag ? TRUE : FALSE);
        result = stereotype;
        return 0;
    } catch (const COleDispatchException&) {
        return 1;
    }
}
