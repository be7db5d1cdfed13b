// The state-model import: the package walk over a category's own state machines, its classes' and
// use cases' and its sub-categories; each state machine's activities, decisions, states, object
// instances with their object flows, bars and swimlanes, every element's identifier recorded in
// ElementIdMap.
#include "libs/mirrowgate/state_model_import.h"

#include "libs/mirrowgate/element_id_maps.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <set>
#include <vector>

namespace {

// The name to create an element under: null for an empty tool name, so the model numbers it.
CString* CreationName(ToolObject& element, CString* name) {
    *name = ToolName(element);
    return name->IsEmpty() ? nullptr : name;
}

void CopyMachineTexts(ToolObject& from, CMModelElement* to, bool documentation) {
    if (documentation) to->setDocumentation(GetToolText(from, tool_dispid::Documentation));
    to->setStereoType(GetToolText(from, tool_dispid::Stereotype));
}

void ImportActions(ToolObject& vertex, CMAbstractState* state) {
    ToolObject doActions = CallTool(vertex, action_owner_dispid::DoActions);
    for (int i = 1; i <= ToolCount(doActions); ++i) {
        ToolObject action = ToolItem(doActions, i);
        state->AddDoAction(ToolName(action));
    }
    ToolObject entryActions = CallTool(vertex, action_owner_dispid::EntryActions);
    for (int i = 1; i <= ToolCount(entryActions); ++i) {
        ToolObject action = ToolItem(entryActions, i);
        state->AddEntryAction(ToolName(action));
    }
    ToolObject exitActions = CallTool(vertex, action_owner_dispid::ExitActions);
    for (int i = 1; i <= ToolCount(exitActions); ++i) {
        ToolObject action = ToolItem(exitActions, i);
        state->AddExitAction(ToolName(action));
    }
}

// One element step: the collection's elements created, recorded and given their texts and extras.
template <class Create, class Extras>
void ImportElements(ToolObject& machine, const char* phase, DISPID list, bool property, bool documentation, Create create,
                    Extras extras) {
    ToolObject elements = property ? GetToolObject(machine, list) : CallTool(machine, list);
    SetProgressText(phase);
    SetProgressRange(0, static_cast<short>(ToolCount(elements)));
    for (int i = 1; i <= ToolCount(elements); ++i) {
        ToolObject element = ToolItem(elements, i);
        if (IsNone(element)) continue;
        CString name;
        auto* made = create(CreationName(element, &name), element);
        if (!made) continue;
        RecordElementOid(ToolUniqueId(element), made->getOID());
        CopyMachineTexts(element, made, documentation);
        extras(element, made);
    }
}

void ImportObjectFlows(ToolObject& machine, CMStateModel* stateModel) {
    auto createFlow = [stateModel](ToolObject& flow, CMModelElement* source, CMModelElement* target) {
        if (CMObjectFlow* made = stateModel->CreateObjectFlow(source, target)) {
            made->setName(ToolName(flow));
            CopyMachineTexts(flow, made, true);
        }
    };
    ToolObject instances = CallTool(machine, state_machine_dispid::ObjectInstances);
    for (int i = 1; i <= ToolCount(instances); ++i) {
        ToolObject instance = ToolItem(instances, i);
        const CString ownId = ToolUniqueId(instance);
        CMObjectInst* modelInstance = stateModel->FindObjectInst(LookUpElementOid(ownId));
        if (!modelInstance) continue;
        ToolObject flows = CallTool(instance, object_instance_dispid::ObjectFlows);
        for (int f = 1; f <= ToolCount(flows); ++f) {
            ToolObject flow = ToolItem(flows, f);
            ToolObject target = CallTool(flow, object_flow_dispid::Target);
            if (ToolUniqueId(target) != ownId) continue;
            ToolObject source = CallTool(flow, object_flow_dispid::Source);
            if (CMActivity* activity = stateModel->FindActivity(LookUpElementOid(ToolUniqueId(source))))
                createFlow(flow, activity, modelInstance);
        }
    }
    ToolObject activities = CallTool(machine, state_machine_dispid::Activities);
    for (int i = 1; i <= ToolCount(activities); ++i) {
        ToolObject activity = ToolItem(activities, i);
        const CString ownId = ToolUniqueId(activity);
        CMActivity* modelActivity = stateModel->FindActivity(LookUpElementOid(ownId));
        if (!modelActivity) continue;
        ToolObject flows = CallTool(activity, activity_dispid::ObjectFlows);
        for (int f = 1; f <= ToolCount(flows); ++f) {
            ToolObject flow = ToolItem(flows, f);
            ToolObject target = CallTool(flow, object_flow_dispid::Target);
            if (ToolUniqueId(target) != ownId) continue;
            ToolObject source = CallTool(flow, object_flow_dispid::Source);
            if (CMObjectInst* instance = stateModel->FindObjectInst(LookUpElementOid(ToolUniqueId(source))))
                createFlow(flow, instance, modelActivity);
        }
    }
}

void ImportOwnerMachine(ToolObject& owner, DISPID machineId, CMClass* modelOwner, CItemViewList* itemViews) {
    ToolObject machine = GetToolObject(owner, machineId);
    if (IsNone(machine) || !modelOwner) return;
    CMStateModel* stateModel = modelOwner->GetStateModel();
    if (!stateModel) return;
    ImportStateMachine(machine, stateModel);
    ImportStateModelDiagrams(machine, stateModel, itemViews);
}

}  // namespace

