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
