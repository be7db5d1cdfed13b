// The save dialog of the KVL import: where the new organisation file is to go.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

inline constexpr int32_t kOrganisationPathSize = 260;

// Asks until the user names a ".org" file (any other extension shows the dialog again); 1 with the
// path copied to `out` (at most 260 bytes, terminator included), 0 on cancel or when the dialog
// fails ("Error" / "WARNING").
int32_t AskOrganisationPath(HINSTANCE instance, HWND owner, char* out);
