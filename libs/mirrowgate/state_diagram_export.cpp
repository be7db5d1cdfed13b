// The state and activity diagrams of an exported state model: the tool's one diagram of a new state
// machine taken by the first state diagram, the others made; a view for every element each model
// diagram lists, placed where the modeller had it, swimlanes given their widths; then the
// transitions between elements of the diagram and the object flows at its elements.
#include "libs/mirrowgate/state_model_export.h"

#include "libs/mirrowgate/element_id_maps.h"
#include "libs/mirrowgate/view_placement.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

namespace {

// One view step: every element of the diagram's list shown in the tool and placed.
template <class Count, class At, class Show>
void ExportViews(CMStateActivityDiagram* diagram, ToolObject& collection, int type, Count count, At at, Show show,
                 CItemViewList* itemViews) {
    for (int i = 0; i < count(); ++i) {
        auto* element = at(i);
        if (!element) continue;
        ToolObject toolElement = FindExportedElement(collection, element->getOID());
        if (IsNone(toolElement)) continue;
        ToolObject view = show(toolElement, element);
        if (IsNone(view)) continue;
        const CItemView* item =
            FindItemView(element->getOID(), type, diagram->getOID(), uml_type::StateActivityDiagram, itemViews);
        if (!item) continue;
        if (type == uml_type::SwimLane) {
            PutToolShort(view, view_dispid::Width, SwimLaneViewWidth(diagram, i, itemViews));
        } else {
            const ToolViewPosition position = ToolViewPositionOf(item->m_rect);
            PutToolShort(view, view_dispid::X, position.x);
            PutToolShort(view, view_dispid::Y, position.y);
        }
    }
}

bool DiagramHoldsVertex(const CMStateActivityDiagram* diagram, LONG oid) {
    return diagram->FindActivity(oid) || diagram->FindDecision(oid) || diagram->FindState(oid) ||
           diagram->FindSynchronization(oid);
}

void ExportRelationViews(ToolObject& toolDiagram, CMStateActivityDiagram* diagram, ToolObject& machine) {
    ToolObject transitions = CallTool(machine, state_machine_dispid::Transitions);
    for (int i = 1; i <= ToolCount(transitions); ++i) {
        ToolObject transition = ToolItem(transitions, i);
        ToolObject source = CallTool(transition, transition_dispid::Source);
        ToolObject target = CallTool(transition, transition_dispid::Target);
        if (DiagramHoldsVertex(diagram, LookUpReverseOid(ToolUniqueId(source))) &&
            DiagramHoldsVertex(diagram, LookUpReverseOid(ToolUniqueId(target)))) {
            CallToolBool(toolDiagram, state_diagram_dispid::ShowRelation, transition);
        }
    }
    CMStateModel* stateModel = diagram->GetStateModel();
    for (int f = 0; stateModel && f < stateModel->GetObjectFlowsCount(); ++f) {
        CMObjectFlow* flow = stateModel->GetObjectFlowAt(f);
        CString flowId;
        if (!flow || !ElementIdMap().Lookup(OidText(flow->getOID()), flowId)) continue;
        // Offered at each end that lies in the diagram and lists the flow.
        auto offer = [&](DISPID ends, DISPID flows, bool instances) {
            ToolObject collection = CallTool(machine, ends);
            for (int k = 1; k <= ToolCount(collection); ++k) {
                ToolObject end = ToolItem(collection, k);
                const LONG oid = LookUpReverseOid(ToolUniqueId(end));
                if (!(instances ? static_cast<bool>(diagram->FindObjectInst(oid)) : static_cast<bool>(diagram->FindActivity(oid))))
                    continue;
                ToolObject endFlows = CallTool(end, flows);
                for (int n = 1; n <= ToolCount(endFlows); ++n) {
                    ToolObject endFlow = ToolItem(endFlows, n);
                    if (ToolUniqueId(endFlow) == flowId) CallToolBool(toolDiagram, state_diagram_dispid::ShowRelation, endFlow);
                }
            }
        };
        offer(state_machine_dispid::ObjectInstances, object_instance_dispid::ObjectFlows, true);
        offer(state_machine_dispid::Activities, activity_dispid::ObjectFlows, false);
    }
}

void FillDiagram(ToolObject& toolDiagram, CMStateActivityDiagram* d, ToolObject& machine, CItemViewList* itemViews) {
    auto showWith = [&toolDiagram](DISPID show) {
        return [&toolDiagram, show](ToolObject& element, CMModelElement*) { return CallTool(toolDiagram, show, element); };
    };
    ToolObject swimLanes = GetToolObject(machine, state_machine_dispid::SwimLanes);
    ExportViews(d, swimLanes, uml_type::SwimLane, [d] { return d->GetSwimLanesCount(); },
                [d](int i) { return d->GetSwimLaneAt(i); },
                showWith(state_diagram_dispid::ShowSwimLane), itemViews);
    ToolObject activities = CallTool(machine, state_machine_dispid::Activities);
    ExportViews(d, activities, uml_type::Activity, [d] { return d->GetActivitiesCount(); },
                [d](int i) { return d->GetActivityAt(i); },
                showWith(state_diagram_dispid::ShowActivity), itemViews);
    ToolObject decisions = CallTool(machine, state_machine_dispid::Decisions);
    ExportViews(d, decisions, uml_type::Decision, [d] { return d->GetDecisionsCount(); },
                [d](int i) { return d->GetDecisionAt(i); },
                showWith(state_diagram_dispid::ShowDecision), itemViews);
    ToolObject states = CallTool(machine, state_machine_dispid::States);
    ExportViews(d, states, uml_type::State, [d] { return d->GetStatesCount(); },
                [d](int i) { return d->GetStateAt(i); },
                showWith(state_diagram_dispid::ShowState), itemViews);
    ToolObject bars = CallTool(machine, state_machine_dispid::Synchronizations);
    ExportViews(d, bars, uml_type::Synchronization, [d] { return d->GetSynchronizationsCount(); },
                [d](int i) { return d->GetSynchronizationAt(i); },
                [&toolDiagram](ToolObject& element, CMSynchronization* bar) {
                    IDispatch* view = nullptr;
                    toolDiagram.InvokeHelper(state_diagram_dispid::ShowSynchronization, DISPATCH_METHOD, VT_DISPATCH, &view,
                                             VTS_DISPATCH VTS_BOOL, element.m_lpDispatch, bar->IsHorizontal() ? TRUE : FALSE);
                    return ToolObject(view);
                },
                itemViews);
    ToolObject instances = CallTool(machine, state_machine_dispid::ObjectInstances);
    ExportViews(d, instances, uml_type::ObjectInstance, [d] { return d->GetObjectInstsCount(); },
                [d](int i) { return d->GetObjectInstAt(i); },
                showWith(state_diagram_dispid::ShowObjectInstance), itemViews);
    ExportRelationViews(toolDiagram, d, machine);
}

}  // namespace

