// Exports of the spreadsheet documents library (Document) that the main program binds: the form
// document (the documentation sheet of a process), the notes document ("Notes.rtf") and the
// host-services window.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Writes a typed value as text: kind 2 a 32-bit float amount, kind 7 a 9-byte duration.
typedef void (*DocumentFormatCallback)(int32_t kind, const void* value, char* text, int32_t size, int32_t user);
// The next note of the notes file in a movable block (the caller unlocks and frees it), 0 when the
// note is empty or the file is at its end; *lines is the note's number of lines.
typedef HGLOBAL (*DocumentNoteCallback)(HFILE notes, int32_t* lines);

// A "DocWClass" child of the pane holding the documentation sheet; 0 (after a message) when the
// report data file is not valid.
HWND _Create_Form_Document(HWND pane, const char* reportPath, const char* notesPath, DocumentFormatCallback format,
                           DocumentNoteCallback note, int32_t user, int32_t productFlag);
// Writes "Notes.rtf" in the current folder from the two files and opens it. Always 0.
int32_t _Create_Note_Document(HWND mainWindow, const char* reportPath, const char* notesPath,
                              DocumentFormatCallback format, DocumentNoteCallback note, int32_t user);
HWND SetCommWndDocument(HWND window);
HWND DocumentHostWindow();
}  // extern "C"
