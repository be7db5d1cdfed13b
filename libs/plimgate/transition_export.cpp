// Transitions and object flows between the vertices of a state model, each a Plim transition in
// its source vertex, and the call event of a transition's trigger with its one parameter. Made once
// per export, after every vertex of the state model, so that an end shown only by another diagram
// is found; a connection whose end has no vertex is left out without a message.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/plimgate/plim_refusal.h"
#include "libs/umlmodel/umlmodel.h"

namespace {

constexpr DISPID kOutgoing = 62;
constexpr DISPID kTransitionSource = 86;
constexpr DISPID kTransitionTarget = 89;
constexpr DISPID kTransitionEvents = 92;
constexpr DISPID kEventParameters = 75;
constexpr char kTransitionError[] = "Error : %s - Export trnasition '%s' from state '%s' to state '%s' aborted.\n";
constexpr char kTransitionUnknown[] =
    "Error : Unknown exception - Export trnasition '%s' from state '%s' to state '%s' aborted.\n";
constexpr char kConnectionLeftOut[] =
    "Warning : %s '%s' from state '%s' to state '%s' left out: state '%s' was not exported.\n";
constexpr char kEventError[] = "Error : %s - Export event '%s' of transition '%s' aborted.\n";
constexpr char kEventUnknown[] = "Error : Unknown exception - Export event '%s' of transition '%s' aborted.\n";

// Each outgoing transition of the vertices, with its target when it has one.
template <class Vertex>
void EachOutgoing(CPlimExport& run, int count, Vertex vertexAt) {
    for (int i = 0; i < count; ++i) {
        CMTransiantState* source = vertexAt(i);
        if (!source) continue;
        for (int j = 0; j < source->GetTransitionsCount(); ++j) {
            CMTransition* transition = source->GetTransitionAt(j);
            if (!transition) continue;
            if (CMModelElement* target = transition->GetTargetElement()) run.ExportTransition(transition, source, target);
        }
    }
}

}  // namespace

int CPlimExport::ExportDiagramTransitions(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    ExportStateTransitions(top, diagram);
    ExportActivityTransitions(top, diagram);
    ExportDecisionTransitions(top, diagram);
    ExportSynchronizationTransitions(top, diagram);
    return 0;
}

int CPlimExport::ExportStateTransitions(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    EachOutgoing(*this, diagram->GetStatesCount(), [diagram](int i) { return diagram->GetStateAt(i); });
    return 0;
}

int CPlimExport::ExportActivityTransitions(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    EachOutgoing(*this, diagram->GetActivitiesCount(), [diagram](int i) { return diagram->GetActivityAt(i); });
    return 0;
}

int CPlimExport::ExportDecisionTransitions(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    EachOutgoing(*this, diagram->GetDecisionsCount(), [diagram](int i) { return diagram->GetDecisionAt(i); });
    return 0;
}

int CPlimExport::ExportSynchronizationTransitions(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    EachOutgoing(*this, diagram->GetSynchronizationsCount(), [diagram](int i) { return diagram->GetSynchronizationAt(i); });
    return 0;
}

int CPlimExport::ExportTransition(CMTransition* transition, CMModelElement* source, CMModelElement* target) {
    if (!transition || !source || !target || !FirstMeeting(transition)) return 1;
    return CreateTransition(transition, source, target, "Transition", "QvsElement",
                            "Warning : Couldn't set stereotype of transition \t'%s' \tto \t'%s'.\n", [&](ToolObject& made) {
                                if (CMEvent* event = transition->GetTriggerEvent()) ExportCallEvent(made, event);
                            });
}

int CPlimExport::ExportObjectFlows(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    for (int i = 0; i < diagram->GetObjectFlowsCount(); ++i) {
        CMObjectFlow* flow = diagram->GetObjectFlowAt(i);
        if (!flow || !flow->GetSourceElement() || !flow->GetTargetElement() || !FirstMeeting(flow)) continue;
        CreateTransition(flow, flow->GetSourceElement(), flow->GetTargetElement(), "Object flow", "UMLStateVertex",
                         "Warning : Couldn't set stereotype of object flow \t'%s' \tto \t'%s'.\n");
    }
    return 0;
}

