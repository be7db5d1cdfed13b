/*
 * Copies a whole bitmap, scaled to the given rectangle, through a temporary memory context, and
 * does nothing when the context or the bitmap is null.
 */
#include "shared/drawing/stretch_bitmap.h"

#include "platform/win32/gdi.h"

void StretchBitmapToDC(HDC dc, HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!dc || !bitmap) return;
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(dc, left, top, width, height, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}
