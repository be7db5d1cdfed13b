// Small drawing helpers of dialogs and frames: the shared 3-D frames (screen rectangles in client
// terms, bevel lines, sunken and raised frames), and list boxes as wide as their items.
#pragma once

#include "shared/drawing/frame_drawing.h"

#include "platform/win32/types.h"

#include <cstdint>

// Gives the dialog's list box the horizontal extent of its widest item.
void SetListBoxExtent(HWND dialog, int32_t listBoxId);
// Gives the dialog's combo box a dropped width of its widest item.
void SetComboDropWidth(HWND dialog, int32_t comboId);
