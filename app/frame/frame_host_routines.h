// The frame's own routines behind many host services that the frame's dialogs call as well:
// short strings, the duration unit combo, the program and organisation folders, the notes
// wrappers, fields of an open process's record, and the start of the form designer.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Loads the string with at most 30 characters into a 31-byte buffer.
void LoadShortString(UINT id, char* buffer);
// Loads the string with at most min(size, 500) - 1 characters; returns the buffer.
char* LoadStringCapped(UINT id, char* buffer, int size);
// Empties the combo box and adds "Weeks", "Days", "Hours", "Minutes", "Seconds" (strings 539-543).
void FillDurationUnitCombo(HWND dialog, int comboId);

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

// Starts "Panelcraft Designer.exe" of the program folder with the form name as its one argument;
// an empty name starts nothing (0). Returns above 32 when started, as the shell does.
INT_PTR StartFormDesigner(HWND owner, const char* formName);
