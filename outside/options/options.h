// The outside library Options: the headers of the notes sections. The main program knows it only by
// these entries.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// The notes headers dialog; it shows its own results and failures.
int32_t CallNotesOptions(HINSTANCE instance, HWND host);
// The header of notes section `section`: on entry `text` holds the caller's default header, on
// return the header to show (the default while no header is configured). The result is not used.
int32_t Get_note_header(int32_t section, char* text, HWND host);
}  // extern "C"
