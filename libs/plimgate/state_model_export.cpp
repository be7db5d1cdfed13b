// The state-model phase: the state model of each package, class and use case becomes a state
// machine (for its state diagrams) and an activity graph (for its activity diagrams), each with a
// top state "TOP" that holds the vertices. A state model's diagrams are made first, then the
// partitions, the states, the other vertices, the transitions and object flows of all of them and
// last their views: every element is made once, and a transition finds its target whichever
// diagram shows it.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/plimgate/plim_refusal.h"
#include "libs/umlmodel/umlmodel.h"

#include <vector>

namespace {

constexpr DISPID kPackageBehaviours = 92;
constexpr DISPID kClassifierBehaviours = 94;
constexpr DISPID kNewTopState = 75;
constexpr DISPID kTopState = 74;
constexpr int kStateDiagramType = 4;
constexpr int kActivityDiagramType = 5;
constexpr char kTopStateName[] = "TOP";
constexpr char kDiagramError[] = "Error : %s - Export state diagram '%s' and its elements aborted.\n";
constexpr char kDiagramUnknownError[] = "Error : Unknown exception - Export state diagram '%s' and its elements aborted.\n";

// The four lines of a behaviour that could not be made, by its owner's word.
struct BehaviourLines {
    const char* stateError;
    const char* stateUnknown;
    const char* activityError;
    const char* activityUnknown;
};
constexpr BehaviourLines kPackageLines = {
    "Error : %s - Export state diagrams for package '%s' aborted.\n",
    "Error : Unknown exception - Export state diagrams for package '%s' aborted.\n",
    "Error : %s - Export activity diagrams for package '%s' aborted.\n",
    "Error : Unknown exception - Export activity diagrams for package '%s' aborted.\n"};
constexpr BehaviourLines kClassifierLines = {
    "Error : %s - Export state diagrams for classifier '%s' aborted.\n",
    "Error : Unknown exception - Export state diagrams for classifier '%s' aborted.\n",
    "Error : %s - Export activity diagrams for classifier '%s' aborted.\n",
    "Error : Unknown exception - Export activity diagrams for classifier '%s' aborted.\n"};

const BehaviourLines& LinesFor(const char* ownerWord) {
    return ownerWord[0] == 'p' ? kPackageLines : kClassifierLines;
}

ToolObject CallWithLong(ToolObject& object, DISPID id, int value) {
    IDispatch* result = nullptr;
    object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_I4, value);
    return ToolObject(result);
}

// One diagram of the state model whose Plim diagram was made, with the behaviour it belongs to.
struct MadeDiagram {
    ToolObject view;
    ToolObject behaviour;
    CMStateActivityDiagram* diagram;
};

}  // namespace

int CPlimExport::ExportStateModels(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    if (category->HasStateModel()) ExportPackageStateModel(package, category);
    auto classifierModel = [this](CMClass* cls) {
        if (!cls || !cls->HasStateModel()) return;
        ToolObject element = FindElementByOid(cls);
        if (IsNone(element)) return;
        ToolObject classifier = PlimFace(element, "UMLClassifier");
        ExportClassifierStateModel(classifier, cls);
    };
    for (int i = 0; i < category->getClassesCount(); ++i) classifierModel(category->getClassAt(i));
    for (int i = 0; i < category->getUseCasesCount(); ++i) classifierModel(category->getUseCaseAt(i));
    for (int i = 0; i < category->getCategoriesCount(); ++i) {
        CMCategory* sub = category->getCategoryAt(i);
        if (!sub) continue;
        ToolObject element = FindElementByOid(sub);
        if (IsNone(element)) continue;
        ToolObject subPackage = PlimFace(element, "UMLPackage");
        ExportStateModels(subPackage, sub);
    }
    return 0;
}

int CPlimExport::ExportPackageStateModel(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    return ExportStateModel(package, category->GetStateModel(), kPackageBehaviours, "package", category->getName());
}

int CPlimExport::ExportClassifierStateModel(ToolObject& classifier, CMClass* cls) {
    if (IsNone(classifier) || !cls) return 1;
    return ExportStateModel(classifier, cls->GetStateModel(), kClassifierBehaviours, "classifier", cls->getName());
}

