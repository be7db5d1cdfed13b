// Frame, line and expanded band texts of printed pages.
#include "app/printing/page_drawing.h"

#include "app/printing/page_texts.h"
#include "platform/win32/gdi.h"

#include <cstring>

namespace page_drawing {

void Frame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    Polyline(dc, corners, 5);
}

void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void PaintExpanded(HDC dc, const char* source, int32_t room, int32_t page, void (*painter)(HDC, const char*)) {
    char text[400] = {};
    std::strncpy(text, source, sizeof text - 1);
    ExpandPageFields(text, page, room);
    painter(dc, text);
}

}  // namespace page_drawing
