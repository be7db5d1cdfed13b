// Feedback drawn straight on the current diagram window while the user drags: the outline of the
// element being dragged, the selection handles, the rubber band of a selection band being drawn or
// dragged, and the auto-scroll that keeps a drag going when the pointer leaves the window. Every
// routine draws with NOT or XOR, so drawing the same feedback twice at the same place removes it;
// callers erase at the previous pointer position and draw at the new one.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Modes of the outline routines: erase at the old point and draw at the new one, erase only, draw
// only. Any other mode draws nothing.
constexpr int32_t kFeedbackEraseAndDraw = 0;
constexpr int32_t kFeedbackEraseOnly = 1;
constexpr int32_t kFeedbackDrawOnly = 2;

// The outline of element `index` at the pointer (x, y) and/or the old pointer (ox, oy), in client
// coordinates (diagram coordinates for an Activity Group, whose outline is the editor's drag frame,
// moved by (x - ox, y - oy) in modes 0 and 2).
void DrawDragOutline(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t index, int32_t mode);
// Inverts the handles of element `index` (-1: none) on `dc`, or, with no context, on one of the
// current diagram window taken and released here.
void InvertSelectionHandles(HDC dc, int32_t index);
// The rubber band of a band being drawn: from the anchor's top-left to the old corner (modes 0, 1)
// and to the new corner (modes 0, 2); diagram coordinates.
void DrawBandOutline(const RECT& anchor, POINT oldCorner, POINT newCorner, int32_t mode);
// The outline of a shown band being dragged; modes 0 and 2 move the band by (dx, dy).
void MoveBandOutline(RECT* band, int32_t dx, int32_t dy, int32_t mode);
// While the pointer is at or beyond an edge of the diagram window's client area, scrolls a line at a
// time towards it, moving the drag's feedback along; stops early when a left-button release waits
// in the window's queue (it stays there). `track` and `current` receive the last feedback point
// (client coordinates for an element drag, diagram coordinates for an Activity Group and a band).
// The band-shown value reads 0 while the window scrolls.
void AutoScrollWhileDragging(POINT* track, POINT* current, int32_t moved, int32_t draggedIndex, int32_t bandDrawing,
                             bool* bandShown, const RECT& bandAnchor, RECT* band);

// Waits; the auto-scroll's waits go through here. Tests install a wait of their own.
void SleepMilliseconds(uint32_t milliseconds);
using FeedbackWaitHook = void (*)(uint32_t milliseconds);
// Null puts the system's wait back.
void SetFeedbackWaitHook(FeedbackWaitHook hook);

// Outline pieces shared with painting.
// 8 points of the rectangle with its corners cut by `cut`, clockwise from the top-left cut.
void BuildOctagonPoints(POINT* points, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cut);
// 6 points: the top and bottom edges shortened by `sideCut` at each end, the side points at
// top + `sideHeight`.
void BuildHexagonPoints(POINT* points, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sideCut,
                        int32_t sideHeight);
// Lines through the n points and back to the first.
void DrawClosedPolyline(HDC dc, const POINT* points, int32_t n);
// The two pairs of slanted sides of a process outline whose frame is the rectangle.
void DrawSlantedSides(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Three small boxes joined by lines over the rectangle (the decomposition symbol, boxes hollow).
void DrawThreeBoxMark(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
