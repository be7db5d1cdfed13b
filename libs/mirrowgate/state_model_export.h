// The export of the state models of classes and use cases into state machines of the modelling
// tool, run after the diagrams when the tool's major version is 7 or more: each state model's
// elements, actions and transitions, then its diagrams with every view where the modeller had it.
// A package's own state model is not written. Tool errors pass to the caller.
#pragma once

#include "shared/bridgekit/item_view.h"
#include "shared/bridgekit/tool_calls.h"

class CMCategory;
class CMStateModel;

void ExportPackageStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews);
void ExportStateMachine(ToolObject& machine, CMStateModel* stateModel);
void ExportStateModelDiagrams(ToolObject& machine, CMStateModel* stateModel, CItemViewList* itemViews);
// The tool element recorded for the model element's OID in ElementIdMap, searched in the
// collection from item 1; none when there is none.
ToolObject FindExportedElement(ToolObject& collection, LONG oid);
