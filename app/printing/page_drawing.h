// Small drawing steps every printed page shares: a frame, a line, and a band's text with its field
// codes expanded for the page.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace page_drawing {
void Frame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Expands the field codes of `source` for page `page` within `room` bytes and hands the text to the
// band's painter.
void PaintExpanded(HDC dc, const char* source, int32_t room, int32_t page, void (*painter)(HDC, const char*));
}  // namespace page_drawing
