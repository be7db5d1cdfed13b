// Painting shared by the dialogs of the main program and, through host services, of the
// libraries: bevel frames around control ranges and lists of controls, colour samples, the
// preview of a library bitmap, the repaint of a control's area, and the unlock of a block.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The object list of the libraries' dialogs (a list box among combo boxes), whose frame every second
// painting redraws.
constexpr int32_t kObjectListControl = 401;

// Bevel lines around each visible control from `firstId` to `lastId`; with `innerFrame` first a
// sunken frame inset by 3 pixels around the client area.
void DrawControlRangeFrames(HDC dc, HWND dialog, int32_t firstId, int32_t lastId, int32_t innerFrame);
// The same for the ids at list positions first to last (an id of 0 is skipped).
void DrawDialogControlFrames(HDC dc, HWND dialog, const int32_t* ids, int32_t first, int32_t last, int32_t flag);
// The same for a property page, with a toggle of its own.
void DrawPageControlFrames(HDC dc, HWND page, const int32_t* ids, int32_t first, int32_t last, int32_t flag);
// Invalidates the control's rectangle widened by 4 pixels, with erasing; 0 when there is no control.
BOOL InvalidateControlArea(HWND dialog, int32_t controlId);
// Fills the control's rectangle widened by 1 pixel with the colour, outlined black, then bevel lines.
void PaintColorSample(HDC dc, HWND dialog, COLORREF colour, int32_t controlId);
// The bitmap of a bitmap-library record (table 51), built on the window's device context; 0 for id 0.
HBITMAP LoadLibraryBitmap(HWND window, int32_t libraryId);
// Stretches the bitmap over control 108, or an empty frame 1 pixel outside it; then bevel lines.
void DrawBitmapPreview(HDC dc, HWND dialog, HBITMAP bitmap);
// Unlocks the block as many times as it is locked; the last GlobalUnlock result.
BOOL UnlockAllLocks(HGLOBAL block);
// The average character width (averageWidth set) or the character height less internal leading of
// the window's font.
int32_t GetFontCharSize(HWND window, int32_t averageWidth);
// The font character set of the system's default locale (1 when it needs none of its own).
int32_t GetSystemCharset();
// Keeps the dialog's place and width and makes it end 10 pixels below the second control (selector
// 5) or the first; the result of repainting it.
BOOL FitDialogHeight(HWND dialog, int32_t selector, int32_t firstId, int32_t secondId);
