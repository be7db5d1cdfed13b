// Helpers of the library's pages: moving an entry between an "available" and a "selected" list
// box, widening a combo box's drop-down list to its widest entry, and finding the loaded image of a
// record that a page rebuilds from its rows.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Moves the selected entry of the source list into the target list (sorted there, with its key as
// item data), naming it as the repository table stores it; an entry the target already holds is
// only removed from the source. Nothing happens without a selection.
void MoveListSelection(HWND dialog, int sourceList, int targetList, int32_t table);
// Sets the combo box's dropped width to its widest entry in the dialog's font (0 when empty).
void SetComboDroppedWidth(HWND dialog, int combo);
// A copy of the image in `images` whose 32-bit key at `keyOffset` is `key` (not 0), at least `size`
// bytes, so that a record rebuilt from a grid row keeps the bytes the page does not edit; zeros of
// `size` bytes for a row not stored yet.
std::vector<uint8_t> LoadedRecordImage(const std::vector<std::vector<uint8_t>>& images, size_t keyOffset, int32_t key,
                                       size_t size);
