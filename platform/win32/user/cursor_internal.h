// Internal to the platform layer: cursors as the presentation shows them.
#pragma once

#include "platform/win32/cursor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

struct CursorPicture {
    WORD standardId = 0;  // IDC_* number of a standard cursor, else 0
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::string> rows;  // as CursorTemplate gives them
    // ---- icons (gdi/icons.cpp): an icon shares the cursors' handles. Rows then hold a two-colour copy
    // of the picture for the places that show cursors.
    bool icon = false;
    WORD stockIcon = 0;          // IDI_* number of a stock icon, drawn when shown
    std::vector<uint32_t> argb;  // colour pixels (0xAARRGGBB, width x height from the top)
};
// False for a handle that is no cursor.
bool GetCursorPicture(HCURSOR cursor, CursorPicture* out);
// The cursor to show now: the arrow before any SetCursor, 0 when hidden (display count below 0
// or SetCursor(0)).
HCURSOR VisibleCursor();
// The class cursor of a window (0 when none).
HCURSOR ClassCursorOf(HWND hwnd);
// ---- icons (gdi/icons.cpp): a new handle for a picture; a shared one is never destroyed.
HCURSOR AddCursorPicture(const CursorPicture& picture, bool shared);

}  // namespace win32
