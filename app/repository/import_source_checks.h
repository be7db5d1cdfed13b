// The checks an import makes of its source organisation before anything is read from it or
// written into the open organisation: not the open organisation's folder, the program's data
// version, and a code page that the open organisation can take.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// 1 when the organisation file at `path` may be imported, 0 after the error box: "The Locale of the
// Imported Processes is ..." when its code page is neither the system's nor 1252 (a code page
// outside the seven supported ones counts as 1252). A file too short to hold its settings record
// is refused as a damaged file (message 482).
int32_t CheckImportLocale(const std::string& path);
// The entry checks of the import in their order: the source folder is the open organisation's
// (message 79), the source's data version is not the program's (message 304), its locale
// (CheckImportLocale). 1 when the source may be imported, else 0 after the message.
int32_t CheckImportSource(HWND owner, const std::string& path);
