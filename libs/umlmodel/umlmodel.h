// Umlara: the UML object model of one process (packages, classes, relations, use cases, class,
// use-case and sequence diagrams, state models and the component view) with its model file part.
// Every class is exported whole; callers include this header.
#pragma once

#include "libs/umlmodel/activity_elements.h"
#include "libs/umlmodel/category.h"
#include "libs/umlmodel/class_model.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/diagrams.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/model_element.h"
#include "libs/umlmodel/relations.h"
#include "libs/umlmodel/scenario.h"
#include "libs/umlmodel/state_model.h"
#include "libs/umlmodel/state_nodes.h"
#include "libs/umlmodel/transitions.h"
