// The state and activity diagrams of an exported state model: the tool's one diagram of a new state
// machine taken by the first state diagram, the others made; a view for every element each model
// diagram lists, placed where the modeller had it, swimlanes given their widths; then the
// transitions between elements of the diagram and the object flows at its elements.
#include "libs/mirrowgate/state_model_export.h"

#include "libs/mirrowgate/element_id_maps.h"
#include "libs/mirrowgate/view_placement.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

#include <cstdlib>

namespace {

namespace machine_dispid {
constexpr DISPID Diagrams = 12740;
constexpr DISPID AddStateDiagram = 12800;
constexpr DISPID AddActivityDiagram = 12801;
constexpr DISPID Transitions = 221;
constexpr DISPID States = 220;
constexpr DISPID Activities = 12711;
constexpr DISPID Decisions = 12736;
constexpr DISPID Synchronizations = 12782;
constexpr DISPID SwimLanes = 12729;
constexpr DISPID ObjectInstances = 12850;
}  // namespace machine_dispid

namespace diagram_dispid {
constexpr DISPID Finish = 205;
constexpr DISPID ShowSwimLane = 12791;
constexpr DISPID ShowActivity = 12714;
constexpr DISPID ShowDecision = 12715;
constexpr DISPID ShowState = 421;
constexpr DISPID ShowSynchronization = 12749;
constexpr DISPID ShowObjectInstance = 12847;
constexpr DISPID ShowRelation = 12787;
}  // namespace diagram_dispid

constexpr DISPID kTransitionSource = 12813;
constexpr DISPID kTransitionTarget = 12812;
constexpr DISPID kInstanceFlows = 12854;
constexpr DISPID kActivityFlows = 12853;
constexpr DISPID kViewX = 203;
constexpr DISPID kViewY = 202;
constexpr DISPID kViewWidth = 205;
constexpr int kStateDiagramType = 21;

LONG ReverseOid(const CString& toolId) {
    CString text;
    if (!ReverseElementIdMap().Lookup(toolId, text)) return 0;
    return std::strtol(text, nullptr, 10);
}

// One view step: every element of the diagram's list shown in the tool and placed.
template <class Count, class At, class Show>
void ExportViews(ToolObject& toolDiagram, CMStateActivityDiagram* diagram, ToolObject& collection, int type, Count count,
                 At at, Show show, CItemViewList* itemViews) {
    for (int i = 0; i < count(); ++i) {
        auto* element = at(i);
        if (!element) continue;
        ToolObject toolElement = FindExportedElement(collection, element->getOID());
        if (IsNone(toolElement)) continue;
        ToolObject view = show(toolElement, element);
        if (IsNone(view)) continue;
        const CItemView* item = FindItemView(element->getOID(), type, diagram->getOID(), kStateDiagramType, itemViews);
        if (!item) continue;
        if (type == 20) {
            PutToolShort(view, kViewWidth, SwimLaneViewWidth(diagram, i, itemViews));
        } else {
            const ToolViewPosition position = ToolViewPositionOf(item->m_rect);
            PutToolShort(view, kViewX, position.x);
            PutToolShort(view, kViewY, position.y);
        }
    }
}

bool DiagramHoldsVertex(const CMStateActivityDiagram* diagram, LONG oid) {
    return diagram->FindActivity(oid) || diagram->FindDecision(oid) || diagram->FindState(oid) ||
           diagram->FindSynchronization(oid);
}

void ExportRelationViews(ToolObject& toolDiagram, CMStateActivityDiagram* diagram, ToolObject& machine) {
    ToolObject transitions = CallTool(machine, machine_dispid::Transitions);
    for (int i = 1; i <= ToolCount(transitions); ++i) {
        ToolObject transition = ToolItem(transitions, i);
        ToolObject source = CallTool(transition, kTransitionSource);
        ToolObject target = CallTool(transition, kTransitionTarget);
        if (DiagramHoldsVertex(diagram, ReverseOid(ToolUniqueId(source))) &&
            DiagramHoldsVertex(diagram, ReverseOid(ToolUniqueId(target)))) {
            CallToolBool(toolDiagram, diagram_dispid::ShowRelation, transition);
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
                const LONG oid = ReverseOid(ToolUniqueId(end));
                if (!(instances ? static_cast<bool>(diagram->FindObjectInst(oid)) : static_cast<bool>(diagram->FindActivity(oid))))
                    continue;
                ToolObject endFlows = CallTool(end, flows);
                for (int n = 1; n <= ToolCount(endFlows); ++n) {
                    ToolObject endFlow = ToolItem(endFlows, n);
                    if (ToolUniqueId(endFlow) == flowId) CallToolBool(toolDiagram, diagram_dispid::ShowRelation, endFlow);
                }
            }
        };
        offer(machine_dispid::ObjectInstances, kInstanceFlows, true);
        offer(machine_dispid::Activities, kActivityFlows, false);
    }
}

