// The outside library Statrill: a progress window that its caller drives through a shared data
// block and two window messages.
//
// The data block (movable, owned by the window, freed when the window is destroyed):
//   81  title, zero-terminated (up to byte 181)
//   182 int32 colour of the bar's frame; 190, 194, 198 int32 the bar's margin, top and width (the
//       window keeps its own layout; the fields are the caller's to fill)
//   206 the detail line, zero-terminated (up to byte 306); 307 int32, 0
//   322 font handle (32-bit) for the texts
//   342 the current item's name, zero-terminated (up to 236 bytes)
// Message 1224 (wParam 0): take the title and the font; (wParam 1): take the detail line, or the
// item's name when the detail line is empty.
// Message 1124: lParam points to a 32-bit float, the part done (0 to 1).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace statrill {
constexpr int32_t kTitle = 81;
constexpr int32_t kTitleBytes = 101;
constexpr int32_t kFrameColour = 182;
constexpr int32_t kBarMargin = 190;
constexpr int32_t kBarTop = 194;
constexpr int32_t kBarWidth = 198;
constexpr int32_t kDetail = 206;
constexpr int32_t kDetailBytes = 101;
constexpr int32_t kDetailEnd = 307;
constexpr int32_t kFont = 322;
constexpr int32_t kItemName = 342;
constexpr int32_t kItemNameBytes = 237;
constexpr int32_t kDataBytes = kItemName + kItemNameBytes;
constexpr UINT kTakeTexts = 1224;
constexpr UINT kProgress = 1124;
}  // namespace statrill

extern "C" {
// Placement of the window: left, top, right and bottom in screen pixels.
struct StatrillPlace {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
// Opens the progress window owned by `owner`, which is disabled while it is open; `data` receives
// the data block. `visible` non-zero shows the window. 0 when the window cannot be made.
HWND Start_Statrill(HWND owner, HGLOBAL* data, StatrillPlace place, int32_t visible);
// The texts and the part done that the window shows now (for tests).
const char* StatrillTitle(HWND window);
const char* StatrillItemName(HWND window);
float StatrillDone(HWND window);
}  // extern "C"