void ExportStateModelDiagrams(ToolObject& machine, CMStateModel* stateModel, CItemViewList* itemViews) {
    if (IsNone(machine) || !stateModel) return;
    SetProgressText("Export State Model Diagrams");
    SetProgressRange(0, static_cast<short>(stateModel->GetStateActivityDiagramsCount()));
    ToolObject toolDiagrams = CallTool(machine, state_machine_dispid::Diagrams);
    // The tool's diagram of a new state machine goes to the first state diagram, never to an
    // activity diagram.
    ToolObject reserved;
    if (ToolCount(toolDiagrams) >= 1 && stateModel->GetStateActivityDiagramsCount() >= 1) reserved = ToolItem(toolDiagrams, 1);
    for (int i = 0; i < stateModel->GetStateActivityDiagramsCount(); ++i) {
        CMStateActivityDiagram* diagram = stateModel->GetStateActivityDiagramAt(i);
        if (!diagram) continue;
        ToolObject toolDiagram;
        if (diagram->IsStateDiagram() && !IsNone(reserved)) {
            toolDiagram = reserved;
            reserved.ReleaseDispatch();
            PutToolText(toolDiagram, tool_dispid::Name, diagram->getName());
        } else {
            toolDiagram = CallTool(machine, diagram->IsActivityDiagram() ? state_machine_dispid::AddActivityDiagram
                                                                         : state_machine_dispid::AddStateDiagram,
                                   static_cast<const char*>(diagram->getName()));
        }
        if (IsNone(toolDiagram)) continue;
        FillDiagram(toolDiagram, diagram, machine, itemViews);
        CallToolVoid(toolDiagram, state_diagram_dispid::Finish);
    }
}
