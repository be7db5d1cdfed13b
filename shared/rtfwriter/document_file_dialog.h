// The file dialog of the suite's documents: a Save As (or Open) dialog starting in a folder, with a
// filter, that appends the document's extension to a name given without one.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// A Save As (save) or Open dialog with the filter (pairs of texts ending in an empty one) starting in
// `folder` (the dialog's own choice when empty): the save dialog asks before an existing file is
// replaced and appends `extension` (".rtf") to a name without one; the open dialog takes only an
// existing file. 0 with the path, or -1 and an empty path when cancelled.
int32_t AskDocumentFileName(HWND owner, const std::string& folder, const char* filter, const char* extension, bool save,
                            std::string* path);
// The Save As dialog of an RTF document in the folder.
int32_t AskRtfDocumentName(HWND owner, const std::string& folder, std::string* path);
