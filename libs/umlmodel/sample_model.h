// A small model with every kind of element the library keeps: two packages below the root,
// classes with attributes, operations and parameters, an actor, a generalization chain, a class
// associated with itself and with another package's class, a use case with a sequence diagram and
// a use-case diagram attached to it, a class diagram and a state model. Tests and fuzz seeds start
// from it.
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
};

// Builds the sample as the process's model (newModel); a model with no packages when one exists.
SampleModel BuildSampleModel();
