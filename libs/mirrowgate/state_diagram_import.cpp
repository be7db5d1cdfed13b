// The state and activity diagrams of an imported state machine: each made under a name no diagram
// of the model has, filled with the elements its views show, a record of each view's place
// appended to the item views; a bar the tool shows horizontally re-created horizontal once; and
// the transitions between the state model's vertices.
#include "libs/mirrowgate/state_model_import.h"

#include "libs/mirrowgate/diagram_names.h"
#include "libs/mirrowgate/element_id_maps.h"
#include "libs/mirrowgate/mirrow_import.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/bridgekit/mirrow_dispids.h"

#include <memory>
#include <vector>

namespace {

void AddRecord(CItemViewList* itemViews, LONG elementOid, LONG diagramOid, int elementType, ToolObject& view) {
    if (itemViews)
        itemViews->Add(new CItemView(elementOid, diagramOid, elementType, uml_type::StateActivityDiagram, ToolViewRect(view)));
}

// One view step: each view's element looked up through ElementIdMap and shown.
template <class Find, class Insert>
void ImportViews(ToolObject& toolDiagram, CMStateActivityDiagram* diagram, CItemViewList* itemViews, DISPID views,
                 DISPID shown, int type, Find find, Insert insert) {
    ToolObject collection = CallTool(toolDiagram, views);
    for (int i = 1; i <= ToolCount(collection); ++i) {
        ToolObject view = ToolItem(collection, i);
        ToolObject element = CallTool(view, shown);
        if (IsNone(element)) continue;
        auto* found = find(LookUpElementOid(ToolUniqueId(element)));
        if (!found) continue;
        insert(found);
        AddRecord(itemViews, found->getOID(), diagram->getOID(), type, view);
    }
}

void CopyEvent(const CMEvent& from, CMEvent* to) {
    to->setDocumentation(from.getDocumentation());
    to->setStereoType(from.getStereoType());
    to->SetArgument(from.GetArguments());
    to->setCondition(from.GetCondition());
}

// Everything a transition carries besides its ends: texts, trigger event and trigger action.
void CopyTransitionContent(const CMTransition& from, CMTransition* to) {
    // setName trims: the one-blank name a transition is made with is left as made.
    if (to->getName() != from.getName()) to->setName(from.getName());
    to->setDocumentation(from.getDocumentation());
    to->setStereoType(from.getStereoType());
    if (const CMEvent* event = from.GetTriggerEvent()) CopyEvent(*event, to->CreateTriggerEvent(event->getName()));
    if (const CMAction* action = from.GetTriggerAction()) {
        CMAction* made = to->CreateTriggerAction(action->getName());
        made->setDocumentation(action->getDocumentation());
        made->setStereoType(action->getStereoType());
        made->SetActionType(action->GetActionType());
        made->SetArgument(action->GetArguments());
        made->SetTarget(action->GetTarget());
        if (const CMEvent* on = action->GetOnEvent()) CopyEvent(*on, made->CreateOnEvent(on->getName()));
        if (const CMEvent* send = action->GetSendEvent()) CopyEvent(*send, made->CreateSendEvent(send->getName()));
    }
}

// A transition into or out of a bar about to be deleted, its content held apart from the model.
struct CarriedTransition {
    CMTransiantState* source;  // null: the bar
    CMModelElement* target;    // null: the bar
    std::unique_ptr<CMTransition> content;
};

// Deleting a bar deletes its own transitions and every transition into it, in any state model of the
// model: each is held here so that the new bar gets it back.
std::vector<CarriedTransition> CarryTransitions(CMStateModel* stateModel, CMSynchronization* bar) {
    std::vector<CarriedTransition> carried;
    auto hold = [&](CMTransiantState* source, CMModelElement* target, const CMTransition& transition) {
        auto content = std::make_unique<CMTransition>(stateModel);
        CopyTransitionContent(transition, content.get());
        carried.push_back({source, target, std::move(content)});
    };
    for (int i = 0; i < bar->GetTransitionsCount(); ++i) {
        const CMTransition* transition = bar->GetTransitionAt(i);
        CMModelElement* target = transition->GetTargetElement();
        hold(nullptr, target == bar ? nullptr : target, *transition);
    }
    auto holdInto = [&](CMTransiantState* vertex) {
        if (vertex == bar) return;
        for (int i = 0; i < vertex->GetTransitionsCount(); ++i)
            if (vertex->GetTransitionAt(i)->GetTargetElement() == bar) hold(vertex, nullptr, *vertex->GetTransitionAt(i));
    };
    CMModel* model = stateModel->GetModel();
    const int models = model ? model->GetStateModelsCount() : 1;
    for (int m = 0; m < models; ++m) {
        CMStateModel* each = model ? model->GetStateModelAt(m) : stateModel;
        if (!each) continue;
        for (int i = 0; i < each->GetStatesCount(); ++i) holdInto(each->GetStateAt(i));
        for (int i = 0; i < each->GetActivitiesCount(); ++i) holdInto(each->GetActivityAt(i));
        for (int i = 0; i < each->GetDecisionsCount(); ++i) holdInto(each->GetDecisionAt(i));
        for (int i = 0; i < each->GetSynchronizationsCount(); ++i) holdInto(each->GetSynchronizationAt(i));
    }
    return carried;
}

// The bar made horizontal: made anew under its name, texts, swimlane and entries, put back into every
// diagram that listed it, its transitions made again, and every map entry and record of the old one
// moved to the new one.
CMSynchronization* RecreateHorizontal(CMStateModel* stateModel, CMSynchronization* bar, CItemViewList* itemViews) {
    const LONG oldOid = bar->getOID();
    CString name = bar->getName();
    const CString documentation = bar->getDocumentation();
    const CString stereotype = bar->getStereoType();
    CMSwimLane* lane = bar->GetSwimLane();
    std::vector<CarriedTransition> transitions = CarryTransitions(stateModel, bar);
    std::vector<CMStateActivityDiagram*> listing;
    for (int d = 0; d < stateModel->GetStateActivityDiagramsCount(); ++d) {
        CMStateActivityDiagram* diagram = stateModel->GetStateActivityDiagramAt(d);
        for (int i = 0; diagram && i < diagram->GetSynchronizationsCount(); ++i)
            if (diagram->GetSynchronizationAt(i) == bar) listing.push_back(diagram);
    }
    stateModel->DeleteSynchronization(bar);
    CMSynchronization* made = stateModel->CreateSynchronization(&name, 1);
    if (!made) return nullptr;
    made->setDocumentation(documentation);
    made->setStereoType(stereotype);
    made->SetSwimLane(lane);
    for (CMStateActivityDiagram* diagram : listing) diagram->InsertSynchronization(made);
    for (const CarriedTransition& carried : transitions) {
        CMTransiantState* source = carried.source ? carried.source : made;
        if (CMTransition* again = source->AddTransition(carried.target ? carried.target : made))
            CopyTransitionContent(*carried.content, again);
    }
    const CString oldText = OidText(oldOid);
    const CString newText = OidText(made->getOID());
    for (POSITION pos = ElementIdMap().GetStartPosition(); pos;) {
        CString key, value;
        ElementIdMap().GetNextAssoc(pos, key, value);
        if (value == oldText) ElementIdMap().SetAt(key, newText);
    }
    for (INT_PTR i = 0; itemViews && i < itemViews->GetSize(); ++i) {
        CItemView* item = itemViews->GetAt(i);
        if (item->m_elementOid == oldOid && item->m_elementType == uml_type::Synchronization) item->m_elementOid = made->getOID();
    }
    return made;
}

void ImportSynchronizationViews(ToolObject& toolDiagram, CMStateActivityDiagram* diagram, CItemViewList* itemViews,
                                CMStateModel* stateModel) {
    ToolObject views = CallTool(toolDiagram, state_diagram_dispid::SynchronizationViews);
    for (int i = 1; i <= ToolCount(views); ++i) {
        ToolObject view = ToolItem(views, i);
        ToolObject element = CallTool(view, view_dispid::Synchronization);
        if (IsNone(element)) continue;
        CMSynchronization* bar = stateModel->FindSynchronization(LookUpElementOid(ToolUniqueId(element)));
        if (!bar) continue;
        if (GetToolBool(view, view_dispid::Horizontal) && !bar->IsHorizontal()) {
            bar = RecreateHorizontal(stateModel, bar, itemViews);
            if (!bar) continue;
        }
        diagram->InsertSynchronization(bar);
        AddRecord(itemViews, bar->getOID(), diagram->getOID(), uml_type::Synchronization, view);
    }
}

void FillDiagram(ToolObject& toolDiagram, CMStateActivityDiagram* d, CItemViewList* itemViews, CMStateModel* m) {
    // Swimlane views show no element: their own name finds the swimlane.
    ToolObject lanes = CallTool(toolDiagram, state_diagram_dispid::SwimLaneViews);
    for (int i = 1; i <= ToolCount(lanes); ++i) {
        ToolObject view = ToolItem(lanes, i);
        CMSwimLane* lane = m->FindSwimLane(ToolName(view));
        if (!lane) continue;
        d->InsertSwimLane(lane);
        AddRecord(itemViews, lane->getOID(), d->getOID(), uml_type::SwimLane, view);
    }
    ImportViews(toolDiagram, d, itemViews, state_diagram_dispid::ActivityViews, view_dispid::Activity, uml_type::Activity,
                [m](LONG oid) { return m->FindActivity(oid); }, [d](CMActivity* e) { d->InsertActivity(e); });
    ImportViews(toolDiagram, d, itemViews, state_diagram_dispid::DecisionViews, view_dispid::Decision, uml_type::Decision,
                [m](LONG oid) { return m->FindDecision(oid); }, [d](CMDecision* e) { d->InsertDecision(e); });
    ImportViews(toolDiagram, d, itemViews, state_diagram_dispid::StateViews, view_dispid::State, uml_type::State,
                [m](LONG oid) { return m->FindState(oid); }, [d](CMState* e) { d->InsertState(e); });
    ImportSynchronizationViews(toolDiagram, d, itemViews, m);
    ImportViews(toolDiagram, d, itemViews, state_diagram_dispid::ObjectInstanceViews, view_dispid::ObjectInstance,
                uml_type::ObjectInstance,
                [m](LONG oid) { return m->FindObjectInst(oid); }, [d](CMObjectInst* e) { d->InsertObjectInst(e); });
}

void ImportVertexTransitions(ToolObject& vertex, CMTransiantState* modelVertex, CMStateModel* stateModel) {
    ToolObject transitions = GetToolObject(vertex, vertex_dispid::Transitions);
    for (int i = 1; i <= ToolCount(transitions); ++i) {
        ToolObject transition = ToolItem(transitions, i);
        ToolObject target = CallTool(transition, transition_dispid::Target);
        const LONG oid = LookUpElementOid(ToolUniqueId(target));
        CMModelElement* found = stateModel->FindActivity(oid);
        if (!found) found = stateModel->FindDecision(oid);
        if (!found) found = stateModel->FindState(oid);
        if (!found) found = stateModel->FindSynchronization(oid);
        // A target in another state machine, or one not imported, makes no transition.
        if (!oid || !found) continue;
        if (CMTransition* made = modelVertex->AddTransition(found)) {
            made->setName(ToolName(transition));
            made->setDocumentation(GetToolText(transition, tool_dispid::Documentation));
        }
    }
}

}  // namespace

