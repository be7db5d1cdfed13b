// The export of the state models of classes and use cases into state machines of the modelling
// tool, run after the diagrams when the tool's major version is 7 or more.
#pragma once

#include "shared/bridgekit/item_view.h"
#include "shared/bridgekit/tool_calls.h"

class CMCategory;

void ExportPackageStateModels(ToolObject& toolPackage, CMCategory* package, CItemViewList* itemViews);