void FillDiagram(ToolObject& toolDiagram, CMStateActivityDiagram* d, ToolObject& machine, CItemViewList* itemViews) {
    auto showWith = [&toolDiagram](DISPID show) {
        return [&toolDiagram, show](ToolObject& element, CMModelElement*) { return CallTool(toolDiagram, show, element); };
    };
    ToolObject swimLanes = GetToolObject(machine, machine_dispid::SwimLanes);
    ExportViews(toolDiagram, d, swimLanes, 20, [d] { return d->GetSwimLanesCount(); }, [d](int i) { return d->GetSwimLaneAt(i); },
                showWith(diagram_dispid::ShowSwimLane), itemViews);
    ToolObject activities = CallTool(machine, machine_dispid::Activities);
    ExportViews(toolDiagram, d, activities, 17, [d] { return d->GetActivitiesCount(); }, [d](int i) { return d->GetActivityAt(i); },
                showWith(diagram_dispid::ShowActivity), itemViews);
    ToolObject decisions = CallTool(machine, machine_dispid::Decisions);
    ExportViews(toolDiagram, d, decisions, 18, [d] { return d->GetDecisionsCount(); }, [d](int i) { return d->GetDecisionAt(i); },
                showWith(diagram_dispid::ShowDecision), itemViews);
    ToolObject states = CallTool(machine, machine_dispid::States);
    ExportViews(toolDiagram, d, states, 16, [d] { return d->GetStatesCount(); }, [d](int i) { return d->GetStateAt(i); },
                showWith(diagram_dispid::ShowState), itemViews);
    ToolObject bars = CallTool(machine, machine_dispid::Synchronizations);
    ExportViews(toolDiagram, d, bars, 19, [d] { return d->GetSynchronizationsCount(); },
                [d](int i) { return d->GetSynchronizationAt(i); },
                [&toolDiagram](ToolObject& element, CMSynchronization* bar) {
                    IDispatch* view = nullptr;
                    toolDiagram.InvokeHelper(diagram_dispid::ShowSynchronization, DISPATCH_METHOD, VT_DISPATCH, &view,
                                             VTS_DISPATCH VTS_BOOL, element.m_lpDispatch, bar->IsHorizontal() ? TRUE : FALSE);
                    return ToolObject(view);
                },
                itemViews);
    ToolObject instances = CallTool(machine, machine_dispid::ObjectInstances);
    ExportViews(toolDiagram, d, instances, 27, [d] { return d->GetObjectInstsCount(); }, [d](int i) { return d->GetObjectInstAt(i); },
                showWith(diagram_dispid::ShowObjectInstance), itemViews);
    ExportRelationViews(toolDiagram, d, machine);
}

}  // namespace

void ExportStateModelDiagrams(ToolObject& machine, CMStateModel* stateModel, CItemViewList* itemViews) {
    if (IsNone(machine) || !stateModel) return;
    SetProgressText("Export State Model Diagrams");
    SetProgressRange(0, static_cast<short>(stateModel->GetStateActivityDiagramsCount()));
    ToolObject toolDiagrams = CallTool(machine, machine_dispid::Diagrams);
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
            toolDiagram = CallTool(machine, diagram->IsActivityDiagram() ? machine_dispid::AddActivityDiagram
                                                                         : machine_dispid::AddStateDiagram,
                                   static_cast<const char*>(diagram->getName()));
        }
        if (IsNone(toolDiagram)) continue;
        FillDiagram(toolDiagram, diagram, machine, itemViews);
        CallToolVoid(toolDiagram, diagram_dispid::Finish);
    }
}
