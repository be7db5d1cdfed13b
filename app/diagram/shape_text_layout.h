// The texts drawn on and around shapes: the display fields above and below a shape (their box,
// wrapping and scaling with the zoom) and the small notes and kind marks.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The box of display field `code` at `position` (1 above, 2 below) of the element; `result` is what
// GetShapeDisplayText answered for it.
RECT ComputeFieldTextRect(const uint8_t* element, int32_t position, int32_t code, int32_t result);
// Draws one display field of the element at `index` with the font (0: the system font) and colour.
// The context's mapping mode must honour extents; the text colour is left as set.
void DrawShapeDisplayField(HDC dc, HFONT font, COLORREF colour, const uint8_t* element, int32_t code,
                           int32_t position, int32_t index);
// "N" when the element's object has notes.
void DrawNotesMark(HDC dc, const uint8_t* element);
// "Auto" on tasks and activity groups, the sub-process letters on processes.
void DrawKindMark(HDC dc, const uint8_t* element);
// The letters of a sub-process ("P", "B", "A", "CB-n", "MT", with "--X") in the box.
void DrawSubprocessLetters(HDC dc, const uint8_t* element, RECT* box, UINT format);
// "Auto" in the box when the element's object is an automatic task.
void DrawAutoMark(HDC dc, const uint8_t* element, RECT* box, UINT format);
// The letters DrawSubprocessLetters draws for the element's object (empty for none).
void SubprocessLettersText(int32_t objectId, char* text, size_t size);
