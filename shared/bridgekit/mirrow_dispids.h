// The UML modelling tool's automation class and the dispatch ids that the suite's bridges to it call
// (the model exchange and the structure exchange), one namespace per class of tool object. The members every element and collection answers (name, unique identifier,
// documentation, stereotype, count, item) are tool_dispid's (shared/bridgekit/tool_calls.h).
#pragma once

#include "platform/com/dispatch.h"

constexpr char kMirrowProgId[] = "Mirrow.Application";

namespace app_dispid {
constexpr DISPID OpenModel = 210;
constexpr DISPID NewModel = 211;
constexpr DISPID Exit = 212;
constexpr DISPID SaveModelAs = 215;
constexpr DISPID Version = 231;
}  // namespace app_dispid

namespace model_dispid {
constexpr DISPID RootCategory = 417;
constexpr DISPID RootSubsystem = 418;
constexpr DISPID ClassesNamed = 12474;
}  // namespace model_dispid

namespace category_dispid {
constexpr DISPID Classes = 413;
constexpr DISPID SubCategories = 414;
constexpr DISPID ClassDiagrams = 416;
constexpr DISPID ScenarioDiagrams = 418;
constexpr DISPID AllClasses = 419;
constexpr DISPID AllCategories = 420;
constexpr DISPID AddClass = 421;
constexpr DISPID AddClassDiagram = 422;
constexpr DISPID AddCategory = 423;
constexpr DISPID AddSequenceDiagram = 430;
constexpr DISPID UseCases = 446;
constexpr DISPID AllUseCases = 447;
constexpr DISPID AddUseCase = 448;
constexpr DISPID Application = 12523;
constexpr DISPID StateMachineOwner = 12790;
constexpr DISPID AddUseCaseDiagram = 12869;
}  // namespace category_dispid

namespace class_dispid {
constexpr DISPID Abstract = 412;
constexpr DISPID Category = 415;
constexpr DISPID Attributes = 416;
constexpr DISPID Operations = 417;
constexpr DISPID InheritRelations = 423;
constexpr DISPID Associations = 425;
constexpr DISPID AddOperation = 427;
constexpr DISPID AddAttribute = 428;
constexpr DISPID AddAssociation = 429;
constexpr DISPID AddInheritRelation = 437;
constexpr DISPID StateMachine = 463;
constexpr DISPID AssignToModule = 12522;
constexpr DISPID CreateStateMachine = 12598;
}  // namespace class_dispid

namespace attribute_dispid {
constexpr DISPID InitValue = 412;
constexpr DISPID Type = 413;
constexpr DISPID Static = 414;
constexpr DISPID ExportControl = 415;
}  // namespace attribute_dispid

namespace operation_dispid {
constexpr DISPID ReturnType = 412;
constexpr DISPID Parameters = 413;
constexpr DISPID ExportControl = 414;
constexpr DISPID AddParameter = 416;
constexpr DISPID Preconditions = 418;
constexpr DISPID Semantics = 419;
constexpr DISPID Postconditions = 420;
constexpr DISPID Virtual = 427;
}  // namespace operation_dispid

namespace parameter_dispid {
constexpr DISPID Const = 412;
constexpr DISPID Type = 413;
constexpr DISPID InitValue = 414;
}  // namespace parameter_dispid

// The export control of an attribute or operation.
namespace export_control_dispid {
constexpr DISPID Value = 202;
}  // namespace export_control_dispid

namespace use_case_dispid {
constexpr DISPID Abstract = 412;
constexpr DISPID Category = 413;
constexpr DISPID StateMachine = 420;
constexpr DISPID AddInheritRelation = 421;
constexpr DISPID Associations = 426;
constexpr DISPID AddAssociation = 430;
constexpr DISPID InheritRelations = 433;
constexpr DISPID CreateStateMachine = 12700;
}  // namespace use_case_dispid

namespace inherit_relation_dispid {
constexpr DISPID SupplierName = 412;
constexpr DISPID Superclass = 12601;
}  // namespace inherit_relation_dispid

