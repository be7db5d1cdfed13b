// The kind codes of the Plim model server's elements and views that the export creates or tests
// (16-bit; an element's property 6 gives its code, a collection's operation 5 takes the code of
// the element to create).
#pragma once

namespace plim_kind {
constexpr int Activity = 5;
constexpr int ActivityGraph = 6;
constexpr int Actor = 7;
constexpr int Association = 12;
constexpr int Attribute = 16;
constexpr int CallAction = 26;
constexpr int CallEvent = 27;
constexpr int Class = 29;
constexpr int CollaborationInstance = 33;
constexpr int Component = 35;
constexpr int CompositeState = 37;
constexpr int ConnectorView = 38;
constexpr int Decision = 48;
constexpr int Dependency = 49;
constexpr int Diagram = 52;
constexpr int ElementResidence = 58;
constexpr int FinalState = 70;
constexpr int Generalization = 76;
constexpr int InitialState = 81;
constexpr int InteractionInstance = 88;
constexpr int Lifeline = 92;
constexpr int ListCompartmentView = 95;
constexpr int MessageEnd = 101;
constexpr int NameCompartmentView = 104;
constexpr int Object = 110;
constexpr int ObjectFlowState = 111;
constexpr int OnLineView = 112;
constexpr int Operation = 113;
constexpr int Package = 114;
constexpr int Parameter = 115;
constexpr int Partition = 116;
constexpr int PositionalGeneralView = 118;
constexpr int StateMachine = 141;
constexpr int Stereotype = 143;
constexpr int Stimulus = 144;
constexpr int SubShapeView = 151;
constexpr int Synchronization = 159;
constexpr int Transition = 169;
constexpr int UninterpretedAction = 173;
constexpr int UseCase = 175;
}  // namespace plim_kind
