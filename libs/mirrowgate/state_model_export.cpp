// The state-model export: the package walk over classes and use cases, and each state model's
// activities, decisions, states, bars, swimlanes, object instances with their flows, actions and
// transitions made in the tool, every element and flow recorded in both maps.
#include "libs/mirrowgate/state_model_export.h"

#include "libs/mirrowgate/element_id_maps.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <vector>

namespace {

void Record(LONG oid, ToolObject& made) {
    const CString id = ToolUniqueId(made);
    ElementIdMap().SetAt(OidText(oid), id);
    ReverseElementIdMap().SetAt(id, OidText(oid));
}

void PutTexts(ToolObject& made, const CMModelElement* element) {
    PutToolText(made, tool_dispid::Documentation, element->getDocumentation());
    PutToolText(made, tool_dispid::Stereotype, element->getStereoType());
}

// Creates the tool element of each model element of one kind; `extras` runs on every made pair.
template <class Count, class At, class Extras>
void ExportElements(ToolObject& machine, const char* phase, DISPID create, Count count, At at, Extras extras) {
    SetProgressText(phase);
    SetProgressRange(0, static_cast<short>(count()));
    for (int i = 0; i < count(); ++i) {
        auto* element = at(i);
        if (!element) continue;
        ToolObject made = CallTool(machine, create, static_cast<const char*>(element->getName()));
        if (IsNone(made)) continue;
        Record(element->getOID(), made);
        PutTexts(made, element);
        extras(made, element);
    }
}

void ExportActions(ToolObject& vertex, CMAbstractState* state) {
    for (int i = 0; i < state->GetActionsCount(); ++i) {
        CMAction* action = state->GetActionAt(i);
        if (!action) continue;
        DISPID create = 0;
        switch (action->GetActionType()) {
        case 1: create = action_owner_dispid::AddDoAction; break;
        case 2: create = action_owner_dispid::AddEntryAction; break;
        case 3: create = action_owner_dispid::AddExitAction; break;
        default: continue;  // plain and event actions are not the tool's
        }
        CallTool(vertex, create, static_cast<const char*>(action->getName()));
    }
}

void ExportVertexTransitions(ToolObject& vertex, CMTransiantState* modelVertex, ToolObject& machine) {
    for (int i = 0; i < modelVertex->GetTransitionsCount(); ++i) {
        CMTransition* transition = modelVertex->GetTransitionAt(i);
        CMModelElement* target = transition ? transition->GetTargetElement() : nullptr;
        if (!target) continue;
        DISPID collection = 0;
        switch (target->getClassType()) {
        case uml_type::State: collection = state_machine_dispid::States; break;
        case uml_type::Activity: collection = state_machine_dispid::ActivitiesProperty; break;
        case uml_type::Decision: collection = state_machine_dispid::Decisions; break;
        case uml_type::Synchronization: collection = state_machine_dispid::Synchronizations; break;
        default: continue;
        }
        ToolObject targets = collection == state_machine_dispid::ActivitiesProperty ? GetToolObject(machine, collection)
                                                                                 : CallTool(machine, collection);
        ToolObject toolTarget = FindExportedElement(targets, target->getOID());
        if (IsNone(toolTarget)) continue;
        const CMEvent* event = transition->GetTriggerEvent();
        const CString eventName = event ? event->getName() : CString();
        IDispatch* made = nullptr;
        vertex.InvokeHelper(vertex_dispid::AddTransition, DISPATCH_METHOD, VT_DISPATCH, &made, VTS_BSTR VTS_DISPATCH,
                            event ? static_cast<const char*>(eventName) : nullptr, toolTarget.m_lpDispatch);
        ToolObject toolTransition(made);
        if (IsNone(toolTransition)) continue;
        PutToolText(toolTransition, tool_dispid::Name, transition->getName());
        PutToolText(toolTransition, tool_dispid::Documentation, transition->getDocumentation());
    }
}

void ExportTransitions(ToolObject& machine, CMStateModel* stateModel) {
    const DISPID passes[] = {state_machine_dispid::Activities, state_machine_dispid::Decisions, state_machine_dispid::States,
                             state_machine_dispid::Synchronizations};
    for (DISPID pass : passes) {
        ToolObject vertices = CallTool(machine, pass);
        for (int i = 1; i <= ToolCount(vertices); ++i) {
            ToolObject vertex = ToolItem(vertices, i);
            const LONG oid = LookUpReverseOid(ToolUniqueId(vertex));
            if (oid == 0) continue;
            CMTransiantState* modelVertex = nullptr;
            switch (pass) {
            case state_machine_dispid::Activities: modelVertex = stateModel->FindActivity(oid); break;
            case state_machine_dispid::Decisions: modelVertex = stateModel->FindDecision(oid); break;
            case state_machine_dispid::States: modelVertex = stateModel->FindState(oid); break;
            default: modelVertex = stateModel->FindSynchronization(oid); break;
            }
            if (modelVertex) ExportVertexTransitions(vertex, modelVertex, machine);
        }
    }
}

void ExportObjectFlows(ToolObject& machine, ToolObject& toolInstance, CMObjectInst* instance, CMStateModel* stateModel) {
    for (int i = 0; i < stateModel->GetObjectFlowsCount(); ++i) {
        CMObjectFlow* flow = stateModel->GetObjectFlowAt(i);
        if (!flow) continue;
        ToolObject made;
        ToolObject activities = CallTool(machine, state_machine_dispid::Activities);
        if (flow->GetSourceElement() && flow->GetSourceElement()->IsEquale(instance)) {
            ToolObject activity = FindExportedElement(activities, flow->GetTargetElement() ? flow->GetTargetElement()->getOID() : 0);
            if (!IsNone(activity)) made = CallTool(toolInstance, object_instance_dispid::AddObjectFlow, activity);
        } else if (flow->GetTargetElement() && flow->GetTargetElement()->IsEquale(instance)) {
            ToolObject activity = FindExportedElement(activities, flow->GetSourceElement() ? flow->GetSourceElement()->getOID() : 0);
            if (!IsNone(activity)) made = CallTool(activity, activity_dispid::AddObjectFlow, toolInstance);
        }
        if (IsNone(made)) continue;
        Record(flow->getOID(), made);
        PutToolText(made, tool_dispid::Name, flow->getName());
        PutTexts(made, flow);
    }
}

// A class's or use case's state model into the tool element's state machine, made for it.
void ExportOwnerStateModel(ToolObject& toolOwner, CMClass* owner, DISPID create, DISPID machineId, CItemViewList* itemViews) {
    if (!owner || !owner->HasStateModel()) return;
    CMStateModel* stateModel = owner->GetStateModel();
    CallToolVoid(toolOwner, create);
    ToolObject machine = GetToolObject(toolOwner, machineId);
    if (IsNone(machine) || !stateModel) return;
    ExportStateMachine(machine, stateModel);
    ExportStateModelDiagrams(machine, stateModel, itemViews);
}

}  // namespace

