// The RTF writer of the suite (shared/rtfwriter) and the program's Save As dialog for its documents.
#pragma once

#include "shared/rtfwriter/rtf_writer.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The Save As dialog for an RTF document, starting in the organisation folder and asking before an
// existing file is replaced; ".rtf" is appended to a name without extension. 0 with the path, or -1
// and an empty path when cancelled.
int32_t AskRtfFileName(HWND owner, std::string* path);
// A Save As (save) or Open dialog with the filter (pairs of texts ending in an empty one) in the
// organisation folder: the save dialog asks before an existing file is replaced and appends
// `extension` (".rtf") to a name without one; the open dialog takes only an existing file. 0 with
// the path, or -1 and an empty path when cancelled.
int32_t AskOrgFolderFileName(HWND owner, const char* filter, const char* extension, bool save, std::string* path);
