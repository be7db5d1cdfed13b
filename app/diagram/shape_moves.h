// Moves of shapes and connectors in the current diagram, the placement check of new and moved
// shapes, and the port heights at which a shape's connectors attach. Coordinates are diagram
// coordinates; repaint regions are in the diagram window's client coordinates.
#pragma once

#include "app/documents/process_slots.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

class ElementArray;

// 1 when the shape moved with its centre at (x, y) (snapped to the grid when it is on) and its
// connectors re-attached, 0 when refused. With both regions given, they receive new regions of what
// to repaint where things were and where they are. Tells the diagram window by message 1924.
int32_t MoveShape(int32_t x, int32_t y, int32_t index, HRGN* oldRegion, HRGN* newRegion, const LevelState& level);
// Moves every shape strictly inside `before` by the offset to `after`, retrying refused ones while
// a pass moves one; `unionRegion` receives `after` and every region of the moves.
void MoveShapesInBand(const RECT& before, const RECT& after, HRGN* unionRegion, const LevelState& level);
// 1 when a shape of the kind centred on (x, y) may stand there (index -1: a new shape), else 0.
int32_t CheckElementPlacement(int32_t x, int32_t y, uint8_t kind, int32_t index, const LevelState& level);
// The default width and height of the kind's style group (a phi is as high as it is wide); 0, 0 for
// a kind without one.
void KindDefaultSize(const ElementArray& array, uint8_t kind, int32_t* w, int32_t* h);
// The first shape whose rectangle, widened by 1, holds the point in its lower quarter; -1 none.
int32_t FindShapeBottomQuarterAt(int32_t x, int32_t y);

// Which side of which shape the connectors are spread over.
enum class PortSide { OutgoingRect, OutgoingPhi, Incoming };
// The attachment heights of n connectors, given the y of their other ends in sorted order, the
// shape's new centre height and current height.
std::vector<int32_t> AssignPortHeights(const std::vector<int32_t>& otherY, int32_t y, int32_t shapeHeight,
                                       int32_t gridStep, PortSide side);
