// The modelling rules of a new connector: which shapes its ends lie on, where on them it attaches,
// and whether the two elements may be connected; and the mode and branches of a Decision.
#pragma once

#include "app/documents/process_slots.h"
#include "platform/win32/types.h"

#include <cstdint>

// Catalogue message of a start or end element connected to a phi (the number the deletion of a
// referred element uses is 311).
constexpr int32_t kMarkedToPhiMessage = 618;

// 1 when a connector from *start to *end may be created on the level's currentLevel, 0 when refused
// (most refusals show their catalogue message over the diagram window). The points move to their
// attachment points.
int32_t AttachNewConnector(POINT* start, POINT* end, LevelState level);
// Moves the connector end onto the attachment point of the shape at the index.
void SnapConnectorEnd(POINT* point, int32_t shapeIndex, bool towardsLower, int32_t level);
// 1 when another Go To of the same definition key already sends a connector.
int32_t IsGoToPairConnected(int32_t goToIndex, int32_t definitionKey);
// A Decision: 0 it leads to Choices, 2 two branches, 10 undetermined (or the decision record's type
// with `readRecord`). A Choice: the index of its decision shape. Others 0.
int32_t GetDecisionMode(int32_t index, int32_t readRecord);
// Tells the user that a connector runs from left to right (one drawn leftwards, or between shapes
// that leave no room for it from the source's right edge to the target's left edge).
void ShowConnectorDirectionNotice();
// The right-exit and lower-exit branches (table 47) of a Decision's process element; the count.
int32_t ReadDecisionBranches(int32_t objectId, char* rightText, int32_t* rightKey, char* lowerText, int32_t* lowerKey);
