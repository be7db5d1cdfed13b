// Small drawing helpers of dialogs and frames: screen rectangles in client terms, bevel lines,
// sunken and raised frames, and list boxes as wide as their items.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

void MapScreenRectToClient(HWND window, RECT* rect);
void DrawBevelLines(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawSunkenFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawRaisedFrame(HDC dc, const RECT* rect);
// Gives the dialog's list box the horizontal extent of its widest item.
void SetListBoxExtent(HWND dialog, int32_t listBoxId);
// Gives the dialog's combo box a dropped width of its widest item.
void SetComboDropWidth(HWND dialog, int32_t comboId);