void ImportStateModelDiagrams(ToolObject& machine, CMStateModel* stateModel, CItemViewList* itemViews) {
    if (IsNone(machine) || !stateModel) return;
    ToolObject diagrams = CallTool(machine, state_machine_dispid::Diagrams);
    SetProgressText("Import State Model Diagrams");
    SetProgressRange(0, static_cast<short>(ToolCount(diagrams)));
    for (int i = 1; i <= ToolCount(diagrams); ++i) {
        ToolObject toolDiagram = ToolItem(diagrams, i);
        if (IsNone(toolDiagram)) continue;
        CString name = FreeDiagramName(stateModel->GetModel(), ToolName(toolDiagram));
        const int kind = GetToolBool(toolDiagram, state_diagram_dispid::IsActivityDiagram) ? 1 : 0;
        CMStateActivityDiagram* diagram = stateModel->CreateStateActivityDiagram(&name, kind);
        if (!diagram) continue;
        FillDiagram(toolDiagram, diagram, itemViews, stateModel);
    }
    ImportTransitions(machine, stateModel);
}

void ImportTransitions(ToolObject& machine, CMStateModel* m) {
    if (IsNone(machine) || !m) return;
    struct Pass {
        DISPID list;
        CMTransiantState* (*find)(CMStateModel*, LONG);
    };
    const Pass passes[] = {
        {state_machine_dispid::Activities, [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindActivity(oid); }},
        {state_machine_dispid::Decisions, [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindDecision(oid); }},
        {state_machine_dispid::States, [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindState(oid); }},
        {state_machine_dispid::Synchronizations,
         [](CMStateModel* s, LONG oid) -> CMTransiantState* { return s->FindSynchronization(oid); }},
    };
    for (const Pass& pass : passes) {
        ToolObject vertices = CallTool(machine, pass.list);
        for (int i = 1; i <= ToolCount(vertices); ++i) {
            ToolObject vertex = ToolItem(vertices, i);
            if (CMTransiantState* found = pass.find(m, LookUpElementOid(ToolUniqueId(vertex))))
                ImportVertexTransitions(vertex, found, m);
        }
    }
}
