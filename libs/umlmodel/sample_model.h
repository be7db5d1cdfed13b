// A small model with every kind of element the library keeps: two packages below the root,
// classes with attributes, operations and parameters, an actor, a generalization chain, a class
// associated with itself and with another package's class, a use case with a sequence diagram and
// a use-case diagram attached to it, a class diagram, a state machine of a class (states of the
// three kinds with actions and events, a decision, a synchronization bar, a swimlane, transitions
// with and without triggers, a state diagram), an activity model of the use case (activities, an
// object instance, object flows both ways, a sub-state machine, an activity diagram) and a
// component view (a package, components realising classes, dependencies, a component diagram).
// Tests and fuzz seeds start from it.
#pragma once

#include "libs/umlmodel/umlmodel.h"

struct SampleModel {
    CMModel* model = nullptr;
    CMCategory* root = nullptr;
    CMCategory* sales = nullptr;    // below the root
    CMCategory* billing = nullptr;  // below sales
    CMClass* party = nullptr;       // in the root
    CMClass* customer = nullptr;    // in sales, derives from party
    CMClass* vip = nullptr;         // in sales, derives from customer
    CMClass* invoice = nullptr;     // in billing
    CMClass* actor = nullptr;       // in sales, kind 1
    CMOperation* order = nullptr;   // of customer, with two parameters
    CMGeneralization* customerIsParty = nullptr;
    CMGeneralization* vipIsCustomer = nullptr;
    CMAssociation* referral = nullptr;  // customer with itself
    CMAssociation* billed = nullptr;    // customer with invoice, in billing
    CMUseCase* placeOrder = nullptr;    // in sales
    CMScenarioDiagram* ordering = nullptr;
    CMUseCaseDiagram* useCases = nullptr;
    CMClassDiagram* overview = nullptr;  // in sales

    CMStateModel* lifecycle = nullptr;  // of customer
    CMState* start = nullptr;
    CMState* active = nullptr;  // with history, in the lane front
    CMState* closed = nullptr;  // the end state
    CMDecision* check = nullptr;
    CMSynchronization* join = nullptr;
    CMSwimLane* front = nullptr;  // stands for customer
    CMTransition* opening = nullptr;   // start -> active, triggered by an event
    CMTransition* checking = nullptr;  // active -> check (a later node in the record), with an action
    CMStateActivityDiagram* stateDiagram = nullptr;

    CMStateModel* orderFlow = nullptr;  // of placeOrder
    CMActivity* takeOrder = nullptr;
    CMActivity* ship = nullptr;  // refined by the lifecycle
    CMObjectInst* orderInstance = nullptr;  // of invoice, in the state "Open"
    CMObjectFlow* produces = nullptr;  // takeOrder -> orderInstance
    CMObjectFlow* consumes = nullptr;  // orderInstance -> ship
    CMStateActivityDiagram* activityDiagram = nullptr;

    CMComCat* server = nullptr;  // below the root component package
    CMComElement* service = nullptr;   // in server, a task realising customer and invoice
    CMComElement* database = nullptr;  // in server
    CMComElement* client = nullptr;    // in the root component package, a generated name
    CMComDependency* uses = nullptr;   // service -> database, in server
    CMComDependency* deployed = nullptr;  // client -> server, in the root component package
    CMComDiagram* deployment = nullptr;   // in server
};

// Builds the sample as the process's model (newModel); a model with no packages when one exists.
SampleModel BuildSampleModel();
