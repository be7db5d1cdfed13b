// The state and activity diagrams of an imported state machine: each made under a name no diagram
// of the model has, filled with the elements its views show, a record of each view's place
// appended to the item views; a bar the tool shows horizontally re-created horizontal once; and
// the transitions between the state model's vertices.
#include "libs/mirrowgate/state_model_import.h"

#include "libs/mirrowgate/diagram_names.h"
#include "libs/mirrowgate/element_id_maps.h"
#include "libs/mirrowgate/mirrow_dispids.h"
#include "libs/mirrowgate/mirrow_import.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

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

// The bar made horizontal: made anew under its name, texts and entries, put back into every diagram
// that listed it, and every map entry and record of the old one moved to the new one.
CMSynchronization* RecreateHorizontal(CMStateModel* stateModel, CMSynchronization* bar, CItemViewList* itemViews) {
    const LONG oldOid = bar->getOID();
    CString name = bar->getName();
    const CString documentation = bar->getDocumentation();
    const CString stereotype = bar->getStereoType();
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
    for (CMStateActivityDiagram* diagram : listing) diagram->InsertSynchronization(made);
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
