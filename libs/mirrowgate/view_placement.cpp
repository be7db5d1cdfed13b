#include "libs/mirrowgate/view_placement.h"

#include "libs/umlmodel/umlmodel.h"

namespace {

int SwimLaneLeft(const CMStateActivityDiagram* diagram, int index, const CItemViewList* itemViews) {
    const CMSwimLane* swimLane = diagram->GetSwimLaneAt(index);
    if (!swimLane) return 0;
    const CItemView* item =
        FindItemView(swimLane->getOID(), uml_type::SwimLane, diagram->getOID(), uml_type::StateActivityDiagram, itemViews);
    return item ? static_cast<int>(item->m_rect.left) : 0;
}

}  // namespace

ToolViewPosition ToolViewPositionOf(const RECT& rect) {
    ToolViewPosition position;
    position.x = static_cast<int>(((rect.left + rect.right) / 2) * 2);
    position.y = static_cast<int>(((rect.top + rect.bottom) / 2) * 2);
    return position;
}

int GetSwimLaneSpan(const CMStateActivityDiagram* diagram, int index, const CItemViewList* itemViews) {
    if (!diagram) return 0;
    const int previous = index > 0 ? SwimLaneLeft(diagram, index - 1, itemViews) : 0;
    return SwimLaneLeft(diagram, index, itemViews) - previous;
}

int SwimLaneViewWidth(const CMStateActivityDiagram* diagram, int index, const CItemViewList* itemViews) {
    // A lane recorded left of the one before it would get a negative width, which no view can have.
    const int width = 3 * GetSwimLaneSpan(diagram, index, itemViews);
    return width > 0 ? width : 0;
}
