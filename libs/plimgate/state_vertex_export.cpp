// The vertices of state and activity diagrams in their behaviour's top state (states, activities,
// decisions, object flow states, synchronizations), the partitions of activity graphs with the
// vertices of their swimlanes, and the do, entry and exit actions of states and activities. A
// vertex shown by several diagrams is made by the first of them.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/plimgate/plim_refusal.h"
#include "libs/umlmodel/umlmodel.h"

namespace {

constexpr DISPID kTopVertices = 91;
constexpr DISPID kPartitions = 79;
constexpr DISPID kPartitionContents = 75;
constexpr DISPID kFlowStateType = 89;
constexpr DISPID kFlowStateInState = 92;
constexpr DISPID kDoActions = 80;
constexpr DISPID kEntryActions = 82;
constexpr DISPID kExitActions = 84;

// A name read back from the server for a warning; empty when the server does not answer.
CString ServerName(ToolObject& element) {
    try {
        return GetToolText(element, plim_dispid::BaseName);
    } catch (const COleDispatchException&) {
        return CString();
    }
}

}  // namespace

ToolObject CPlimExport::CreateVertex(ToolObject& top, CMModelElement* element, int kind, const char* face,
                                     CMModelElement* swimLane, const char* baseClass, const char* warning,
                                     const char* error, const char* unknownError,
                                     const std::function<void(ToolObject&)>& more) {
    ToolObject vertices = CallTool(top, kTopVertices);
    ToolObject typed = CreateNamed(vertices, kind, face, element, error, unknownError, [&](ToolObject& made) {
        if (swimLane) {
            ToolObject partition = FindElementByOid(swimLane);
            if (!IsNone(partition)) AddToPartition(partition, PlimTypedFace(made, "QvsElement"));
        }
        if (more) more(made);
    });
    if (IsNone(typed)) return typed;
    Register(typed, element);
    ApplyStereotype(typed, element, baseClass, warning);
    return typed;
}

int CPlimExport::ExportStateVertices(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    const int count = diagram->GetStatesCount();
    for (int i = 0; i < count; ++i) {
        CMState* state = diagram->GetStateAt(i);
        if (!state || !FirstMeeting(state)) continue;
        PlimShowStep("Exporting states", state->getName(), i, count);
        const int stateKind = state->GetStateKind();
        const int code = stateKind == uml_state_kind::Start ? plim_kind::InitialState
                         : stateKind == uml_state_kind::End ? plim_kind::FinalState
                                                            : plim_kind::CompositeState;
        ToolObject vertex = CreateVertex(top, state, code, "UMLStateVertex", state->GetSwimLane(), "StateVertex",
                                         "Warning : Couldn't set stereotype of state \t'%s' \tto \t'%s'.\n",
                                         "Error : %s - Export state '%s' aborted.\n",
                                         "Error : Unknown exception - Export state '%s' aborted.\n");
        if (IsNone(vertex)) continue;
        if (stateKind == uml_state_kind::Ordinary) {
            ToolObject asState = PlimTypedFace(vertex, "UMLState");
            ExportStateActions(asState, state);
        }
        SetDocumentation(vertex, state);
    }
    return 0;
}

int CPlimExport::ExportActivityVertices(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    const int count = diagram->GetActivitiesCount();
    for (int i = 0; i < count; ++i) {
        CMActivity* activity = diagram->GetActivityAt(i);
        if (!activity || !FirstMeeting(activity)) continue;
        PlimShowStep("Exporting activities", activity->getName(), i, count);
        ToolObject vertex = CreateVertex(top, activity, plim_kind::Activity, "UMLActivity", activity->GetSwimLane(),
                                         "Activity", "Warning : Couldn't set stereotype of activity \t'%s' \tto \t'%s'.\n",
                                         "Error : %s - Export activity '%s' aborted.\n",
                                         "Error : Unknown exception - Export activity '%s' aborted.\n");
        if (IsNone(vertex)) continue;
        SetDocumentation(vertex, activity);
        ToolObject asState = PlimTypedFace(vertex, "UMLState");
        ExportStateActions(asState, activity);
    }
    return 0;
}

int CPlimExport::ExportDecisionVertices(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    const int count = diagram->GetDecisionsCount();
    for (int i = 0; i < count; ++i) {
        CMDecision* decision = diagram->GetDecisionAt(i);
        if (!decision || !FirstMeeting(decision)) continue;
        PlimShowStep("Exporting decisions", decision->getName(), i, count);
        ToolObject vertex = CreateVertex(top, decision, plim_kind::Decision, "UMLDecision", decision->GetSwimLane(),
                                         "Decision", "Warning : Couldn't set stereotype of decision \t'%s' \tto \t'%s'.\n",
                                         "Error : %s - Export decision '%s' aborted.\n",
                                         "Error : Unknown exception - Export decision '%s' aborted.\n");
        if (!IsNone(vertex)) SetDocumentation(vertex, decision);
    }
    return 0;
}

