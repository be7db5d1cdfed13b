// The 3-D frames of dialogs: screen rectangles in client terms, raised bevel lines one pixel
// outside a rectangle or a control (grey left and top, white right and bottom), a sunken frame (black outline,
// grey and white inside) and a raised frame.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

void MapScreenRectToClient(HWND window, RECT* rect);
void DrawBevelLines(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Bevel lines around the dialog's control `id` when it is shown; nothing for a hidden or missing one.
void DrawControlBevel(HDC dc, HWND dialog, int32_t id);
// A black outline one pixel outside the rectangle and, inside it, two nested bevels (white top and
// left, grey right and bottom).
void DrawSunkenFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawRaisedFrame(HDC dc, const RECT* rect);