ToolObject CPlimExport::CreateBehaviour(ToolObject& owner, DISPID behaviours, int kind, const char* face,
                                        CMStateModel* stateModel, const char* errorWithMessage,
                                        const char* errorWithoutMessage, const CString& ownerName) {
    ToolObject collection = CallTool(owner, behaviours);
    ToolObject fresh;
    try {
        fresh = PlimAppend(collection, kind);
        ToolObject made = PlimFace(fresh, face);
        PutToolText(made, plim_dispid::TypedName, MakeValidName(stateModel->getName()));
        ToolObject top = CallWithLong(made, kNewTopState, plim_kind::CompositeState);
        if (!IsNone(made) && !IsNone(top)) {
            ToolObject named = PlimFace(top, "UMLCompositeState");
            PutToolText(named, plim_dispid::TypedName, kTopStateName);
            return made;
        }
    } catch (const COleDispatchException& e) {
        LogRefusal(*this, &e, errorWithMessage, errorWithoutMessage, ownerName);
        GiveUp(collection, fresh, stateModel->getName());
        return ToolObject();
    }
    LogRefusal(*this, nullptr, errorWithMessage, errorWithoutMessage, ownerName);
    GiveUp(collection, fresh, stateModel->getName());
    return ToolObject();
}

int CPlimExport::ExportStateModel(ToolObject& owner, CMStateModel* stateModel, DISPID behaviours,
                                  const char* ownerWord, const CString& ownerName) {
    if (IsNone(owner) || !stateModel) return 1;
    int states = 0;
    int activities = 0;
    for (int i = 0; i < stateModel->GetStateActivityDiagramsCount(); ++i) {
        const CMStateActivityDiagram* d = stateModel->GetStateActivityDiagramAt(i);
        if (!d) continue;
        if (d->IsStateDiagram()) {
            ++states;
        } else if (d->IsActivityDiagram()) {
            ++activities;
        }
    }
    const BehaviourLines& lines = LinesFor(ownerWord);
    ToolObject machine;
    ToolObject graph;
    if (states > 0) {
        machine = CreateBehaviour(owner, behaviours, plim_kind::StateMachine, "UMLStateMachine", stateModel,
                                  lines.stateError, lines.stateUnknown, ownerName);
        if (IsNone(machine)) states = 0;
    }
    if (activities > 0) {
        ComputeSwimlaneBand();
        graph = CreateBehaviour(owner, behaviours, plim_kind::ActivityGraph, "UMLActivityGraph", stateModel,
                                lines.activityError, lines.activityUnknown, ownerName);
        if (IsNone(graph)) activities = 0;
    }

    std::vector<MadeDiagram> made;
    int k = 0;
    int a = 0;
    for (int i = 0; i < stateModel->GetStateActivityDiagramsCount(); ++i) {
        CMStateActivityDiagram* d = stateModel->GetStateActivityDiagramAt(i);
        if (!d) continue;
        ToolObject view;
        if (d->IsStateDiagram() && !IsNone(machine)) {
            PlimShowStep("Exporting state diagrams", d->getName(), k++, states);
            view = ExportStateDiagram(machine, d);
            if (!IsNone(view)) made.push_back({view, machine, d});
        } else if (d->IsActivityDiagram() && !IsNone(graph)) {
            PlimShowStep("Exporting activity diagrams", d->getName(), a++, activities);
            view = ExportActivityDiagram(graph, d);
            if (!IsNone(view)) made.push_back({view, graph, d});
        }
    }
    // Partitions, then states, before any other vertex: a vertex finds its swimlane's partition and
    // an object instance its state whichever diagram shows them.
    for (MadeDiagram& m : made) {
        if (m.diagram->IsActivityDiagram()) ExportPartitions(m.behaviour, m.diagram);
    }
    for (MadeDiagram& m : made) {
        ToolObject top = TopStateOf(m.behaviour);
        ExportStateVertices(top, m.diagram);
    }
    for (MadeDiagram& m : made) {
        if (m.diagram->IsStateDiagram()) {
            ExportStateDiagramElements(m.behaviour, m.diagram);
        } else {
            ExportActivityDiagramElements(m.behaviour, m.diagram);
        }
    }
    for (MadeDiagram& m : made) ExportDiagramConnections(m.behaviour, m.diagram);
    for (MadeDiagram& m : made) {
        if (m.diagram->IsStateDiagram()) {
            ExportStateDiagramViews(m.view, m.diagram);
        } else {
            ExportActivityDiagramViews(m.view, m.diagram);
        }
    }
    return 0;
}

ToolObject CPlimExport::ExportStateDiagram(ToolObject& stateMachine, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(stateMachine)) return ToolObject();
    return CreateDiagram(stateMachine, diagram, kStateDiagramType, kDiagramError, kDiagramUnknownError);
}

ToolObject CPlimExport::ExportActivityDiagram(ToolObject& activityGraph, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(activityGraph)) return ToolObject();
    return CreateDiagram(activityGraph, diagram, kActivityDiagramType, kDiagramError, kDiagramUnknownError);
}

ToolObject CPlimExport::TopStateOf(ToolObject& behaviour) {
    if (IsNone(behaviour)) return ToolObject();
    ToolObject top = GetToolObject(behaviour, kTopState);
    if (IsNone(top)) return top;
    return PlimFace(top, "UMLCompositeState");
}

