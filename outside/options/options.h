// The outside library Options: the headers of the notes sections. The main program knows it only by
// these entries.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// The notes headers dialog over the frame that owns the host window: one header a section, stored in
// the settings folder when the user confirms. 0 when stored, 1 when cancelled.
int32_t CallNotesOptions(HINSTANCE instance, HWND host);
// The header of notes section `section` (0 to 7): on entry `text` holds the caller's default header
// in a buffer of at least 32 bytes, on return the header to show: the configured one (at most 31
// characters) or, while none is configured, the default left as it was. 0, or 1 without a buffer.
int32_t Get_note_header(int32_t section, char* text, HWND host);
}  // extern "C"
