// The frame's own routines behind many host services that the frame's dialogs call as well:
// short strings, the program and organisation folders, the notes
// wrappers, fields of an open process's record, and the start of the form designer.
#pragma once

#include "app/base/number_input.h"  // FillDurationUnitCombo, which the host services offer too
#include "platform/win32/types.h"

#include <cstdint>

// Loads the string with at most 30 characters into a 31-byte buffer.
void LoadShortString(UINT id, char* buffer);
// Loads the string with at most min(size, 500) - 1 characters; returns the buffer.
char* LoadStringCapped(UINT id, char* buffer, int size);

// The program folder followed by "note.rtf" (buffer of 260 bytes).
void GetNoteRtfPath(char* buffer);
// The open organisation's folder, and that folder followed by its file name (buffers of 260
// bytes; empty texts while no organisation is open).
void GetOrgFolder(char* buffer);
void GetOrgFilePath(char* buffer);

// The notes wrappers of the host services.
int WrapNoteText(HGLOBAL* handle, int section);
int WrapNoteTextLength(HGLOBAL* handle, int section, int32_t third);
int ExtractNoteText(char* text, int section);
int ExtractGeneralNoteText(char* text);

// Fields of an open process's record (read and written back through the control block):
// the 32-bit field at 690 (1 when not open), the flag byte at 564 (sign-extended; 1 when not open).
int32_t GetProcessHeaderWord(int32_t processId);
void SetProcessHeaderWord(int32_t processId, int32_t value);
int32_t GetProcessHeaderFlag(int32_t processId);
void SetProcessHeaderValue(int32_t processId, int32_t value);

// StartFormDesigner, which the host services and the object pages share, is one of the organisation
// dialogs' starters (app/orgdialogs/org_services.h).
// The form of the selected diagram element (a task, kind 1) in the form designer: the attachment
// (table 44) named by field 631 of the element being edited. The selected element's kind when it
// is not 1 (0 with nothing selected); else the designer's start result, or 0 without a form.
INT_PTR OpenElementForm(HWND owner);
// 1 when a process of the data field may be edited: no data field (0), a type other than 4, or
// its system byte 121 set to 1; else 0.
int32_t IsEditableProcess(int32_t dataFieldKey);
// Rewrites the sectioned notes of the block as printable lines, "header: text", one per section
// that holds text, joined by CR LF; which sections and headers depend on the editing mode and on
// `variant` (0 four numbered sections, else two). The block may be replaced (its handle is stored
// back); the result is the text's length, 0 with an emptied text when no section holds any.
int32_t FormatNotesForPrint(HGLOBAL* handle, int32_t size, int32_t variant);
