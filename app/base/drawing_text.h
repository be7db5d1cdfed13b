// Text for measured drawing: line breaks inserted every n byte positions (never inside a double-byte
// character) with the rectangle the text then needs, and thin wrappers over the text extent and the
// window origin of a device context.
#pragma once

#include "platform/win32/types.h"

#include <string>

// The text with a line feed inserted each time the position count passes the limit, which starts at
// n and grows by n per break; the line feeds count as positions (first line n + 1 bytes, later n - 1).
std::string InsertDrawingLineBreaks(const std::string& text, int n);
// Puts the broken text back into `text` (a buffer of bufferSize bytes; a longer result is cut at a
// character boundary) and returns the rectangle DrawText with DT_CALCRECT gives for it.
RECT WrapTextForDrawing(HDC dc, char* text, int bufferSize, int n);
// Width and height of the first `count` bytes of the text in the device context's font.
SIZE MeasureText(HDC dc, const char* text, int count);
// The device context's window origin.
POINT GetWindowOrigin(HDC dc);
