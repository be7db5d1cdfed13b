// What a model holds, counted and named for a message: the packages below the root, the classes,
// use cases and relations, the diagrams of every kind, the state models and the component model.
#pragma once

#include <string>

class CMModel;

// "2 packages (Sales, Stock), 1 class (Order), 1 class diagram (Main)"; at most five names of a
// kind, the others counted ("and 3 more"); empty when the model holds nothing of these.
std::string ModelContentsText(CMModel* model);
