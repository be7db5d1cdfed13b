// Where the export puts a tool view from the box the modeller recorded for its element: twice the
// box's centre (each halving truncating toward zero), in the tool's units; and how wide a
// swimlane's view is made.
#pragma once

#include "shared/bridgekit/item_view.h"

class CMStateActivityDiagram;

struct ToolViewPosition {
    int x = 0;
    int y = 0;
};

ToolViewPosition ToolViewPositionOf(const RECT& rect);
// The left edge of the item view of the diagram's swimlane at the 0-based index minus that of the
// swimlane before it; a swimlane without an item view, and the missing one before the first, count
// as left edge 0.
int GetSwimLaneSpan(const CMStateActivityDiagram* diagram, int index, const CItemViewList* itemViews);
// The width a swimlane view gets: three times its span, never below 0.
int SwimLaneViewWidth(const CMStateActivityDiagram* diagram, int index, const CItemViewList* itemViews);