ToolObject FindExportedElement(ToolObject& collection, LONG oid) {
    CString id;
    if (!ElementIdMap().Lookup(OidText(oid), id)) return ToolObject();
    for (int i = 1; i <= ToolCount(collection); ++i) {
        ToolObject item = ToolItem(collection, i);
        if (!IsNone(item) && ToolUniqueId(item) == id) return item;
    }
    return ToolObject();
}

void ExportStateMachine(ToolObject& machine, CMStateModel* m) {
    SetProgressText("Export A State Model");
    auto none = [](ToolObject&, CMModelElement*) {};
    ExportElements(machine, "Export Activities", state_machine_dispid::AddActivity, [m] { return m->GetActivitiesCount(); },
                   [m](int i) { return m->GetActivityAt(i); }, [](ToolObject& made, CMActivity* a) { ExportActions(made, a); });
    ExportElements(machine, "Export Decisions", state_machine_dispid::AddDecision, [m] { return m->GetDecisionsCount(); },
                   [m](int i) { return m->GetDecisionAt(i); }, none);
    ExportElements(machine, "Export States", state_machine_dispid::AddState, [m] { return m->GetStatesCount(); },
                   [m](int i) { return m->GetStateAt(i); }, [](ToolObject& made, CMState* s) {
                       ToolObject kind = GetToolObject(made, state_dispid::Kind);
                       PutToolShort(kind, state_kind_dispid::Value, s->GetStateKind());
                       ExportActions(made, s);
                   });
    ExportElements(machine, "Export Synchronizations", state_machine_dispid::AddSynchronization,
                   [m] { return m->GetSynchronizationsCount(); }, [m](int i) { return m->GetSynchronizationAt(i); }, none);
    ExportElements(machine, "Export SwimeLanes", state_machine_dispid::AddSwimLane, [m] { return m->GetSwimLanesCount(); },
                   [m](int i) { return m->GetSwimLaneAt(i); }, none);
    ExportElements(machine, "Export ObjectInstances", state_machine_dispid::AddObjectInstance,
                   [m] { return m->GetObjectInstsCount(); }, [m](int i) { return m->GetObjectInstAt(i); },
                   [&machine, m](ToolObject& made, CMObjectInst* instance) {
                       if (const CMClass* cls = instance->GetClass())
                           PutToolText(made, object_instance_dispid::ClassName, cls->getName());
                       if (const CMState* state = instance->GetState()) {
                           ToolObject states = CallTool(machine, state_machine_dispid::States);
                           ToolObject toolState = FindExportedElement(states, state->getOID());
                           if (!IsNone(toolState)) PutToolObject(made, object_instance_dispid::State, toolState);
                       }
                       PutToolShort(made, object_instance_dispid::Persistence, instance->GetPersistence());
                       PutToolBool(made, object_instance_dispid::Multiple, instance->GetMultipleInstances() ? TRUE : FALSE);
                       ExportObjectFlows(machine, made, instance, m);
                   });
    ExportTransitions(machine, m);
}

