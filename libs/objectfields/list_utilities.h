// Two helpers of the library's pages: moving an entry between an "available" and a "selected" list
// box, and widening a combo box's drop-down list to its widest entry.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Moves the selected entry of the source list into the target list (sorted there, with its key as
// item data), naming it as the repository table stores it; an entry the target already holds is
// only removed from the source. Nothing happens without a selection.
void MoveListSelection(HWND dialog, int sourceList, int targetList, int32_t table);
// Sets the combo box's dropped width to its widest entry in the dialog's font (0 when empty).
void SetComboDroppedWidth(HWND dialog, int combo);
