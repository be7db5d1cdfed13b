// The notes XML: the one form in which every notes text of an organisation and its processes is
// stored and exchanged between the main program and the libraries. "<Notes>", sections "<NoteN>"
// escaped text "</NoteN>" (N from -1 to 7; a plain text becomes section -1), "</Notes>". Blocks are
// movable global memory holding a zero-terminated text, owned by the caller; routines that replace
// a block store the new handle through the caller's handle address, and a failure leaves both the
// text and the handle as they were.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Section numbers: -1 the general section (a plain text), 0 to 7 the further sections.
constexpr int kGeneralNoteSection = -1;
constexpr int kLastNoteSection = 7;

// Mode 0 escapes & < > " ' as XML entities; 1 decodes each of those five entities once; any other
// mode returns the text unchanged.
std::string ConvertXmlEscapes(const std::string& text, int mode);

// Replaces the block's text by "<NoteN>" + escaped text + "</NoteN>". 0, or 1 when memory failed
// (the block is then unchanged); a null handle is left alone.
int WrapNoteSection(HGLOBAL* handle, int section);
// The same; returns the new text's length, 0 for a null handle or a failure.
int WrapNoteSectionLength(HGLOBAL* handle, int section);
// Replaces `text` (in place) by the unescaped text of `section`; returns its length, 0 (and an empty
// text) when the section is missing or empty.
int ExtractNoteSection(char* text, int section);
// Makes the block a notes document: a text without sections becomes section -1, and the whole is
// enclosed in "<Notes>" ... "</Notes>" unless it holds "<Notes>" already. Returns the text's
// length when it was a document already, else the new block's size (length before enclosing + 17);
// 0 for a null handle or a failure.
int EnsureNotesXml(HGLOBAL* handle);
// 1 when one of the sections -1 and 0 to 6 of the block's text (at most `size` bytes) holds text,
// else 0; the block is read only.
int NotesHaveText(HGLOBAL block, int32_t size);

// The text held by a block: up to its first zero byte, never beyond the block.
std::string BlockText(HGLOBAL block);