namespace association_dispid {
constexpr DISPID RoleA = 413;
constexpr DISPID RoleB = 414;
}  // namespace association_dispid

namespace role_dispid {
constexpr DISPID Aggregate = 614;
constexpr DISPID Navigable = 616;
constexpr DISPID Cardinality = 617;
constexpr DISPID Containment = 619;
constexpr DISPID Class = 621;
constexpr DISPID ClassName = 625;  // the name of the role's class or use case
constexpr DISPID UseCase = 627;
}  // namespace role_dispid

// The containment of a role.
namespace containment_dispid {
constexpr DISPID Value = 202;
}  // namespace containment_dispid

// Every kind of diagram (class, use-case, sequence, component, state and activity).
namespace any_diagram_dispid {
constexpr DISPID Views = 202;
}  // namespace any_diagram_dispid

// Class and use-case diagrams.
namespace class_diagram_dispid {
constexpr DISPID Layout = 204;
constexpr DISPID ShowClass = 412;
constexpr DISPID ShowCategory = 413;
constexpr DISPID Classes = 416;
constexpr DISPID Categories = 417;
constexpr DISPID ShowAssociation = 418;
constexpr DISPID RemoveRelation = 421;
constexpr DISPID Relations = 422;
constexpr DISPID ShowUseCase = 423;
constexpr DISPID UseCases = 425;
constexpr DISPID IsUseCaseDiagram = 426;
constexpr DISPID ClassView = 427;
}  // namespace class_diagram_dispid

// Sequence and collaboration diagrams.
namespace scenario_diagram_dispid {
constexpr DISPID Objects = 411;
constexpr DISPID Messages = 413;
constexpr DISPID AddMessage = 416;
constexpr DISPID Kind = 418;
constexpr DISPID ShowObject = 419;
constexpr DISPID AddObject = 422;
constexpr DISPID ObjectViews = 423;
constexpr DISPID Documentation = 12656;
}  // namespace scenario_diagram_dispid

// Object instances of sequence diagrams and of state machines.
namespace object_instance_dispid {
constexpr DISPID ClassName = 412;
constexpr DISPID Multiple = 413;
constexpr DISPID Class = 415;
constexpr DISPID Persistence = 12651;
constexpr DISPID State = 12790;
constexpr DISPID AddObjectFlow = 12843;
constexpr DISPID ObjectFlows = 12854;
}  // namespace object_instance_dispid

namespace message_dispid {
constexpr DISPID Sender = 412;
constexpr DISPID Receiver = 413;
constexpr DISPID Synchronization = 12652;
constexpr DISPID Frequency = 12653;
}  // namespace message_dispid

namespace subsystem_dispid {
constexpr DISPID Modules = 412;
constexpr DISPID Subsystems = 413;
constexpr DISPID ComponentDiagrams = 415;
constexpr DISPID AddModule = 416;
constexpr DISPID AddComponentDiagram = 418;
constexpr DISPID AddSubsystem = 419;
constexpr DISPID DependOnModule = 430;
constexpr DISPID DependOnSubsystem = 434;
constexpr DISPID Dependencies = 12705;
}  // namespace subsystem_dispid

namespace module_dispid {
constexpr DISPID Classes = 418;
constexpr DISPID DependOnModule = 419;
constexpr DISPID Dependencies = 421;
constexpr DISPID DependenciesOn = 423;
constexpr DISPID DependOnSubsystem = 428;
}  // namespace module_dispid

// A dependency of a module or subsystem.
namespace dependency_dispid {
constexpr DISPID SupplierName = 412;
constexpr DISPID Supplier = 12609;
}  // namespace dependency_dispid

namespace component_diagram_dispid {
constexpr DISPID Owner = 411;
constexpr DISPID ModuleViews = 422;
constexpr DISPID SubsystemViews = 423;
constexpr DISPID ShowModule = 424;
constexpr DISPID ShowSubsystem = 426;
constexpr DISPID Documentation = 12656;
constexpr DISPID ShowRelation = 12787;
}  // namespace component_diagram_dispid