int CPlimExport::CreateTransition(CMModelElement* connection, CMModelElement* source, CMModelElement* target,
                                  const char* kindName, const char* targetFace, const char* warning,
                                  const std::function<void(ToolObject&)>& more) {
    // An end whose own export failed was counted there; what it costs is said here.
    auto leftOut = [&](CMModelElement* missing) {
        Warning(kConnectionLeftOut, kindName, static_cast<const char*>(connection->getName()),
                static_cast<const char*>(source->getName()), static_cast<const char*>(target->getName()),
                static_cast<const char*>(missing->getName()));
        return 1;
    };
    ToolObject targetElement = FindElementByOid(target);
    if (IsNone(targetElement)) return leftOut(target);
    ToolObject made;
    ToolObject outgoing;
    ToolObject base;
    try {
        ToolObject sourceElement = FindElementByOid(source);
        if (IsNone(sourceElement)) return leftOut(source);
        ToolObject vertex = PlimFace(sourceElement, "UMLStateVertex");
        ToolObject end = PlimFace(targetElement, targetFace);
        outgoing = CallTool(vertex, kOutgoing);
        base = PlimAppend(outgoing, plim_kind::Transition);
        made = PlimFace(base, "UMLTransition");
        CallToolVoid(made, kTransitionSource, vertex);
        CallToolVoid(made, kTransitionTarget, end);
        PutToolText(made, plim_dispid::TypedName, MakeValidName(connection->getName()));
        if (more && !IsNone(made)) more(made);
    } catch (const COleDispatchException& e) {
        LogRefusal(*this, &e, kTransitionError, kTransitionUnknown, connection->getName(), source->getName(),
                   target->getName());
        GiveUp(outgoing, base, connection->getName());
        return 1;
    }
    if (IsNone(made)) {
        LogRefusal(*this, nullptr, kTransitionError, kTransitionUnknown, connection->getName(), source->getName(),
                   target->getName());
        GiveUp(outgoing, base, connection->getName());
        return 1;
    }
    Register(made, connection);
    ApplyStereotype(made, connection, "Transition", warning);
    SetDocumentation(made, connection);
    return 0;
}

int CPlimExport::ExportCallEvent(ToolObject& transition, CMEvent* event) {
    if (IsNone(transition) || !event) return 1;
    ToolObject made;
    ToolObject events;
    ToolObject base;
    try {
        events = CallTool(transition, kTransitionEvents);
        base = PlimAppend(events, plim_kind::CallEvent);
        made = PlimFace(base, "UMLCallEvent");
        PutToolText(made, plim_dispid::TypedName, MakeValidName(event->getName()));
        // The whole argument text names the one parameter.
        const CString arguments = event->GetArguments();
        if (!IsNone(made) && !arguments.IsEmpty()) {
            ToolObject parameters = CallTool(made, kEventParameters);
            ToolObject parameter = PlimFace(PlimAppend(parameters, plim_kind::Parameter), "UMLParameter");
            PutToolText(parameter, plim_dispid::TypedName, MakeValidName(arguments));
        }
        if (!IsNone(made)) return 0;
    } catch (const COleDispatchException& e) {
        CString name;
        try {
            name = GetToolText(transition, plim_dispid::TypedName);
        } catch (const COleDispatchException&) {
            // The line goes out without the transition's name.
        }
        LogRefusal(*this, &e, kEventError, kEventUnknown, event->getName(), name);
        GiveUp(events, base, event->getName());
        return 1;
    }
    LogRefusal(*this, nullptr, kEventError, kEventUnknown, event->getName(), GetToolText(transition, plim_dispid::TypedName));
    GiveUp(events, base, event->getName());
    return 1;
}
