// The sections of a notes block edited one at a time: eight slots of movable text blocks, shared by
// the NOTES dialog and the notes pages of the object dialogs.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int32_t kNoteSlots = 8;
// Slot 0 holds the general section (-1), slot i section i - 1. Each slot a movable block with a
// zero-terminated text, or 0 when the section is empty.
using NoteSlots = std::array<HGLOBAL, kNoteSlots>;

// The notes document of a notes block (293 bytes: text handle at 261, length at 265), "" when it
// has no text; a text stored without sections counts as the general section.
std::string NotesBlockDocument(const uint8_t* notesBlock);
// Rebuilds the notes text of a notes block from the slots: each non-empty slot wrapped as its
// section "<NoteN>", in slot order, the whole enclosed in "<Notes>" ... "</Notes>"; length 0 when
// every slot is empty. 0.
int32_t JoinNoteSlots(const NoteSlots& slots, uint8_t* notesBlock);
// Splits the block's notes text into the slots (freeing what they held); an empty section frees
// its slot.
void SplitNoteSlots(const uint8_t* notesBlock, NoteSlots& slots);
void FreeNoteSlots(NoteSlots& slots);
// The slot's text ("" for an empty slot), and a slot set to a text (an empty text frees it).
std::string NoteSlotText(const NoteSlots& slots, int32_t slot);
void SetNoteSlotText(NoteSlots& slots, int32_t slot, const std::string& text);
// The edit's text, trimmed of blanks (and written back so), into the slot. 0.
int32_t ReadEditTextToSlot(HWND dialog, NoteSlots& slots, int32_t editId, int32_t slot);
// Clears the edit and shows the text of the slot chosen in the combo (its entry's item data);
// returns that slot, negative without a selection.
int32_t ShowSelectedSlotText(HWND dialog, const NoteSlots& slots, int32_t comboId, int32_t editId);