int CPlimExport::ExportObjectFlowStates(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    const int count = diagram->GetObjectInstsCount();
    for (int i = 0; i < count; ++i) {
        CMObjectInst* object = diagram->GetObjectInstAt(i);
        if (!object || !FirstMeeting(object)) continue;
        PlimShowStep("Exporting object instances", object->getName(), i, count);
        auto typeAndState = [&](ToolObject& flowState) {
            if (CMClass* cls = object->GetClass()) {
                ToolObject classifier = FindElementByOid(cls);
                if (!IsNone(classifier)) CallToolVoid(flowState, kFlowStateType, classifier);
            }
            CMState* state = object->GetState();
            if (!state) return;
            switch (state->GetStateKind()) {
            case uml_state_kind::Ordinary: {
                ToolObject inState = FindElementByOid(state);
                if (!IsNone(inState)) CallToolVoid(flowState, kFlowStateInState, inState);
                break;
            }
            case uml_state_kind::Start:
                Warning("Warning : Couldn't set state of object instance '%s' to state '%s' as it's an initial state.\n",
                        static_cast<const char*>(object->getName()), static_cast<const char*>(state->getName()));
                break;
            case uml_state_kind::End:
                Warning("Warning : Couldn't set state of object instance '%s' to state '%s' as it's a final state.\n",
                        static_cast<const char*>(object->getName()), static_cast<const char*>(state->getName()));
                break;
            default:
                break;
            }
        };
        ToolObject vertex =
            CreateVertex(top, object, plim_kind::ObjectFlowState, "UMLObjectFlowState", nullptr, "ObjectFlowState",
                         "Warning : Couldn't set stereotype of object instance \t'%s' \tto \t'%s'.\n",
                         "Error : %s - Export object instance '%s' aborted.\n",
                         "Error : Unknown exception - Export object instance '%s' aborted.\n", typeAndState);
        if (!IsNone(vertex)) SetDocumentation(vertex, object);
    }
    return 0;
}

int CPlimExport::ExportSynchronizationVertices(ToolObject& top, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(top)) return 1;
    const int count = diagram->GetSynchronizationsCount();
    for (int i = 0; i < count; ++i) {
        CMSynchronization* bar = diagram->GetSynchronizationAt(i);
        if (!bar || !FirstMeeting(bar)) continue;
        PlimShowStep("Exporting synchronizations", bar->getName(), i, count);
        ToolObject vertex = CreateVertex(top, bar, plim_kind::Synchronization, "UMLSynchronization", nullptr,
                                         "Synchronization",
                                         "Warning : Couldn't set stereotype of synchronization \t'%s' \tto \t'%s'.\n",
                                         "Error : %s - Export synchronization '%s' aborted.\n",
                                         "Error : Unknown exception - Export synchronization '%s' aborted.\n");
        if (!IsNone(vertex)) SetDocumentation(vertex, bar);
    }
    return 0;
}

int CPlimExport::ExportPartitions(ToolObject& activityGraph, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(activityGraph)) return 1;
    for (int i = 0; i < diagram->GetSwimLanesCount(); ++i) {
        CMSwimLane* lane = diagram->GetSwimLaneAt(i);
        if (!lane || !FirstMeeting(lane)) continue;
        ToolObject partitions = CallTool(activityGraph, kPartitions);
        ToolObject partition = CreateNamed(partitions, plim_kind::Partition, "UMLPartition", lane,
                                           "Error : %s - Export swimlane '%s' aborted.\n",
                                           "Error : Unknown exception - Export swimlane '%s' aborted.\n");
        if (IsNone(partition)) continue;
        Register(partition, lane);
        SetDocumentation(partition, lane);
    }
    return 0;
}

int CPlimExport::AddToPartition(ToolObject partition, ToolObject element) {
    if (IsNone(partition) || IsNone(element)) return 1;
    try {
        ToolObject typed = PlimFace(partition, "UMLPartition");
        ToolObject contents = CallTool(typed, kPartitionContents);
        PlimAppendMember(contents, element);
        return 0;
    } catch (const COleDispatchException&) {
        // The server refused: the element stays where it was made, outside the lane. Anything
        // else is no refusal of the server's and goes up as from the other steps.
    }
    Warning("Warning : Couldn't add element '%s' to swimlane '%s'.\n", static_cast<const char*>(ServerName(element)),
            static_cast<const char*>(ServerName(partition)));
    return 1;
}

int CPlimExport::ExportStateActions(ToolObject& state, CMAbstractState* modelState) {
    if (!modelState || IsNone(state)) return 1;
    for (int i = 0; i < modelState->GetActionsCount(); ++i) {
        CMAction* action = modelState->GetActionAt(i);
        if (!action) continue;
        DISPID list = 0;
        switch (action->GetActionType()) {
        case uml_action_kind::Do: list = kDoActions; break;
        case uml_action_kind::Entry: list = kEntryActions; break;
        case uml_action_kind::Exit: list = kExitActions; break;
        default: continue;
        }
        ToolObject made;
        try {
            ToolObject actions = CallTool(state, list);
            made = PlimFace(PlimAppend(actions, plim_kind::UninterpretedAction), "UMLUninterpretedAction");
            PutToolText(made, plim_dispid::TypedName, MakeValidName(action->getName()));
        } catch (const COleDispatchException& e) {
            LogRefusal(*this, &e, "Error : %s - Export action '%s' of state '%s' aborted.\n",
                       "Error : Unknown exception - Export action '%s' of state '%s' aborted.\n", action->getName(),
                       modelState->getName());
            continue;
        }
        if (IsNone(made)) {
            LogRefusal(*this, nullptr, "Error : %s - Export action '%s' of state '%s' aborted.\n",
                       "Error : Unknown exception - Export action '%s' of state '%s' aborted.\n", action->getName(),
                       modelState->getName());
            continue;
        }
        Register(made, action);
    }
    return 0;
}