// Packages in the order of a depth-first walk, from a stack of its own (no depth exhausts it).
void ExportPackageStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews) {
    if (IsNone(toolPackage) || !package) return;
    struct Pending {
        ToolObject tool;
        CMCategory* package;
    };
    std::vector<Pending> pending{{toolPackage, package}};
    while (!pending.empty()) {
        Pending next = pending.back();
        pending.pop_back();
        ClearElementIdMaps();
        ToolObject classes = GetToolObject(next.tool, category_dispid::Classes);
        const int classCount = ToolCount(classes);
        for (int i = 1; i <= classCount; ++i) {
            ToolObject toolClass = ToolItem(classes, i);
            if (IsNone(toolClass)) continue;
            ExportOwnerStateModel(toolClass, next.package->findClass(ToolName(toolClass)),
                                  class_dispid::CreateStateMachine, class_dispid::StateMachine, itemViews);
        }
        ToolObject useCases = GetToolObject(next.tool, category_dispid::UseCases);
        const int useCaseCount = ToolCount(useCases);
        for (int i = 1; i <= useCaseCount; ++i) {
            ToolObject toolUseCase = ToolItem(useCases, i);
            if (IsNone(toolUseCase)) continue;
            ExportOwnerStateModel(toolUseCase, next.package->findUseCase(ToolName(toolUseCase)),
                                  use_case_dispid::CreateStateMachine, use_case_dispid::StateMachine, itemViews);
        }
        ToolObject subPackages = GetToolObject(next.tool, category_dispid::SubCategories);
        std::vector<Pending> subs;
        for (int i = 1; i <= ToolCount(subPackages); ++i) {
            ToolObject toolSub = ToolItem(subPackages, i);
            if (IsNone(toolSub)) continue;
            if (CMCategory* sub = next.package->findCategory(ToolName(toolSub))) subs.push_back({toolSub, sub});
        }
        pending.insert(pending.end(), subs.rbegin(), subs.rend());
    }
    ClearElementIdMaps();
}
