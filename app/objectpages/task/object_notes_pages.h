// The Notes tab of every page set of the object dialog: the sectioned page of the task, partner
// interaction, process element and process sets ("NOTESNEW", "BUNDLENOTES", "TABPATNOTE"), which
// edits one section at a time of the notes block that the set's general page loaded, and the plain
// page of the phi set ("NOTESPHI"), which edits the general section only.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int32_t kNoteSlots = 8;
// Slot 0 holds the general section (-1), slot i section i - 1. Each slot a movable block with a
// zero-terminated text, or 0 when the section is empty.
using NoteSlots = std::array<HGLOBAL, kNoteSlots>;

// Rebuilds the notes text of a notes block (293 bytes: text handle at 261, length at 265) from the
// slots: each non-empty slot wrapped as its section "<NoteN>", in slot order, the whole enclosed in
// "<Notes>" ... "</Notes>"; length 0 when every slot is empty. 0.
int32_t JoinNoteSlots(const NoteSlots& slots, uint8_t* notesBlock);
// Splits the block's notes text into the slots (freeing what they held); an empty section frees
// its slot.
void SplitNoteSlots(const uint8_t* notesBlock, NoteSlots& slots);
void FreeNoteSlots(NoteSlots& slots);
// The slot's text ("" for an empty slot), and a slot set to a text (an empty text frees it).
std::string NoteSlotText(const NoteSlots& slots, int32_t slot);
void SetNoteSlotText(NoteSlots& slots, int32_t slot, const std::string& text);

INT_PTR NotesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PhiNotesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The template of a notes page: "NOTESPHI" the plain page, any other name the sectioned page.
void RegisterObjectNotesTemplate(HINSTANCE instance, const char* name);

// The process set's document: a new attachment (table 44) with the path is added and its key put
// into the working process record (byte 576); only then is the former attachment deleted, so that
// a failed add keeps it. 0 or the status of the failed write.
int32_t StoreProcessDocument(const std::string& path);
// Clears the notes page's remembered section and slots (tests).
void ResetObjectNotesPagesForTest();
