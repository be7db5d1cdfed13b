// The import of the tool's state machines, run after the diagrams when the tool's major version is
// 7 or more: each state machine of a category, class or use case into the state model of the model
// package, class or use case of its name, then its diagrams with records of the tool's places and
// its transitions. Tool errors pass to the caller.
#pragma once

#include "shared/bridgekit/item_view.h"
#include "shared/bridgekit/tool_calls.h"

class CMCategory;
class CMStateModel;

void ImportPackageStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews);
void ImportStateMachine(ToolObject& machine, CMStateModel* stateModel);
void ImportStateModelDiagrams(ToolObject& machine, CMStateModel* stateModel, CItemViewList* itemViews);
void ImportTransitions(ToolObject& machine, CMStateModel* stateModel);