int CPlimExport::ExportStateDiagramElements(ToolObject& behaviour, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(behaviour)) return 1;
    ToolObject top = TopStateOf(behaviour);
    if (IsNone(top)) return 1;
    ExportStateVertices(top, diagram);
    return 0;
}

int CPlimExport::ExportActivityDiagramElements(ToolObject& behaviour, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(behaviour)) return 1;
    ToolObject top = TopStateOf(behaviour);
    if (IsNone(top)) return 1;
    ExportPartitions(behaviour, diagram);
    ExportStateVertices(top, diagram);
    ExportActivityVertices(top, diagram);
    ExportDecisionVertices(top, diagram);
    ExportObjectFlowStates(top, diagram);
    ExportSynchronizationVertices(top, diagram);
    return 0;
}

int CPlimExport::ExportDiagramConnections(ToolObject& behaviour, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(behaviour)) return 1;
    ToolObject top = TopStateOf(behaviour);
    if (IsNone(top)) return 1;
    if (diagram->IsActivityDiagram()) ExportObjectFlows(top, diagram);
    ExportDiagramTransitions(top, diagram);
    return 0;
}

int CPlimExport::ExportStateDiagramViews(ToolObject& view, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(view)) return 1;
    m_viewMap.clear();
    for (int i = 0; i < diagram->GetStatesCount(); ++i) {
        CMState* state = diagram->GetStateAt(i);
        if (!state) continue;
        ToolObject element = FindElementByOid(state);
        if (!IsNone(element)) ExportShapeItem(&view, &element, diagram, state, ToolObject());
    }
    for (int i = 0; i < diagram->GetStatesCount(); ++i) {
        CMState* state = diagram->GetStateAt(i);
        if (!state) continue;
        for (int j = 0; j < state->GetTransitionsCount(); ++j) {
            CMTransition* transition = state->GetTransitionAt(j);
            if (!transition) continue;
            ToolObject element = FindElementByOid(transition);
            if (!IsNone(element)) ExportConnectorItem(&view, &element, diagram, transition);
        }
    }
    return 0;
}

int CPlimExport::ExportActivityDiagramViews(ToolObject& view, CMStateActivityDiagram* diagram) {
    if (!diagram || IsNone(view)) return 1;
    m_viewMap.clear();
    auto shape = [&](CMModelElement* shown, ToolObject parent) {
        if (!shown) return;
        ToolObject element = FindElementByOid(shown);
        if (!IsNone(element)) ExportShapeItem(&view, &element, diagram, shown, parent);
    };
    // A vertex in a swimlane goes inside the view of the lane's partition in this diagram.
    auto inLane = [&](CMTransiantState* vertex) {
        if (!vertex) return;
        ToolObject parent;
        if (CMSwimLane* lane = vertex->GetSwimLane()) {
            ToolObject partition = FindElementByOid(lane);
            if (!IsNone(partition)) {
                ToolObject partitionView = FindElementView(partition);
                if (!IsNone(partitionView)) parent = PlimFace(partitionView, "UMLPositionalGeneralView");
            }
        }
        shape(vertex, parent);
    };
    auto connector = [&](CMModelElement* shown) {
        if (!shown) return;
        ToolObject element = FindElementByOid(shown);
        if (!IsNone(element)) ExportConnectorItem(&view, &element, diagram, shown);
    };
    auto outgoing = [&](CMTransiantState* vertex) {
        if (!vertex) return;
        for (int j = 0; j < vertex->GetTransitionsCount(); ++j) connector(vertex->GetTransitionAt(j));
    };
    for (int i = 0; i < diagram->GetSwimLanesCount(); ++i) shape(diagram->GetSwimLaneAt(i), ToolObject());
    for (int i = 0; i < diagram->GetStatesCount(); ++i) inLane(diagram->GetStateAt(i));
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i) inLane(diagram->GetActivityAt(i));
    for (int i = 0; i < diagram->GetDecisionsCount(); ++i) inLane(diagram->GetDecisionAt(i));
    for (int i = 0; i < diagram->GetObjectInstsCount(); ++i) shape(diagram->GetObjectInstAt(i), ToolObject());
    for (int i = 0; i < diagram->GetSynchronizationsCount(); ++i) shape(diagram->GetSynchronizationAt(i), ToolObject());
    for (int i = 0; i < diagram->GetStatesCount(); ++i) outgoing(diagram->GetStateAt(i));
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i) outgoing(diagram->GetActivityAt(i));
    for (int i = 0; i < diagram->GetDecisionsCount(); ++i) outgoing(diagram->GetDecisionAt(i));
    for (int i = 0; i < diagram->GetSynchronizationsCount(); ++i) outgoing(diagram->GetSynchronizationAt(i));
    for (int i = 0; i < diagram->GetObjectFlowsCount(); ++i) connector(diagram->GetObjectFlowAt(i));
    return 0;
}
