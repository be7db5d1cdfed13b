// ModelXmlReadOrder: where each child list stands inside an element of the model XML. The writer
// makes an element's lists in alphabetical order of their names, so the readers reach them by
// position (0 the first child element), never by name. Count is how many lists an element has up to
// the last one its reader needs.
#pragma once

namespace ModelXmlReadOrder {

namespace Package {  // "Category" and "Categories" entries
constexpr int Associations = 0;
constexpr int Categories = 1;
constexpr int ClassDiagrams = 2;
constexpr int Classes = 3;
constexpr int Generalizations = 4;
constexpr int ScenarioDiagrams = 5;
constexpr int UseCaseDiagrams = 6;
constexpr int UseCases = 7;
constexpr int Count = 8;
}  // namespace Package

namespace Class {  // 1, 3 and 4 are reference lists the import does not read
constexpr int Attributes = 0;
constexpr int Operations = 2;
constexpr int Count = 3;
}  // namespace Class

namespace UseCase {  // after the lists of a class
constexpr int ClassDiagrams = 5;
constexpr int ScenarioDiagrams = 6;
constexpr int UseCaseDiagrams = 7;
constexpr int Count = 8;
}  // namespace UseCase

namespace Operation {
constexpr int Parameters = 0;
constexpr int Count = 1;
}  // namespace Operation

namespace Association {
constexpr int RoleA = 0;
constexpr int RoleB = 1;
constexpr int Count = 2;
}  // namespace Association

namespace ClassDiagram {  // and use-case diagrams: reference lists
constexpr int Associations = 0;
constexpr int Categories = 1;
constexpr int Classes = 2;
constexpr int Generalizations = 3;
constexpr int UseCases = 4;
constexpr int Count = 5;
}  // namespace ClassDiagram

namespace ScenarioDiagram {
constexpr int Messages = 0;
constexpr int Objects = 1;
constexpr int Count = 2;
}  // namespace ScenarioDiagram

namespace StateModel {
constexpr int Activities = 0;
constexpr int Decisions = 1;
constexpr int ObjectFlows = 2;
constexpr int ObjectInsts = 3;
constexpr int Diagrams = 4;
constexpr int States = 5;
constexpr int SwimLanes = 6;
constexpr int Synchronizations = 7;
constexpr int Count = 8;
}  // namespace StateModel

namespace Node {  // transitions first; states and activities then have their actions
constexpr int Transitions = 0;
constexpr int Actions = 1;
}  // namespace Node

namespace Action {  // and a transition: its trigger action and trigger event
constexpr int OnEvent = 0;
constexpr int SendEvent = 1;
}  // namespace Action

namespace Transition {
constexpr int TriggerAction = 0;
constexpr int TriggerEvent = 1;
}  // namespace Transition

namespace StateDiagram {  // reference lists; 2, the object flows, is drawn from the state model
constexpr int Activities = 0;
constexpr int Decisions = 1;
constexpr int ObjectInsts = 3;
constexpr int States = 4;
constexpr int SwimLanes = 5;
constexpr int Synchronizations = 6;
constexpr int Count = 7;
}  // namespace StateDiagram

namespace ComponentPackage {
constexpr int Packages = 0;
constexpr int Dependencies = 1;
constexpr int Diagrams = 2;
constexpr int Components = 3;
constexpr int Count = 4;
}  // namespace ComponentPackage

namespace Component {
constexpr int AssignedClasses = 0;
constexpr int Count = 1;
}  // namespace Component

namespace ComponentDiagram {  // reference lists
constexpr int Packages = 0;
constexpr int Dependencies = 1;
constexpr int Components = 2;
constexpr int Count = 3;
}  // namespace ComponentDiagram

}  // namespace ModelXmlReadOrder