void ImportStateMachine(ToolObject& machine, CMStateModel* m) {
    if (IsNone(machine) || !m) return;
    SetProgressText("Import A State Model");
    auto none = [](ToolObject&, CMModelElement*) {};
    ImportElements(machine, "Import Activities", state_machine_dispid::Activities, false, true,
                   [m](CString* name, ToolObject&) { return m->CreateActivity(name); },
                   [](ToolObject& element, CMActivity* made) { ImportActions(element, made); });
    ImportElements(machine, "Import Decisions", state_machine_dispid::Decisions, false, true,
                   [m](CString* name, ToolObject&) { return m->CreateDecision(name); }, none);
    ImportElements(machine, "Import States", state_machine_dispid::States, false, true,
                   [m](CString* name, ToolObject& element) {
                       ToolObject kind = GetToolObject(element, state_dispid::Kind);
                       return m->CreateState(name, GetToolShort(kind, state_kind_dispid::Value));
                   },
                   [](ToolObject& element, CMState* made) { ImportActions(element, made); });
    CMCategory* modelRoot = m->GetModel() ? m->GetModel()->getRootCategory() : nullptr;
    ImportElements(machine, "Import ObjectInstances", state_machine_dispid::ObjectInstances, false, true,
                   [m](CString* name, ToolObject&) { return m->CreateObjectInst(name); },
                   [modelRoot](ToolObject& element, CMObjectInst* made) {
                       ToolObject toolClass = CallTool(element, object_instance_dispid::Class);
                       if (!IsNone(toolClass) && modelRoot)
                           if (CMClass* cls = modelRoot->findClass(ToolName(toolClass))) made->SetClass(cls);
                       made->SetPersistence(GetToolShort(element, object_instance_dispid::Persistence));
                       made->SetMultipleInstances(GetToolBool(element, object_instance_dispid::Multiple) ? 1 : 0);
                   });
    ImportObjectFlows(machine, m);
    // Every bar comes in vertical; a diagram that shows it horizontal has it re-created.
    ImportElements(machine, "Import Synchronizations", state_machine_dispid::Synchronizations, false, true,
                   [m](CString* name, ToolObject&) { return m->CreateSynchronization(name, 0); }, none);
    ImportElements(machine, "Import SwimeLanes", state_machine_dispid::SwimLanes, true, false,
                   [m](CString* name, ToolObject&) { return m->CreateSwimLane(name); }, none);
}

namespace {

// A tool file may list a category under itself or under one of its sub-categories: each category,
// known by its unique identifier, is walked once. The state models of one category, with the id maps
// cleared before and the sub-categories it holds in the model's package; false when it was walked.
bool ImportCategoryStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews,
                               std::set<CString>& walked) {
    if (IsNone(toolPackage) || !package || !walked.insert(ToolUniqueId(toolPackage)).second) return false;
    ClearElementIdMaps();
    ToolObject owner = GetToolObject(toolPackage, category_dispid::StateMachineOwner);
    ToolObject machines = GetToolObject(owner, state_machine_owner_dispid::StateMachines);
    for (int i = 1; i <= ToolCount(machines); ++i) {
        ToolObject machine = ToolItem(machines, i);
        if (IsNone(machine)) continue;
        CMStateModel* stateModel = package->GetStateModel();
        ImportStateMachine(machine, stateModel);
        ImportStateModelDiagrams(machine, stateModel, itemViews);
    }
    ToolObject classes = GetToolObject(toolPackage, category_dispid::Classes);
    const int classCount = ToolCount(classes);
    for (int i = 1; i <= classCount; ++i) {
        ToolObject toolClass = ToolItem(classes, i);
        if (IsNone(toolClass) || IsNone(GetToolObject(toolClass, class_dispid::StateMachine))) continue;
        ImportOwnerMachine(toolClass, class_dispid::StateMachine, package->findClass(ToolName(toolClass)), itemViews);
    }
    ToolObject useCases = GetToolObject(toolPackage, category_dispid::UseCases);
    const int useCaseCount = ToolCount(useCases);
    for (int i = 1; i <= useCaseCount; ++i) {
        ToolObject toolUseCase = ToolItem(useCases, i);
        if (IsNone(toolUseCase) || IsNone(GetToolObject(toolUseCase, use_case_dispid::StateMachine))) continue;
        ImportOwnerMachine(toolUseCase, use_case_dispid::StateMachine, package->findUseCase(ToolName(toolUseCase)), itemViews);
    }
    return true;
}

// Depth first with a stack of the walk's own; the id maps are cleared again as each category's walk
// ends.
void WalkPackageStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews,
                            std::set<CString>& walked) {
    struct Open {
        ToolObject subs;
        CMCategory* package;
        int next;
    };
    std::vector<Open> open;
    auto enter = [&](ToolObject& t, CMCategory* p) {
        if (ImportCategoryStateModels(t, p, itemViews, walked)) {
            open.push_back({GetToolObject(t, category_dispid::SubCategories), p, 1});
        }
    };
    enter(toolPackage, package);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next > ToolCount(top.subs)) {
            open.pop_back();
            ClearElementIdMaps();
            continue;
        }
        ToolObject sub = ToolItem(top.subs, top.next++);
        if (IsNone(sub)) continue;
        if (CMCategory* found = top.package->findCategory(ToolName(sub))) enter(sub, found);
    }
}

}  // namespace

void ImportPackageStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews) {
    std::set<CString> walked;
    WalkPackageStateModels(toolPackage, package, itemViews, walked);
}