// A view on any diagram: its place and size, and what it shows.
namespace view_dispid {
constexpr DISPID Y = 202;
constexpr DISPID X = 203;
constexpr DISPID Height = 204;
constexpr DISPID Width = 205;
constexpr DISPID Item = 221;
constexpr DISPID ObjectInstance = 409;
constexpr DISPID State = 415;
constexpr DISPID Activity = 12741;
constexpr DISPID Decision = 12742;
constexpr DISPID Synchronization = 12758;
constexpr DISPID Horizontal = 12789;
}  // namespace view_dispid

// A category's owner of its own state machines.
namespace state_machine_owner_dispid {
constexpr DISPID StateMachines = 12744;
}  // namespace state_machine_owner_dispid

namespace state_machine_dispid {
constexpr DISPID AddState = 217;
constexpr DISPID States = 220;
constexpr DISPID Transitions = 221;
constexpr DISPID Activities = 12711;
constexpr DISPID SwimLanes = 12729;
constexpr DISPID ActivitiesProperty = 12730;
constexpr DISPID Decisions = 12736;
constexpr DISPID AddActivity = 12738;
constexpr DISPID AddDecision = 12739;
constexpr DISPID Diagrams = 12740;
constexpr DISPID AddSwimLane = 12779;
constexpr DISPID Synchronizations = 12782;
constexpr DISPID AddSynchronization = 12784;
constexpr DISPID AddStateDiagram = 12800;
constexpr DISPID AddActivityDiagram = 12801;
constexpr DISPID ObjectInstances = 12850;
constexpr DISPID AddObjectInstance = 12852;
}  // namespace state_machine_dispid

// Activities, decisions, states and bars.
namespace vertex_dispid {
constexpr DISPID Transitions = 422;
constexpr DISPID AddTransition = 12814;
}  // namespace vertex_dispid

// States and activities.
namespace action_owner_dispid {
constexpr DISPID EntryActions = 12625;
constexpr DISPID ExitActions = 12626;
constexpr DISPID DoActions = 12627;
constexpr DISPID AddEntryAction = 12637;
constexpr DISPID AddExitAction = 12638;
constexpr DISPID AddDoAction = 12639;
}  // namespace action_owner_dispid

namespace state_dispid {
constexpr DISPID Kind = 423;
}  // namespace state_dispid

namespace state_kind_dispid {
constexpr DISPID Value = 202;
}  // namespace state_kind_dispid

namespace activity_dispid {
constexpr DISPID AddObjectFlow = 12839;
constexpr DISPID ObjectFlows = 12853;
}  // namespace activity_dispid

namespace transition_dispid {
constexpr DISPID Target = 12812;
constexpr DISPID Source = 12813;
}  // namespace transition_dispid

namespace object_flow_dispid {
constexpr DISPID Source = 12608;
constexpr DISPID Target = 12609;
}  // namespace object_flow_dispid

// State and activity diagrams.
namespace state_diagram_dispid {
constexpr DISPID Finish = 205;
constexpr DISPID ShowState = 421;
constexpr DISPID StateViews = 424;
constexpr DISPID ShowActivity = 12714;
constexpr DISPID ShowDecision = 12715;
constexpr DISPID ShowSynchronization = 12749;
constexpr DISPID ActivityViews = 12754;
constexpr DISPID DecisionViews = 12755;
constexpr DISPID SynchronizationViews = 12756;
constexpr DISPID IsActivityDiagram = 12761;
constexpr DISPID ShowRelation = 12787;
constexpr DISPID ShowSwimLane = 12791;
constexpr DISPID SwimLaneViews = 12794;
constexpr DISPID ObjectInstanceViews = 12845;
constexpr DISPID ShowObjectInstance = 12847;
}  // namespace state_diagram_dispid
