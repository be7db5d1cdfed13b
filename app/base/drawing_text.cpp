// Line breaking for DrawText and the small GDI wrappers of the drawing code.
#include "app/base/drawing_text.h"

#include "app/base/code_page_text.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstring>

std::string InsertDrawingLineBreaks(const std::string& text, int n) {
    std::string out;
    if (n <= 0) return text;
    // With n = 3, "abcdefgh" becomes "abcd", "ef" and "gh", a line feed after each: the fourth
    // byte passes limit 3, the feed makes the position 5 and the limit 6, and so on. A break may
    // fall after the last character.
    long long position = 0, limit = n;
    for (size_t i = 0; i < text.size();) {
        // A lead byte that ends the text counts as one byte, so the index does not run past the
        // end.
        size_t width = IsLeadByteOfActivePage(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.append(text, i, width);
        i += width;
        position += static_cast<long long>(width);
        if (position > limit) {
            out += '\n';
            ++position;
            limit += n;
        }
    }
    return out;
}

RECT WrapTextForDrawing(HDC dc, char* text, int bufferSize, int n) {
    RECT rect{};
    if (!text || bufferSize <= 0) return rect;
    std::string broken = InsertDrawingLineBreaks(std::string(text, strnlen(text, static_cast<size_t>(bufferSize))), n);
    // One byte is kept back for the terminating zero.
    size_t fit = std::min(broken.size(), static_cast<size_t>(bufferSize - 1));
    // Cut before a lead byte whose trail byte would fall outside the buffer.
    size_t end = 0;
    while (end < fit) {
        size_t width = IsLeadByteOfActivePage(static_cast<unsigned char>(broken[end])) ? 2 : 1;
        if (end + width > fit) break;
        end += width;
    }
    std::memcpy(text, broken.data(), end);
    text[end] = '\0';
    // DT_CALCRECT only measures, so nothing is drawn here.
    DrawText(dc, text, -1, &rect, DT_CALCRECT);
    return rect;
}

SIZE MeasureText(HDC dc, const char* text, int count) {
    SIZE size;
    GetTextExtentPoint(dc, text, count, &size);
    return size;
}

POINT GetWindowOrigin(HDC dc) {
    POINT origin;
    GetWindowOrgEx(dc, &origin);
    return origin;
}
