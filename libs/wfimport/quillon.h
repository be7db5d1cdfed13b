// Quillon: the import of a KVL workflow-definition file into a new organisation. Its one export is
// called by the outside library Verimoss once it has checked the file.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Asks where the new organisation file goes, parses the KVL file at `path` and, when the whole file
// is read, writes the organisation; refusals and failures are told in message boxes owned by `owner`.
void Parse_KVL(HINSTANCE instance, HWND owner, const char* path);
}  // extern "C"
