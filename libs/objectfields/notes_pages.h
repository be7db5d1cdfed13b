// The notes tab pages of the property sheets. The plain page edits an object's general note; the
// sectioned page edits up to eight sections of the note, chosen in a combo box or by radio buttons.
// Both work on the sheet's notes block, which the sheet's own pages load and store; the pages only
// turn the block's text into editable text and back. A page's init value is an 8-byte movable block
// {sheet window, notes block} (MakeNotesPageContext), which the page takes over and frees.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

#include <string>
#include <vector>

INT_PTR PlainNotesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SectionNotesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the page templates of both kinds ("TABORGUNOTES", "TABHUMRESNOTES", ...).
void RegisterNotesPageTemplates();

// The sections of a notes document by slot (0 the general note, i the note numbered i - 1): one
// section's plain text (empty when the document has none), and the plain sections wrapped and joined
// in slot order (empty when all are empty).
std::string ExtractNoteSection(const std::string& whole, int slot);
std::string JoinNoteSections(const std::vector<std::string>& sections);
// The whole text a notes block holds ("" when none).
std::string NotesBlockText(const uint8_t* notesBlock);
// The sections joined into the notes block as one notes document; with every section empty the
// block's length becomes 0.
void StoreNoteSections(uint8_t* notesBlock, const std::vector<std::string>& sections);
