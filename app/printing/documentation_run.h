// The documentation command's part in printing: the documentation of a process shown by the
// documents library, as a spreadsheet in a pane of the frame or as "Notes.rtf", with the two
// callbacks the library asks for values and notes through.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Formats a typed value for output into `text`, cut to size - 1 characters.
void FormatReportValueCallback(int32_t kind, const void* value, char* text, int32_t size, int32_t user);
// The next note of the notes file: the bytes up to the next 0xF5 (or the end of the file) as a
// zero-terminated text in a movable block, which the caller frees; 0 when nothing came before the
// 0xF5. *lines is 1 plus the number of carriage returns.
HGLOBAL ReadNextNoteEntry(HFILE notes, int32_t* lines);
// Shows the documentation of the process file of the open organisation: with `notesOnly` as
// "Notes.rtf", else as a form document in `pane`, whose window comes back in *document (0 when the
// library refused the files, after its message). 0, or 1 when the process has no documentation
// file names.
int32_t RunDocumentation(HWND mainWindow, HWND pane, const char* processFileName, bool notesOnly, HWND* document);
