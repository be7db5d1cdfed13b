// The tool's model as the stand-in keeps it: which properties and lists each kind of element has,
// and the walks and changes that the members share (finding by name, adding elements and views).
#pragma once

#include "outside/toolserver/tool_server.h"

#include <string>
#include <vector>

namespace mirrowtool {

using toolserver::ElementId;
using toolserver::ToolServer;
using toolserver::Value;

// Element kinds.
namespace kind {
inline constexpr const char* Application = "Application";
inline constexpr const char* Model = "Model";
inline constexpr const char* Category = "Category";
inline constexpr const char* Class = "Class";
inline constexpr const char* Attribute = "Attribute";
inline constexpr const char* Operation = "Operation";
inline constexpr const char* Parameter = "Parameter";
inline constexpr const char* ExportControl = "ExportControl";
inline constexpr const char* UseCase = "UseCase";
inline constexpr const char* InheritRelation = "InheritRelation";
inline constexpr const char* Association = "Association";
inline constexpr const char* Role = "Role";
inline constexpr const char* Containment = "Containment";
inline constexpr const char* ClassDiagram = "ClassDiagram";
inline constexpr const char* ScenarioDiagram = "ScenarioDiagram";
inline constexpr const char* ObjectInstance = "ObjectInstance";
inline constexpr const char* Message = "Message";
inline constexpr const char* Subsystem = "Subsystem";
inline constexpr const char* Module = "Module";
inline constexpr const char* Dependency = "Dependency";
inline constexpr const char* ComponentDiagram = "ComponentDiagram";
inline constexpr const char* View = "View";
// State machines (of a category, class or use case) and what they hold.
inline constexpr const char* StateMachineOwner = "StateMachineOwner";
inline constexpr const char* StateMachine = "StateMachine";
inline constexpr const char* State = "State";
inline constexpr const char* StateKind = "StateKind";
inline constexpr const char* Activity = "Activity";
inline constexpr const char* Decision = "Decision";
inline constexpr const char* Synchronization = "Synchronization";
inline constexpr const char* SwimLane = "SwimLane";
inline constexpr const char* Transition = "Transition";
inline constexpr const char* Action = "Action";
inline constexpr const char* ObjectFlow = "ObjectFlow";
inline constexpr const char* StateDiagram = "StateDiagram";
}  // namespace kind

// The application is the first element of every started tool.
inline constexpr ElementId kApplicationElement = 1;

// The application's settings and state.
ElementId CurrentModelOf(const ToolServer& tool);
ElementId RootCategoryOf(const ToolServer& tool);

// A new element of the kind with its name.
ElementId NewNamed(ToolServer& tool, const char* kind, const std::string& name);
// A new model with its root category and root subsystem.
ElementId NewModel(ToolServer& tool);

// The category and every category below it, depth first (the category itself first).
std::vector<ElementId> CategoryTree(const ToolServer& tool, ElementId category);
// The elements of a list of each category of the tree, in tree order.
std::vector<ElementId> TreeList(const ToolServer& tool, ElementId category, const char* list);
// The first element of the list whose name equals the text exactly; 0 when none.
ElementId FirstNamed(const ToolServer& tool, const std::vector<ElementId>& among, const std::string& name);
// The first class (use case) of the name in the open model; 0 when none.
ElementId ClassNamed(const ToolServer& tool, const std::string& name);
ElementId UseCaseNamed(const ToolServer& tool, const std::string& name);

// Views of diagrams. A new view stands in the next place of the diagram's grid.
ElementId ViewOf(const ToolServer& tool, ElementId diagram, ElementId element);
ElementId AddView(ToolServer& tool, ElementId diagram, ElementId element, int16_t width, int16_t height);
// The elements the diagram's views show whose kind is one of the kinds.
std::vector<ElementId> ShownOfKinds(const ToolServer& tool, ElementId diagram, std::vector<std::string> kinds);
std::vector<ElementId> ViewsOfKinds(const ToolServer& tool, ElementId diagram, std::vector<std::string> kinds);
// Shows an element on a class or use-case diagram (FALSE when it is shown already), together with
// every association and inherit relation between it and what the diagram shows, as the tool draws
// them by itself.
bool ShowOnClassDiagram(ToolServer& tool, ElementId diagram, ElementId element);

// A new state machine: it comes with one state diagram, as the tool makes it.
ElementId NewStateMachine(ToolServer& tool);
// The state machine's vertices (activities, decisions, states, synchronization bars) and every
// transition that leaves one of them.
std::vector<ElementId> MachineVertices(const ToolServer& tool, ElementId machine);
std::vector<ElementId> MachineTransitions(const ToolServer& tool, ElementId machine);

}  // namespace mirrowtool
