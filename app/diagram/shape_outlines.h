// The geometry of the diagram's shapes and the small symbols drawn on them: polygon outlines, the
// composite symbols, connector arrowheads and pixel-drawn corners, and the marks that tell about an
// element's repository record. Each draws with the pen and brush the caller selected unless it says
// otherwise; `elements` is the locked base of the current element array.
#pragma once

#include "app/base/round_outline.h"
#include "platform/win32/types.h"

#include <cstdint>

// Point lists: (x, y) pairs.
// Fills the Go To outline (17 or 4 points) and returns the count; `rect` in: ignored, out: the
// letter's rectangle; `flag` out: the Go To's assignment flag.
int32_t ComputeGoToOutline(RECT* rect, POINT* points, int32_t index, int32_t* flag);
// 4 points of an arrow triangle (direction 0: apex at the middle of the left side, 1: the right);
// returns 4, writing nothing for another direction.
int32_t ComputeGoToArrow(int32_t a, int32_t b, int32_t y1, int32_t y2, POINT* points, int32_t direction);
void ComputeStopOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* points);    // 7 points
void ComputeChoiceOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* points);  // 9 points
void ComputeMultiInstanceOutline(int32_t cascade, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                                 POINT* points);  // 19 points
void DrawPartnerSymbol(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawBundleOutline(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Draws the sub-process symbol the referenced process asks for; 1 when it drew one, else 0.
int32_t DrawSubprocessIcon(HDC dc, const uint8_t* element);
// The task's decomposition symbol over its rectangle, boxes filled with `fill` (0: not filled).
void DrawDecompositionSymbol(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HBRUSH fill);
// The interiors of the symbol's three boxes filled with the brush, their borders left as they are.
void FillDecompositionBoxes(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HBRUSH fill);
void DrawQuarterCircle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The three points of an arrowhead at (toX, toY): 3, or 0 when the two points lie within 2 pixels
// of each other in both directions (no direction to point in).
int32_t ComputeArrowHead(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, POINT* points);
int32_t ComputeSecondArrowHead(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, POINT* points);
void DrawGridCellBorders(HDC dc, const uint8_t* elements, int32_t index, uint8_t flags);
void DrawLoopMark(HDC dc, const uint8_t* elements, int32_t index);
void DrawProcessGroupMark(HDC dc, const uint8_t* elements, int32_t index);
void DrawJoinSplitMarks(HDC dc, const uint8_t* elements, int32_t index);
void DrawGoToLetter(HDC dc, RECT rect);
// Byte 365 (sign-extended), the join value (371) and the split value (375) of the element record;
// 0, or -1 when the record is missing (the outs stay 0).
int32_t GetElementCellFlagsAndCounts(int32_t objectId, int32_t* flags, int32_t* join, int32_t* split);
// Stretches a 32 x 32 16-colour picture (512 pixel bytes, rows bottom-up) over (x, y, width, height).
void DrawPhiPicture(HDC dc, const uint8_t* pixels, int32_t pictureNumber, int32_t x, int32_t y, int32_t width,
                    int32_t height);

// The mark font of `height` and `weight` (Arial in the US English locale, else the system font's
// face); the caller deletes it.
HFONT CreateMarkFont(int32_t height, int32_t weight);
// The grid cell (left, top, right, bottom) that holds the element's top-left corner; false when the
// grid step is not positive.
bool ElementGridCell(const uint8_t* elements, int32_t index, RECT* cell);
// The grid cell that holds the point (the toolbox offset included); false for a step that is not
// positive.
bool GridCellAt(int32_t gridStep, int32_t x, int32_t y, RECT* cell);
// The frame margin of a sub-process symbol: (gridStep/2 - H/2)/4, 0 for an element taller than a
// grid step.
int32_t SubprocessFrameMargin(int32_t gridStep, int32_t height);
